/*
 * Connects the global line catalogue with the plot: a chosen class is kept in the workspace, from
 * which the help box later takes its index. The overlay drawing and the help box reach the plot as
 * installed callbacks.
 */
#include "lines/class_chooser.h"

#include <array>

#include "lines/line_overlay.h"
#include "plot/catalogue_layer.h"
#include "resources/dialogs.h"

static_assert(kClassChooserChoices == kMaxLineClasses, "one chooser button for every class");

int chooseLineClass(HWND owner) {
  // Entries past classCount stay null; with 3 classes, 3 to 19 are null. The others point into the
  // catalogue, which must stay unchanged while the chooser runs.
  std::array<const char*, kClassChooserChoices> captions{};
  for (int i = 0; i < theLineCatalogue.classCount && i < kMaxLineClasses; ++i) {
    captions[i] = theLineCatalogue.classes[i].name;
  }
  return runClassChooser(GetModuleHandleA(nullptr), owner, captions);
}

void toggleLineOverlay(Workspace& ws, HWND mainWindow, HWND plotWindow) {
  if (ws.lineOverlayOn != 0) {
    ws.selectedClass = -1;
    ws.lineOverlayOn = 0;
  } else {
    ws.selectedClass = chooseLineClass(mainWindow);
    if (ws.selectedClass >= 0) ws.lineOverlayOn = 1;
  }
  InvalidateRect(plotWindow, nullptr, TRUE);
}

std::string lineClassHelpText(const LineClass& lineClass) {
  if (lineClass.helpLineCount < 1) return "no input data";
  std::string text;
  for (int k = 0; k < lineClass.helpLineCount && k < kMaxHelpLines; ++k) {
    // No separator is added, since each piece keeps its own line feed.
    text += lineClass.helpLines[k];
  }
  return text;
}

void showLineClassHelp(HWND owner) {
  const int index = theWorkspace.selectedClass;
  // An index past classCount but within the array finds an empty class, which gives the same text.
  const std::string text = index >= 0 && index < kMaxLineClasses
                               ? lineClassHelpText(theLineCatalogue.classes[index])
                               : std::string("no input data");
  MessageBoxA(owner, text.c_str(), "Zephyrine", MB_OK);
}

void installLineIdentification() {
  setCatalogueLayer(drawLineOverlay);
  setLineHelpProc(showLineClassHelp);
}
