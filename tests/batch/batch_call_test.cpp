// korva-classify run as a library call: the messages its command writes on standard error reach
// the sink without the program's name, and the summary comes back as the command writes it.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "tests/batch/batch_fixture.h"

namespace {

// The lines of a command's standard error, each less the program's name.
std::vector<std::string> messagesOf(const std::string& err) {
  std::vector<std::string> messages;
  std::istringstream lines(err);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("korva-classify: ")) messages.push_back(line.substr(16));
  }
  return messages;
}

// runBatch with `arguments`: its outcome and what its sink was handed.
BatchOutcome runCollecting(const std::vector<std::string>& arguments,
                           std::vector<std::string>& messages) {
  return runBatch(arguments, [&](const std::string& message) { messages.push_back(message); });
}

}  // namespace

TEST_F(BatchTest, ARunInTheProcessSaysWhatTheCommandSaysAndGivesItsSummary) {
  writeText(folder / "spectra" / "empty.rec", "no numbers here\n");
  const std::string standards = (folder / "standards").string();
  const std::string spectra = (folder / "spectra").string();
  const CommandRun command = classify("--standards-dir '" + standards + "' --out shell " +
                                      "--summary shell.tsv '" + spectra + "'");
  ASSERT_EQ(command.status, 1) << command.err;

  testing::internal::CaptureStderr();
  std::vector<std::string> said;
  const BatchOutcome call = runCollecting(
      {"--standards-dir", standards, "--standards-list", (folder / "stan.rec").string(), "--out",
       (folder / "call").string(), "--summary", (folder / "call.tsv").string(), "--", spectra},
      said);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(call.status, command.status);
  EXPECT_FALSE(said.empty());
  EXPECT_EQ(said, messagesOf(command.err));
  ASSERT_TRUE(call.summary.has_value());
  EXPECT_EQ(*call.summary, readText(folder / "call.tsv"));
  EXPECT_EQ(*call.summary, readText(folder / "shell.tsv"));

  // A usage error and a merge that cannot read its input: said once each, no summary.
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"--jobs"},
                                             {"--merge", "--summary",
                                              (folder / "merged.tsv").string(),
                                              (folder / "absent.tsv").string()}}) {
    said.clear();
    const BatchOutcome failed = runCollecting(arguments, said);
    EXPECT_EQ(failed.status, 2) << arguments.front();
    EXPECT_EQ(said.size(), 1u) << arguments.front();
    EXPECT_FALSE(failed.summary.has_value()) << arguments.front();
  }
}

TEST_F(BatchTest, ARunInTheProcessWhoseSummaryCannotBeWrittenGivesNone) {
  // Standard output that takes nothing, as a full disk would.
  std::streambuf* const saved = std::cout.rdbuf(nullptr);
  std::vector<std::string> said;
  const BatchOutcome call = runCollecting(
      {"--standards-dir", (folder / "standards").string(), "--standards-list",
       (folder / "stan.rec").string(), "--out", (folder / "out").string(), "--summary", "-",
       (folder / "spectra").string()},
      said);
  std::cout.rdbuf(saved);
  std::cout.clear();
  EXPECT_EQ(call.status, 1);
  EXPECT_FALSE(call.summary.has_value());
  EXPECT_EQ(said, std::vector<std::string>{
                      "cannot write the summary -: standard output cannot be written"});
}
