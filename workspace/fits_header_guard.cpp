#include "workspace/fits_header_guard.h"

#include <algorithm>
#include <cstring>

bool headerHoldsOverlongValue(const std::string& content, std::size_t from) {
  constexpr std::size_t kCardChars = 80;
  constexpr std::ptrdiff_t kValueIndicatorChars = 10;  // CFITSIO takes an '=' anywhere in these
  constexpr std::ptrdiff_t kLongestValueChars = 68;
  for (std::size_t at = from; at + kCardChars <= content.size(); at += kCardChars) {
    const char* card = content.data() + at;
    const char* const end = card + kCardChars;
    if (std::memcmp(card, "END", 3) == 0 &&
        std::all_of(card + 3, end, [](char c) { return c == ' '; })) {
      return false;
    }
    if (card[0] < 'A' || card[0] > 'Z') continue;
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
    if (valueEnd - value > kLongestValueChars) return true;
  }
  return false;
}
