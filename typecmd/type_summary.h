// The summary of a korva-type run: one tab-separated row per input, and the joining of shard
// summaries into the table of one run.
#pragma once

#include <string>
#include <vector>

#include "runs/summary_reader.h"
#include "typing/reference_library.h"
#include "typing/typing_engine.h"

// The first line of every summary.
extern const char* const kTypeSummaryHeader;

// Whether the summary's column `index` (0: input) holds words (a type, a name, the flags); every
// other column holds a number.
bool typeColumnHoldsWords(std::size_t index);

// A row of the summary: the input as named in messages and the columns after it, as written (all
// empty: untyped).
using TypeRow = TableRow;

// The name of a reference star as the summary gives it: its name where the library stores one,
// else its file name without the extension and without a library's prefix before the first '_'
// ("m0394_hd094028.txt" gives "hd094028").
std::string referenceStarName(const ReferenceStar& star);

// The row of one input: its result as text, or empty cells when it was not typed.
TypeRow typeRowOf(const std::string& input, const TypingResult& result,
                  const ReferenceLibrary& library);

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

// The reading of a summary of korva-type: its one header; comment lines such as a shard's mark
// and the provenance line are skipped.
extern const SummaryFormat kTypeSummaryFormat;
