// "Type" through the main window: File 2 typed as shown, the nearest reference in File 1 (asked
// first when File 1 holds a spectrum), and the Type view with the type, the nearest references,
// the MK criteria and what was compared. The test program finds the shipped library beside
// itself, as a build folder's programs do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/main_window_fixture.h"
#include "tests/typing/typing_fixture.h"
#include "app/type_view.h"
#include "workspace/command_ids.h"

namespace {

class TypeCommand : public MainWindowTest {
 protected:
  // Writes library star `index` as a raw spectrum (a sloping continuum, flux near 1e4) and opens
  // it into File 2.
  void openLibraryStar(std::size_t index) {
    ReferenceLibrary library;
    std::string error;
    ASSERT_TRUE(readReferenceLibrary(shippedLibraryPath(), library, error)) << error;
    star = library.stars[index];
    std::ofstream out(startDirectory / "program.txt");
    for (int i = 0; i < kTypingPixels; ++i) {
      double w = typingWavelength(i);
      out << w << ' ' << 1e4 * std::pow(w / 4200.0, -3.0) * library.spectra[index * kTypingPixels + i]
          << '\n';
    }
    out.close();
    platform_testing::answerFileDialog((startDirectory / "program.txt").string());
    command(317);
    ASSERT_EQ(theWorkspace.slots[1].loaded, 1);
    platform_testing::clearMessageBoxes();
  }

  ReferenceStar star;
};

}  // namespace

TEST_F(TypeCommand, LoadsTheNearestReferenceAndTellsTheType) {
  openLibraryStar(250);
  command(kType);
  EXPECT_TRUE(platform_testing::messageBoxes().empty()) << "File 1 was empty: nothing to ask";
  ASSERT_NE(typeViewWindow(), nullptr);
  const std::string text = typeViewText();
  EXPECT_EQ(text.rfind("Type  ", 0), 0u) << text;
  EXPECT_NE(text.find("\n  " + star.file + "  "), std::string::npos) << text;
  EXPECT_NE(text.find("\u00c5 FWHM"), std::string::npos) << "angstrom written as such";
  EXPECT_NE(text.find("CaII K/Heps"), std::string::npos) << text;
  EXPECT_EQ(theWorkspace.slots[0].loaded, 1);
  EXPECT_EQ(std::string(theWorkspace.slots[0].label), star.file.substr(0, 20));
  EXPECT_EQ(theWorkspace.slots[1].loaded, 1);  // File 2 stays
  // The reference was loaded from a temporary file that is gone again, with its folder.
  const std::filesystem::path loaded = theWorkspace.slots[0].sourcePath;
  EXPECT_EQ(loaded.filename(), star.file);
  EXPECT_FALSE(std::filesystem::exists(loaded.parent_path()));
}

TEST_F(TypeCommand, AFile2ThatCannotBeTypedSaysWhyAndChangesNothing) {
  std::ofstream(startDirectory / "red.txt") << "5000 1\n5500 1\n6000 1\n";
  platform_testing::answerFileDialog((startDirectory / "red.txt").string());
  command(317);
  ASSERT_EQ(theWorkspace.slots[1].loaded, 1);
  platform_testing::clearMessageBoxes();
  command(kType);
  const auto& boxes = platform_testing::messageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "File 2 cannot be typed: its spectrum does not overlap 3800-4610 A.");
  EXPECT_EQ(theWorkspace.slots[0].loaded, 0);
}

TEST_F(TypeCommand, DoesNothingWithoutFile2) {
  command(kType);
  EXPECT_TRUE(platform_testing::messageBoxes().empty());
  EXPECT_EQ(theWorkspace.slots[0].loaded, 0);
}

// The Type view as it is painted: the spectra with titled axes and the result box in a
// fixed-width font, every line of the box at the same left edge. Written as a PNG for a look.
TEST_F(TypeCommand, TheTypeViewShowsThePreparedSpectrumOverItsReferences) {
  openLibraryStar(250);
  command(kType);
  platform_testing::runUntilIdle();
  const DisplayList& paint = platform_testing::lastPaint(typeViewWindow());
  int curves = 0, monospaced = 0;
  bool wavelengthTitle = false, fluxTitle = false;
  for (const DrawCommand& c : paint.commands) {
    curves += c.op == DrawOp::LineTo;
    const FontState* font = paint.fontOf(c);
    if (c.op == DrawOp::Text && font != nullptr && font->face == "Liberation Mono") ++monospaced;
    wavelengthTitle |= c.text == "Wavelength (\u00c5)";
    fluxTitle |= c.text == "Normalised flux";
  }
  EXPECT_GT(curves, 4 * 1000) << "the program and three or four references";
  EXPECT_GT(monospaced, 10);
  EXPECT_TRUE(wavelengthTitle);
  EXPECT_TRUE(fluxTitle);
  if (const char* keep = std::getenv("KORVA_KEEP_PICTURES")) {
    platform_testing::writePng(paint, std::string(keep) + "/type_view.png");
  }
}

// A spectrum in File 1 is replaced only when the user says so.
TEST_F(TypeCommand, AsksBeforeReplacingFile1) {
  openLibraryStar(250);
  std::ofstream(startDirectory / "mine.txt") << "4000 1\n4100 0.9\n4200 1\n";
  platform_testing::answerFileDialog((startDirectory / "mine.txt").string());
  command(316);
  platform_testing::clearMessageBoxes();
  platform_testing::acknowledgeAllMessageBoxes(false);
  platform_testing::answerMessageBox(IDNO);
  command(kType);
  ASSERT_EQ(platform_testing::messageBoxes().size(), 1u);
  const auto& asked = platform_testing::messageBoxes()[0];
  EXPECT_EQ(asked.type, MB_YESNO);
  EXPECT_EQ(asked.text.rfind("File 1 holds mine.txt.\nReplace it with the nearest reference, ", 0),
            0u)
      << asked.text;
  EXPECT_EQ(std::string(theWorkspace.slots[0].label), "mine.txt");
  EXPECT_EQ(theWorkspace.slots[0].pointCount, 3);
  EXPECT_NE(typeViewWindow(), nullptr) << "the view is shown all the same";

  platform_testing::answerMessageBox(IDYES);
  command(kType);
  EXPECT_EQ(std::string(theWorkspace.slots[0].label), star.file.substr(0, 20));
}

// Ctrl+C in the view and its Copy button both put the result box and the criteria on the
// clipboard as text.
TEST_F(TypeCommand, TheResultIsCopiedByCtrlCAndTheCopyButton) {
  openLibraryStar(250);
  command(kType);
  const HWND view = typeViewWindow();
  ASSERT_NE(view, nullptr);
  platform_testing::pressKey(view, 'C', {.control = true});
  platform_testing::runUntilIdle();
  EXPECT_EQ(platform_testing::clipboardText(), typeViewText());
  EXPECT_NE(typeViewText().find("Nearest references"), std::string::npos);
  ASSERT_TRUE(OpenClipboard(nullptr));
  SetClipboardTextA("something else");
  CloseClipboard();
  platform_testing::clickButton(GetDlgItem(view, 1));
  platform_testing::runUntilIdle();
  EXPECT_EQ(platform_testing::clipboardText(), typeViewText());
}

// F6 (and the view's button) divides a raw File 2 by its continuum: it then lies where its
// reference, flux over continuum, lies; File 1 keeps its spectrum.
TEST_F(TypeCommand, File2IsScaledToItsContinuumByAKeyAndFromTheView) {
  openLibraryStar(250);
  ReferenceLibrary library;
  std::string error;
  ASSERT_TRUE(readReferenceLibrary(shippedLibraryPath(), library, error)) << error;
  std::vector<float> own(library.spectra.begin() + 250 * kTypingPixels,
                         library.spectra.begin() + 251 * kTypingPixels);
  std::nth_element(own.begin(), own.begin() + own.size() / 2, own.end());
  const double referenceMedian = own[own.size() / 2];
  const auto medianFlux = [] {
    std::vector<float> f;
    for (int i = 0; i < theWorkspace.slots[1].pointCount; ++i)
      f.push_back(theWorkspace.slots[1].ownPoints[i].flux);
    std::nth_element(f.begin(), f.begin() + f.size() / 2, f.end());
    return f[f.size() / 2];
  };
  EXPECT_GT(medianFlux(), 1000.0f);
  platform_testing::pressKey(mainWindow, VK_F6);
  platform_testing::runUntilIdle();
  EXPECT_NEAR(medianFlux(), referenceMedian, 0.05);
  EXPECT_EQ(theWorkspace.view.fluxExponent, 0);
  EXPECT_LE(theWorkspace.view.ySpan, 20);

  command(201);  // Reset Scale: the scaling is an edit like the others
  EXPECT_GT(medianFlux(), 1000.0f);
  command(kType);
  platform_testing::clickButton(GetDlgItem(typeViewWindow(), 2));
  platform_testing::runUntilIdle();
  EXPECT_NEAR(medianFlux(), referenceMedian, 0.05);
}

TEST_F(TypeCommand, ASlotWithoutAContinuumSaysSo) {
  std::ofstream(startDirectory / "red.txt") << "5000 1\n5500 1\n6000 1\n";
  platform_testing::answerFileDialog((startDirectory / "red.txt").string());
  command(318);
  platform_testing::clearMessageBoxes();
  platform_testing::pressKey(mainWindow, VK_F7);
  platform_testing::runUntilIdle();
  ASSERT_EQ(platform_testing::messageBoxes().size(), 1u);
  EXPECT_EQ(platform_testing::messageBoxes()[0].text,
            "File 3 cannot be scaled to its continuum: its spectrum does not cover 50 A of "
            "3800-4610 A with positive flux.");
  EXPECT_EQ(theWorkspace.slots[2].ownPoints[0].flux, 1.0f);
}
