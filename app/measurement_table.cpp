#include "app/measurement_table.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "workspace/file_replace.h"
#include "workspace/regular_file.h"

namespace {

// A number in fixed notation with `decimals` places, or in the shortest exact form when
// `decimals` is negative (fluxes of calibrated spectra are far below one), '.' always.
std::string number(double value, int decimals) {
  char text[400];
  const auto written =
      decimals >= 0
          ? std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals)
          : std::to_chars(text, text + sizeof text, value, std::chars_format::general, 7);
  return std::string(text, written.ptr);
}

// The existing table's text in `text`; false with the reason when it is there but cannot be
// read. A table that is not there reads as empty.
bool readTable(const std::string& path, std::string& text, std::string& whyNot) {
  errno = 0;
  const RegularFile opened = openRegularFile(path.c_str());
  if (opened.descriptor < 0) {
    if (!opened.notRegular && errno == ENOENT) return true;
    whyNot = opened.notRegular ? path + " is not a plain file."
                               : path + " cannot be read: " + std::strerror(errno) + ".";
    return false;
  }
  char block[65536];
  for (ssize_t got; (got = read(opened.descriptor, block, sizeof block)) != 0;) {
    if (got < 0) {
      if (errno == EINTR) continue;
      whyNot = path + " cannot be read: " + std::strerror(errno) + ".";
      close(opened.descriptor);
      return false;
    }
    text.append(block, static_cast<std::size_t>(got));
  }
  close(opened.descriptor);
  return true;
}

}  // namespace

std::string measurementRow(const std::string& file, int slotNumber, const LineMeasurement& line) {
  std::string name = file;
  for (char& c : name) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return name + '\t' + std::to_string(slotNumber) + '\t' + number(line.startAngstrom, 3) + '\t' +
         number(line.endAngstrom, 3) + '\t' + number(line.centreAngstrom, 3) + '\t' +
         number(line.equivalentWidthAngstrom, 4) + '\t' + number(line.fwhmAngstrom, 3) + '\t' +
         number(line.lineFlux, -1) + '\t' + number(line.continuumAtCentre, -1) + '\n';
}

bool appendMeasurementRow(const std::string& path, const std::string& row, std::string& whyNot) {
  std::string table;
  if (!readTable(path, table, whyNot)) return false;
  if (table.empty()) table = kMeasurementTableHeader;
  if (table.back() != '\n') table += '\n';
  table += row;
  return replaceFileContents(path.c_str(), table, &whyNot);
}
