/*
 * Computes every new window in 64 bits and hands it to storeIfRepresentable, which changes all
 * four fields or none. The plain commands work from the window alone. The two pointer zooms run
 * the matching plain command on a copy to learn the new span, then choose their own origin so that
 * the value under the pointer stays in place.
 */
#include "app/view_navigation.h"

#include <climits>
#include <cmath>

namespace {

// Stores a window computed in 64 bits when every field fits and no span grows past
// kMaxViewSpan; otherwise leaves the window as it was. A span already beyond the limit (a reset
// over huge fluxes) may stay or shrink, so the other commands keep working.
void storeIfRepresentable(ViewWindow& view, long long xOrigin, long long xSpan, long long yOrigin,
                          long long ySpan) {
  auto fits = [](long long v) { return v >= INT_MIN && v <= INT_MAX; };
  auto spanFits = [&fits](long long span, long long old) {
    const long long size = span < 0 ? -span : span;
    // Sizes are compared without sign, since spans can be negative. From 800,000,000 a zoom out to
    // 1,200,000,000 is refused, while a span already at 2,000,000,000 may still shrink to
    // 1,500,000,000.
    return fits(span) && (size <= kMaxViewSpan || size <= (old < 0 ? -old : old));
  };
  if (!fits(xOrigin) || !fits(yOrigin) || !spanFits(xSpan, view.xSpan) ||
      !spanFits(ySpan, view.ySpan)) {
    return;
  }
  view.xOrigin = static_cast<int>(xOrigin);
  view.xSpan = static_cast<int>(xSpan);
  view.yOrigin = static_cast<int>(yOrigin);
  view.ySpan = static_cast<int>(ySpan);
}

// T(span x 1.5); any int span times 1.5 fits 64 bits.
long long timesOneAndHalf(int span) {
  // The cast cuts toward zero: 7 gives 10, and 1 stays 1, the case yZoomOut has to handle.
  return static_cast<long long>(span * 1.5);
}

}  // namespace

void zoomIn(ViewWindow& view) {
  const long long centre = view.xOrigin + static_cast<long long>(view.xSpan) / 2;
  long long span = static_cast<long long>(view.xSpan) * 3 / 4;
  // Puts the old centre three eighths across the new span. Origin 4000 and span 1000 give centre
  // 4500, span 750 and origin 4219, rounded down to 4200.
  long long origin = centre - span * 3 / 8;
  if (span > 200) {
    origin = origin / 50 * 50;
    span = span / 50 * 50;
  } else {
    origin = origin / 10 * 10;
    // The added 10 keeps a positive span from reaching 0. It also ends the zoom: 40 becomes 30 and
    // then 40 again.
    span = span / 10 * 10 + 10;
  }
  // A span of -20, for example, becomes -15, then -10 + 10.
  if (span == 0) return;
  storeIfRepresentable(view, origin, span, view.yOrigin, view.ySpan);
}

void zoomOut(ViewWindow& view) {
  const long long centre = view.xOrigin + static_cast<long long>(view.xSpan) / 2;
  const long long span = timesOneAndHalf(view.xSpan);
  long long origin = centre - span / 2;
  // Clamped before rounding, so the division below rounds down and cannot give a negative origin.
  if (origin < 0) origin = 0;
  origin = span > 200 ? origin / 100 * 100 : origin / 10 * 10;
  storeIfRepresentable(view, origin, span, view.yOrigin, view.ySpan);
}

void shiftWavelengthUp(ViewWindow& view) {
  const long long step = view.xSpan > 100 ? 50 : 5;
  storeIfRepresentable(view, view.xOrigin + step, view.xSpan, view.yOrigin, view.ySpan);
}

void shiftWavelengthDown(ViewWindow& view) {
  const long long step = view.xSpan > 100 ? 50 : 5;
  long long origin = view.xOrigin - step;
  // A window that already starts below 0 is moved up to 0 by this as well.
  if (origin < 0) origin = 0;
  storeIfRepresentable(view, origin, view.xSpan, view.yOrigin, view.ySpan);
}

void yZoomIn(ViewWindow& view) {
  const long long origin = view.yOrigin + static_cast<long long>(view.ySpan) / 8;
  const long long span = static_cast<long long>(view.ySpan) * 3 / 4;
  if (span == 0) return;
  storeIfRepresentable(view, view.xOrigin, view.xSpan, origin, span);
}

void yZoomOut(ViewWindow& view) {
  // Three eighths of the growth go below and one eighth above: bottom 400 and height 800 become
  // 100 and 1200, so the top moves from 1200 to 1300.
  long long origin = view.yOrigin - static_cast<long long>(view.ySpan) * 3 / 8;
  long long span = timesOneAndHalf(view.ySpan);
  // Applies to heights 0 and 1, which become 1 and 2.
  if (view.ySpan >= 0 && span <= view.ySpan) span = view.ySpan + 1LL;
  if (origin < 0) origin = 0;
  storeIfRepresentable(view, view.xOrigin, view.xSpan, origin, span);
}

void shiftFluxUp(ViewWindow& view) {
  const long long step = view.ySpan < 100 ? 1 : 10;
  storeIfRepresentable(view, view.xOrigin, view.xSpan, view.yOrigin + step, view.ySpan);
}

void shiftFluxDown(ViewWindow& view) {
  const long long step = view.ySpan < 100 ? 1 : 10;
  long long origin = view.yOrigin - step;
  if (origin < 0) origin = 0;
  storeIfRepresentable(view, view.xOrigin, view.xSpan, origin, view.ySpan);
}

namespace {

// Where the anchor stands across a span, kept within the window.
double fractionAcross(double anchor, int origin, int span) {
  // With no span there is nothing to divide by, so the anchor counts as the middle.
  if (span == 0) return 0.5;
  const double fraction = (anchor - origin) / span;
  return fraction < 0.0 ? 0.0 : fraction > 1.0 ? 1.0 : fraction;
}

}  // namespace

void zoomWavelengthAbout(ViewWindow& view, double anchor, bool in) {
  ViewWindow zoomed = view;
  if (in) {
    zoomIn(zoomed);
  } else {
    zoomOut(zoomed);
  }
  // Covers a refused zoom as well as one that rounds back to the same span, such as 40 when
  // zooming in; the origin must not creep then.
  if (zoomed.xSpan == view.xSpan) return;
  const double fraction = fractionAcross(anchor, view.xOrigin, view.xSpan);
  // With origin 4000, span 1000 and anchor 4800 the fraction is 0.8; zooming in to 750 puts the
  // origin at 4800 - 600 = 4200.
  long long origin = std::llround(anchor - fraction * zoomed.xSpan);
  // To the nearest step of the grid, so the anchor drifts as little as the grid allows.
  const long long grid = zoomed.xSpan > 200 ? (in ? 50 : 100) : 10;
  origin = static_cast<long long>(std::llround(static_cast<double>(origin) / grid)) * grid;
  if (!in && origin < 0) origin = 0;
  storeIfRepresentable(view, origin, zoomed.xSpan, zoomed.yOrigin, zoomed.ySpan);
}

void zoomFluxAbout(ViewWindow& view, double anchor, bool in) {
  ViewWindow zoomed = view;
  if (in) {
    yZoomIn(zoomed);
  } else {
    yZoomOut(zoomed);
  }
  if (zoomed.ySpan == view.ySpan) return;
  // The view's origin and height are in tenths of its flux unit, so the anchor is converted before
  // it is compared with them.
  const double tenths = anchor * fluxScale(view) * 10.0;
  const double fraction = fractionAcross(tenths, view.yOrigin, view.ySpan);
  // With bottom 0, height 100 and the anchor at 40 tenths, zooming in to 75 gives 40 - 30 = 10,
  // where yZoomIn alone would give 12.
  long long origin = std::llround(tenths - fraction * zoomed.ySpan);
  if (!in && origin < 0) origin = 0;
  storeIfRepresentable(view, zoomed.xOrigin, zoomed.xSpan, origin, zoomed.ySpan);
}
