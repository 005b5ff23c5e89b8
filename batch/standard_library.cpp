/*
 * Prepares each distinct standard once: names are entered in the map on the calling thread, then
 * the pool fills the entries.
 */
#include "batch/standard_library.h"

#include "runs/worker_pool.h"

StandardLibrary prepareStandards(const std::vector<std::string>& names, const std::string& folder,
                                 int threads) {
  StandardLibrary library;
  std::vector<std::pair<const std::string*, PreparedStandard*>> distinct;
  for (const std::string& name : names) {
    auto [entry, added] = library.byName.try_emplace(name);
    if (!added) continue;
    entry->second = std::make_unique_for_overwrite<PreparedStandard>();
    distinct.emplace_back(&entry->first, entry->second.get());
  }
  // The map no longer changes here and each index has its own entry and scratch, so the tasks
  // share no output.
  runOnPool(distinct.size(), threads, [&](std::size_t i) {
    const auto scratch = std::make_unique_for_overwrite<ComparisonSpectrum>();
    prepareStandard(*distinct[i].first, folder, *scratch, *distinct[i].second);
  });
  return library;
}
