/*
 * Sends a finished table to standard output or to its file, and reports success for a file only
 * once its data and its folder entry are synced.
 */
#include "runs/summary_output.h"

#include <cstring>
#include <iostream>

#include "runs/durable_files.h"
#include "runs/message_text.h"
#include "runs/run_plan.h"
#include "workspace/file_replace.h"

namespace {

// The written file and its name in its folder, on disk.
bool syncWritten(const std::string& path, std::string* why) {
  int error = syncFileData(path);
  // Syncing the data does not cover the name, which lives in the folder and needs its own sync.
  if (error == 0) error = syncFolderEntries(summaryFolder(path));
  if (error != 0 && why != nullptr) *why = std::strerror(error);
  return error == 0;
}

}  // namespace

bool writeSummaryOutput(const std::string& destination, const std::string& text,
                        std::string* why) {
  if (destination == "-") {
    std::cout << text << std::flush;
    // Tested after the flush, since buffered text can fail only then.
    if (std::cout) return true;
    if (why != nullptr) *why = "standard output cannot be written";
    return false;
  }
  std::string reason;
  if (!writeGeneratedFile(destination.c_str(), text, &reason)) {
    if (why != nullptr) *why = clauseOf(reason);
    return false;
  }
  return syncWritten(destination, why);
}
