// The standards the inputs of a run use, read once before any work, and the lists in use that
// none of their standards can serve.
#include "batch/used_standards.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "runs/input_set.h"
#include "classify/classification_run.h"
#include "classify/standard_spectrum.h"

namespace {

std::string standardsFolderText(const std::string& folder) {
  return folder == "." ? "the current folder" : folder;
}

}  // namespace

std::string standardFailureReason(StandardStatus status) {
  switch (status) {
    case StandardStatus::CannotOpen:
      return "cannot be read";
    case StandardStatus::TooFewPoints:
      return "has fewer than two points";
    case StandardStatus::OutsideGrid:
      return "lies outside 3800 to 4610 angstrom";
    case StandardStatus::Descending:
      return "its wavelengths descend";
    case StandardStatus::Compared:
      break;
  }
  return {};
}

bool prepareUsedStandards(const std::vector<PlannedInput>& inputs, const BatchOptions& options,
                          int threads, Messages& messages, StandardLibrary& library,
                          bool& allUsable) {
  std::vector<const PlannedInput*> listUsers;  // one input for each list in use
  std::vector<std::string> names;
  for (const PlannedInput& input : inputs) {
    if (std::any_of(listUsers.begin(), listUsers.end(),
                    [&](const PlannedInput* user) { return user->standards == input.standards; })) {
      continue;
    }
    listUsers.push_back(&input);
    names.insert(names.end(), input.standards->begin(), input.standards->end());
  }
  library = prepareStandards(names, options.standardsDir, threads);
  for (const PlannedInput* user : listUsers) {
    std::vector<const PreparedStandard*>& standards = library.byList[user->standards];
    for (const std::string& name : *user->standards) {
      standards.push_back(library.byName.at(name).get());
    }
  }
  const auto statusOf = [&](const std::string& name) {
    return library.byName.at(name)->outcome.status;
  };
  const auto sayUnusable = [&](const std::string& name, const std::string& ending) {
    const StandardOutcome& standard = library.byName.at(name)->outcome;
    messages.say("standard " + normalPath(standard.path) + ": " +
                 standardFailureReason(standard.status) + ending);
  };
  bool listsUsable = true;
  for (const PlannedInput* user : listUsers) {
    const std::set<std::string> distinct(user->standards->begin(), user->standards->end());
    if (std::any_of(distinct.begin(), distinct.end(), [&](const std::string& name) {
          return statusOf(name) == StandardStatus::Compared;
        })) {
      continue;
    }
    listsUsable = false;
    const std::string standards =
        distinct.size() == 1
            ? "the one standard of " + *user->listPath
            : "none of the " + std::to_string(distinct.size()) + " standards of " + *user->listPath;
    const std::string folder = standardsFolderText(options.standardsDir);
    if (std::all_of(distinct.begin(), distinct.end(), [&](const std::string& name) {
          return statusOf(name) == StandardStatus::CannotOpen;
        })) {
      messages.say(standards + (distinct.size() == 1 ? " could not" : " could") + " be read from " +
                   folder + "; give the folder with --standards-dir");
      continue;
    }
    for (const std::string& name : distinct) sayUnusable(name, "");
    messages.say(standards + " in " + folder + (distinct.size() == 1 ? " cannot" : " can") +
                 " be compared");
  }
  if (!listsUsable) return false;
  allUsable = true;
  std::set<std::string> named;
  for (const std::string& name : names) {
    const StandardOutcome& standard = library.byName.at(name)->outcome;
    if (!named.insert(name).second) continue;
    if (!standard.layoutNote.empty()) {
      messages.say("warning: standard " + normalPath(standard.path) + ": " + standard.layoutNote);
    }
    if (standard.status == StandardStatus::Compared) {
      if (!standard.cut) continue;
      messages.say("standard " + normalPath(standard.path) + ": " + partlyReadReason());
    } else {
      sayUnusable(name, "; left out");
    }
    allUsable = false;
  }
  return true;
}
