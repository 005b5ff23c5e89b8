#include "batch/done_report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string_view>
#include <vector>

#include "classify/classification_run.h"
#include "classify/paths.h"
#include "classify/report.h"

namespace {

// The longest line "%20s %f %d\n" gives for a name: the value of the largest float with its
// six decimals, and the longest lag.
constexpr std::size_t kLongestValueAndLag = 48 + 12 + 3;

bool allDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
}

// "%f" as the report writes it: digits, '.', six digits, or an infinity or NaN, with a sign.
bool isWrittenValue(std::string_view text) {
  if (text.starts_with('-')) text.remove_prefix(1);
  if (text == "inf" || text == "nan") return true;
  const std::size_t point = text.find('.');
  return point != std::string_view::npos && allDigits(text.substr(0, point)) &&
         text.size() == point + 7 && allDigits(text.substr(point + 1));
}

// One line of the report for `name`, without its line end, as appendReportLine writes it.
bool isReportLine(std::string_view line, std::string_view name) {
  const std::size_t padding = name.size() < 20 ? 20 - name.size() : 0;
  if (line.size() < padding + name.size() + 4 || line.find_first_not_of(' ') != padding ||
      line.substr(padding, name.size()) != name || line[padding + name.size()] != ' ') {
    return false;
  }
  line.remove_prefix(padding + name.size() + 1);
  const std::size_t blank = line.find(' ');
  if (blank == std::string_view::npos || !isWrittenValue(line.substr(0, blank))) return false;
  std::string_view lag = line.substr(blank + 1);
  if (lag.starts_with('-')) lag.remove_prefix(1);
  return allDigits(lag);
}

// The whole file, when it is a regular file of at most `limit` bytes and not a link.
bool readSmallFile(const std::string& path, std::size_t limit, std::string& text) {
  const int descriptor = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return false;
  struct stat status;
  bool whole = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
               static_cast<std::size_t>(status.st_size) <= limit;
  if (whole) {
    text.resize(static_cast<std::size_t>(status.st_size));
    std::size_t got = 0;
    while (got < text.size()) {
      const ssize_t part = read(descriptor, text.data() + got, text.size() - got);
      if (part <= 0) break;
      got += static_cast<std::size_t>(part);
    }
    whole = got == text.size();
  }
  close(descriptor);
  return whole;
}

}  // namespace

bool readDoneReport(const PlannedInput& input, const StandardLibrary& library,
                    std::string& report) {
  const std::string header = reportHeader(fileNameOf(input.path));
  std::vector<const std::string*> names;
  std::size_t longest = header.size();
  for (const PreparedStandard* standard : library.byList.at(input.standards)) {
    if (standard->outcome.status != StandardStatus::Compared) continue;
    names.push_back(&standard->outcome.name);
    longest += std::max<std::size_t>(20, standard->outcome.name.size()) + kLongestValueAndLag;
  }
  if (!readSmallFile(input.reportPath, longest, report) || !report.starts_with(header)) {
    return false;
  }
  std::string_view rest = std::string_view(report).substr(header.size());
  for (const std::string* name : names) {
    const std::size_t end = rest.find('\n');
    if (end == std::string_view::npos || !isReportLine(rest.substr(0, end), *name)) return false;
    rest.remove_prefix(end + 1);
  }
  return rest.empty();
}
