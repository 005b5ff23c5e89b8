/*
 * Maps each command id to one handler through a constant table, so that a button and a key with
 * the same id take the same path. runCommand finds the row whose range holds the id and calls its
 * handler with the workspace, the shell and the id. Some handlers change a field of the workspace
 * and invalidate a window, leaving the drawing to that window's paint; others hand the work to the
 * module that owns the command. The lookup depends on the rows being sorted and disjoint, which is
 * checked at compile time.
 */
#include "app/command_table.h"

#include <algorithm>
#include <iterator>

#include "app/control_panel.h"
#include "app/panel_settings.h"
#include "app/view_navigation.h"
#include "classify/auto_command.h"
#include "lines/class_chooser.h"
#include "plot/mouse_zoom.h"
#include "plot/plot_window.h"
#include "processing/accept.h"
#include "processing/delta_command.h"
#include "processing/normalization.h"
#include "processing/rectification.h"
#include "processing/smooth_command.h"
#include "app/continuum_command.h"
#include "app/type_command.h"
#include "workspace/slot_commands.h"

// The extern declaration in the header gives this constant external linkage; a const pointer at
// namespace scope would otherwise be local to this file.
const char* const kAboutText =
    "KORVA\nVersion 2.4a\n"
    "Classification of stellar spectra, by eye and against standard stars.\n"
    "Written by the KORVA team in C++20 on Qt 6.";

namespace {

using Handler = void (*)(Workspace& ws, Shell& shell, int id);

// A single command has firstId equal to lastId. A wider range lets one handler serve a family of
// ids and tell them apart by the id it is passed.
struct CommandRow {
  int firstId;  // the row covers firstId .. lastId
  int lastId;
  Handler run;
};

// Marks the whole client area as out of date, background included. Nothing is drawn here, so a
// handler may call this before or after other changes made in the same step.
void repaint(HWND window) {
  InvalidateRect(window, nullptr, TRUE);
}

// Rebuilding the points drops edits made to the displayed spectra, such as a scaling to the
// continuum, so this command does more than move the view.
void resetScale(Workspace& ws, Shell& shell, int) {
  rebuildPlotPoints(ws);
  resetView(ws);
  repaint(shell.plotWindow);
}

// A move or zoom of the visible window, then a repaint of the plot.
template <void (*Step)(ViewWindow&)>
void viewCommand(Workspace& ws, Shell& shell, int) {
  // Step is a template argument, not a captured value, so each instance is a plain function that
  // fits Handler and can stand in the constant table.
  Step(ws.view);
  repaint(shell.plotWindow);
}

void switchSymbols(Workspace& ws, Shell& shell, int) {
  switchOnIfOff(ws.symbolsOn);
  repaint(shell.plotWindow);
}

void switchLegend(Workspace& ws, Shell& shell, int) {
  switchOnIfOff(ws.legendOn);
  repaint(shell.plotWindow);
}

void switchWhiteOnBlack(Workspace& ws, Shell& shell, int) {
  switchOnIfOff(ws.whiteOnBlack);
  repaint(shell.plotWindow);
  repaint(shell.mainWindow);
}

void switchColor(Workspace& ws, Shell& shell, int) {
  switchOffIfOn(ws.colorOn);
  repaint(shell.plotWindow);
  repaint(shell.mainWindow);
}

void copyPlot(Workspace&, Shell& shell, int) {
  copyPlotToClipboard(shell.plotWindow);
}

void showAbout(Workspace&, Shell& shell, int) {
  MessageBoxA(shell.mainWindow, kAboutText, "About KORVA", MB_OK);
}

void switchLineOverlay(Workspace& ws, Shell& shell, int) {
  toggleLineOverlay(ws, shell.mainWindow, shell.plotWindow);
}

void autoClassify(Workspace& ws, Shell& shell, int) {
  runAutoCommand(ws, shell.mainWindow, shell.plotWindow);
}

void typeProgram(Workspace& ws, Shell& shell, int) {
  runTypeCommand(ws, shell.mainWindow, shell.plotWindow);
}

// The slot is the distance from the first id of the range: 332 gives 332 - 330 = 2, which the user
// sees as File 3.
void scaleToContinuum(Workspace& ws, Shell& shell, int id) {
  scaleSlotToContinuum(ws, id - kFirstContinuumScale, shell.mainWindow, shell.plotWindow);
}

// The flag is flipped first because the plot window and the controls are both placed from its new
// value. The main window is repainted too, since the status numbers it paints have a different
// place in each layout.
void switchLayout(Workspace& ws, Shell& shell, int) {
  ws.fullWidth = ws.fullWidth == 1 ? 0 : 1;
  movePlotWindow(shell.plotWindow, ws.fullWidth, shell.clientWidth, shell.clientHeight);
  placePanelControls(shell.mainWindow, ws.fullWidth);
  repaint(shell.mainWindow);
  repaint(shell.plotWindow);
}

void slotCommand(Workspace& ws, Shell& shell, int id) {
  runSlotCommand(ws, id, shell.mainWindow, shell.plotWindow, shell.fileNameBuffer);
}

void mouseScale(Workspace& ws, Shell& shell, int) {
  armMouseZoom(ws, shell.plotWindow);
}

void normalize(Workspace& ws, Shell& shell, int) {
  normalizeCommand(ws, shell.plotWindow);
}

void rectify(Workspace& ws, Shell& shell, int) {
  rectifyCommand(ws, shell.mainWindow, shell.plotWindow);
}

void accept(Workspace& ws, Shell& shell, int) {
  acceptCommand(ws, shell);
}

// A change of a status number, shown by the main window's paint.
template <void (*Change)(Workspace&)>
void statusCommand(Workspace& ws, Shell& shell, int) {
  Change(ws);
  repaint(shell.mainWindow);
}

// Sorted by id.
constexpr CommandRow kCommands[] = {
    {kMouseScale, kMouseScale, mouseScale},
    {kResetScale, kResetScale, resetScale},
    {kNormalize, kNormalize, normalize},
    {kRectify, kRectify, rectify},
    {kAccept, kAccept, accept},
    {kSymbol, kSymbol, switchSymbols},
    {kYZoomIn, kYZoomIn, viewCommand<yZoomIn>},
    {kZoomIn, kZoomIn, viewCommand<zoomIn>},
    {kWavelengthUp, kWavelengthUp, viewCommand<shiftWavelengthUp>},
    {kWavelengthDown, kWavelengthDown, viewCommand<shiftWavelengthDown>},
    {kFluxUp, kFluxUp, viewCommand<shiftFluxUp>},
    {kFluxDown, kFluxDown, viewCommand<shiftFluxDown>},
    {kCopy, kCopy, copyPlot},
    {kWhiteOnBlack, kWhiteOnBlack, switchWhiteOnBlack},
    {kColor, kColor, switchColor},
    {kWavelengthUpRepeat, kWavelengthUpRepeat, viewCommand<shiftWavelengthUp>},
    {kWavelengthDownRepeat, kWavelengthDownRepeat, viewCommand<shiftWavelengthDown>},
    {kLegend, kLegend, switchLegend},
    {kYZoomOut, kYZoomOut, viewCommand<yZoomOut>},
    {kZoomOut, kZoomOut, viewCommand<zoomOut>},
    {kAbout, kAbout, showAbout},
    {kZeph, kZeph, switchLineOverlay},
    {kAuto, kAuto, autoClassify},
    {kFullWidth, kFullWidth, switchLayout},
    {kDelta, kDelta, deltaCommand},
    {kType, kType, typeProgram},
    {kFirstSlotCommand, kLastSlotCommand, slotCommand},
    {slotButtonId(0, 6), slotButtonId(kSlotCount - 1, 6), smoothCommand},
    {kFirstContinuumScale, kLastContinuumScale, scaleToContinuum},
    {kOffsetUp, kOffsetUp, statusCommand<raiseStackOffset>},
    {kOffsetDown, kOffsetDown, statusCommand<lowerStackOffset>},
    {kSmoothUp, kSmoothUp, statusCommand<raiseSmoothWidth>},
    {kSmoothDown, kSmoothDown, statusCommand<lowerSmoothWidth>},
};

// The predicate accepts a row that ends at or after the start of the next one, so reaching the end
// of the table means that no neighbours touch. A row ending at 333 followed by one starting at 333
// would stop the build, as 333 >= 333.
static_assert(std::adjacent_find(std::begin(kCommands), std::end(kCommands),
                                 [](const CommandRow& a, const CommandRow& b) {
                                   return a.lastId >= b.firstId;
                                 }) == std::end(kCommands),
              "command rows sorted by id and not overlapping");

}  // namespace

void runCommand(Workspace& ws, Shell& shell, int id) {
  const auto row = std::find_if(std::begin(kCommands), std::end(kCommands),
                                [id](const CommandRow& r) { return id <= r.lastId; });
  // The search tests only the upper end of each range, so the id may still lie in a gap below the
  // row found. With one row ending at 10 and the next starting at 20, id 15 finds the second row
  // and is dropped because 15 < 20.
  if (row != std::end(kCommands) && id >= row->firstId) row->run(ws, shell, id);
}
