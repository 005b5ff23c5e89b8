#include "processing/continuum.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Flux at wavelength `x` of the chord through points a and b. Two points at one wavelength
// form no slope; the chord then stands at the higher of their fluxes, so a point between them
// is kept only if it rises above both.
double chordFluxAt(const SpectrumPoint* points, int a, int b, double x) {
  const double xa = points[a].wavelength;
  const double xb = points[b].wavelength;
  const double ya = points[a].flux;
  const double yb = points[b].flux;
  if (xb == xa) return std::max(ya, yb);
  const double slope = (yb - ya) / (xb - xa);
  return ya + (x - xa) * slope;
}

// Indices i in 1 .. n - 2 with a strict rise from i - 1 and no rise to i + 1; returns how many.
// `maxima` needs room for one entry more than it receives. Every index is written and the count
// advanced by the test's outcome: on noise the outcome is a coin toss, and a branch on it would
// be mispredicted at about every other point.
int findLocalMaxima(const SpectrumPoint* points, int n, int* maxima) {
  int count = 0;
  for (int i = 1; i + 1 < n; ++i) {
    const float y = points[i].flux;
    maxima[count] = i;
    count += (y > points[i - 1].flux) & (y >= points[i + 1].flux);
  }
  return count;
}

// One thinning pass from `list` (count entries) into `kept`, every decision made against
// `list` as it stands. The first pass drops a point on its chord too, the later ones only a
// point below it. Both ends stay. Returns the number kept. Written without a branch on the
// decision, as the maxima are.
int thinningPass(const SpectrumPoint* points, const int* list, int count, int* kept,
                 bool dropOnChord) {
  int out = 0;
  kept[out++] = list[0];
  for (int k = 1; k + 1 < count; ++k) {
    const int i = list[k];
    const double chord = chordFluxAt(points, list[k - 1], list[k + 1], points[i].wavelength);
    const double y = points[i].flux;
    const bool dropped = dropOnChord ? !(y > chord) : chord > y;
    kept[out] = i;
    out += !dropped;
  }
  kept[out++] = list[count - 1];
  return out;
}

}  // namespace

void buildContinuum(const SpectrumPoint* points, int pointCount, ContinuumPoints& continuum,
                    const SpectrumPoint* shown) {
  if (shown == nullptr) shown = points;
  // Work areas sized for the most maxima a slot can hold, and the one spare entry the scans
  // write past their last kept index; a spectrum is read where it lies.
  int current[kMaxLocalMaxima + 1];
  int next[kMaxLocalMaxima + 1];
  const int n = std::clamp(pointCount, 0, kMaxPoints);
  int count = findLocalMaxima(points, n, current);
  continuum.count = 0;
  if (count < 2) return;

  int* list = current;
  int* spare = next;
  count = thinningPass(points, list, count, spare, true);
  std::swap(list, spare);
  for (;;) {
    const int kept = thinningPass(points, list, count, spare, false);
    if (kept == count) break;
    count = kept;
    std::swap(list, spare);
  }

  // More points than the continuum holds: an even spread over the list, both ends kept. The
  // indices rise strictly because the list is longer than the spread.
  const int written = std::min(count, kMaxContinuumPoints);
  for (int e = 0; e < written; ++e) {
    const long long at =
        written < count ? static_cast<long long>(e) * (count - 1) / (kMaxContinuumPoints - 1) : e;
    const SpectrumPoint& p = points[list[at]];
    continuum.wavelength[e] = p.wavelength;
    continuum.flux[e] = shown[list[at]].flux;
    continuum.ownFlux[e] = p.flux;
  }
  continuum.count = written;
}

namespace {

// Divides the first `pointCount` points by the polyline (w, f) of `continuumCount` points, as
// divideByContinuum describes, handing each finite quotient to store(i, quotient).
template <typename Store>
void divideByPolyline(const SpectrumPoint* points, int pointCount, const float* w, const float* f,
                      int continuumCount, Store store) {
  const int m = std::clamp(continuumCount, 0, kMaxContinuumPoints);
  if (m < 2) return;
  const int n = std::clamp(pointCount, 0, kMaxPoints);
  int j = 0;
  for (int i = 0; i < n; ++i) {
    const double x = points[i].wavelength;
    int lo;
    int hi;
    if (x <= w[0]) {
      lo = 0;
      hi = 1;
    } else if (x > w[m - 1]) {
      lo = m - 2;
      hi = m - 1;
    } else {
      // Advanced as far as needed, so that the segment holds x even where several continuum
      // points lie between two spectrum points; then w[j] < x <= w[j + 1].
      while (x > w[j + 1]) ++j;
      lo = j;
      hi = j + 1;
    }
    const double width = static_cast<double>(w[hi]) - w[lo];
    // A segment of no width has no slope: the continuum stays flat at the end point beside x.
    const double value = width == 0
                             ? (x <= w[lo] ? f[lo] : f[hi])
                             : f[lo] + (static_cast<double>(f[hi]) - f[lo]) * (x - w[lo]) / width;
    const double quotient = points[i].flux / value;
    if (std::isfinite(quotient) && std::abs(quotient) <= std::numeric_limits<float>::max()) {
      store(i, static_cast<float>(quotient));
    }
  }
}

}  // namespace

void divideByContinuum(SpectrumPoint* points, int pointCount, const ContinuumPoints& continuum) {
  divideByPolyline(points, pointCount, continuum.wavelength, continuum.flux, continuum.count,
                   [points](int i, float quotient) { points[i].flux = quotient; });
}

void divideOwnByContinuum(SpectrumSlot& slot, const ContinuumPoints& continuum) {
  divideByPolyline(slot.ownPoints, slot.pointCount, continuum.wavelength, continuum.ownFlux,
                   continuum.count,
                   [&slot](int i, float quotient) { setOwnFlux(slot, i, quotient); });
}
