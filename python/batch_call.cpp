#include "python/batch_call.h"

#include <iostream>
#include <mutex>
#include <sstream>
#include <string_view>

#include "batch/batch_run.h"

namespace {

constexpr std::string_view kProgramPrefix = "korva-classify: ";
constexpr std::string_view kClearLine = "\r\033[K";  // before each message on a terminal

// The messages in the text written to standard error: the lines that start with the program's
// name, less that name. The progress line a terminal shows is not one of them.
std::vector<std::string> messagesOf(std::string text) {
  for (std::size_t at = text.find(kClearLine); at != std::string::npos;
       at = text.find(kClearLine, at)) {
    text.replace(at, kClearLine.size(), "\n");
  }
  std::vector<std::string> messages;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(kProgramPrefix)) messages.push_back(line.substr(kProgramPrefix.size()));
  }
  return messages;
}

// Puts a stream's buffer back when the run ends, however it ends.
class StreamCapture {
 public:
  StreamCapture(std::ostream& stream, std::streambuf* into)
      : stream_(stream), saved_(stream.rdbuf(into)) {}
  ~StreamCapture() { stream_.rdbuf(saved_); }
  StreamCapture(const StreamCapture&) = delete;
  StreamCapture& operator=(const StreamCapture&) = delete;

 private:
  std::ostream& stream_;
  std::streambuf* saved_;
};

}  // namespace

BatchCall runBatchInProcess(const std::vector<std::string>& arguments) {
  std::vector<const char*> argv{"korva-classify"};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);

  static std::mutex oneRunAtATime;
  const std::lock_guard lock(oneRunAtATime);
  std::ostringstream said;
  int status;
  {
    const StreamCapture capture(std::cerr, said.rdbuf());
    status = runBatchCommand(static_cast<int>(argv.size() - 1), argv.data());
  }
  return {status, messagesOf(said.str())};
}
