#include "runs/output_targets.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>
#include <set>
#include <utility>

#include "runs/worker_pool.h"
#include "classify/paths.h"

namespace {

using FileId = std::pair<dev_t, ino_t>;

// The identity of the file at `path` (a link followed when `followLink`); none when there is none.
std::optional<FileId> idOf(const std::string& path, bool followLink) {
  struct stat status;
  if ((followLink ? stat(path.c_str(), &status) : lstat(path.c_str(), &status)) != 0) return {};
  return FileId{status.st_dev, status.st_ino};
}

// The files a run reads, by identity, so that another name for one (a link, "./", a second
// link to the same file) is still known. Each is kept as a number: below the count of the run's
// inputs, the input of that place; above, one of the other files' names.
class ReadFiles {
 public:
  explicit ReadFiles(const std::vector<PlannedInput>* inputs = nullptr) : inputs_(inputs) {}

  // `path` itself and the file a link there leads to.
  void add(const std::string& path, const std::string& what) {
    const auto number = static_cast<std::uint32_t>(inputCount() + others_.size());
    others_.push_back(what);
    addIds(idOf(path, true), idOf(path, false), number);
  }

  // The file numbered `number`, by the identities of what its name leads to and of the name.
  void addIds(const std::optional<FileId>& followed, const std::optional<FileId>& own,
              std::uint32_t number) {
    if (followed) byId_.emplace_back(*followed, number);
    if (own) byId_.emplace_back(*own, number);
  }

  // To be called once every file is added: the first name added for an identity is the one told.
  void seal() {
    std::stable_sort(byId_.begin(), byId_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    byId_.erase(std::unique(byId_.begin(), byId_.end(),
                            [](const auto& a, const auto& b) { return a.first == b.first; }),
                byId_.end());
  }

  // What the file `id` is among the files read, empty if none. Safe from several threads.
  std::string what(const FileId& id) const {
    const auto found = std::lower_bound(byId_.begin(), byId_.end(), id,
                                        [](const auto& entry, const FileId& key) {
                                          return entry.first < key;
                                        });
    if (found == byId_.end() || found->first != id) return {};
    if (found->second < inputCount()) return "the input " + (*inputs_)[found->second].path;
    return others_[found->second - inputCount()];
  }

  // What `path` is among the files read (a link followed when `followLink`), empty if none.
  std::string find(const std::string& path, bool followLink) const {
    const std::optional<FileId> id = idOf(path, followLink);
    return id ? what(*id) : std::string();
  }

 private:
  std::size_t inputCount() const { return inputs_ == nullptr ? 0 : inputs_->size(); }

  const std::vector<PlannedInput>* inputs_;                 // the run's inputs, by number
  std::vector<std::string> others_;                         // the other files' names in messages
  std::vector<std::pair<FileId, std::uint32_t>> byId_;      // sorted by identity once sealed
};

bool spared(const ReadFiles& read, const std::string& target, bool followLink,
            const std::string& targetText, std::string& error) {
  const std::string what = read.find(target, followLink);
  if (what.empty()) return true;
  error = targetText + " would replace " + what + "; nothing was written";
  return false;
}

}  // namespace

bool outputsSpareInputs(const RunOptions& run, const PlanOptions& plan,
                        const std::vector<PlannedInput>& inputs,
                        const std::map<std::string, std::vector<std::string>>& lists,
                        std::string& error) {
  // The inputs and their reports are looked at on all threads: a survey names tens of thousands.
  const int threads = runThreads(run.jobs);
  std::vector<std::pair<std::optional<FileId>, std::optional<FileId>>> ids(inputs.size());
  runOnPool(inputs.size(), threads, [&](std::size_t i) {
    ids[i] = {idOf(inputs[i].path, true), idOf(inputs[i].path, false)};
  });
  ReadFiles read(&inputs);
  std::set<const std::vector<std::string>*> listsInUse;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    read.addIds(ids[i].first, ids[i].second, static_cast<std::uint32_t>(i));
    listsInUse.insert(inputs[i].standards);
  }
  ids = {};
  for (const auto& [path, names] : lists) {
    if (!listsInUse.contains(&names)) continue;
    read.add(path, "the standards list " + path);
    for (const std::string& name : names) {
      const std::string standard = joinPath(plan.standardsDir, name);
      read.add(standard, "the standard " + standard);
    }
  }
  read.seal();
  if (run.summary != "-" &&
      !spared(read, run.summary, true, "the summary " + run.summary, error)) {
    return false;
  }
  // The first report in input order that would replace a file read is the one told.
  std::atomic<std::size_t> first{inputs.size()};
  runOnPool(inputs.size(), threads, [&](std::size_t i) {
    if (i < first && !read.find(inputs[i].reportPath, false).empty()) {
      for (std::size_t seen = first; i < seen && !first.compare_exchange_weak(seen, i);) {
      }
    }
  });
  if (first == inputs.size()) return true;
  const PlannedInput& input = inputs[first];
  error = "the report " + input.reportPath + " would replace " +
          read.find(input.reportPath, false) + "; nothing was written";
  return false;
}

bool targetSparesFiles(const std::string& target, const std::string& targetText,
                       const std::vector<ReadFile>& read, std::string& error) {
  ReadFiles files;
  for (const ReadFile& file : read) files.add(file.path, file.what);
  files.seal();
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
