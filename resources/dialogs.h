// The program's dialog templates.
#pragma once

#include <array>

#include "platform/winapi.h"

// Name of the class chooser: a heading, 20 radio buttons (ids 100 .. 119) in four columns of
// five, OK and Cancel.
constexpr const char* kClassChooserDialog = "CHEM";
constexpr int kClassChooserChoices = 20;
constexpr int kFirstClassButton = 100;  // button 100 + i stands for choice i

// Makes every dialog template of the program known to the platform; call once at start-up.
void registerDialogTemplates();

// Runs the class chooser modally, owned by `owner`, with choice i captioned captions[i]; a choice
// whose caption is null is not offered (its button is hidden). None is set on opening, unless
// `preselected` names an offered choice: that one is then set and has the focus. Returns the
// first choice set when OK is pressed, or -1 for OK with none set, Cancel, Escape, the close box,
// or a dialog that could not be created.
int runClassChooser(HINSTANCE instance, HWND owner,
                    const std::array<const char*, kClassChooserChoices>& captions,
                    int preselected = -1);
