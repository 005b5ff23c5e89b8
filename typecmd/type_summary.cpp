/*
 * Turns typing results into the tab-separated text of a run's summary. During a run, each result
 * becomes a row of text cells that goes to the journal, and a provenance comment is built for the
 * summary's end. A merge takes rows already read back from shard summaries and formats them as one
 * table. The header, the word-column indices, the cell count and the cell order in the row builder
 * describe the same columns and must change together.
 */
#include "typecmd/type_summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "typing/typing_flags.h"
#include "workspace/program_version.h"

// isTypeSummary compares the start of a file with this exact text, so a table with another header
// would be taken for an input.
const char* const kTypeSummaryHeader =
    "input\ttype\tteff\tlogg\tfeh\trv_kms\tquality\tnearest\tnearest_type\tfwhm_A\tdistance"
    "\tsnr\tflags\ttype_low\ttype_high\tteff_err\tlogg_err\tfeh_err\trv_err_kms\tnearest_star";

const SummaryFormat kTypeSummaryFormat{kTypeProgram, {kTypeSummaryHeader}};

bool typeColumnHoldsWords(std::size_t index) {
  // input, type, nearest, nearest_type, flags, type_low, type_high, nearest_star
  constexpr std::size_t kWordColumns[] = {0, 1, 7, 8, 12, 13, 14, 19};
  return std::find(std::begin(kWordColumns), std::end(kWordColumns), index) !=
         std::end(kWordColumns);
}

namespace {

constexpr std::size_t kCells = 19;  // columns after `input`

// A number as the summary writes it; empty when it is unknown (NaN).
std::string number(const char* format, double value) {
  // Infinity also gives an empty cell, not only NaN.
  if (!std::isfinite(value)) return {};
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

std::string referenceStarName(const ReferenceStar& star) {
  if (!star.name.empty()) return star.name;
  // Without a dot, rfind gives npos and substr keeps the whole name.
  std::string name = star.file.substr(0, star.file.rfind('.'));
  std::size_t cut = name.find('_');
  // Only the first '_' cuts: "a_b_c.txt" gives "b_c". A name ending at that '_' is kept whole, so
  // "abc_.txt" gives "abc_", not an empty cell.
  return cut != std::string::npos && cut + 1 < name.size() ? name.substr(cut + 1) : name;
}

// `library` must be the one the result was typed against, since the nearest star is an index into
// it. The order in each std::max matters: with NaN as its first argument it returns NaN, so an
// unknown uncertainty stays an empty cell instead of becoming the minimum.
TypeRow typeRowOf(const std::string& input, const TypingResult& result,
                  const ReferenceLibrary& library) {
  TypeRow row{input, std::vector<std::string>(kCells)};
  // The empty type cell marks the row as untyped; keepTyped passes over it, so --skip-done types
  // that input again.
  if (!result.typed()) return row;
  const ReferenceStar& nearest = library.stars[result.nearest.front().star];
  // An uncertainty is written as at least one unit of its last digit, never as nothing.
  row.cells = {formatMkType(result.mk),
               number("%.0f", result.teffK),
               number("%.2f", result.logg),
               number("%.2f", result.feh),
               number("%.1f", result.rvKms),
               number("%.2f", result.quality),
               nearest.file,
               nearest.type,
               number("%.1f", result.fwhmAngstrom),
               number("%.5f", result.nearest.front().distance),
               number("%.0f", result.snr),
               typingFlagsText(result.flags),
               formatMkType({result.typeLowCode, 0.0}),
               formatMkType({result.typeHighCode, 0.0}),
               number("%.0f", std::max(result.teffErrK, 1.0)),
               number("%.2f", std::max(result.loggErr, 0.01)),
               number("%.2f", std::max(result.fehErr, 0.01)),
               number("%.1f", std::max(result.rvErrKms, 0.1)),
               referenceStarName(nearest)};
  return row;
}

namespace {

// `text` as one shell word: as it is when it holds only safe characters, else in single quotes,
// or as $'...' with escapes when it holds a control character.
std::string shellWord(const std::string& text) {
  const std::string safe =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-+=./,:@%";
  if (!text.empty() && text.find_first_not_of(safe) == std::string::npos) return text;
  bool control = false;
  // Read as unsigned, so bytes of UTF-8 letters are not negative and don't count as control
  // characters.
  for (unsigned char c : text) control = control || c < 0x20 || c == 0x7f;
  std::string out;
  if (!control) {
    out = "'";
    // A single quote closes the word, adds an escaped quote and reopens it: it's becomes
    // 'it'\''s'. Empty text becomes ''.
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
  }
  out = "$'";
  for (unsigned char c : text) {
    char escape[8];
    if (c == '\\' || c == '\'') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7f) {
      // Always two hex digits, so a tab is \x09 and a digit that follows it is not drawn into the
      // escape.
      std::snprintf(escape, sizeof escape, "\\x%02x", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "'";
}

}  // namespace

std::string provenanceLine(const std::string& libraryPath, const ReferenceLibrary& library,
                           int argc, const char* const* argv) {
  char checksum[16];
  std::snprintf(checksum, sizeof checksum, "%08x", static_cast<unsigned>(library.checksum));
  std::string line = std::string("# ") + kTypeProgram + ' ' + kProgramVersion + "; library " +
                     shellWord(libraryPath) + ", " + std::to_string(library.stars.size()) +
                     " stars, crc-32 " + checksum +
                     "; command:";
  for (int i = 0; i < argc; ++i) line += ' ' + shellWord(argv[i]);
  return line + '\n';
}

// No rows give the header alone.
std::string formatTypeSummary(const std::vector<TypeRow>& rows) {
  std::string text = std::string(kTypeSummaryHeader) + '\n';
  for (const TypeRow& row : rows) text += tableRowLine(row);
  return text;
}
