#include "processing/line_measure.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

constexpr int kFewestSamplesInside = 3;  // fewer cannot show a line's core and both wings

struct Node {
  double wavelengthAngstrom;
  double flux;
};

std::optional<LineMeasurement> refuse(std::string* whyNot, const char* sentence) {
  if (whyNot != nullptr) *whyNot = sentence;
  return std::nullopt;
}

// The spectrum's flux at a wavelength inside its range, straight between samples.
double fluxAt(std::span<const SpectrumPoint> points, double wavelengthAngstrom) {
  const auto after = std::find_if(points.begin() + 1, points.end(), [&](const SpectrumPoint& p) {
    return p.wavelength >= wavelengthAngstrom;
  });
  if (after == points.end()) return points.back().flux;
  const SpectrumPoint& before = *(after - 1);
  const double width = static_cast<double>(after->wavelength) - before.wavelength;
  if (width <= 0.0) return after->flux;
  const double share = (wavelengthAngstrom - before.wavelength) / width;
  return before.flux + share * (static_cast<double>(after->flux) - before.flux);
}

// Where the line's profile (flux - continuum) comes back to `half` walking from the core node
// `from` by `step` (-1 or +1), interpolated between nodes. The end nodes lie on the continuum,
// so the walk always ends there at the latest.
double halfCrossing(const std::vector<Node>& nodes, const std::vector<double>& depth,
                    std::ptrdiff_t from, std::ptrdiff_t step, double half) {
  const double side = std::copysign(1.0, half);
  std::ptrdiff_t at = from;
  while (side * depth[static_cast<std::size_t>(at + step)] > side * half) at += step;
  const Node& a = nodes[static_cast<std::size_t>(at)];
  const Node& b = nodes[static_cast<std::size_t>(at + step)];
  const double dA = depth[static_cast<std::size_t>(at)];
  const double dB = depth[static_cast<std::size_t>(at + step)];
  return a.wavelengthAngstrom +
         (dA - half) / (dA - dB) * (b.wavelengthAngstrom - a.wavelengthAngstrom);
}

}  // namespace

std::optional<LineMeasurement> measureLine(std::span<const SpectrumPoint> points,
                                           double firstAngstrom, double secondAngstrom,
                                           std::string* whyNot) {
  const double start = std::min(firstAngstrom, secondAngstrom);
  const double end = std::max(firstAngstrom, secondAngstrom);
  if (points.size() < 2 || !std::isfinite(start) || !std::isfinite(end) ||
      start < points.front().wavelength || end > points.back().wavelength) {
    return refuse(whyNot, "Both marks must lie on the spectrum, within its wavelengths.");
  }
  std::vector<Node> nodes{{start, fluxAt(points, start)}};
  for (const SpectrumPoint& p : points) {
    if (p.wavelength > start && p.wavelength < end) nodes.push_back({p.wavelength, p.flux});
  }
  nodes.push_back({end, fluxAt(points, end)});
  if (nodes.size() < 2 + kFewestSamplesInside) {
    return refuse(whyNot, "The marks are too close: at least three samples must lie between them.");
  }
  if (std::adjacent_find(nodes.begin(), nodes.end(), [](const Node& a, const Node& b) {
        return b.wavelengthAngstrom <= a.wavelengthAngstrom;
      }) != nodes.end()) {
    return refuse(whyNot, "The spectrum's wavelengths do not ascend between the marks.");
  }
  if (!std::all_of(nodes.begin(), nodes.end(),
                   [](const Node& n) { return std::isfinite(n.flux); })) {
    return refuse(whyNot, "The spectrum holds a flux that is not a number between the marks.");
  }
  const double startContinuum = nodes.front().flux;
  const double endContinuum = nodes.back().flux;
  if (!(startContinuum > 0.0 && endContinuum > 0.0)) {
    return refuse(whyNot,
                  "The continuum is not above zero at both marks, so no equivalent width exists.");
  }
  // Weighted from both ends, so that it is exact at each mark and above zero between them
  // whatever the two fluxes (a difference of large ones could round to zero at the far mark).
  auto continuumAt = [&](double wavelength) {
    const double share = (wavelength - start) / (end - start);
    return startContinuum * (1.0 - share) + endContinuum * share;
  };
  std::vector<double> depth(nodes.size());  // flux - continuum at each node
  for (std::size_t k = 0; k < nodes.size(); ++k) {
    depth[k] = nodes[k].flux - continuumAt(nodes[k].wavelengthAngstrom);
  }
  depth.back() = 0.0;  // on the continuum by its making; rounding must not say otherwise
  double lineFlux = 0.0;
  double weightedWavelength = 0.0;
  double equivalentWidth = 0.0;
  for (std::size_t k = 1; k < nodes.size(); ++k) {
    const Node& a = nodes[k - 1];
    const Node& b = nodes[k];
    const double width = b.wavelengthAngstrom - a.wavelengthAngstrom;
    lineFlux += 0.5 * width * (depth[k - 1] + depth[k]);
    weightedWavelength +=
        0.5 * width * (a.wavelengthAngstrom * depth[k - 1] + b.wavelengthAngstrom * depth[k]);
    equivalentWidth -= 0.5 * width *
                       (depth[k - 1] / continuumAt(a.wavelengthAngstrom) +
                        depth[k] / continuumAt(b.wavelengthAngstrom));
  }
  if (lineFlux == 0.0) {
    return refuse(whyNot, "The spectrum follows the continuum between the marks: no line.");
  }
  // The core: the node farthest from the continuum on the side the line lies; the integral
  // has that side, so one of the nodes between the marks is it.
  const double side = std::copysign(1.0, lineFlux);
  std::ptrdiff_t core = 1;
  for (std::size_t k = 2; k + 1 < nodes.size(); ++k) {
    if (side * depth[k] > side * depth[static_cast<std::size_t>(core)]) {
      core = static_cast<std::ptrdiff_t>(k);
    }
  }
  const double half = 0.5 * depth[static_cast<std::size_t>(core)];
  LineMeasurement m{};
  m.startAngstrom = start;
  m.endAngstrom = end;
  m.startContinuum = startContinuum;
  m.endContinuum = endContinuum;
  m.centreAngstrom = std::clamp(weightedWavelength / lineFlux, start, end);
  m.continuumAtCentre = continuumAt(m.centreAngstrom);
  m.equivalentWidthAngstrom = equivalentWidth;
  m.fwhmAngstrom =
      halfCrossing(nodes, depth, core, +1, half) - halfCrossing(nodes, depth, core, -1, half);
  m.lineFlux = lineFlux;
  return m;
}
