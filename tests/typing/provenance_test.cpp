// The provenance line that ends a korva-type summary.
#include <gtest/gtest.h>

#include <string>

#include "typecmd/type_summary.h"
#include "workspace/program_version.h"

TEST(ProvenanceTest, ArgumentsAreQuotedAsAShellReadsThemAndTheLineStaysOneComment) {
  ReferenceLibrary library;
  library.stars.resize(3);
  // So small a value shows that the checksum is padded to eight hex digits.
  library.checksum = 0xff;
  // The apostrophe has to close the quotes, be escaped and reopen them; the tab needs the $'...'
  // form, where it is spelled \x09.
  const char* argv[] = {"korva-type", "--summary", "out.tsv", "it's here", "tab\there", "plain.txt"};
  const std::string line = provenanceLine("lib.korvaref", library, 6, argv);
  EXPECT_EQ(line,
            "# korva-type " + std::string(kProgramVersion) +
                "; library lib.korvaref, 3 stars, crc-32 000000ff; command: korva-type --summary "
                "out.tsv 'it'\\''s here' $'tab\\x09here' plain.txt\n");
  EXPECT_EQ(line.find('\t'), std::string::npos);
  // The first newline found is also the last character, so nothing spills onto a second line.
  EXPECT_EQ(line.find('\n'), line.size() - 1);
}
