// The one process-wide record that every part of the program reads and changes: four spectrum
// slots, the visible window, the data extent, display switches and edit modes.
#pragma once

#include <cmath>

constexpr int kSlotCount = 4;
constexpr int kMaxPoints = 16000;
constexpr int kMaxContinuumPoints = 3000;
constexpr int kLabelSize = 256;  // 255 characters and the terminator
constexpr int kPathSize = 256;
constexpr int kStartDirectorySize = 255;
constexpr int kSourcePathSize = 4096;  // the longest path the system opens, terminator included

struct SpectrumPoint {
  float wavelength;  // angstrom
  float flux;        // file units; 1.0 is the peak after normalisation
};

struct SpectrumSlot {
  int loaded;                              // holds a spectrum; only loaded slots are drawn; 0
  int pointCount;                          // valid entries in the point arrays, 0 .. kMaxPoints; 0
  SpectrumPoint sourcePoints[kMaxPoints];  // as read from the file (slot 2: the difference)
  SpectrumPoint plotPoints[kMaxPoints];    // as displayed and edited
  // The slot's own points: plotPoints without the stacking raise, set by every rebuild and kept
  // in step by every edit of plotPoints. Normalisation, rectification and saving work on them,
  // so that an own flux far below the raise is not rounded away in the displayed float.
  SpectrumPoint ownPoints[kMaxPoints];
  // Flux units plotPoints stand above ownPoints: the stacking share given by the last rebuild
  // that stacked the slot; 0.
  double stackRaise;
  char label[kLabelSize];            // the slot's name, shown in the legend; empty
  char sourcePath[kSourcePathSize];  // the file last read into the slot, whole; empty
};

struct ViewWindow {
  int xOrigin;  // left edge, whole angstrom; 3800
  int xSpan;    // visible width, whole angstrom; 800
  int yOrigin;  // bottom, tenths of a flux unit; 0
  int ySpan;    // visible height, tenths of a flux unit; 10
  // The flux axis counts in units of 10^fluxExponent flux units: yOrigin and ySpan are tenths of
  // that unit. Nonzero only for data far below one flux unit, which whole tenths cannot show; 0.
  int fluxExponent = 0;
};

// Displayed units per flux unit of a view: 1 exactly for the ordinary view.
inline double fluxScale(const ViewWindow& view) {
  return view.fluxExponent == 0 ? 1.0 : std::pow(10.0, -view.fluxExponent);
}

struct DataBounds {
  float xMin;  // smallest first wavelength of the loaded slots; 3800.0
  float xMax;  // largest last wavelength of the loaded slots; 4600.0
  float yMin;  // smallest flux of the loaded slots; 0.0
  float yMax;  // largest flux of the loaded slots; 1.0
};

struct ContinuumPoints {
  int count;                              // points in use, 0 .. kMaxContinuumPoints; 0
  float wavelength[kMaxContinuumPoints];  // angstrom, ascending
  float flux[kMaxContinuumPoints];        // continuum flux at each point, as displayed
  float ownFlux[kMaxContinuumPoints];     // the same without slot 0's stacking raise
};

struct Workspace {
  SpectrumSlot slots[kSlotCount];
  ViewWindow view;
  DataBounds bounds;
  int loadedCount;       // loaded slots, recounted by rebuildPlotPoints; 0
  float stackOffset;     // flux units between stacked spectra, never below 0 by the buttons; 0.0
  int smoothWidth;       // smoothing width of the "s" buttons, at least 2; 2
  int normalizeMode;     // normalisation marker shown and pickable; 0
  int normalizeIndex;    // index in slot 0 of the picked normalisation point; 0
  float normalizeLevel;  // flux of the picked normalisation point; 0.0
  int rectifyMode;       // continuum shown and editable; 0
  ContinuumPoints continuum;
  int symbolsOn;                  // point symbols drawn; 0
  int colorOn;                    // slots drawn in colour; 1
  int legendOn;                   // legend drawn; 0
  int whiteOnBlack;               // plot drawn white on black; 0
  int fullWidth;                  // full-width layout of the main window; 0
  int lineOverlayOn;              // catalogue lines of the selected class drawn; 0
  int selectedClass;              // chosen line class, -1 after the overlay is switched off; 0
  int mouseScaleState;            // 0 idle, 1 armed, 2 dragging the zoom band; 0
  int copyPending;                // the next plot paint goes to a clipboard picture; 0
  char dataPath[kPathSize];       // directory of program spectra; empty
  char standardsPath[kPathSize];  // directory of standard spectra; empty
  char startDirectory[kStartDirectorySize];  // current directory at start-up
};

// A slot's own flux raised by `raise` for display. A raise of 0 keeps the flux as it is, bit for
// bit (the sign of a zero included).
inline float raisedFlux(float ownFlux, double raise) {
  return raise == 0.0 ? ownFlux : static_cast<float>(ownFlux + raise);
}

// Gives point j of `slot` the own flux `ownFlux` and displays it raised by the slot's stackRaise.
inline void setOwnFlux(SpectrumSlot& slot, int j, float ownFlux) {
  slot.ownPoints[j].flux = ownFlux;
  slot.plotPoints[j].flux = raisedFlux(ownFlux, slot.stackRaise);
}

// The process-wide workspace used by the windows. Core functions take a Workspace& so that tests
// can work on their own.
extern Workspace theWorkspace;

// Gives every field its start value (arrays zeroed, labels and paths empty). Allocates nothing.
void resetWorkspace(Workspace& ws);

// Rebuilds the displayed and the own points of every loaded slot from its source points,
// stacking the r-th loaded slot counted from slot 3 down by r * stackOffset, and records that
// raise as the slot's stackRaise; recounts loadedCount; sets all bounds. Slots not loaded keep
// their points and raise.
void rebuildPlotPoints(Workspace& ws);

// Sets all four bounds from the displayed points of the loaded slots.
void recomputeBounds(Workspace& ws);

// Both rules below first choose the view's flux unit: 1, unless every flux of the data lies within
// kSmallFluxLimit of 0 (and not all at 0), when whole tenths of a unit would draw them flat on
// the axis; then the power of ten at or below the largest absolute flux, so that the data span
// 1 to 10 displayed units. The rules then work on the bounds in that unit.
constexpr double kSmallFluxLimit = 0.01;

// Visible window from the bounds; the height from the flux range, at least 10 tenths. Bounds
// beyond the int range saturate; a flux window that cannot then hold the data keeps the largest
// flux at its top and reaches down as far as the int range allows. A width of 0 (a descending
// spectrum) is taken from the bounds the other way round; the negative width of an empty workspace
// stays.
void resetView(Workspace& ws);

// Visible window from the bounds; the height from the largest flux. The width follows the
// rule of resetView; the height is never below 1: a largest flux near or below 0 gets the
// height resetView gives. A smallest flux at or below -1 would pull the window under the data:
// it then reaches from the whole flux unit at or below that flux up to the top the height gives
// from flux 0, so that it holds the data.
void fitView(Workspace& ws);
