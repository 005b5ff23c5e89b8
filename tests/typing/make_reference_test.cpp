// korva-make-reference as a user runs it: what it writes, what it refuses to replace, and how it
// says so.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/scratch_dir.h"
#include "tests/typing/typing_fixture.h"
#include "typing/reference_library.h"

namespace fs = std::filesystem;

namespace {

// Each test lays out a scratch folder with standards and a table, runs the real binary there
// through a shell, and then looks at exit status, messages and the files left behind. Most runs
// are refusals, where status 2 and a reason are not enough: the inputs must keep their bytes and
// no library may appear. Reading and writing in binary keeps those comparisons exact. A file that
// is missing reads as empty text.
std::string readText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Replaces what the file held. The temporary stream closes at the end of the statement, so a run
// started next sees the whole text.
void writeText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Runs the tool with `arguments` in `folder`; its exit status, standard output and error.
int run(const fs::path& folder, const std::string& arguments, std::string& out, std::string& err) {
  const fs::path outFile = folder / ".stdout", errFile = folder / ".stderr";
  // Standard input is /dev/null, so a tool that read it would meet the end at once instead of
  // waiting on the terminal. Paths are quoted, but `arguments` is left for the shell to split.
  const std::string command = "cd '" + folder.string() + "' && '" KORVA_MAKE_REFERENCE_BINARY "' " +
                              arguments + " >'" + outFile.string() + "' 2>'" + errFile.string() +
                              "' </dev/null";
  const int status = std::system(command.c_str());
  out = readText(outFile);
  err = readText(errFile);
  fs::remove(outFile);
  fs::remove(errFile);
  // -1 stands for a shell that did not exit normally, and equals no status a test expects.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Six standards of synthetic stars in `folder`/std and their table `table` in `folder`.
void writeStandards(const fs::path& folder, const std::string& table = "table.tsv") {
  fs::create_directories(folder / "std");
  std::string text = "file\ttype\tteff\tlogg\tfeh\n";
  // Only the subclass follows the number: star 3 gives the row s3.txt, G3 V, 5800, 4.4, 0. The
  // stream is local to the loop, so each spectrum is closed before the next.
  for (int star = 0; star < 6; ++star) {
    TestSpectrum s = syntheticStar(metalLines(star), -1.0, 0.0, 2.5, 0.5);
    std::ofstream out(folder / "std" / ("s" + std::to_string(star) + ".txt"));
    for (std::size_t i = 0; i < s.flux.size(); ++i)
      out << s.wavelength[i] << ' ' << s.flux[i] << '\n';
    text += "s" + std::to_string(star) + ".txt\tG" + std::to_string(star) + " V\t5800\t4.4\t0\n";
  }
  writeText(folder / table, text);
}

}  // namespace

TEST(MakeReferenceTest, WritesALibraryAndAMarkedTypesTableItMayReplaceLater) {
  ScratchDir dir;
  writeStandards(dir.path());
  // What a killed run left beside the library goes; the locked temporaries of live runs stay.
  writeText(dir / ".korva-save-Abc123", "half a library");
  std::string out, err;
  ASSERT_EQ(run(dir.path(), "--table table.tsv --spectra-dir std --out my.korvaref", out, err), 0)
      << err;
  EXPECT_NE(err.find("6 stars written to my.korvaref (checksum "), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(dir / ".korva-save-Abc123"));
  ReferenceLibrary library;
  std::string error;
  ASSERT_TRUE(readReferenceLibrary((dir / "my.korvaref").string(), library, error)) << error;
  EXPECT_EQ(library.stars.size(), 6u);
  // Without --types-dir the types table goes beside the spectra, not beside the library.
  const std::string types = readText(dir / "std" / "types.tsv");
  // The inner find gives the first newline and the outer one the second, so substr keeps exactly
  // two lines: the mark, by which a later run knows the table as its own, and the header.
  EXPECT_EQ(types.substr(0, types.find('\n', types.find('\n') + 1) + 1),
            "# korva-make-reference: the published types of the stars of my.korvaref\n"
            "file\ttype\n");
  EXPECT_NE(types.find("s3.txt\tG3 V\n"), std::string::npos);
  // Its own table is replaced by the next run.
  EXPECT_EQ(run(dir.path(), "--table=table.tsv --spectra-dir=std --out=my.korvaref", out, err), 0)
      << err;
}

TEST(MakeReferenceTest, AnOutputThatWouldReplaceAnInputStopsTheRunBeforeAnyWork) {
  struct Case {
    const char* what;
    const char* arguments;
    const char* message;
  } cases[] = {
      {"the library over its table", "--table table.tsv --spectra-dir std --out table.tsv",
       "the library table.tsv would replace the table table.tsv; nothing was written"},
      {"the library over a standard", "--table table.tsv --spectra-dir std --out std/s2.txt",
       "the library std/s2.txt would replace the standard std/s2.txt; nothing was written"},
      {"the library over a standard through a link",
       "--table table.tsv --spectra-dir std --out link.txt",
       "the library link.txt would replace the standard std/s4.txt; nothing was written"},
      {"types.tsv over the table named so", "--table std/types.tsv --spectra-dir std --out a.korvaref",
       "the types table std/types.tsv would replace the table std/types.tsv; nothing was written"},
      {"types.tsv over the library", "--table table.tsv --spectra-dir std --out std/types.tsv",
       "the types table std/types.tsv would replace the library std/types.tsv"},
  };
  // Each case gets a new folder, so a file that one case damaged cannot affect the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    writeStandards(dir.path());
    // The fourth case needs a table by this name. In the others it is a file already in the way,
    // whose bytes show whether it was touched.
    fs::copy_file(dir / "table.tsv", dir / "std" / "types.tsv");
    // The target is relative to the folder of the link. The message expected for it names the
    // standard behind the link, so comparing the names as written would not be enough.
    fs::create_symlink("std/s4.txt", dir / "link.txt");
    // Taken before the run, to compare with what is there after the refusal.
    const std::string table = readText(dir / "table.tsv"), star = readText(dir / "std" / "s2.txt");
    std::string out, err;
    EXPECT_EQ(run(dir.path(), c.arguments, out, err), 2);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_EQ(readText(dir / "table.tsv"), table);
    EXPECT_EQ(readText(dir / "std" / "types.tsv"), table);
    EXPECT_EQ(readText(dir / "std" / "s2.txt"), star);
    // Only the fourth case names this output; it shows that the refusal came before the library
    // was written.
    EXPECT_FALSE(fs::exists(dir / "a.korvaref"));
  }
}

TEST(MakeReferenceTest, ALibraryNamedAsItsTypesTableIsRefusedOnAFirstRunToo) {
  ScratchDir dir;
  writeStandards(dir.path());
  std::string out, err;
  // No types.tsv exists yet, so there is no file on disk by which to tell that both outputs are
  // one. The extra ./ makes the two names differ as text, so they must be compared as paths.
  EXPECT_EQ(run(dir.path(), "--table table.tsv --spectra-dir std --out std/./types.tsv", out, err),
            2);
  EXPECT_NE(err.find("the types table std/types.tsv would replace the library std/./types.tsv; "
                     "nothing was written"),
            std::string::npos)
      << err;
  // Neither output may have been created under the shared name.
  EXPECT_FALSE(fs::exists(dir / "std" / "types.tsv"));
}

TEST(MakeReferenceTest, ATypesTableItDidNotWriteIsLeftAsItIs) {
  ScratchDir dir;
  writeStandards(dir.path());
  // This starts at once with the header, without the marking comment line that the tool puts
  // first, so it must count as somebody's own work.
  const std::string handMade = "file\ttype\ng0v.nor\tG0 V\n";
  writeText(dir / "std" / "types.tsv", handMade);
  std::string out, err;
  EXPECT_EQ(run(dir.path(), "--table table.tsv --spectra-dir std --out my.korvaref", out, err), 2);
  EXPECT_NE(err.find("std/types.tsv is not a table korva-make-reference wrote"), std::string::npos)
      << err;
  EXPECT_EQ(readText(dir / "std" / "types.tsv"), handMade);
  // The types table is checked before the library is written; otherwise a refused run would leave
  // a new library without its table.
  EXPECT_FALSE(fs::exists(dir / "my.korvaref"));
  // Written elsewhere, it is no longer in the way.
  fs::create_directory(dir / "types");
  EXPECT_EQ(run(dir.path(), "--table table.tsv --spectra-dir std --types-dir types --out my.korvaref",
                out, err),
            0)
      << err;
  // With --types-dir the table beside the spectra is not replaced, even by a run that succeeds.
  EXPECT_EQ(readText(dir / "std" / "types.tsv"), handMade);
}

TEST(MakeReferenceTest, UnreadableTablesAndBadUsageAreRefusedWithTheirReason) {
  ScratchDir dir;
  writeStandards(dir.path());
  // Opening a FIFO to read normally blocks until a writer comes, and none does here: a tool that
  // opened it so would hang the test, not fail it.
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  // Empty, it serves both as a table that is a folder and as a collection without index.csv.
  fs::create_directory(dir / "folder");
  writeText(dir / "long.tsv", "file\ttype\tteff\tlogg\tfeh\n" + std::string(5000, 'a') + "\tG2 V\n");
  // Some cases have more than one thing wrong, and the message fixes which is reported:
  // --colour=red comes with neither source nor output, yet the unknown option is named.
  struct Case {
    const char* what;
    const char* arguments;
    const char* message;
  } cases[] = {
      {"a FIFO, never waited on", "--table fifo --out a.korvaref",
       "cannot read the table fifo: is not a regular file"},
      {"a folder", "--table folder --out a.korvaref",
       "cannot read the table folder: is not a regular file"},
      {"a device", "--table /dev/zero --out a.korvaref", "is not a regular file"},
      {"missing", "--table none.tsv --out a.korvaref", "No such file or directory"},
      {"a line too long", "--table long.tsv --out a.korvaref", "line 2 is longer than 4096 bytes"},
      {"an unknown option last", "--table table.tsv --out a.korvaref --bogus",
       "unknown option --bogus"},
      {"an unknown option with a value", "--colour=red", "unknown option --colour=red"},
      {"a value missing", "--table table.tsv --out", "option --out needs a value"},
      {"no output", "--table table.tsv", "--out LIBRARY is needed"},
      {"a resolution not a number", "--table table.tsv --out a.korvaref --fwhm 2.5A",
       "--fwhm needs a resolution"},
      {"two sources", "--miles . --extended . --out a.korvaref",
       "give one of --table, --miles and --extended"},
      {"no source", "--out a.korvaref", "give one of --table, --miles and --extended"},
      {"a collection without its index", "--extended folder --out a.korvaref",
       "cannot read folder/index.csv"},
  };
  // The cases can share one folder because a refused run must leave no library; the last check
  // holds each of them to that.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string out, err;
    EXPECT_EQ(run(dir.path(), c.arguments, out, err), 2);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir / "a.korvaref"));
  }
  std::string out, err;
  // --version needs neither a source nor --out, and its answer goes to standard output, unlike the
  // refusals.
  EXPECT_EQ(run(dir.path(), "--version", out, err), 0);
  EXPECT_EQ(out, "korva-make-reference 2.4a\n");
}
