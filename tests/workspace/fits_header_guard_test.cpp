// The header guard's check of quoted values, which CFITSIO parses into a buffer of a card's value
// field: every value that is no FITS string is refused before CFITSIO sees it, and every FITS
// string (doubled quotes inside, HIERARCH cards, the longest a card holds) passes.
#include "fits/fits_header_guard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fits/fits_spectrum.h"

namespace fs = std::filesystem;

namespace {

// `text` as one card of 80 characters.
std::string card(const std::string& text) {
  std::string padded = text.substr(0, 80);
  padded.resize(80, ' ');
  return padded;
}

// A primary header of an empty array with `extra` cards before its END card.
std::string headerWith(const std::vector<std::string>& extra) {
  std::string header = card("SIMPLE  =                    T") +
                       card("BITPIX  =                    8") +
                       card("NAXIS   =                    0");
  for (const std::string& text : extra) header += card(text);
  return header + card("END");
}

// The reason the FITS reader gives for refusing `bytes` read from memory; a read that succeeds
// fails the test.
std::string memoryReadRefusal(const std::string& bytes) {
  std::vector<SpectrumPoint> samples;
  FitsReadInfo info{};
  std::string error;
  EXPECT_FALSE(
      readFitsSpectrumFromMemory(bytes.data(), bytes.size(), samples, kMaxPoints, info, error));
  return error;
}

std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

constexpr const char* kUnclosed = "a header card holds a quoted value without its closing quote";
constexpr const char* kTooLong =
    "a header card holds a quoted value longer than a card's value field";

}  // namespace

TEST(FitsHeaderGuard, QuotedValuesThatAreNoFitsStringAreRefused) {
  const std::string pairs70(70, '\'');
  const struct {
    std::string cardText;
    const char* reason;
  } cases[] = {
      // The value indicator out of its column: CFITSIO takes the first '=' of the card, and a
      // run of quote pairs from there reaches past its buffer, closed or not.
      {"TTYPE1 ='" + pairs70 + "'", kTooLong},
      {"SIMPLE ='" + pairs70, kUnclosed},
      {"='" + pairs70 + pairs70, kUnclosed},
      {"HIERARCH ESO A='" + std::string(60, '\''), kUnclosed},
      {"OBJECT  = 'no closing quote", kUnclosed},
      {"OBJECT  = 'it''s unclosed''", kUnclosed},
      {"TTYPE1= '" + std::string(69, 'x') + "'", kTooLong},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cardText);
    EXPECT_EQ(headerRefusal(headerWith({c.cardText}), 0, kMaxFitsBytes), c.reason);
  }
}

TEST(FitsHeaderGuard, FitsStringsPass) {
  const std::vector<std::string> cards = {
      "OBJECT  = 'O''Brien''s star'   / quotes doubled inside",
      "EMPTY   = ''",
      "LONGEST = '" + std::string(68, 'x') + "'",
      "QUOTES  = '" + std::string(68, '\'') + "'",
      "HIERARCH ESO OBS NAME = 'Gl 581 ''b'' run' / a long keyword",
      "COMMENT   'an unclosed quote in a comment is no value",
      "HISTORY = 'nor in a history card",
      "        = 'nor in a card of no keyword",
      "NOQUOTE = 'a' / a comment that holds ' a quote",
  };
  EXPECT_EQ(headerRefusal(headerWith(cards), 0, kMaxFitsBytes), "");
}

TEST(FitsHeaderGuard, AHeaderCutShortIsCheckedWithThePaddingCfitsioReadsIt) {
  // The input that overflowed CFITSIO's buffer: its second card, cut short, is '=' and 72 quotes,
  // a string closed only past a value field's length.
  std::string bytes = readBytes(fs::path(KORVA_SOURCE_DIR) / "fuzz" / "corpus" / "fits" /
                                "quote_pairs_overflow_a_value_buffer.fits");
  ASSERT_EQ(bytes.size(), 153u);
  EXPECT_EQ(headerRefusal(bytes, 0, kMaxFitsBytes), kTooLong);
  EXPECT_EQ(memoryReadRefusal(bytes), kTooLong);
  // The same input as the fault report keeps it, where it is at hand.
  const fs::path reported = fs::path(KORVA_SOURCE_DIR) / ".." / "shared" / "faults" /
                            "fits-header-overflow" / "crash-ffpsvc-minimised.fits";
  if (fs::exists(reported)) {
    EXPECT_EQ(readBytes(reported), bytes);
  }
}

TEST(FitsHeaderGuard, ATableHeaderWithAnOverlongStringIsRefusedBeforeCfitsioMovesToIt) {
  // An empty primary array followed by a table whose column name runs past a value field.
  std::string primary = headerWith({"EXTEND  =                    T"});
  primary.resize(2880, ' ');
  std::string table =
      card("XTENSION= 'BINTABLE'") + card("BITPIX  =                    8") +
      card("NAXIS   =                    2") + card("NAXIS1  =                    4") +
      card("NAXIS2  =                    1") + card("PCOUNT  =                    0") +
      card("GCOUNT  =                    1") + card("TFIELDS =                    1") +
      card("TTYPE1 ='" + std::string(70, '\'') + "'") + card("TFORM1  = 'E'") + card("END");
  table.resize(2880, ' ');
  const std::string bytes = primary + table + std::string(2880, '\0');
  EXPECT_EQ(memoryReadRefusal(bytes), kTooLong);
}
