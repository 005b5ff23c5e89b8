#include "typing/type_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "classify/standard_spectrum.h"
#include "tests/support/scratch_dir.h"
#include "tests/typing/typing_fixture.h"

// The accuracy tool reads an input as korva-type does: one of which only part could be kept
// (more points than the arrays hold, two out of order) is not typed, for korva-classify's cause,
// while the same spectrum whole is.
TEST(TypeFileTest, APartlyReadInputIsNotTypedAndAWholeOneIs) {
  ScratchDir dir;
  const TestSpectrum star = syntheticStar({{3933.7, 0.8, 1.5}, {4101.7, 0.5, 4.0}}, -1.5);
  auto write = [&](const char* name, bool cut) {
    std::ofstream out(dir / name);
    if (cut) out << "3790.00 1.0\n3785.00 1.0\n";
    for (int copy = 0; copy < (cut ? 5 : 1); ++copy)
      for (std::size_t i = 0; i < star.flux.size(); ++i)
        out << star.wavelength[i] + 1000.0f * copy << ' ' << star.flux[i] << '\n';
  };
  write("whole.txt", false);
  write("cut.txt", true);
  const TypedInput cut = typeFile((dir / "cut.txt").string(), shipped());
  EXPECT_FALSE(cut.result.typed());
  EXPECT_EQ(cut.result.reason, partlyReadCause() + "; it is not typed");
  const TypedInput whole = typeFile((dir / "whole.txt").string(), shipped());
  EXPECT_TRUE(whole.result.typed()) << whole.result.reason;
}
