#include "workspace/spectrum_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "reference_reader.h"

namespace {

// Runs the scanner and sscanf on the same text and reports any difference.
::testing::AssertionResult scansLikeSscanf(const std::string& text) {
  float mineFirst = -7.0f;
  float mineSecond = -7.0f;
  const int mine = scanFloatPair(text.data(), text.data() + text.size(), mineFirst, mineSecond);
  float refFirst = -7.0f;
  float refSecond = -7.0f;
  const int ref = std::sscanf(text.c_str(), "%f %f", &refFirst, &refSecond);
  if (mine == ref && sameFloat(mineFirst, refFirst) && sameFloat(mineSecond, refSecond)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "text \"" << text << "\": scanner " << mine << " (" << mineFirst << ", " << mineSecond
         << "), sscanf " << ref << " (" << refFirst << ", " << refSecond << ")";
}

TEST(ScanFloatPair, AwkwardLinesScanLikeSscanf) {
  const char* const lines[] = {
      "",
      "   ",
      "\t\r\n",
      "-",
      "+",
      "-x",
      "++1",
      "e5",
      "-e5",
      ".",
      ". 2",
      "-.",
      "+.5 -.5",
      "4861.33 0.95 0.01",
      "4861.33,0.95",
      "4861.33",
      "4861.33 ",
      "3.9e3 -1.5",
      "  3933.66 0.512347\r\n",
      "1\t2",
      "1\r2",
      "1\v2",
      "1\f2",
      "1.5-2",
      "1.5+2",
      "1.5e-2-3",
      "1e",
      "1e 2",
      "1e+",
      "1e+ 2",
      "1e-x 2",
      "1ee 2",
      "1e5e3",
      "1E5 2",
      "1.5E+3 2",
      "1.e5 2",
      ".e5 2",
      "1..2 3",
      "1.2.3",
      "00x1 2",
      "007 08",
      "0x",
      "0x 3",
      "0xg",
      "0x.",
      "0x. 4",
      "0x.p1 2",
      "0xp3",
      "0x1p",
      "0x1p3 1",
      "0x1e5 1",
      "0X1P-2 1",
      "-0x.8 1",
      "0x1.8p1 0",
      "0x1p+ 2",
      "0x1p- 2",
      "0x1pe 3",
      "0x1P 2",
      "0xffffffffffp99 1",
      "inf 1",
      "-INF 2",
      "infinity 1",
      "Infinity",
      "infin 1",
      "infx",
      "in",
      "i",
      "nan 1",
      "-NaN 1",
      "nan(12) 1",
      "na",
      "1e999 1",
      "-1e999 1",
      "1 1e-50",
      "1 -1e-50",
      "1e-40 1",
      "1e-45 1",
      "1e-46 1",
      "3.40282346e38 1",
      "3.40282357e38 1",
      "0.000000000000000000000000000000000000000000001e1 1",
      "123456789012345678901234567890 1",
      "0x1p-150 1",
      "0x1p-149 1",
      "0x1p128 1",
      "0.0000000000000000000000000000000000000000000000000001 1",
      "100000000000000000000000000000000000000000000000000000e-10 1",
      "0x0.00000000000000000000000000000000000001p0 1",
      "0x100000000000000000000000000000p-1 1",
      "0x1000000000000000000000000000000000000p-4 1",
      "- 1 2",
      "1 - 2",
      "1 2abc",
      "1abc 2",
      "#1 2",
      "c1 2",
      "1 2 # note",
  };
  for (const char* line : lines) EXPECT_TRUE(scansLikeSscanf(line));
}

// Random texts built from the characters a number is made of, and random numbers printed in
// every notation; a fixed seed keeps the run repeatable.
TEST(ScanFloatPair, RandomTextsScanLikeSscanf) {
  std::mt19937 random(20240611);
  const std::string alphabet = "0123456789012345.....eeEEpPxX+-+- \t\r\nifnaty#c,";
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(0, 14);
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    for (int n = length(random); n > 0; --n) text.push_back(alphabet[pick(random)]);
    ASSERT_TRUE(scansLikeSscanf(text));
  }
  std::uniform_int_distribution<std::uint32_t> bits;
  const char* const formats[] = {"%.9g %.9g",  "%.3f %e", "%a %.2f",
                                 "%.20e %.1f", "%g,%g",   "%.12g%.3g"};
  for (int i = 0; i < 100000; ++i) {
    const std::uint32_t a = bits(random);
    const std::uint32_t b = bits(random);
    float x;
    float y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    char text[200];
    std::snprintf(text, sizeof text, formats[i % 6], static_cast<double>(x),
                  static_cast<double>(y));
    ASSERT_TRUE(scansLikeSscanf(text));
  }
}

// Plain decimals of few digits, the shape of nearly every data line, around the limits of the
// quick exact conversion: 2^24 as the integer of the digits, ten digits after the point, trailing
// zeros, a product that ties (67108900 is 4 times 16777225, halfway between two floats), signed
// zeros and numbers too long to look at whole.
TEST(ScanFloatPair, ShortDecimalsRoundLikeSscanf) {
  const char* const lines[] = {
      "16777215 1",
      "16777216 1",
      "16777217 1",
      "16777219 1",
      "1677721.5 0.16777215",
      "1.6777217 16777.217",
      "0.1 0.2",
      "0.3 0.7",
      "3933.66 0.512347",
      "4000.000000 1.000000000",
      "167772150 1677721500",
      "40000000000 400000000000",
      "67108900 67108899",
      "67108901 134217700",
      "0.0000000001 0.00000000001",
      "0.0000000009 0.00000000009",
      "9.999999999 99999999.99",
      "0.000000000000000 0",
      "-0 -0.0",
      "+0. -.0",
      "-1.5 +2.25",
      "5. .5",
      "000000000000000001.5 1",
      "0000000000000000001.5 1",
      "0000000000000000000001 1",
      "1234567890123456789 12345678901234567890",
      "0.1234567890123456789 1",
      "1.5x 2",
      "1.5.5 2",
      "1.5e 2",
      "1.5E1 2",
  };
  for (const char* line : lines) EXPECT_TRUE(scansLikeSscanf(line));
}

// Integers m drawn over 0 to a little beyond 2^24 (and densely near it), printed with k digits
// after the point for k from 0 to 12 or with up to 12 zeros appended, in every spelling of sign,
// point and leading zeros; a fixed seed keeps the run repeatable.
TEST(ScanFloatPair, RandomShortDecimalsRoundLikeSscanf) {
  std::mt19937 random(16777216);
  constexpr std::uint32_t kLimit = 1u << 24;
  std::uniform_int_distribution<std::uint32_t> anyMantissa(0, kLimit + kLimit / 16);
  std::uniform_int_distribution<std::uint32_t> nearLimit(kLimit - 4096, kLimit + 4096);
  std::uniform_int_distribution<int> scale(-12, 12);
  std::uniform_int_distribution<int> spelling(0, 15);
  auto decimal = [&](std::uint32_t m) {
    std::string digits = std::to_string(m);
    const int k = scale(random);
    const int form = spelling(random);
    if (k < 0) {
      digits.append(static_cast<std::size_t>(-k), '0');
      if (form & 1) digits += '.';
    } else if (k > 0) {
      if (digits.size() <= static_cast<std::size_t>(k)) {
        digits.insert(0, static_cast<std::size_t>(k) + 1 - digits.size(), '0');
      }
      digits.insert(digits.size() - static_cast<std::size_t>(k), ".");
      if ((form & 1) && digits[0] == '0' && digits[1] == '.') digits.erase(0, 1);
    }
    if (form & 2) digits.insert(0, "00");
    if (form & 4) digits.insert(0, 1, (form & 8) ? '-' : '+');
    return digits;
  };
  for (int i = 0; i < 400000; ++i) {
    const std::uint32_t first = i % 4 == 0 ? nearLimit(random) : anyMantissa(random);
    const std::uint32_t second = i % 4 == 1 ? nearLimit(random) : anyMantissa(random);
    const std::string text = decimal(first) + " " + decimal(second);
    ASSERT_TRUE(scansLikeSscanf(text));
  }
  // Every 61st integer below 2^24 with a random number of decimals.
  for (std::uint32_t m = 0; m < kLimit; m += 61) {
    ASSERT_TRUE(scansLikeSscanf(decimal(m) + " " + decimal(kLimit - 1 - m)));
  }
}

// Exponent notation as "%.6g" and "%e" write it, and around the limits of the quick conversion:
// powers of ten up to 1e22 either way, integers near 2^53, exponents of four and five digits,
// marks without digits, numbers near the smallest normal and the largest float, and decimals
// exactly halfway between two floats (1 + 2^-24 and its neighbours, written out in full).
TEST(ScanFloatPair, ExponentNotationRoundsLikeSscanf) {
  const char* const lines[] = {
      "3700.26 3.054e-14",
      "3701.26 2.98548e-14",
      "4000.00 1.20331e+10",
      "1e22 1e-22",
      "1e23 1e-23",
      "9007199254740991e0 9007199254740993e-5",
      "9007199254740992 90071992547409920e-1",
      "1.5e0005 1.5e-0005",
      "1.5e00005 1.5e-00005",
      "1.5e 2",
      "1.5e+ 2",
      "1.5e- 2",
      "1.17549435e-38 1.1754942e-38",
      "3.40282346e38 3.40282357e38",
      "3.4028236e38 1e39",
      "1.000000059604644775390625 1.0000000596046447753906250e0",
      "1.00000005960464477539 1.00000005960464477539062",
      "16777217e-7 33554434e-24",
      "0e0 -0e-5",
      "0.0e+99999 1E5",
  };
  for (const char* line : lines) EXPECT_TRUE(scansLikeSscanf(line));
}

// Random floats printed with "%.Ng" and "%.Ne" for N from 0 to 17, over the whole range from
// below the smallest normal to above the largest float; a fixed seed keeps the run repeatable.
TEST(ScanFloatPair, RandomExponentNotationRoundsLikeSscanf) {
  std::mt19937 random(441);
  std::uniform_int_distribution<std::uint32_t> bits(0, 0x7f7fffffu);
  std::uniform_int_distribution<int> digits(0, 17);
  std::uniform_real_distribution<double> nudge(-1.0, 1.0);
  char first[64];
  char second[64];
  for (int i = 0; i < 300000; ++i) {
    // A float, or a double near one, so that the text falls between floats too.
    const double a = std::bit_cast<float>(bits(random)) * (1.0 + 1e-8 * nudge(random));
    const double b = std::bit_cast<float>(bits(random));
    std::snprintf(first, sizeof first, i % 2 ? "%.*g" : "%.*e", digits(random), a);
    std::snprintf(second, sizeof second, "%.*g", digits(random), b);
    ASSERT_TRUE(scansLikeSscanf(std::string(first) + " " + second));
  }
}

TEST(ParseSpectrumLine, CommentsJunkAndValuesThatAreNotFinite) {
  struct Case {
    const char* line;
    bool data;
    SpectrumPoint sample;
  };
  const Case cases[] = {
      {"4861.33 0.95 0.01\n", true, {4861.33f, 0.95f}},
      {"3.9e3 -1.5\n", true, {3900.0f, -1.5f}},
      {"4861.33,0.95\n", false, {}},
      {"4861.33\n", false, {}},
      {"# 4000 1\n", false, {}},
      {"c 4000 1\n", false, {}},
      {"C4000 1\n", false, {}},
      {"  # 4000 1\n", false, {}},
      {"  4000 1\n", true, {4000.0f, 1.0f}},
      {"4000 1\r\n", true, {4000.0f, 1.0f}},
      {"nan 1\n", false, {}},
      {"4000 inf\n", false, {}},
      {"4000 1e999\n", false, {}},
      {"-1e999 1\n", false, {}},
      {"4000 1e-50\n", true, {4000.0f, 0.0f}},
      {"0x1p12 0.5\n", true, {4096.0f, 0.5f}},
  };
  for (const Case& c : cases) {
    SpectrumPoint sample{-1.0f, -1.0f};
    const bool data = parseSpectrumLine(c.line, c.line + std::strlen(c.line), sample);
    EXPECT_EQ(data, c.data) << c.line;
    if (data && c.data) {
      EXPECT_EQ(sample.wavelength, c.sample.wavelength) << c.line;
      EXPECT_EQ(sample.flux, c.sample.flux) << c.line;
    }
  }
  const char withNul[] = "4000\0 1\n";
  SpectrumPoint sample;
  EXPECT_FALSE(parseSpectrumLine(withNul, withNul + sizeof withNul - 1, sample));
}

std::vector<SpectrumPoint> parseAll(const std::string& text, int capacity = kMaxPoints) {
  std::vector<SpectrumPoint> samples(static_cast<std::size_t>(capacity));
  bool overflowed = false;
  const int count =
      parseSpectrumText(text.data(), text.size(), samples.data(), capacity, overflowed);
  samples.resize(static_cast<std::size_t>(count));
  return samples;
}

::testing::AssertionResult parsesLikeReference(const std::string& text) {
  const std::vector<SpectrumPoint> mine = parseAll(text);
  const std::vector<SpectrumPoint> ref = referenceSamples(text);
  if (mine.size() != ref.size()) {
    return ::testing::AssertionFailure() << mine.size() << " samples, reference " << ref.size();
  }
  for (std::size_t i = 0; i < ref.size(); ++i) {
    if (!sameFloat(mine[i].wavelength, ref[i].wavelength) ||
        !sameFloat(mine[i].flux, ref[i].flux)) {
      return ::testing::AssertionFailure() << "sample " << i << " differs";
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(ParseSpectrumText, LongLinesAreReadIn255CharacterPieces) {
  // 300 characters: the first piece holds a sample, the rest of the line is a second line.
  const std::string first = "4000 1" + std::string(249, ' ');
  ASSERT_EQ(first.size(), 255u);
  const std::vector<SpectrumPoint> split = parseAll(first + "4100 2 tail\n");
  ASSERT_EQ(split.size(), 2u);
  EXPECT_EQ(split[1].wavelength, 4100.0f);
  // A number cut by the piece boundary is read as two numbers.
  const std::vector<SpectrumPoint> cut = parseAll(std::string(249, ' ') + "4000 12345\n");
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].wavelength, 4000.0f);
  EXPECT_EQ(cut[0].flux, 1.0f);  // "1" ends the piece; "2345" alone is no sample
  for (std::size_t n : {253u, 254u, 255u, 256u, 509u, 510u, 511u}) {
    for (const char* lineEnd : {"\n", "\r\n", ""}) {
      const std::string line = std::string(n - 6, ' ') + "4000 1" + lineEnd + "4100 2 3 4 5 6";
      EXPECT_TRUE(parsesLikeReference(line + lineEnd + "4200 3")) << n << " " << lineEnd[0];
    }
  }
}

TEST(ParseSpectrumText, WindowsLineEndsReadLikeUnixOnes) {
  const std::string unix = "# header\n4000 1\n4001 2\n" + std::string(254, '7') + "\n4002 3\n";
  std::string windows;
  for (char c : unix) {
    if (c == '\n') windows.push_back('\r');
    windows.push_back(c);
  }
  const std::vector<SpectrumPoint> a = parseAll(unix);
  const std::vector<SpectrumPoint> b = parseAll(windows);
  ASSERT_EQ(a.size(), 3u);
  ASSERT_EQ(b.size(), 3u);
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].wavelength, b[i].wavelength);
    EXPECT_EQ(a[i].flux, b[i].flux);
  }
}

TEST(ParseSpectrumText, LastLineWithoutLineEndCounts) {
  EXPECT_EQ(parseAll("4000 1\n4001 2").size(), 2u);
  EXPECT_EQ(parseAll("4000 1\n4001 2\n").size(), 2u);
  EXPECT_EQ(parseAll("").size(), 0u);
}

TEST(ParseSpectrumText, StopsAtCapacityAndTellsWhetherMoreFollowed) {
  std::vector<SpectrumPoint> samples(3);
  bool overflowed = true;
  const std::string three = "1 1\n2 2\n# more?\n3 3\nno\n";
  EXPECT_EQ(parseSpectrumText(three.data(), three.size(), samples.data(), 3, overflowed), 3);
  EXPECT_FALSE(overflowed);
  const std::string four = three + "4 4\n";
  EXPECT_EQ(parseSpectrumText(four.data(), four.size(), samples.data(), 3, overflowed), 3);
  EXPECT_TRUE(overflowed);
  EXPECT_EQ(samples[2].wavelength, 3.0f);
}

TEST(ParseSpectrumText, ChunksGiveTheSameSamplesAsTheWholeText) {
  std::string text;
  for (int i = 0; i < 300; ++i) {
    text += std::to_string(4000 + i) + ".25 " + std::to_string(i % 7) + ".5" +
            (i % 3 == 0 ? "\r\n" : "\n") + (i % 50 == 0 ? std::string(600, 'x') + "\n" : "");
  }
  const std::vector<SpectrumPoint> whole = parseAll(text);
  for (std::size_t chunk : {1u, 2u, 7u, 255u, 256u, 4096u}) {
    std::vector<SpectrumPoint> samples(kMaxPoints);
    SpectrumTextParse parse{samples.data(), kMaxPoints, 0, false};
    std::string pending;
    for (std::size_t at = 0; at < text.size(); at += chunk) {
      pending += text.substr(at, chunk);
      const bool atEnd = at + chunk >= text.size();
      pending.erase(0, parseSpectrumChunk(parse, pending.data(), pending.size(), atEnd));
    }
    EXPECT_TRUE(pending.empty()) << chunk;
    ASSERT_EQ(parse.count, static_cast<int>(whole.size())) << chunk;
    for (int i = 0; i < parse.count; ++i) EXPECT_EQ(samples[i].wavelength, whole[i].wavelength);
  }
}

// Random texts of lines of every length, with CR, NUL and long runs: the same samples as the
// fgets and sscanf reader, in the same order.
TEST(ParseSpectrumText, RandomTextsParseLikeTheReferenceReader) {
  std::mt19937 random(77);
  const std::string alphabet = std::string("0123456789.. .e-+\n\n\n\r\t#cxpinf") + '\0';
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> kind(0, 9);
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    for (int piece = 0; piece < 20; ++piece) {
      switch (kind(random)) {
        case 0:
          text.append(std::uniform_int_distribution<std::size_t>(200, 600)(random), ' ');
          break;
        case 1:
          text += "4000.5 0.25\n";
          break;
        default:
          for (int n = 0; n < 12; ++n) text.push_back(alphabet[pick(random)]);
      }
    }
    ASSERT_TRUE(parsesLikeReference(text)) << "text " << i;
  }
}

}  // namespace
