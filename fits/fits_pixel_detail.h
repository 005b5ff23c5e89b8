// Every pixel of a FITS spectrum as the file holds it, the ones its layout leaves out among
// them, with the uncertainty where the file gives one: for callers that hand on a mask and an
// error beside the samples.
#pragma once

#include <vector>

// The pixels of the spectrum read, in the file's order, before any is left out. The four
// vectors but `uncertainty` are of the same length; `uncertainty` is as long or empty.
struct FitsPixelDetail {
  std::vector<float> wavelength;   // angstrom, in air where the read converts to air, as the
                                   // samples are; NaN or infinite where the file's is not usable
  std::vector<float> flux;         // as read; NaN where blank
  std::vector<float> uncertainty;  // 1-sigma, in the flux's units; NaN where the file marks it
                                   // unknown; empty when the file gives none
  std::vector<char> leftOut;       // 1 where the pixel is not among the samples: blank, not
                                   // finite, or left out by the layout's mask or weights
};
