/*
 * Sends a finished summary to standard output or to a file. A file is first replaced, then it and
 * its folder are flushed to disk, and a failure at either stage makes the result false.
 */
#include "batch/summary_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "batch/message_text.h"
#include "batch/run_plan.h"
#include "workspace/file_replace.h"

namespace {

// The written file and its name in its folder, on disk.
bool syncWritten(const std::string& path, std::string* why) {
  const int descriptor = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  int error = descriptor < 0 ? errno : (fsync(descriptor) == 0 ? 0 : errno);
  if (descriptor >= 0) close(descriptor);
  if (error == 0) {
    // The file's name is kept in its folder, which an fsync of the file alone need not bring to
    // disk.
    const int folder = open(summaryFolder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    error = folder < 0 ? errno : (fsync(folder) == 0 ? 0 : errno);
    if (folder >= 0) close(folder);
  }
  if (error != 0 && why != nullptr) *why = std::strerror(error);
  return error == 0;
}

}  // namespace

bool writeSummaryOutput(const std::string& destination, const std::string& text,
                        std::string* why) {
  if (destination == "-") {
    // Flushing before the test brings out a write error that buffering would still hide.
    std::cout << text << std::flush;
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
