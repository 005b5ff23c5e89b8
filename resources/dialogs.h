// The program's dialog templates.
#pragma once

#include "platform/winapi.h"

// Name of the class chooser: a heading, 20 radio buttons (ids 100 .. 119) in four columns of
// five, OK and Cancel.
constexpr const char* kClassChooserDialog = "CHEM";

// Makes every dialog template of the program known to the platform; call once at start-up.
void registerDialogTemplates();
