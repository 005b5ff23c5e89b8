// Where a run's summary goes, settled before any work: a link at its name followed only where the
// system itself would follow it, and the file proven writable, so that neither a planted link nor
// a read-only folder costs a run its work.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "runs/shard_mark.h"

// The file a summary named `given` (not "-") is written to, in `path`: `given` itself, or where the
// links at it lead. A link is followed only where the kernel's own protection of shared folders
// would follow it: its owner is the user running or the owner of its folder, or its folder is not
// sticky and writable by all; otherwise false with the reason in `error`, as for a loop of links.
bool followSummaryLinks(const std::string& given, std::string& path, std::string& error);

// True when the summary file `path` (its links already followed) can be written at the end of a
// run: not something other than a regular file, not read-only, and its folder (made when missing)
// takes new files. Else false with the reason in `error` ("cannot write the summary over a read-only
// file: s.tsv", "the output folder out cannot be written").
bool summaryWritable(const std::string& given, const std::string& path, std::string& error);

class RowJournal;

// Settles the summary `given` ("-" for standard output) of a run of `inputs` inputs before any
// work: its links followed (the file in `path`), proven writable, and `journal` opened and locked
// for the run. False with the reason in `error`.
bool openRunSummary(const std::string& given, std::size_t inputs, std::string& path,
                    RowJournal& journal, std::string& error);

// Writes the summary of `journal` (its rows in input order, then, for a shard, the mark by which
// a merge sees that none is missing: `mark` of `program`'s run, then `closing`: comment lines the
// command ends its summaries with, each ended by '\n') to `path` and lets the journal go; the
// text written also into `written` when given. False with the reason in `error` ("cannot write
// the summary s.tsv: ...").
bool writeRunSummary(const std::string& given, const std::string& path, RowJournal& journal,
                     const ShardMark& mark, std::string_view program, std::string& error,
                     const std::string& closing = {}, std::string* written = nullptr);
