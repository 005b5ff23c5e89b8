// Where a summary table goes: standard output for "-", else its file, replaced whole.
#pragma once

#include <string>

// Writes `text` to standard output when `destination` is "-", else replaces the file
// `destination` (its links already followed, see followSummaryLinks) with it whole or not at
// all, and puts it on disk. A link at `destination` is not followed: one put there since its
// links were followed is refused. False when it could not be written, with a sentence saying why
// in `why` when given.
bool writeSummaryOutput(const std::string& destination, const std::string& text,
                        std::string* why = nullptr);
