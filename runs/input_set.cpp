/*
 * Turns the paths given to a run into one sorted list without repeats. A list file is read line by
 * line and refused when no entry exists. collectInputs keeps files as given and replaces folders
 * by the files in them, dropping workspace files by name first and summary tables by their opening
 * bytes after that. It normalizes the paths before it sorts them, and shardRange cuts by index, so
 * separate runs agree on their parts only when they gather the same paths.
 */
#include "runs/input_set.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>

#include "runs/bounded_lines.h"
#include "runs/summary_table.h"
#include "runs/worker_pool.h"

namespace {

namespace fs = std::filesystem;

// A report of an earlier run lying among the program spectra: "name.aco" and one letter.
bool isReportName(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  // In "a.acob" the last dot is at 1 and the size is 6. The npos test must come first: npos + 5
  // wraps to 4, and compare would throw for a name of four bytes without a dot.
  return dot != std::string::npos && name.size() == dot + 5 && name.compare(dot, 4, ".aco") == 0 &&
         std::isalpha(static_cast<unsigned char>(name.back()));
}

// A file a workspace folder holds by design besides its spectra, or a hidden one.
bool isWorkspaceFile(const std::string& name) {
  static constexpr std::string_view kWorkspaceNames[] = {"stan.rec", "stan.nor", "korva.ini",
                                                         "linedata.dat", "types.tsv"};
  return name.starts_with('.') || isReportName(name) ||
         std::find(std::begin(kWorkspaceNames), std::end(kWorkspaceNames), name) !=
             std::end(kWorkspaceNames);
}

// A summary table of an earlier run (its first line is the table's header, with or without the
// type columns after it), which a run that writes its summary into the folder of its spectra
// would otherwise read back as an input.
bool isSummaryTable(const std::filesystem::path& path) {
  const std::string header = kSummaryHeader;
  std::ifstream file(path, std::ios::binary);
  // One byte more than the header, to see what follows it: a longer word that merely begins like
  // the last column is no match. A file too short to fill the buffer, or one that cannot be
  // opened, counts as no summary and stays an input.
  std::string start(header.size() + 1, '\0');
  file.read(start.data(), static_cast<std::streamsize>(start.size()));
  return file.gcount() == static_cast<std::streamsize>(start.size()) && start.starts_with(header) &&
         (start.back() == '\n' || start.back() == '\t');
}

std::string trimmed(const std::string& line) {
  const char* blanks = " \t\r";
  const std::size_t first = line.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return line.substr(first, line.find_last_not_of(blanks) - first + 1);
}

}  // namespace

bool readPathList(const std::string& path, std::vector<std::string>& paths, std::string& error) {
  std::error_code code;
  if (std::filesystem::is_directory(path, code)) {
    error = "cannot read the list " + path + ": it is a folder";
    return false;
  }
  std::ifstream file(path);
  if (!file) {
    error = "cannot read the list " + path;
    return false;
  }
  std::string reason;
  const bool read = readBoundedLines(
      file, kPathListLimits,
      [&](const std::string& line, std::size_t number) {
        // Returning false stops the reading; entries of earlier lines are already in `paths` and
        // stay there.
        if (line.find('\0') != std::string::npos) {
          reason = "line " + std::to_string(number) + " holds a NUL byte, which no path holds";
          return false;
        }
        std::string entry = trimmed(line);
        if (!entry.empty()) paths.push_back(std::move(entry));
        return true;
      },
      reason);
  if (!read) {
    error = "cannot read the list " + path + ": " + reason;
    return false;
  }
  return true;
}

bool readInputList(const std::string& path, std::vector<std::string>& paths, std::string& error) {
  // `paths` may already hold entries of the caller's, so only those added from here on are judged.
  // An empty list passes, and one existing path is enough to accept the whole list.
  const std::size_t before = paths.size();
  if (!readPathList(path, paths, error)) return false;
  std::error_code code;
  const bool names = paths.size() == before ||
                     std::any_of(paths.begin() + static_cast<std::ptrdiff_t>(before), paths.end(),
                                 [&](const std::string& p) { return fs::exists(p, code); });
  if (names) return true;
  const std::size_t count = paths.size() - before;
  error = "the list " + path + " does not look like a list of paths: " +
          (count == 1 ? "its one line names no file" : "none of its " + std::to_string(count) +
                                                           " lines names a file") +
          " (one path a line, relative to the current folder)";
  return false;
}

std::string listHint(const std::string& path) {
  std::error_code code;
  if (!fs::is_regular_file(path, code)) return {};
  std::ifstream file(path, std::ios::binary);
  std::string line;
  // Only the first line that is not blank decides. The search ends after 8 lines or at a line of
  // 4096 bytes or more, longer than kPathListLimits allows.
  for (int lines = 0; lines < 8 && std::getline(file, line) && line.size() < 4096; ++lines) {
    const std::string entry = trimmed(line);
    if (entry.empty()) continue;
    if (!fs::is_regular_file(entry, code)) return {};
    return "; it looks like a list of paths: give it with --from-list";
  }
  return {};
}

std::string skippedFoldersWarning(const SkippedFolders& skipped) {
  if (skipped.count == 0) return {};
  return "the folders given hold " +
         (skipped.count == 1 ? std::string("a subfolder, which is") :
                               std::to_string(skipped.count) + " subfolders, which are") +
         " not searched (" + (skipped.count == 1 ? "" : "the first: ") + skipped.first + "); name " +
         (skipped.count == 1 ? "it" : "them") + " to take " + (skipped.count == 1 ? "its" : "their") +
         " spectra too";
}

std::string normalPath(const std::string& path) {
  std::filesystem::path normal;
  for (const std::filesystem::path& part : std::filesystem::path(path)) {
    // A trailing slash yields an empty last part, which would put the slash back if it were
    // appended.
    if (!part.empty() && part != ".") normal /= part;
  }
  // Nothing is left of "./", which becomes "."; an empty path stays empty.
  return normal.empty() ? (path.empty() ? path : ".") : normal.string();
}

bool collectInputs(std::vector<std::string> given, std::vector<std::string>& inputs,
                   std::string& error, SkippedFolders* skipped, int threads) {
  // Every look at a file is made on all threads: a survey names tens of thousands.
  std::vector<char> folderGiven(given.size(), 0);
  // Each task writes only its own element. The flags are char because vector<bool> packs
  // neighbours into shared bytes, which threads must not write at once.
  runOnPool(given.size(), threads, [&](std::size_t i) {
    std::error_code code;
    folderGiven[i] = fs::is_directory(given[i], code) ? 1 : 0;
  });
  std::vector<std::string> listed;  // files found in the folders given, each to be looked into
  inputs.reserve(given.size());
  for (std::size_t i = 0; i < given.size(); ++i) {
    std::string& path = given[i];
    if (!folderGiven[i]) {
      // Not filtered: a "stan.rec" named outright stays an input, and so does a path that does not
      // exist.
      inputs.push_back(std::move(path));
      continue;
    }
    std::error_code code;
    fs::directory_iterator entries(path, code);
    if (code) {
      error = "cannot list the folder " + path + ": " + code.message();
      return false;
    }
    for (const auto& entry : entries) {
      const std::string name = entry.path().filename().string();
      if (skipped != nullptr && !name.starts_with('.') && entry.is_directory(code)) {
        const std::string sub = normalPath((fs::path(path) / name).string());
        // The first subfolder is taken without comparing, since no path sorts before the empty
        // `first`. Folder entries come in no set order, so the smallest is kept.
        if (skipped->count++ == 0 || sub < skipped->first) skipped->first = sub;
        continue;
      }
      // The name is tested first, which spares a look at the file's type.
      if (isWorkspaceFile(name) || !entry.is_regular_file(code)) continue;
      listed.push_back((fs::path(path) / name).string());
    }
  }
  std::vector<char> summary(listed.size(), 0);
  runOnPool(listed.size(), threads,
            [&](std::size_t i) { summary[i] = isSummaryTable(listed[i]) ? 1 : 0; });
  for (std::size_t i = 0; i < listed.size(); ++i) {
    if (!summary[i]) inputs.push_back(std::move(listed[i]));
  }
  // Must precede the sort: unique drops only equal neighbours, and "./a" equals "a" only in normal
  // form.
  runOnPool(inputs.size(), threads, [&](std::size_t i) { inputs[i] = normalPath(inputs[i]); });
  std::sort(inputs.begin(), inputs.end());
  inputs.erase(std::unique(inputs.begin(), inputs.end()), inputs.end());
  return true;
}

InputRange shardRange(std::size_t count, int index, int parts) {
  // Each part ends where the next begins: 10 inputs in 3 parts have the edges 0, 3, 6 and 10.
  // `parts` must not be 0, and `count` times `part` must fit std::size_t.
  const auto edge = [&](int part) { return count * static_cast<std::size_t>(part) / parts; };
  return {edge(index - 1), edge(index)};
}
