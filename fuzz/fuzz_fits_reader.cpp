// Feeds arbitrary bytes to the FITS reader from memory (CFITSIO's memory files, and gzip through
// our inflate): a read either fails with a reason or gives at most the asked number of finite
// samples in ascending wavelength, and the detail of its pixels, where asked for, holds exactly
// those samples among the pixels not left out. Anything else aborts.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fits/fits_spectrum.h"

namespace {

void require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
  }
}

// The samples are the detail's pixels not left out, in ascending wavelength, as many and the
// same; the detail's vectors are of one length, its uncertainty of that length or empty.
void requireDetailHolds(const FitsPixelDetail& detail, const std::vector<SpectrumPoint>& samples) {
  const std::size_t pixels = detail.leftOut.size();
  require(detail.wavelength.size() == pixels && detail.flux.size() == pixels,
          "detail vectors of one length");
  require(detail.uncertainty.empty() || detail.uncertainty.size() == pixels,
          "uncertainty for every pixel or none");
  std::vector<SpectrumPoint> kept;
  for (std::size_t i = 0; i < pixels; ++i) {
    if (detail.leftOut[i] == 0) kept.push_back({detail.wavelength[i], detail.flux[i]});
  }
  const auto byWavelength = [](const SpectrumPoint& a, const SpectrumPoint& b) {
    return a.wavelength < b.wavelength;
  };
  std::stable_sort(kept.begin(), kept.end(), byWavelength);
  require(kept.size() == samples.size(), "as many kept pixels as samples");
  for (std::size_t i = 0; i < kept.size(); ++i) {
    require(kept[i].wavelength == samples[i].wavelength && kept[i].flux == samples[i].flux,
            "the kept pixels are the samples");
  }
}

}  // namespace

// CFITSIO asks calloc for as much as a header claims and reports a null result as an error;
// the sanitizer would abort on such a request instead of returning null as the C library does.
extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  // A small limit too, so that the overflow path is reached by short inputs; and a second
  // fibre, aperture and band, so that the choices of files holding several spectra are reached.
  // Every read once more with the detail of its pixels asked for.
  const struct {
    std::size_t maxSamples;
    FitsReadOptions options;
    bool detailed;
  } reads[] = {{kMaxPoints, {}, false},
               {3, {}, false},
               {kMaxPoints, {2, 2, 2}, false},
               {kMaxPoints, {}, true},
               {3, {}, true}};
  for (const auto& [maxSamples, options, detailed] : reads) {
    std::vector<SpectrumPoint> samples;
    FitsReadInfo info{};
    std::string error;
    FitsPixelDetail detail;
    if (!readFitsSpectrumFromMemory(bytes, size, samples, maxSamples, info, error, options,
                                    detailed ? &detail : nullptr)) {
      require(!error.empty(), "a failure gives its reason");
      continue;
    }
    require(!samples.empty() && samples.size() <= maxSamples, "sample count in range");
    require(!info.overflowed || samples.size() == maxSamples, "overflow only when full");
    for (std::size_t i = 0; i < samples.size(); ++i) {
      require(std::isfinite(samples[i].wavelength) && std::isfinite(samples[i].flux), "finite");
      require(i == 0 || samples[i - 1].wavelength <= samples[i].wavelength, "ascending");
    }
    if (detailed) requireDetailHolds(detail, samples);
  }
  return 0;
}
