// The standards of a batch run, each read and put on the grid once per process and kept in memory
// for every input that is compared with it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "classify/classification_run.h"

struct StandardLibrary {
  std::unordered_map<std::string, std::unique_ptr<PreparedStandard>> byName;  // name as listed
  // Each list in use (by its address in the run plan): its standards in list order, looked up
  // once for all the inputs that use it.
  std::map<const std::vector<std::string>*, std::vector<const PreparedStandard*>> byList;
};

// Reads and resamples every distinct name of `names` from `folder`, on `threads` threads.
StandardLibrary prepareStandards(const std::vector<std::string>& names, const std::string& folder,
                                 int threads);
