#include "batch/standard_library.h"

#include "batch/worker_pool.h"
#include "classify/resample.h"
#include "classify/standard_spectrum.h"

StandardLibrary prepareStandards(const std::vector<std::string>& names, const std::string& folder,
                                 int threads) {
  StandardLibrary library;
  std::vector<PreparedStandard*> distinct;
  std::vector<const std::string*> distinctNames;
  for (const std::string& name : names) {
    auto [entry, added] = library.byName.try_emplace(name);
    if (!added) continue;
    entry->second = std::make_unique<PreparedStandard>();
    distinct.push_back(entry->second.get());
    distinctNames.push_back(&entry->first);
  }
  runOnPool(distinct.size(), threads, [&](std::size_t i) {
    const std::string path = folder + "/" + *distinctNames[i];
    PreparedStandard& standard = *distinct[i];
    auto spectrum = std::make_unique<ComparisonSpectrum>();
    if (!readComparisonSpectrum(path.c_str(), *spectrum).opened) {
      standard.failure = "cannot be read";
    } else if (spectrum->count < 2) {
      standard.failure = "has fewer than two points";
    } else {
      resampleToGrid(spectrum->wavelength, spectrum->flux, spectrum->count, standard.samples,
                     kGridStartAngstrom, kGridEndAngstrom, kGridStepAngstrom);
    }
  });
  return library;
}
