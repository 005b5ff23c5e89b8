// Measuring one spectral line between two continuum points, as a classifier does by hand (IRAF
// splot's "e"): the continuum is the straight line through the spectrum's own flux at the two
// marks, and the line is what the spectrum does below (or above) it in between.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "workspace/workspace.h"

struct LineMeasurement {
  double startAngstrom;            // the bluer mark, angstrom
  double endAngstrom;              // the redder mark, angstrom
  double startContinuum;           // the spectrum's flux at startAngstrom, file units
  double endContinuum;             // the spectrum's flux at endAngstrom, file units
  double centreAngstrom;           // centroid of the line: wavelength weighted by flux - continuum
  double continuumAtCentre;        // the continuum line's flux at centreAngstrom, file units
  double equivalentWidthAngstrom;  // integral of (1 - flux / continuum): positive for absorption
  double fwhmAngstrom;             // full width at half the line's deepest (or highest) point
  double lineFlux;  // integral of (flux - continuum), file units x angstrom: negative absorbing
};

// Measures the line of `points` (ascending in wavelength) between the marks at firstAngstrom and
// secondAngstrom, in either order. The spectrum is taken as straight between its samples, the
// integrals by the trapezoid rule over the samples between the marks and the marks themselves.
// Returns nothing, with one sentence for the user in `whyNot` when given, when the marks lie
// outside the spectrum or closer than its sampling allows (fewer than three samples between
// them), when the wavelengths there do not ascend, when a flux there is not a number, when the
// continuum is not above zero at both marks (no equivalent width exists), or when the spectrum
// follows the continuum exactly (no line).
std::optional<LineMeasurement> measureLine(std::span<const SpectrumPoint> points,
                                           double firstAngstrom, double secondAngstrom,
                                           std::string* whyNot = nullptr);
