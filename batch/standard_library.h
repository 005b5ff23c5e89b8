// The standards of a batch run, each read and put on the grid once per process and kept in memory
// for every input that is compared with it.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "classify/classification_run.h"

struct StandardLibrary {
  std::unordered_map<std::string, std::unique_ptr<PreparedStandard>> byName;  // name as listed
};

// Reads and resamples every distinct name of `names` from `folder`, on `threads` threads.
StandardLibrary prepareStandards(const std::vector<std::string>& names, const std::string& folder,
                                 int threads);
