// The clipboard's record of the picture last placed on it.
#pragma once

#include "platform/display_list.h"

// The display list of the picture last placed with SetClipboardData (empty if none).
const DisplayList& lastClipboardPicture();
// Forgets the placed picture and closes the clipboard (test reset).
void resetClipboardState();
