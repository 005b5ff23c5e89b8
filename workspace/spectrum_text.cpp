#include "workspace/spectrum_text.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>

namespace {

bool isSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isHexDigit(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

const char* skipSpace(const char* p, const char* end) {
  while (p < end && isSpace(*p)) ++p;
  return p;
}

// Whether the lower-case `word` stands at p, in any case.
bool matchesWord(const char* p, const char* end, const char* word) {
  for (; *word != '\0'; ++p, ++word) {
    if (p == end || lower(*p) != *word) return false;
  }
  return true;
}

// For a number that float cannot hold (as from_chars reports it): whether it lies below 1 in
// magnitude, so that it rounds to zero, rather than beyond the largest float. `digits` starts
// after any sign and "0x" prefix.
bool magnitudeBelowOne(const char* digits, const char* end, bool hex) {
  auto isMantissaDigit = [hex](char c) { return hex ? isHexDigit(c) : isDigit(c); };
  const char* p = digits;
  while (p < end && *p == '0') ++p;
  long long scale = 0;  // digit position of the leading significant digit
  while (p < end && isMantissaDigit(*p)) ++scale, ++p;
  if (p < end && *p == '.') {
    ++p;
    if (scale == 0) {
      while (p < end && *p == '0') --scale, ++p;
    }
    while (p < end && isMantissaDigit(*p)) ++p;
  }
  long long exponent = 0;
  if (p < end && lower(*p) == (hex ? 'p' : 'e')) {
    ++p;
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) ++p;
    for (; p < end && isDigit(*p); ++p) {
      exponent = std::min(exponent * 10 + (*p - '0'), 1'000'000'000'000LL);
    }
    if (negative) exponent = -exponent;
  }
  return (hex ? 4 * scale : scale) + exponent <= 0;
}

// Converts the number at the start of [digits, end) (no sign, no "0x") as strtof does; a value
// beyond float's range becomes 0 or infinity. Returns the end of the converted text, or null
// when no prefix is a number.
const char* convertNumber(const char* digits, const char* end, bool hex, float& value) {
  const auto [ptr, ec] = std::from_chars(digits, end, value,
                                         hex ? std::chars_format::hex : std::chars_format::general);
  if (ec == std::errc::invalid_argument) return nullptr;
  if (ec == std::errc::result_out_of_range) {
    value = magnitudeBelowOne(digits, ptr, hex) ? 0.0f : std::numeric_limits<float>::infinity();
  }
  return ptr;
}

// The short decimals below are converted by one division or multiplication of two exact floats
// or two exact doubles. A target that keeps intermediates wider fails to build here rather than
// leaving that reasoning unchecked.
static_assert(FLT_EVAL_METHOD == 0, "float and double arithmetic must round to their own type");

// Every integer below these is a float or a double exactly.
constexpr std::uint64_t kExactFloatIntegerLimit = std::uint64_t{1} << 24;
constexpr std::uint64_t kExactDoubleIntegerLimit = std::uint64_t{1} << 53;

// The powers of ten that are floats exactly (5^10 is below 2^24, 5^11 is not), and doubles
// exactly (5^22 is below 2^53, 5^23 is not).
constexpr float kExactFloatPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                            1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
constexpr int kMaxExactFloatPowerOfTen = 10;
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxExactPowerOfTen = 22;

// A double between the smallest normal float and the largest float lies halfway between two
// floats exactly when the 29 bits of its significand that float has no room for are 1000...0.
constexpr std::uint64_t kBitsBeyondFloat = (std::uint64_t{1} << 29) - 1;
constexpr std::uint64_t kHalfwayBits = std::uint64_t{1} << 28;

// The exponent after an exponent mark at p: its sign and up to four digits. Null when no digit
// follows the mark or more than four do (both rare; the full conversion takes them).
const char* scanShortExponent(const char* p, const char* end, int& exponent) {
  const bool negative = p < end && *p == '-';
  if (p < end && (*p == '-' || *p == '+')) ++p;
  const char* const digits = p;
  exponent = 0;
  for (; p < end && isDigit(*p); ++p) {
    if (p - digits == 4) return nullptr;
    exponent = exponent * 10 + (*p - '0');
  }
  if (p == digits) return nullptr;
  if (negative) exponent = -exponent;
  return p;
}

// Converts the common decimal at body quickly and exactly: digits with at most one point and an
// optional exponent, whose digits (trailing zeros aside) form an integer m below 2^53 and whose
// value is m times a power of ten from 1e-22 to 1e22. When m is below 2^24 and the power within
// 1e-10 .. 1e10, both are floats exactly and IEEE arithmetic rounds their quotient or product
// correctly, as strtof does. Otherwise they are doubles exactly, so the quotient or product is
// the exact value rounded once to double; rounding is monotonic and every point halfway between
// two floats is a double, so rounding that double to float gives the float nearest the exact
// value, unless the double is such a halfway point itself (where the exact value may lie on
// either side) or outside the normal floats. Returns the end of the number, or null when the
// number needs the full conversion.
const char* scanShortDecimal(const char* body, const char* end, float& value) {
  // At most 19 characters of digits and point are looked at, so the digits fit in 64 bits; a
  // longer number is left to the full conversion.
  constexpr std::ptrdiff_t kMaxChars = 19;
  const char* const limit = end - body > kMaxChars ? body + kMaxChars : end;
  std::uint64_t mantissa = 0;
  const char* p = body;
  for (; p < limit && isDigit(*p); ++p) mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
  const char* const integerEnd = p;
  const char* fraction = p;  // where the digits after the point begin
  if (p < limit && *p == '.') {
    fraction = ++p;
    for (; p < limit && isDigit(*p); ++p)
      mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
  }
  const bool noDigits = integerEnd == body && p == fraction;
  if (noDigits || (p == limit && limit != end && (isDigit(*p) || *p == '.'))) return nullptr;
  int power = -static_cast<int>(p - fraction);  // the power of ten to multiply by
  if (p < end && lower(*p) == 'e') {
    int exponent = 0;
    p = scanShortExponent(p + 1, end, exponent);
    if (p == nullptr) return nullptr;
    power += exponent;
  }
  if (mantissa == 0) {
    value = 0.0f;
    return p;
  }
  while (mantissa >= kExactDoubleIntegerLimit && mantissa % 10 == 0) {
    mantissa /= 10;
    ++power;
  }
  if (mantissa >= kExactDoubleIntegerLimit || power > kMaxExactPowerOfTen ||
      power < -kMaxExactPowerOfTen) {
    return nullptr;
  }
  if (mantissa < kExactFloatIntegerLimit && power <= kMaxExactFloatPowerOfTen &&
      power >= -kMaxExactFloatPowerOfTen) {
    const float m = static_cast<float>(mantissa);
    value = power >= 0 ? m * kExactFloatPowersOfTen[power] : m / kExactFloatPowersOfTen[-power];
    return p;
  }
  const double m = static_cast<double>(mantissa);
  const double exact = power >= 0 ? m * kExactPowersOfTen[power] : m / kExactPowersOfTen[-power];
  if (!(exact >= FLT_MIN && exact <= FLT_MAX)) return nullptr;
  if ((std::bit_cast<std::uint64_t>(exact) & kBitsBeyondFloat) == kHalfwayBits) return nullptr;
  value = static_cast<float>(exact);
  return p;
}

// A decimal number at body. scanf collects digits with one point, then an exponent mark, its
// sign and digits, and converts the longest valid prefix: exactly what from_chars reads, except
// that scanf also consumes an exponent mark (and its sign) that no digit follows.
const char* scanDecimal(const char* body, const char* end, float& value) {
  if (!isDigit(*body) && *body != '.') return nullptr;  // from_chars would take a second sign
  if (const char* shortEnd = scanShortDecimal(body, end, value)) return shortEnd;
  const char* p = convertNumber(body, end, false, value);
  if (p == nullptr) return nullptr;
  if (p < end && lower(*p) == 'e' &&
      std::find_if(body, p, [](char c) { return lower(c) == 'e'; }) == p) {
    ++p;
    if (p < end && (*p == '-' || *p == '+')) ++p;
  }
  return p;
}

// A hexadecimal number at body, which starts with "0x": scanf collects hex digits with one
// point, then 'p', its sign and decimal digits; strtof reads the bare "0" when no hex digit
// follows the prefix.
const char* scanHex(const char* body, const char* end, float& value) {
  const char* const digits = body + 2;
  const char* p = digits;
  bool gotDigit = false;
  bool gotDot = false;
  bool gotExponent = false;
  for (; p < end; ++p) {
    const char c = *p;
    if (gotExponent ? isDigit(c) : isHexDigit(c)) {
      gotDigit = true;
    } else if (gotExponent && lower(p[-1]) == 'p' && (c == '-' || c == '+')) {
      // the exponent's sign
    } else if (gotDigit && !gotExponent && lower(c) == 'p') {
      gotExponent = gotDot = true;
    } else if (!gotDot && c == '.') {
      gotDot = true;
    } else {
      break;
    }
  }
  if (p == digits) return nullptr;
  if (convertNumber(digits, p, true, value) == nullptr) value = 0.0f;
  return p;
}

// Scans one "%f" conversion at p (not white space, p < end) as the C library's scanf does.
// Returns the end of the characters it consumes, or null on a matching failure.
const char* scanFloat(const char* p, const char* end, float& value) {
  bool negative = false;
  if (*p == '-' || *p == '+') {
    negative = *p == '-';
    if (++p == end) return nullptr;
  }
  float magnitude = 0.0f;
  if (lower(*p) == 'n') {
    if (!matchesWord(p, end, "nan")) return nullptr;
    magnitude = std::numeric_limits<float>::quiet_NaN();
    p += 3;
  } else if (lower(*p) == 'i') {
    if (!matchesWord(p, end, "inf")) return nullptr;
    p += 3;
    if (p < end && lower(*p) == 'i') {
      if (!matchesWord(p, end, "inity")) return nullptr;
      p += 5;
    }
    magnitude = std::numeric_limits<float>::infinity();
  } else if (*p == '0' && p + 1 < end && lower(p[1]) == 'x') {
    p = scanHex(p, end, magnitude);
  } else {
    p = scanDecimal(p, end, magnitude);
  }
  if (p != nullptr) value = negative ? -magnitude : magnitude;
  return p;
}

void addLine(SpectrumTextParse& parse, const char* begin, const char* end) {
  SpectrumPoint sample;
  if (!parseSpectrumLine(begin, end, sample)) return;
  if (parse.count == parse.capacity) {
    parse.overflowed = true;
    return;
  }
  parse.samples[parse.count++] = sample;
}

}  // namespace

int scanFloatPair(const char* begin, const char* end, float& first, float& second) {
  const char* p = skipSpace(begin, end);
  if (p == end) return -1;
  float value;
  p = scanFloat(p, end, value);
  if (p == nullptr) return 0;
  first = value;
  p = skipSpace(p, end);
  if (p == end || scanFloat(p, end, value) == nullptr) return 1;
  second = value;
  return 2;
}

bool parseSpectrumLine(const char* begin, const char* end, SpectrumPoint& sample) {
  // A NUL would end the line as a C string; here it matches no part of a number and no white
  // space, which gives the same judgement without looking for it.
  if (begin == end || *begin == '#' || *begin == 'c' || *begin == 'C') return false;
  float wavelength;
  float flux;
  if (scanFloatPair(begin, end, wavelength, flux) != 2) return false;
  if (!std::isfinite(wavelength) || !std::isfinite(flux)) return false;
  sample = {wavelength, flux};
  return true;
}

std::size_t parseSpectrumChunk(SpectrumTextParse& parse, const char* data, std::size_t size,
                               bool atEnd) {
  constexpr std::size_t kPiece = kSpectrumLinePieceChars;
  const char* p = data;
  const char* const end = data + size;
  while (p < end && !parse.overflowed) {
    const char* pieceEnd = linePieceEnd(p, end, kPiece, atEnd);
    if (pieceEnd == nullptr) break;
    addLine(parse, p, pieceEnd);
    p = pieceEnd;
  }
  return static_cast<std::size_t>(p - data);
}

int parseSpectrumText(const char* data, std::size_t size, SpectrumPoint* samples, int capacity,
                      bool& overflowed) {
  SpectrumTextParse parse{samples, capacity, 0, false};
  parseSpectrumChunk(parse, data, size, true);
  overflowed = parse.overflowed;
  return parse.count;
}

std::string spectrumTextSizeRefusal(unsigned long long bytes) {
  if (bytes <= kMaxSpectrumTextBytes) return {};
  return "the text is longer than " + std::to_string(kMaxSpectrumTextBytes >> 20) +
         " MB, the most of a text spectrum that is read";
}
