// A standards list read and put on the grid once, to classify any number of program spectra
// against, as korva-classify keeps its standards for all its inputs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "classify/classification_run.h"
#include "classify/flux_level.h"

struct PreparedList {
  std::vector<std::unique_ptr<PreparedStandard>> standards;  // list order, each name once
  std::vector<std::string> repeated;  // names the list gave more than once, each once
  FluxRange levels;  // the compared standards' flux levels, for a program's to be held against
};

// Reads every standard of `names` (a name listed again is left out there, as Auto leaves it out)
// from `standardsDirectory`.
PreparedList prepareList(const std::vector<std::string>& names,
                         const std::string& standardsDirectory);

// The program samples (grid count n) against the prepared standards: the report of a spectrum
// called `inputName` and its ranking, as classifyAgainstList gives them. The standards' outcomes
// are the list's (`list.standards`); the result's `standards` stays empty.
Classification classifyOnList(const GridSamples& program, int n, const std::string& inputName,
                              const PreparedList& list);
