/*
 * Turns two pixel corners into a new view by scaling them against the data area, 90 % of the width
 * and 75 % of the height. Arming takes the mouse capture and does not release it here, so whatever
 * ends the zoom has to.
 */
#include "plot/mouse_zoom.h"

#include <algorithm>

#include "plot/plot_state.h"

void armMouseZoom(Workspace& ws, HWND plotWindow) {
  ws.mouseScaleState = 1;
  SetCapture(plotWindow);
}

POINT clampToDataArea(POINT pixel, int width, int height) {
  const int left = truncToInt(0.05 * width);
  const int right = truncToInt(0.95 * width);
  const int top = truncToInt(0.125 * height);
  const int bottom = truncToInt(0.875 * height);
  return {std::clamp<LONG>(pixel.x, left, right), std::clamp<LONG>(pixel.y, top, bottom)};
}

ViewWindow viewFromBand(const ViewWindow& old, POINT first, POINT second, int width, int height) {
  if (width <= 0 || height <= 0) return old;
  const double x1 = std::min(first.x, second.x);
  const double x2 = std::max(first.x, second.x);
  // Pixel y grows downward, so the larger y is the lower flux and sets yOrigin.
  const double y1 = std::max(first.y, second.y);  // the lower edge on screen
  const double y2 = std::min(first.y, second.y);
  const double dataWidth = 0.9 * width;
  const double dataHeight = 0.75 * height;
  ViewWindow band;
  band.xOrigin = truncToInt((x1 - 0.05 * width) / dataWidth * old.xSpan + old.xOrigin) / 5 * 5;
  // On a 1000-wide plot with origin 4000 and span 1000, a band from 277 to 500 gives origin 4252,
  // cut to 4250, and span 247, cut to 240.
  band.xSpan = truncToInt((x2 - x1) / dataWidth * old.xSpan) / 10 * 10;
  band.yOrigin = truncToInt((0.875 * height - y1) / dataHeight * old.ySpan + old.yOrigin);
  band.ySpan = truncToInt((y1 - y2) / dataHeight * old.ySpan + 1);
  if (band.xSpan == 0 || band.ySpan == 0) return old;
  return band;
}
