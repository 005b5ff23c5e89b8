/*
 * Turns cards of the current header into plain values through CFITSIO, each function starting from
 * a status of its own so that one keyword's failure does not carry over to the next call. Text
 * goes through one trimming and lowering step, on which the unit and medium comparisons rely, as
 * they match lower-case words only. The medium is settled in stages, the current header's own
 * keywords before the values the caller passes.
 */
#include "fits/fits_keywords.h"

#include <cmath>
#include <cstring>

namespace {

std::string lowerTrimmed(const char* text) {
  std::string s(text);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
  for (char& c : s) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return s;
}

}  // namespace

std::string statusReason(int status) {
  if (status == END_OF_FILE || status == READ_ERROR) return "the file is truncated";
  char text[FLEN_STATUS];
  fits_get_errstatus(status, text);
  return std::string("the file cannot be read as FITS (") + text + ")";
}

KeyRead readNumber(fitsfile* file, const char* name, double& value) {
  int status = 0;
  fits_read_key(file, TDOUBLE, name, &value, nullptr, &status);
  // An undefined value counts as absent, so readImageAxis takes 1 for an empty CRPIX1 but refuses
  // one that does not parse.
  if (status == KEY_NO_EXIST || status == VALUE_UNDEFINED) return KeyRead::Absent;
  if (status != 0 || !std::isfinite(value)) return KeyRead::Bad;
  return KeyRead::Present;
}

std::string readText(fitsfile* file, const char* name) {
  char value[FLEN_VALUE] = "";
  int status = 0;
  fits_read_key(file, TSTRING, name, value, nullptr, &status);
  return status == 0 ? lowerTrimmed(value) : std::string();
}

std::vector<std::string> readTexts(fitsfile* file, const char* name) {
  std::string keyword(name);
  // Padding to the full eight columns keeps CTYPE1 from matching CTYPE10.
  keyword.resize(8, ' ');
  std::vector<std::string> values;
  int cards = 0;
  int status = 0;
  fits_get_hdrspace(file, &cards, nullptr, &status);
  for (int k = 1; k <= cards && status == 0; ++k) {
    char card[FLEN_CARD] = "";
    fits_read_record(file, k, card, &status);
    if (status != 0 || std::strncmp(card, keyword.c_str(), 8) != 0 || card[8] != '=') continue;
    char value[FLEN_VALUE] = "";
    // Kept apart from the loop's status, so that a value that does not parse skips its own card
    // and the scan goes on.
    int parseStatus = 0;
    fits_parse_value(card, value, nullptr, &parseStatus);
    // A string value comes quoted, with quotes inside doubled.
    std::string text(value);
    if (parseStatus != 0 || text.size() < 2 || text.front() != '\'' || text.back() != '\'') {
      continue;
    }
    text = text.substr(1, text.size() - 2);
    // The search resumes past the quote that is kept, so four quotes in a row become two, not one.
    for (std::size_t at = text.find("''"); at != std::string::npos; at = text.find("''", at + 1)) {
      text.erase(at, 1);
    }
    values.push_back(lowerTrimmed(text.c_str()));
  }
  return values;
}

double angstromPerUnit(const std::string& unit) {
  if (unit.empty() || unit == "angstrom" || unit == "angstroms" || unit == "a" || unit == "aa") {
    return 1.0;
  }
  if (unit == "nm") return 10.0;
  if (unit == "um" || unit == "micron" || unit == "microns") return 1e4;
  if (unit == "m") return 1e10;
  return 0.0;
}

Medium mediumKeywords(fitsfile* file) {
  const std::string airOrVac = readText(file, "AIRORVAC");
  // Only the start is compared, so 'vacuum' matches too; other text falls through to VACUUM.
  if (airOrVac.rfind("vac", 0) == 0) return Medium::Vacuum;
  if (airOrVac.rfind("air", 0) == 0) return Medium::Air;
  int vacuum = 0;
  int status = 0;
  fits_read_key(file, TLOGICAL, "VACUUM", &vacuum, nullptr, &status);
  if (status == 0) return vacuum ? Medium::Vacuum : Medium::Air;
  return Medium::Unknown;
}

Medium resolvedMedium(fitsfile* file, Medium primaryMedium, Medium fallback) {
  const Medium own = mediumKeywords(file);
  if (own != Medium::Unknown) return own;
  return primaryMedium != Medium::Unknown ? primaryMedium : fallback;
}
