// Feeds arbitrary bytes to the FITS reader from memory (CFITSIO's memory files, and gzip through
// our inflate): a read either fails with a reason or gives at most the asked number of finite
// samples in ascending wavelength. Anything else aborts.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "workspace/fits_spectrum.h"

namespace {

void require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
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
  const struct {
    std::size_t maxSamples;
    FitsReadOptions options;
  } reads[] = {{kMaxPoints, {}}, {3, {}}, {kMaxPoints, {2, 2, 2}}};
  for (const auto& [maxSamples, options] : reads) {
    std::vector<SpectrumPoint> samples;
    FitsReadInfo info{};
    std::string error;
    if (!readFitsSpectrumFromMemory(bytes, size, samples, maxSamples, info, error, options)) {
      require(!error.empty(), "a failure gives its reason");
      continue;
    }
    require(!samples.empty() && samples.size() <= maxSamples, "sample count in range");
    require(!info.overflowed || samples.size() == maxSamples, "overflow only when full");
    for (std::size_t i = 0; i < samples.size(); ++i) {
      require(std::isfinite(samples[i].wavelength) && std::isfinite(samples[i].flux), "finite");
      require(i == 0 || samples[i - 1].wavelength <= samples[i].wavelength, "ascending");
    }
  }
  return 0;
}
