// The answers to command-line arguments, and the one version the program shows everywhere.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/command_table.h"
#include "app/start_catalogue.h"
#include "main_window_fixture.h"

namespace {

// Everything written to a temporary stream.
std::string contentsOf(std::FILE* stream) {
  std::string text;
  // The stream stands at its end after the writing. Rewinding also makes the switch from writing
  // to reading legal on the same stream.
  std::rewind(stream);
  // `c` stays an int so that a byte of 0xFF is not taken for EOF.
  for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream)) text += static_cast<char>(c);
  return text;
}

// What one call gave back. An empty `status` means the program goes on to open its window; a
// number is the exit status to end with.
struct Answer {
  std::optional<int> status;
  std::string out;
  std::string err;
};

Answer answer(std::vector<const char*> arguments) {
  // The program's name takes the place of argv[0], so the tests list only the real arguments.
  arguments.insert(arguments.begin(), "korva");
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  Answer result;
  result.status = answerCommandLine(static_cast<int>(arguments.size()), arguments.data(), out, err);
  // Both streams are read before they are closed, since closing a tmpfile deletes it.
  result.out = contentsOf(out);
  result.err = contentsOf(err);
  std::fclose(out);
  std::fclose(err);
  return result;
}

TEST(CommandLine, NamesOfFilesOpenTheWindowWithThem) {
  // Five names pass although only four spectra can be opened, so the limit is not applied at this
  // stage. After "--" everything is a file name, even "--help".
  const std::vector<std::vector<const char*>> cases = {
      {"star.fits"},
      {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"},
      {"--", "-odd name.txt"},
      {"a.txt", "--", "--help"},
      // Qt's own options, which Qt takes away before the files are opened.
      {"-style", "fusion", "a.txt"},
      {"-platform", "offscreen"},
      {"--style=fusion", "-reverse", "-qwindowtitle", "My stars", "a.txt"}};
  for (const auto& arguments : cases) {
    const Answer a = answer(arguments);
    EXPECT_FALSE(a.status.has_value()) << arguments[0];
    EXPECT_EQ(a.out + a.err, "") << arguments[0];
  }
  EXPECT_NE(answer({"--help"}).out.find("FILE...    open up to four spectra"), std::string::npos);
}

TEST(CommandLine, NoArgumentsOpensTheWindow) {
  const Answer a = answer({});
  EXPECT_FALSE(a.status.has_value());
  EXPECT_EQ(a.out, "");
  EXPECT_EQ(a.err, "");
}

TEST(CommandLine, HelpAndVersionPrintAndEndWithStatusZero) {
  const Answer help = answer({"--help"});
  // An empty status does not compare equal to 0, so this also proves that the window is not
  // opened.
  EXPECT_EQ(help.status, 0);
  // rfind with position 0 can match only at the start, so this tests that the output begins with
  // the usage line.
  EXPECT_EQ(help.out.rfind("Usage: korva [--help | --version | [--] FILE...]\n", 0), 0u)
      << help.out;
  EXPECT_NE(help.out.find("linedata.dat"), std::string::npos);
  EXPECT_EQ(help.err, "");

  const Answer version = answer({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("KORVA Version ") + kProgramVersion + "\n");
  EXPECT_EQ(version.err, "");
}

TEST(CommandLine, AnythingElseGetsTheUsageOnStandardErrorAndStatusTwo) {
  struct Case {
    std::vector<const char*> arguments;
    const char* named;
  };
  // "--help" and "--version" are accepted only alone: whatever follows them is the argument named
  // in the error. An empty argument is refused too and appears as ''.
  const Case cases[] = {
      {{"-h"}, "'-h'"},
      {{"spectrum.txt", "-x"}, "'-x'"},
      {{"--help", "spectrum.txt"}, "'spectrum.txt'"},
      {{"--help", "--version"}, "'--version'"},
      {{"--version", "extra"}, "'extra'"},
      {{""}, "''"},
      {{"-style"}, "'-style'"},  // a Qt option without its value
      {{"-stylefusion"}, "'-stylefusion'"},
  };
  for (const Case& c : cases) {
    const Answer a = answer(c.arguments);
    EXPECT_EQ(a.status, 2) << c.named;
    // The usage goes to standard error here, so standard output stays empty for whatever reads it.
    EXPECT_EQ(a.out, "") << c.named;
    EXPECT_NE(a.err.find(c.named), std::string::npos) << a.err;
    EXPECT_NE(a.err.find("Usage: korva [--help | --version | [--] FILE...]\n"), std::string::npos)
        << a.err;
  }
}

TEST(CommandLine, HelpNamesTheShareFolderTheStartLooksIn) {
  // Goes two levels up from the catalogue file, so the expected folder comes from the same
  // function as the start's own path and is not written out here.
  const std::string share = installedDemoCatalogue().parent_path().parent_path().string();
  ASSERT_FALSE(share.empty());
  const Answer help = answer({"--help"});
  EXPECT_NE(help.out.find(" installed in\n  " + share + "\n"), std::string::npos) << help.out;
  // The test program has no install beside it, and the help says so.
  EXPECT_NE(help.out.find("not installed"), std::string::npos) << help.out;
}

using ProgramVersion = MainWindowTest;

TEST_F(ProgramVersion, TitleAndAboutBoxShowTheVersionOfVersionOption) {
  // The title has to match completely, while the About text only has to begin with the name and
  // version.
  EXPECT_EQ(textOf(mainWindow), std::string("KORVA Version ") + kProgramVersion);
  EXPECT_EQ(
      std::string(kAboutText).rfind(std::string("KORVA\nVersion ") + kProgramVersion + "\n", 0),
      0u);
}

}  // namespace
