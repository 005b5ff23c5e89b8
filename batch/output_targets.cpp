/*
 * Refuses output paths that would overwrite something the run reads. The files read are first
 * gathered into a table keyed by device and inode, then each target is looked up in it, and the
 * first clash ends the check with its sentence in `error`. The checks for a summary alone build a
 * smaller table and go through the same lookup.
 */
#include "batch/output_targets.h"

#include <sys/stat.h>

#include <set>
#include <utility>

#include "classify/paths.h"

namespace {

using FileId = std::pair<dev_t, ino_t>;

// The files a run reads, by identity, so that another name for one (a link, "./", a second
// link to the same file) is still known.
class ReadFiles {
 public:
  // `path` itself and the file a link there leads to.
  void add(const std::string& path, const std::string& what) {
    struct stat status;
    if (stat(path.c_str(), &status) == 0) byId_.try_emplace(idOf(status), what);
    // For a symbolic link this records the link itself besides the file it leads to, so a report
    // that would take the link's place is caught too. For a plain file both calls give one
    // identity, and try_emplace keeps the first description.
    if (lstat(path.c_str(), &status) == 0) byId_.try_emplace(idOf(status), what);
  }

  // What `path` is among the files read (a link followed when `followLink`), empty if none.
  std::string find(const std::string& path, bool followLink) const {
    struct stat status;
    // A target that cannot be looked up, such as a file not made yet, matches nothing and so
    // passes.
    if ((followLink ? stat(path.c_str(), &status) : lstat(path.c_str(), &status)) != 0) return {};
    const auto found = byId_.find(idOf(status));
    return found == byId_.end() ? std::string() : found->second;
  }

 private:
  static FileId idOf(const struct stat& status) { return {status.st_dev, status.st_ino}; }

  std::map<FileId, std::string> byId_;
};

bool spared(const ReadFiles& read, const std::string& target, bool followLink,
            const std::string& targetText, std::string& error) {
  const std::string what = read.find(target, followLink);
  if (what.empty()) return true;
  error = targetText + " would replace " + what + "; nothing was written";
  return false;
}

}  // namespace

bool outputsSpareInputs(const BatchOptions& options, const std::vector<PlannedInput>& inputs,
                        const std::map<std::string, std::vector<std::string>>& lists,
                        std::string& error) {
  ReadFiles read;
  // Lists are told apart by address, not by content, so each input's `standards` must point into
  // `lists` itself; a copy of the map would match none.
  std::set<const std::vector<std::string>*> listsInUse;
  for (const PlannedInput& input : inputs) {
    read.add(input.path, "the input " + input.path);
    listsInUse.insert(input.standards);
  }
  for (const auto& [path, names] : lists) {
    if (!listsInUse.contains(&names)) continue;
    read.add(path, "the standards list " + path);
    for (const std::string& name : names) {
      const std::string standard = joinPath(options.standardsDir, name);
      read.add(standard, "the standard " + standard);
    }
  }
  if (options.summary != "-" &&
      !spared(read, options.summary, true, "the summary " + options.summary, error)) {
    return false;
  }
  for (const PlannedInput& input : inputs) {
    // An empty report path passes, as lstat fails on it.
    if (!spared(read, input.reportPath, false, "the report " + input.reportPath, error)) {
      return false;
    }
  }
  return true;
}

bool targetSparesFiles(const std::string& target, const std::string& targetText,
                       const std::vector<ReadFile>& read, std::string& error) {
  ReadFiles files;
  for (const ReadFile& file : read) files.add(file.path, file.what);
  return spared(files, target, true, targetText, error);
}

bool summarySparesFiles(const std::string& summary, const std::vector<ReadFile>& read,
                        std::string& error) {
  return summary == "-" || targetSparesFiles(summary, "the summary " + summary, read, error);
}

bool summarySparesInputs(const std::string& summary, const std::vector<std::string>& merged,
                         std::string& error) {
  std::vector<ReadFile> read;
  for (const std::string& path : merged)
    read.push_back({path, path + ", one of the summaries merged"});
  return summarySparesFiles(summary, read, error);
}
