/*
 * Walks a FITS header in memory card by card, up to END or the last whole card, and returns a
 * refusal reason, or an empty string when it finds none. An oversized axis or an overlong unquoted
 * value ends the walk at once. The total data size is judged only after the walk, because BITPIX,
 * NAXIS and the axis lengths are gathered from separate cards.
 */
#include "workspace/fits_header_guard.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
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
  // Only zero or nonzero matters in `digits`: a call with 1 also takes NAXIS12 (index 12), while a
  // call with 0 takes NAXIS alone.
  if ((digits == 0) != (at == nameChars)) return NAN;
  while (at < 8 && card[at] == ' ') ++at;
  if (at != 8 || card[8] != '=') return NAN;
  // The copy ends the text at this card; strtod on the raw header could run on into the next one.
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

}  // namespace

std::string headerRefusal(const std::string& content, std::size_t from, std::size_t maxFileBytes) {
  constexpr std::ptrdiff_t kValueIndicatorChars = 10;  // CFITSIO takes an '=' anywhere in these
  constexpr std::ptrdiff_t kLongestValueChars = 68;
  const double limit = static_cast<double>(maxFileBytes);
  const std::string tooLarge =
      ", more data than a file of at most " + std::to_string(maxFileBytes >> 20) + " MB holds";
  double bytesPerValue = 1.0;
  std::size_t axisCount = 0;
  std::vector<double> axes;  // NAXISn by n - 1
  for (std::size_t at = from; at + kCardChars <= content.size(); at += kCardChars) {
    const char* card = content.data() + at;
    const char* const end = card + kCardChars;
    if (std::memcmp(card, "END", 3) == 0 &&
        std::all_of(card + 3, end, [](char c) { return c == ' '; })) {
      break;
    }
    if (card[0] < 'A' || card[0] > 'Z') continue;
    std::size_t index = 0;
    const double bitpix = numericValue(card, "BITPIX", 0, index);
    // BITPIX is negative for floating-point samples, so -32 gives 4 bytes.
    if (std::isfinite(bitpix) && std::fabs(bitpix) >= 8) bytesPerValue = std::fabs(bitpix) / 8;
    const double axis = numericValue(card, "NAXIS", 1, index);
    // NaN fails every comparison, so cards that are not NAXISn fall through here and below.
    if (axis > limit) {
      return "NAXIS" + std::to_string(index) + " is " + valueText(card) + tooLarge;
    }
    if (axis >= 0 && index >= 1 && index <= 999) {
      // Axes not yet seen are filled with 1, which leaves the product unchanged whatever the card
      // order.
      axes.resize(std::max(axes.size(), index), 1.0);
      axes[index - 1] = axis;
    }
    const double dimensions = numericValue(card, "NAXIS", 0, index);
    if (dimensions >= 0 && dimensions <= 999) axisCount = static_cast<std::size_t>(dimensions);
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
    // Trailing spaces and the comment are already cut off, so 68 characters pass and 69 are
    // refused.
    if (valueEnd - value > kLongestValueChars) {
      return "a header card holds a value too long for any keyword";
    }
  }
  // Axes beyond NAXIS don't count, and NAXIS = 0 leaves none, hence 0 bytes.
  axes.resize(std::min(axes.size(), axisCount));
  double bytes = axes.empty() ? 0.0 : bytesPerValue;
  // In doubles the product cannot wrap round to a small number: BITPIX -32 with 1000 x 1000 gives
  // 4000000 bytes.
  for (double axis : axes) bytes *= axis;
  if (bytes > limit) {
    std::string shape;
    for (double axis : axes) {
      shape += (shape.empty() ? "" : " x ") + std::to_string(static_cast<long long>(axis));
    }
    return "the header gives a data array of " + shape + " values" + tooLarge;
  }
  return {};
}
