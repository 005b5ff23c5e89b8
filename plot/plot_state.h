// The plot window's own record, its frame positions and the mappings between data (wavelength in
// angstrom, flux) and pixels that every layer of the plot and every hit test uses.
#pragma once

#include <cmath>
#include <limits>

#include "platform/winapi.h"
#include "workspace/workspace.h"

struct PlotState {
  int plotWidth;            // W of the last paint, pixels: client width, or 400 for a picture; 0
  int plotHeight;           // H of the last paint, pixels: client height, or 300 for a picture; 0
  POINT bandAnchor;         // fixed corner of the zoom band, last click position, pixels; (0, 0)
  POINT bandCorner;         // moving corner of the zoom band, last pointer position; (0, 0)
  float readoutWavelength;  // wavelength shown in the readout, angstrom; 0.0
  float readoutFlux;        // flux shown in the readout, flux units; 0.0
};

// The one plot state of the run, touched only by the plot window procedure.
extern PlotState thePlotState;

// Truncates toward zero to a 32-bit int. Values beyond the int range become its nearest end and
// NaN becomes 0, so a wild data value or a zero span can never make the conversion undefined.
inline int truncToInt(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kLowest = std::numeric_limits<int>::min();
  constexpr double kHighest = std::numeric_limits<int>::max();
  if (value <= kLowest) return std::numeric_limits<int>::min();
  if (value >= kHighest) return std::numeric_limits<int>::max();
  return static_cast<int>(value);
}

// Frame positions in pixels for a plot of width W and height H (integer division).
inline int frameLeft(int width) {
  return width / 20;
}  // x of the vertical axis
inline int frameRight(int width) {
  return 19 * width / 20;
}  // right end of the x axis
inline int frameBottom(int height) {
  return 7 * height / 8;
}  // y of the horizontal axis
inline int frameTop(int height) {
  return height / 8;
}  // top end of the vertical axis

// Column of a wavelength for marks and hit tests: xOrigin at exactly 5 % of the width.
inline int wavelengthToX(const ViewWindow& view, int width, double wavelengthAngstrom) {
  return truncToInt((wavelengthAngstrom - view.xOrigin) / view.xSpan * 0.9 * width + 0.05 * width);
}

// Column of a wavelength for curves and catalogue lines: the left margin is the whole-number
// W div 20, so a curve can stand one pixel left of a mark when W is not a multiple of 20.
inline int curveWavelengthToX(const ViewWindow& view, int width, double wavelengthAngstrom) {
  return truncToInt((wavelengthAngstrom - view.xOrigin) / view.xSpan * 18 * width * 0.05 +
                    (width / 20));
}

// Row of a flux given in tenths: yOrigin at 87.5 % of the height, yOrigin + ySpan at 12.5 %.
inline int tenthsToY(const ViewWindow& view, int height, double tenths) {
  return truncToInt(0.875 * height - (tenths - view.yOrigin) / view.ySpan * 0.75 * height);
}

// Row of a flux in flux units, `scale` the view's fluxScale (worked out once for many points).
inline int scaledFluxToY(const ViewWindow& view, int height, double flux, double scale) {
  return tenthsToY(view, height, 10 * (flux * scale));
}

// Row of a flux in flux units.
inline int fluxToY(const ViewWindow& view, int height, double flux) {
  return scaledFluxToY(view, height, flux, fluxScale(view));
}

// Wavelength under a column, angstrom (the inverse of wavelengthToX, untruncated).
inline float xToWavelength(const ViewWindow& view, int width, int pixelX) {
  return static_cast<float>((pixelX - 0.05 * width) / (0.9 * width) * view.xSpan + view.xOrigin);
}

// Flux under a row, flux units (the inverse of fluxToY, untruncated).
inline float yToFlux(const ViewWindow& view, int height, int pixelY) {
  return static_cast<float>(
      ((0.875 * height - pixelY) / (0.75 * height) * view.ySpan + view.yOrigin) * 0.1 /
      fluxScale(view));
}
