/*
 * Runs the measurement of a spectral line by two clicks in the plot. startLineMeasure arms the
 * mode, the first click chooses a slot and marks one end of the range, and the second marks the
 * other end and measures. The steps share one state for the whole program, so only one measurement
 * can be under way. Displayed points decide which curve was clicked, but the measurement reads the
 * slot's own points. Its result is shown in a box and appended to a table file. Success, failure
 * and cancelling all go through finish.
 */
#include "app/line_measure_mode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <limits>
#include <span>
#include <string>

#include "app/measurement_table.h"
#include "plot/plot_state.h"
#include "processing/line_measure.h"

namespace {

// slot and startAngstrom have a meaning only while clicksTaken is 1; before that they hold their
// idle values.
struct MeasureState {
  int clicksTaken;       // marks taken so far, 0 or 1; 0
  bool active;           // a measurement waits for a click; false
  int slot;              // the slot measured, chosen by the first click; 0
  double startAngstrom;  // wavelength of the first mark, angstrom; 0.0
};

MeasureState state{};

void showBox(const Shell& shell, const std::string& text, UINT icon) {
  MessageBoxA(shell.mainWindow, text.c_str(), "Line measurement", MB_OK | icon);
}

// Idle is all zeros, so assigning a fresh state is a complete reset.
void finish() {
  state = MeasureState{};
  SetCursor(LoadCursorA(nullptr, IDC_ARROW));
}

// The displayed flux of a slot at a wavelength, straight between samples; NaN outside it.
double displayedFluxAt(const SpectrumSlot& slot, double wavelengthAngstrom) {
  const SpectrumPoint* points = slot.plotPoints;
  // A segment needs two samples, so a slot with fewer than two points gives NaN at any wavelength.
  for (int j = 1; j < slot.pointCount; ++j) {
    const SpectrumPoint& a = points[j - 1];
    const SpectrumPoint& b = points[j];
    if (wavelengthAngstrom < a.wavelength || wavelengthAngstrom > b.wavelength) continue;
    const double width = static_cast<double>(b.wavelength) - a.wavelength;
    // Two samples at one wavelength have a width of 0; the share is then 0 and the first flux is
    // taken, with no division. Between 4000 with flux 1.0 and 4002 with flux 1.4, wavelength 4001
    // gives a share of 0.5 and a flux of 1.2.
    const double share = width > 0.0 ? (wavelengthAngstrom - a.wavelength) / width : 0.0;
    return a.flux + share * (static_cast<double>(b.flux) - a.flux);
  }
  return std::numeric_limits<double>::quiet_NaN();
}

// The loaded slot whose curve passes nearest (in pixels, up or down) the click, or -1 when no
// curve spans its wavelength.
int nearestSlot(const Workspace& ws, POINT click, int height, double wavelengthAngstrom) {
  int nearest = -1;
  double nearestPixels = std::numeric_limits<double>::infinity();
  for (int s = 0; s < kSlotCount; ++s) {
    if (!ws.slots[s].loaded) continue;
    const double flux = displayedFluxAt(ws.slots[s], wavelengthAngstrom);
    // NaN marks a curve that does not span the wavelength, and such a slot cannot be chosen.
    if (!std::isfinite(flux)) continue;
    const double pixels = std::abs(fluxToY(ws.view, height, flux) - click.y);
    // The strict comparison leaves a tie with the lower slot number.
    if (pixels < nearestPixels) {
      nearestPixels = pixels;
      nearest = s;
    }
  }
  return nearest;
}

// The file a slot shows, for the table: the path it was read from, else its name.
std::string slotFile(const SpectrumSlot& slot) {
  // strnlen stops at the end of the field, so a path that fills it without a terminator is not
  // read past its end.
  const std::size_t length = strnlen(slot.sourcePath, sizeof slot.sourcePath);
  if (length > 0) return std::string(slot.sourcePath, length);
  return std::string(slot.label, strnlen(slot.label, sizeof slot.label));
}

// Using the stored start directory keeps the table in one place even if the current directory
// changes later; the current directory serves only when none is stored.
std::string tablePath(const Workspace& ws) {
  const std::size_t length = strnlen(ws.startDirectory, sizeof ws.startDirectory);
  const std::filesystem::path folder =
      length > 0 ? std::filesystem::path(std::string(ws.startDirectory, length))
                 : std::filesystem::current_path();
  return (folder / kMeasurementTableName).string();
}

std::string resultText(int slot, const std::string& file, const LineMeasurement& m) {
  // Bounds the text at 599 characters and a terminator, however long the file name is. The bytes
  // C3 85 are the letter Å in UTF-8.
  char text[600];
  std::snprintf(text, sizeof text,
                "File %d (%s), continuum from %.2f to %.2f \xC3\x85:\n\n"
                "Centre: %.2f \xC3\x85\n"
                "Equivalent width: %.3f \xC3\x85\n"
                "FWHM: %.2f \xC3\x85\n"
                "Flux: %.6g\n"
                "Continuum at the centre: %.6g",
                slot + 1, std::filesystem::path(file).filename().string().c_str(), m.startAngstrom,
                m.endAngstrom, m.centreAngstrom, m.equivalentWidthAngstrom, m.fwhmAngstrom,
                m.lineFlux, m.continuumAtCentre);
  return text;
}

void measure(const Workspace& ws, const Shell& shell, double endAngstrom) {
  const int slot = state.slot;
  const double startAngstrom = state.startAngstrom;
  // The marks are copied out above because this clears them. Ending the mode before any box opens
  // also means that a click handled while the box is up cannot count as another mark.
  finish();
  const SpectrumSlot& spectrum = ws.slots[slot];
  // The slot can have been cleared between the two clicks, so it is checked again here.
  if (!spectrum.loaded) {
    showBox(shell, "File " + std::to_string(slot + 1) + " was cleared: nothing was measured.",
            MB_ICONERROR);
    return;
  }
  std::string why;
  const std::span<const SpectrumPoint> own(spectrum.ownPoints,
                                           static_cast<std::size_t>(spectrum.pointCount));
  // The marks are passed in the order of the clicks, so the end may lie at a shorter wavelength
  // than the start.
  const auto line = measureLine(own, startAngstrom, endAngstrom, &why);
  if (!line) {
    showBox(shell, "Nothing was measured in File " + std::to_string(slot + 1) + ". " + why,
            MB_ICONERROR);
    return;
  }
  const std::string file = slotFile(spectrum);
  const std::string path = tablePath(ws);
  std::string text = resultText(slot, file, *line);
  // The values are shown whether or not the row could be written, so a failure to write does not
  // lose the measurement.
  if (appendMeasurementRow(path, measurementRow(file, slot + 1, *line), why)) {
    text += "\n\nAdded to " + path;
    showBox(shell, text, MB_ICONINFORMATION);
  } else {
    text += "\n\nThe row could not be added to the table: " + why;
    showBox(shell, text, MB_ICONERROR);
  }
}

}  // namespace

bool measuringLine() {
  return state.active;
}

void startLineMeasure(const Workspace& ws, const Shell& shell) {
  // Drops a first mark left from an earlier start, so starting again always waits for two new
  // clicks.
  finish();
  if (std::none_of(std::begin(ws.slots), std::end(ws.slots),
                   [](const SpectrumSlot& slot) { return slot.loaded != 0; })) {
    showBox(shell, "There is no spectrum to measure: open one first.", MB_ICONINFORMATION);
    return;
  }
  state.active = true;
  SetCursor(LoadCursorA(nullptr, IDC_CROSS));
}

void cancelLineMeasure() {
  // Without this test, cancelling when nothing is being measured would still set the cursor to the
  // arrow.
  if (state.active) finish();
}

void lineMeasureClick(const Workspace& ws, const Shell& shell, POINT click, int width, int height) {
  // A plot without width or height gives no scale to turn pixels into wavelengths; the click is
  // ignored and the mode stays on.
  if (!state.active || width <= 0 || height <= 0) return;
  const double wavelength = xToWavelength(ws.view, width, click.x);
  // Only the wavelength of the second click counts. The slot stays the one chosen first, even if
  // this click is nearer another curve.
  if (state.clicksTaken == 1) {
    measure(ws, shell, wavelength);
    return;
  }
  const int slot = nearestSlot(ws, click, height, wavelength);
  if (slot < 0) {
    // A first click that meets no curve ends the mode, so the user has to start it again.
    finish();
    showBox(shell, "No spectrum reaches that wavelength: click beside a line on a curve.",
            MB_ICONINFORMATION);
    return;
  }
  state.slot = slot;
  state.startAngstrom = wavelength;
  state.clicksTaken = 1;
}
