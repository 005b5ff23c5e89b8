/*
 * Gathers the spectrum paths of a run and cuts them into parts by index. Entries read from a path
 * list join the paths given directly, after which collectInputs expands folders one level deep,
 * normalises, sorts and drops repeats. A part is only an index range into that result, so the
 * parts fit together only when each is cut from the same gathered set. On failure the output
 * vectors may already hold some entries.
 */
#include "batch/input_set.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>

#include "batch/bounded_lines.h"
#include "batch/summary_table.h"

namespace {

// A report of an earlier run lying among the program spectra: "name.aco" and one letter.
bool isReportName(const std::string& name) {
  // For "star.acos" the last dot is at 4 and the size is 9 = 4 + 5, so back() is the letter after
  // ".aco"; "star.aco" is one short and fails.
  const std::size_t dot = name.rfind('.');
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
  // One byte past the header is read too, since the header alone could be the start of a longer
  // column name. A file too short for it fails the gcount test.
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

std::string normalPath(const std::string& path) {
  std::filesystem::path normal;
  for (const std::filesystem::path& part : std::filesystem::path(path)) {
    if (!part.empty() && part != ".") normal /= part;
  }
  // Every part of "./" is dropped, which leaves "."; an empty path stays empty instead of becoming
  // the current folder.
  return normal.empty() ? (path.empty() ? path : ".") : normal.string();
}

bool collectInputs(const std::vector<std::string>& given, std::vector<std::string>& inputs,
                   std::string& error) {
  for (const std::string& path : given) {
    std::error_code code;
    if (!std::filesystem::is_directory(path, code)) {
      inputs.push_back(normalPath(path));
      continue;
    }
    std::filesystem::directory_iterator entries(path, code);
    if (code) {
      error = "cannot list the folder " + path + ": " + code.message();
      return false;
    }
    for (const auto& entry : entries) {
      const std::string name = entry.path().filename().string();
      // The order matters: isSummaryTable opens the file, which could block on a named pipe, so
      // only regular files reach it. Subfolders fail the middle test and are not entered.
      if (isWorkspaceFile(name) || !entry.is_regular_file(code) || isSummaryTable(entry.path())) {
        continue;
      }
      inputs.push_back(normalPath((std::filesystem::path(path) / name).string()));
    }
  }
  // unique removes only equal neighbours, so the sort must come first.
  std::sort(inputs.begin(), inputs.end());
  inputs.erase(std::unique(inputs.begin(), inputs.end()), inputs.end());
  return true;
}

InputRange shardRange(std::size_t count, int index, int parts) {
  // Multiplying before dividing spreads the remainder: 10 inputs in 3 parts have the edges 0, 3, 6
  // and 10. Each part ends where the next begins; with fewer inputs than parts some are empty.
  // `index` must lie in 1 to `parts`.
  const auto edge = [&](int part) { return count * static_cast<std::size_t>(part) / parts; };
  return {edge(index - 1), edge(index)};
}
