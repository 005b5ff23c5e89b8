// An engine header that reaches into korva-type's command: the engine boundary check must name it.
#pragma once
#include "typecmd/type_run.h"
