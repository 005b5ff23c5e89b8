/*
 * Sends a finished summary to standard output or to its file and reports failure the same way for
 * both.
 */
#include "batch/summary_output.h"

#include <iostream>

#include "workspace/file_replace.h"

bool writeSummaryOutput(const std::string& destination, const std::string& text,
                        std::string* why) {
  if (destination == "-") {
    // Flushed first, so that a failed write shows in the stream's state.
    std::cout << text << std::flush;
    if (std::cout) return true;
    if (why != nullptr) *why = "standard output cannot be written";
    return false;
  }
  return replaceFileContents(destination.c_str(), text, why);
}
