// The provenance line that ends a korva-type summary, and the library checksum it names.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/scratch_dir.h"
#include "typing/library_checksum.h"
#include "typing/type_summary.h"
#include "workspace/program_version.h"

TEST(ProvenanceTest, ArgumentsAreQuotedAsAShellReadsThemAndTheLineStaysOneComment) {
  ReferenceLibrary library;
  library.stars.resize(3);
  const char* argv[] = {"korva-type", "--summary", "out.tsv", "it's here", "tab\there", "plain.txt"};
  const std::string line = provenanceLine("lib.korvaref", library, "00ff", 6, argv);
  EXPECT_EQ(line,
            "# korva-type " + std::string(kProgramVersion) +
                "; library lib.korvaref, 3 stars, fnv1a-64 00ff; command: korva-type --summary "
                "out.tsv 'it'\\''s here' $'tab\\x09here' plain.txt\n");
  EXPECT_EQ(line.find('\t'), std::string::npos);
  EXPECT_EQ(line.find('\n'), line.size() - 1);
}

TEST(ProvenanceTest, TheChecksumIsFnv1aOfTheFilesBytes) {
  ScratchDir dir;
  std::ofstream(dir / "empty.bin").close();
  std::ofstream(dir / "a.bin") << "a";
  EXPECT_EQ(libraryFileChecksum((dir / "empty.bin").string()), "cbf29ce484222325");
  EXPECT_EQ(libraryFileChecksum((dir / "a.bin").string()), "af63dc4c8601ec8c");
  EXPECT_EQ(libraryFileChecksum((dir / "missing.bin").string()), "");
}
