/*
 * Turns type strings into two numbers, compares types by those numbers and writes them back as
 * text. Parsing scans for a class letter, reads its subclass and hands the rest of the text to the
 * luminosity reader. A luminosity of 0 means none was found, and both formatting and group
 * comparison test for it.
 */
#include "typing/mk_type.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kClassLetters = "OBAFGKM";

// The roman numeral I..V starting at text[i] (longest match), 0 when none; advances i past it.
int readRoman(const std::string& text, std::size_t& i) {
  // Order matters: "I" tried first would match the start of "III" and "IV".
  static const char* const kRomans[] = {"III", "IV", "II", "V", "I"};
  static const int kValues[] = {3, 4, 2, 5, 1};
  for (int r = 0; r < 5; ++r) {
    std::size_t n = std::strlen(kRomans[r]);
    if (text.compare(i, n, kRomans[r]) == 0) {
      i += n;
      return kValues[r];
    }
  }
  return 0;
}

// The luminosity class in text from i on (the first I or V after the subclass): a numeral with its a/ab/b/0 suffix, and a second numeral
// after '-' or '/' making a compound. 0 when there is none.
double readLuminosity(const std::string& text, std::size_t i) {
  while (i < text.size() && text[i] != 'I' && text[i] != 'V') ++i;
  int first = readRoman(text, i);
  if (first == 0) return 0;
  while (i < text.size() && (text[i] == 'a' || text[i] == 'b' || text[i] == '0')) ++i;
  if (i + 1 < text.size() && (text[i] == '-' || text[i] == '/')) {
    std::size_t j = i + 1;
    int second = readRoman(text, j);
    // "IV-V" gives (4 + 5) / 2 = 4.5; a repeated or unreadable second numeral leaves the first.
    if (second != 0 && second != first) return (first + second) / 2.0;
  }
  return first;
}

}  // namespace

bool parseMkType(const std::string& text, MkType& type) {
  std::size_t i = 0;
  // Without this skip the M of "MPF4 V" would be taken as the class and, with no digit after it,
  // fail the parse.
  if (text.compare(0, 2, "MP") == 0 && text.size() > 2 && std::strchr(kClassLetters, text[2]))
    i = 2;
  for (; i < text.size(); ++i) {
    const char* letter = std::strchr(kClassLetters, text[i]);
    // strchr also finds the terminating zero, so a null character in the text is ruled out
    // separately.
    if (text[i] == '\0' || letter == nullptr) continue;
    if (i + 1 >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i + 1]))) return false;
    char* end = nullptr;
    double subclass = std::strtod(text.c_str() + i + 1, &end);
    std::size_t next = static_cast<std::size_t>(end - text.c_str());
    type.spectralCode = 10.0 * static_cast<double>(letter - kClassLetters) + subclass;
    type.luminosity = readLuminosity(text, next);
    return true;
  }
  return false;
}

std::string formatMkType(const MkType& type) {
  static const char* const kRomans[] = {"I", "II", "III", "IV", "V"};
  // Rounding before the split carries into the next class: 49.8 becomes 50 and prints as K0, not
  // G10.
  double code = std::round(type.spectralCode * 2.0) / 2.0;
  int classIndex = static_cast<int>(std::floor(code / 10.0));
  if (classIndex < 0) classIndex = 0;
  if (classIndex > 6) classIndex = 6;
  double subclass = code - 10.0 * classIndex;
  std::string text(1, kClassLetters[classIndex]);
  int tenths = static_cast<int>(std::lround(subclass * 10.0));
  text += std::to_string(tenths / 10);
  if (tenths % 10 != 0) text += "." + std::to_string(tenths % 10);
  if (type.luminosity > 0) {
    double lum = std::round(type.luminosity * 2.0) / 2.0;
    if (lum < 1) lum = 1;
    if (lum > 5) lum = 5;
    int low = static_cast<int>(std::floor(lum));
    text += ' ';
    text += kRomans[low - 1];
    if (lum > low) {
      text += '-';
      text += kRomans[low];
    }
  }
  return text;
}

int luminosityGroup(double luminosity) {
  // A luminosity of 0 lands here as well, so callers must rule it out first.
  if (luminosity < 2.0) return 0;
  if (luminosity < 4.0) return 1;
  return 2;
}

bool sameLuminosityGroup(const MkType& a, const MkType& b) {
  return a.luminosity == 0 || b.luminosity == 0 ||
         luminosityGroup(a.luminosity) == luminosityGroup(b.luminosity);
}

bool likeTyped(const MkType& a, const MkType& b) {
  return std::fabs(a.spectralCode - b.spectralCode) <= 1.0 && sameLuminosityGroup(a, b);
}
