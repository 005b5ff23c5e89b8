// The classical criteria of the MK system in the blue-violet: ratios of the depths of lines that
// change against one another along the temperature and luminosity sequences, measured on a
// spectrum divided by its continuum (docs/typing.md, "The MK criteria", says which and why).
#pragma once

#include <array>
#include <vector>

struct LineWindow {
  double centreAngstrom;     // air wavelength of the line or band centre
  double halfWidthAngstrom;  // the depth is the mean over centre +- this
};

struct MkCriterion {
  const char* name;  // as the table and the view write it: "CaII K/Heps"
  LineWindow numerator;
  LineWindow denominator;
};

constexpr int kMkCriterionCount = 7;

// The criteria, in the order every table writes them.
const std::array<MkCriterion, kMkCriterionCount>& mkCriteria();

using MkCriteriaValues = std::array<double, kMkCriterionCount>;

// Each criterion's ratio depth(numerator) / depth(denominator) on a spectrum on the typing grid
// divided by its continuum (`prepared`, kTypingPixels values; `valid` 1 where a value may be
// used, or empty for all). The depth of a window is 1 minus the mean of its valid samples. NaN
// where a window has no valid sample or the denominator is shallower than 0.01.
MkCriteriaValues measureMkCriteria(const std::vector<float>& prepared,
                                   const std::vector<char>& valid);
