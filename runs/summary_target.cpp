/*
 * Settles a summary's destination before a run and writes the table there after it. openRunSummary
 * resolves the given name to a path, checks it and opens the journal on it; writeRunSummary later
 * needs that same path and journal. Messages built here name the summary as the user gave it.
 */
#include "runs/summary_target.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "runs/row_journal.h"
#include "runs/run_plan.h"
#include "runs/summary_output.h"

namespace {

namespace fs = std::filesystem;

// Links followed before a chain is taken for a loop, as the system itself allows.
constexpr int kMostLinksFollowed = 40;

// Whether the kernel's protection of links in shared folders lets this user follow the link
// `link` (lstat in `status`): a link in a sticky folder that all may write is followed only when
// it is the follower's or the folder owner's, since anyone could have planted it there.
bool linkMayBeFollowed(const fs::path& link, const struct stat& status, std::string& folderText) {
  // A bare name such as s.tsv has an empty parent path, so the current folder stands for it.
  const fs::path parent = link.parent_path().empty() ? fs::path(".") : link.parent_path();
  folderText = parent.string();
  struct stat folder;
  if (stat(parent.c_str(), &folder) != 0) return false;
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  // With mode 1777, a link of user 1000 is followed for user 1000, or for anyone when user 1000
  // owns the folder; with mode 0777 the owner does not matter.
  return !shared || status.st_uid == geteuid() || status.st_uid == folder.st_uid;
}

}  // namespace

bool followSummaryLinks(const std::string& given, std::string& path, std::string& error) {
  fs::path at = given;
  for (int hop = 0; hop < kMostLinksFollowed; ++hop) {
    struct stat status;
    // lstat looks at the name itself, so a name where nothing exists yet also ends the chain and
    // becomes the path to create.
    if (lstat(at.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
      path = at.string();
      return true;
    }
    std::string folder;
    if (!linkMayBeFollowed(at, status, folder)) {
      error = "the summary " + given + " is a link" +
              (at.string() == given ? "" : " (through " + at.string() + ")") +
              " that another user made in " + folder +
              ", a folder all may write; it is not followed, so that no file of yours is "
              "replaced through it. Remove it or choose another --summary";
      return false;
    }
    std::error_code code;
    const fs::path next = fs::read_symlink(at, code);
    if (code) break;
    // A relative target counts from its link's folder: out/s.tsv leading to ../old.tsv gives
    // out/../old.tsv, tested on the next hop.
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
  error = "the summary " + given + " is a loop of symbolic links";
  return false;
}

bool summaryWritable(const std::string& given, const std::string& path, std::string& error) {
  struct stat status;
  if (lstat(path.c_str(), &status) == 0) {
    if (!S_ISREG(status.st_mode)) {
      error = "cannot write the summary over what is not a regular file: " + given;
      return false;
    }
    if (access(path.c_str(), W_OK) != 0) {
      error = "cannot write the summary over a read-only file: " + given;
      return false;
    }
  }
  return outputFolderWritable(summaryFolder(path), error);
}

bool openRunSummary(const std::string& given, std::size_t inputs, std::string& path,
                    RowJournal& journal, std::string& error) {
  path = given;
  // The check needs the path the links lead to, and the journal opens only after both pass; "-"
  // skips both and stays the path.
  if (given != "-" &&
      (!followSummaryLinks(given, path, error) || !summaryWritable(given, path, error))) {
    return false;
  }
  return journal.open(given, path, inputs, error);
}

bool writeRunSummary(const std::string& given, const std::string& path, RowJournal& journal,
                     const ShardMark& mark, std::string_view program, std::string& error,
                     const std::string& closing, std::string* written) {
  const std::string trailer =
      (mark.count > 1 ? shardMarkLine(mark, program) : std::string()) + closing;
  std::string text, why;
  if (!journal.table(trailer, text, why) || !writeSummaryOutput(path, text, &why)) {
    error = "cannot write the summary " + given + (why.empty() ? "" : ": " + why);
    return false;
  }
  // Comes after the write, so a failed one returns with the journal not finished.
  journal.finish();
  if (written != nullptr) *written = std::move(text);
  return true;
}
