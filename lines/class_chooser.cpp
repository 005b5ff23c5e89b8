/*
 * Lets the user pick a class of reference lines and keeps the overlay's state in step with the
 * choice. The toggle sets selectedClass and lineOverlayOn together, and the help box later reads
 * selectedClass from theWorkspace. Drawing and help reach the plot as callbacks, which have to be
 * installed first.
 */
#include "lines/class_chooser.h"

#include <array>

#include "lines/line_overlay.h"
#include "plot/catalogue_layer.h"
#include "resources/dialogs.h"

static_assert(kClassChooserChoices == kMaxLineClasses, "one chooser button for every class");

namespace {

int lastChosenClass = 0;  // the class the chooser gave last; where the keyboard starts

}  // namespace

int chooseLineClass(HWND owner, bool fromKeyboard) {
  std::array<const char*, kClassChooserChoices> captions{};
  for (int i = 0; i < theLineCatalogue.classCount && i < kMaxLineClasses; ++i) {
    captions[i] = theLineCatalogue.classes[i].name;
  }
  // The remembered class counts only while the catalogue still holds it: 5 remembered with 3
  // classes loaded falls back to 0.
  const int preselected = !fromKeyboard                                   ? -1
                          : lastChosenClass < theLineCatalogue.classCount ? lastChosenClass
                                                                          : 0;
  const int chosen = runClassChooser(GetModuleHandleA(nullptr), owner, captions, preselected);
  // A chooser left without a choice keeps the earlier class for the next keyboard opening.
  if (chosen >= 0) lastChosenClass = chosen;
  return chosen;
}

void toggleLineOverlay(Workspace& ws, HWND mainWindow, HWND plotWindow, bool fromKeyboard) {
  if (ws.lineOverlayOn != 0) {
    ws.selectedClass = -1;
    ws.lineOverlayOn = 0;
  } else {
    ws.selectedClass = chooseLineClass(mainWindow, fromKeyboard);
    if (ws.selectedClass >= 0) ws.lineOverlayOn = 1;
  }
  InvalidateRect(plotWindow, nullptr, TRUE);
}

std::string lineClassHelpText(const LineClass& lineClass) {
  if (lineClass.helpLineCount < 1) return "no input data";
  std::string text;
  // No break is added between lines, so any must already be in them.
  for (int k = 0; k < lineClass.helpLineCount && k < kMaxHelpLines; ++k) {
    text += lineClass.helpLines[k];
  }
  return text;
}

void showLineClassHelp(HWND owner) {
  const int index = theWorkspace.selectedClass;
  // selectedClass is -1 after the overlay is turned off, so it is tested before it indexes the
  // classes.
  const std::string text = index >= 0 && index < kMaxLineClasses
                               ? lineClassHelpText(theLineCatalogue.classes[index])
                               : std::string("no input data");
  MessageBoxA(owner, text.c_str(), "Zephyrine", MB_OK);
}

void installLineIdentification() {
  setCatalogueLayer(drawLineOverlay);
  setLineHelpProc(showLineClassHelp);
}
