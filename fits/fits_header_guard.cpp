#include "fits/fits_header_guard.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kCardChars = 80;

// The value of a card whose keyword is `name` followed by `digits` (1 to 3; 0 for none), as a
// number; NaN when the card is not such a keyword or its value is no number.
double numericValue(const char* card, const char* name, std::size_t digits, std::size_t& index) {
  const std::size_t nameChars = std::strlen(name);
  if (std::memcmp(card, name, nameChars) != 0) return NAN;
  std::size_t at = nameChars;
  index = 0;
  while (at < 8 && card[at] >= '0' && card[at] <= '9') index = index * 10 + (card[at++] - '0');
  if ((digits == 0) != (at == nameChars)) return NAN;
  while (at < 8 && card[at] == ' ') ++at;
  if (at != 8 || card[8] != '=') return NAN;
  const std::string value(card + 9, card + kCardChars);
  const char* begin = value.c_str();
  char* end = nullptr;
  const double number = std::strtod(begin, &end);
  return end == begin ? NAN : number;
}

// The value of a card as written: trimmed, without its comment.
std::string valueText(const char* card) {
  std::string value(card + 10, card + kCardChars);
  value.erase(std::min(value.find('/'), value.size()));
  value.erase(value.find_last_not_of(' ') + 1);
  value.erase(0, value.find_first_not_of(' '));
  return value;
}

// The size of an array a header declares: its value type (BITPIX), its number of axes (NAXIS)
// and their lengths (NAXISn).
struct DeclaredArray {
  const char* typeName;    // the keyword of the value type
  const char* countName;   // the keyword of the number of axes
  const char* lengthName;  // the stem of the axis lengths' keywords
  const char* what;        // the array, for a message
  double bytesPerValue = 1.0;
  std::size_t axisCount = 999;
  std::vector<double> axes = {};  // lengths by axis number - 1

  // Takes what the card says of the array; a length beyond `limit` gives the refusal.
  std::string take(const char* card, double limit, const std::string& tooLarge) {
    std::size_t index = 0;
    const double type = numericValue(card, typeName, 0, index);
    if (std::isfinite(type) && std::fabs(type) >= 8) bytesPerValue = std::fabs(type) / 8;
    const double count = numericValue(card, countName, 0, index);
    if (count >= 0 && count <= 999) axisCount = static_cast<std::size_t>(count);
    const double length = numericValue(card, lengthName, 1, index);
    if (length > limit) {
      return lengthName + std::to_string(index) + " is " + valueText(card) + tooLarge;
    }
    if (length >= 0 && index >= 1 && index <= 999) {
      axes.resize(std::max(axes.size(), index), 1.0);
      axes[index - 1] = length;
    }
    return {};
  }

  // The refusal of an array of more bytes than `limit`, once every card is taken.
  std::string refusal(double limit, const std::string& tooLarge) {
    axes.resize(std::min(axes.size(), axisCount));
    double bytes = axes.empty() ? 0.0 : bytesPerValue;
    for (double axis : axes) bytes *= axis;
    if (bytes <= limit) return {};
    std::string shape;
    for (double axis : axes) {
      shape += (shape.empty() ? "" : " x ") + std::to_string(static_cast<long long>(axis));
    }
    return std::string("the header gives ") + what + " of " + shape + " values" + tooLarge;
  }
};

// The value of the card if its keyword is exactly `name` and its value a number and nothing
// more (up to a comment); NaN otherwise.
double keywordValue(const char* card, const char* name) {
  std::string keyword(name);
  keyword.resize(8, ' ');
  if (std::memcmp(card, keyword.data(), 8) != 0 || card[8] != '=') return NAN;
  const std::string value(card + 9, card + kCardChars);
  char* end = nullptr;
  const double number = std::strtod(value.c_str(), &end);
  if (end == value.c_str()) return NAN;
  while (*end == ' ') ++end;
  return *end == '\0' || *end == '/' ? number : NAN;
}

// Why a table extension's header does not begin with the keywords every table begins with, in
// their order and with whole values in range; empty when it does, or is no table. CFITSIO's
// check of them leaves the column count unset for some bad values and goes on with it.
std::string tableStartRefusal(std::string_view content, std::size_t from) {
  if (from + 8 * kCardChars > content.size() || content.compare(from, 10, "XTENSION= ") != 0) {
    return {};
  }
  const std::string_view type = content.substr(from + 10, 10);
  if (type != "'BINTABLE'" && type != "'TABLE   '") return {};
  const struct {
    const char* name;
    double most;
  } cards[] = {{"BITPIX", 8},    {"NAXIS", 2},  {"NAXIS1", 1e18}, {"NAXIS2", 1e18},
               {"PCOUNT", 1e18}, {"GCOUNT", 1}, {"TFIELDS", 999}};
  int number = 2;
  for (const auto& card : cards) {
    const char* text = content.data() + from + static_cast<std::size_t>(number - 1) * kCardChars;
    const double value = keywordValue(text, card.name);
    if (!(value >= 0 && value <= card.most && value == std::floor(value))) {
      return std::string("the table's header lacks a valid ") + card.name + " as its card " +
             std::to_string(number);
    }
    ++number;
  }
  return {};
}

// Where CFITSIO's parse of a card's value (ffpsvc) starts, just after the value indicator, as it
// finds it: at column 9 ("= "), else at the first '=' anywhere in the card (HIERARCH and other
// long keywords); npos for cards it reads no value from. `card` ends at its first NUL.
std::size_t parsedValueStart(std::string_view card) {
  const bool hierarch = card.substr(0, 9) == "HIERARCH ";
  if (!hierarch) {
    if (card.size() < 9) return std::string_view::npos;
    for (const char* commentary : {"COMMENT ", "HISTORY ", "END     ", "CONTINUE", "        "}) {
      if (card.substr(0, 8) == commentary) return std::string_view::npos;
    }
    if (card.substr(8, 2) == "= ") return 10;
  }
  const std::size_t equals = card.find('=');
  return equals == std::string_view::npos ? equals : equals + 1;
}

// Why the card's quoted value, if it has one, is not a FITS string: an opening quote, any
// characters with each quote inside doubled, a closing quote, and no more than the 70 characters
// (quotes included) of a card's value field. Empty when it is one, or the value is not quoted.
// CFITSIO copies such a value into a buffer of that size and, for a run of doubled quotes that
// reaches past it, writes beyond the buffer.
std::string quotedValueRefusal(std::string_view card) {
  constexpr std::size_t kLongestStringChars = 70;
  card = card.substr(0, std::min(card.find('\0'), card.size()));
  std::size_t at = parsedValueStart(card);
  if (at == std::string_view::npos) return {};
  while (at < card.size() && card[at] == ' ') ++at;
  if (at == card.size() || card[at] != '\'') return {};
  const std::size_t open = at;
  for (++at; at < card.size(); ++at) {
    if (card[at] != '\'') continue;
    if (at + 1 < card.size() && card[at + 1] == '\'') {
      ++at;  // a doubled quote stands for one quote inside the string
      continue;
    }
    if (at - open + 1 > kLongestStringChars) {
      return "a header card holds a quoted value longer than a card's value field";
    }
    return {};
  }
  return "a header card holds a quoted value without its closing quote";
}

}  // namespace

std::string headerRefusal(std::string_view content, std::size_t from, std::size_t maxFileBytes) {
  constexpr std::ptrdiff_t kValueIndicatorChars = 10;  // CFITSIO takes an '=' anywhere in these
  constexpr std::ptrdiff_t kLongestValueChars = 68;
  const std::string tableStart = tableStartRefusal(content, from);
  if (!tableStart.empty()) return tableStart;
  const double limit = static_cast<double>(maxFileBytes);
  const std::string tooLarge =
      ", more data than a file of at most " + std::to_string(maxFileBytes >> 20) + " MB holds";
  DeclaredArray arrays[] = {{"BITPIX", "NAXIS", "NAXIS", "a data array"}};
  bool compressed = false;  // ZIMAGE is true
  std::string method;       // ZCMPTYPE's value as written
  std::string badString;    // the first quoted value that is no FITS string, said after ZIMAGE
  for (std::size_t at = from; at < content.size(); at += kCardChars) {
    // A last card cut short is read by CFITSIO with the zeros that pad the content.
    char padded[kCardChars] = {};
    const char* card = content.data() + at;
    if (content.size() - at < kCardChars) {
      std::memcpy(padded, card, content.size() - at);
      card = padded;
    }
    const char* const end = card + kCardChars;
    if (std::memcmp(card, "END", 3) == 0 &&
        std::all_of(card + 3, end, [](char c) { return c == ' '; })) {
      break;
    }
    if (badString.empty()) badString = quotedValueRefusal(std::string_view(card, kCardChars));
    if (card[0] < 'A' || card[0] > 'Z') continue;
    for (DeclaredArray& array : arrays) {
      std::string refused = array.take(card, limit, tooLarge);
      if (!refused.empty()) return refused;
    }
    // CFITSIO takes any true value (T, or a number not 0) of ZIMAGE for a tile-compressed image.
    if (std::memcmp(card, "ZIMAGE  =", 9) == 0) {
      const std::string value = valueText(card);
      const double number = keywordValue(card, "ZIMAGE");
      if (value == "T" || (std::isfinite(number) && number != 0.0)) compressed = true;
    }
    if (std::memcmp(card, "ZCMPTYPE=", 9) == 0) {
      method = valueText(card);  // a quoted name: its letters only
      method.erase(std::remove_if(method.begin(), method.end(),
                                  [](char c) { return c == '\'' || c == ' '; }),
                   method.end());
    }
    const char* equals = std::find(card, card + kValueIndicatorChars, '=');
    if (equals == card + kValueIndicatorChars) continue;
    const bool keyword = std::all_of(card, equals, [](char c) {
      return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ' ';
    });
    if (!keyword) continue;
    const char* value = equals + 1;
    while (value < end && *value == ' ') ++value;
    if (value == end || *value == '\'') continue;
    const char* valueEnd = std::find(value, end, '/');
    while (valueEnd > value && valueEnd[-1] == ' ') --valueEnd;
    if (valueEnd - value > kLongestValueChars) {
      return "a header card holds a value too long for any keyword";
    }
  }
  // CFITSIO's decoders of compressed tiles run past the end of a corrupt Rice tile and grow
  // without end on a cut gzip tile, and its reading of their headers divides by a tile size of
  // 0: such images are refused before CFITSIO reads their headers.
  if (compressed) {
    return "a tile-compressed image (" + (method.empty() ? std::string("no ZCMPTYPE") : method) +
           "), which is not read: decompress it first (funpack)";
  }
  if (!badString.empty()) return badString;
  for (DeclaredArray& array : arrays) {
    std::string refused = array.refusal(limit, tooLarge);
    if (!refused.empty()) return refused;
  }
  return {};
}
