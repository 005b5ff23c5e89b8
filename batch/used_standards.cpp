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

// The folder as a message names it, so that "." does not stand alone in a sentence.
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

namespace {

// One input of each standards list in use, in the order of `inputs`.
std::vector<const PlannedInput*> listUsersOf(const std::vector<PlannedInput>& inputs) {
  std::vector<const PlannedInput*> listUsers;
  for (const PlannedInput& input : inputs) {
    if (std::any_of(listUsers.begin(), listUsers.end(),
                    [&](const PlannedInput* user) { return user->standards == input.standards; })) {
      continue;
    }
    listUsers.push_back(&input);
  }
  return listUsers;
}

// Says why standard `name` cannot be compared, with `ending` after the reason.
void sayUnusable(const StandardLibrary& library, const std::string& name,
                 const std::string& ending, Messages& messages) {
  const StandardOutcome& standard = library.byName.at(name)->outcome;
  messages.say("standard " + normalPath(standard.path) + ": " +
               standardFailureReason(standard.status) + ending);
}

// Whether every list in use has a standard that can be compared; says why of each that has none.
bool everyListUsable(const std::vector<const PlannedInput*>& listUsers,
                     const BatchOptions& options, const StandardLibrary& library,
                     Messages& messages) {
  const auto statusOf = [&](const std::string& name) {
    return library.byName.at(name)->outcome.status;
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
    for (const std::string& name : distinct) sayUnusable(library, name, "", messages);
    messages.say(standards + " in " + folder + (distinct.size() == 1 ? " cannot" : " can") +
                 " be compared");
  }
  return listsUsable;
}

// Says, once for each of `names`, a layout's note, a standard only partly read and one left
// out. Whether every one of them is compared whole.
bool sayStandardNotes(const std::vector<std::string>& names, const StandardLibrary& library,
                      Messages& messages) {
  bool allUsable = true;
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
      sayUnusable(library, name, "; left out", messages);
    }
    allUsable = false;
  }
  return allUsable;
}

}  // namespace

bool prepareUsedStandards(const std::vector<PlannedInput>& inputs, const BatchOptions& options,
                          int threads, Messages& messages, StandardLibrary& library,
                          bool& allUsable) {
  const std::vector<const PlannedInput*> listUsers = listUsersOf(inputs);
  std::vector<std::string> names;
  for (const PlannedInput* user : listUsers)
    names.insert(names.end(), user->standards->begin(), user->standards->end());
  library = prepareStandards(names, options.standardsDir, threads);
  for (const PlannedInput* user : listUsers) {
    std::vector<const PreparedStandard*>& standards = library.byList[user->standards];
    for (const std::string& name : *user->standards) {
      standards.push_back(library.byName.at(name).get());
    }
  }
  if (!everyListUsable(listUsers, options, library, messages)) return false;
  allUsable = sayStandardNotes(names, library, messages);
  return true;
}
