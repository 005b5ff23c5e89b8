// Where a summary table goes: standard output for "-", else its file, replaced whole.
#pragma once

#include <string>

// Writes `text` to standard output when `destination` is "-", else replaces the file
// `destination` with it whole or not at all. False when it could not be written, with a sentence
// saying why in `why` when given.
bool writeSummaryOutput(const std::string& destination, const std::string& text,
                        std::string* why = nullptr);
