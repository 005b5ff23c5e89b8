// The summary of a korva-type run: one tab-separated row per input, and the joining of shard
// summaries into the table of one run.
#pragma once

#include <string>
#include <vector>

#include "runs/shard_mark.h"
#include "typing/reference_library.h"
#include "typing/typing_engine.h"

// The first line of every summary.
extern const char* const kTypeSummaryHeader;

// Whether the summary's column `index` (0: input) holds words (a type, a name, the flags); every
// other column holds a number.
bool typeColumnHoldsWords(std::size_t index);

struct TypeRow {
  std::string input;               // the input as named in messages
  std::vector<std::string> cells;  // the columns after `input`, as written (all empty: untyped)
};

// The name of a reference star as the summary gives it: its file name without the extension and
// without a library's prefix before the first '_' ("m0394_hd094028.txt" gives "hd094028").
std::string referenceStarName(const ReferenceStar& star);

// The row of one input: its result as text, or empty cells when it was not typed.
TypeRow typeRowOf(const std::string& input, const TypingResult& result,
                  const ReferenceLibrary& library);

// The line of `row`, with its line end.
std::string typeRowLine(const TypeRow& row);

// The last line of a run's summary: a comment (starting with '#', holding no tab) naming the
// program and its version, the library's file with its star count and the checksum its file
// holds (library.checksum, the CRC-32 the reader verified), and the command
// line, each argument quoted as a shell would need it ("# korva-type 2.4a; library
// miles.korvaref, 703 stars, crc-32 1b2c3d4e; command: korva-type --summary out.tsv a.txt"),
// ended by '\n'. Control characters in names are written as $'\t' escapes, so the line stays one
// comment.
std::string provenanceLine(const std::string& libraryPath, const ReferenceLibrary& library,
                           int argc, const char* const* argv);

// The whole table: the header and one line per row, each ended by '\n'.
std::string formatTypeSummary(const std::vector<TypeRow>& rows);

// The name of the program in its messages and in the shard mark of its summaries.
inline constexpr const char* kTypeProgram = "korva-type";

// Reads a table written by formatTypeSummary, adding its rows; comment lines (starting with '#',
// holding no tab, such as a shard's mark) are skipped. Returns false with a reason in `error`
// when the text is not such a table.
bool parseTypeSummary(const std::string& text, std::vector<TypeRow>& rows, std::string& error);

// Reads the summary file `path` as parseTypeSummary reads a text, line by line within
// kSummaryLimits, and adds the shard mark it holds, if any, to `marks`. False with a reason in
// `error`: "cannot read the summary P" when it is not a regular file that can be opened, else
// "P: " and what is wrong ("P: line 1 is longer than 65536 bytes").
bool readTypeSummaryFile(const std::string& path, std::vector<TypeRow>& rows,
                         std::vector<ShardMark>& marks, std::string& error);

// Sorts the rows by input in byte order, each input once; `repeated` lists the inputs found twice
// with the same cells. The same input with different cells is an error (false, `error`).
bool mergeTypeRows(std::vector<TypeRow> rows, std::vector<TypeRow>& merged,
                   std::vector<std::string>& repeated, std::string& error);
