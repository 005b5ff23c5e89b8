// Export of the plot to a file, files from the command line and from a drop, and the question
// before closing loses an accepted result.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/guide_opening.h"
#include "app/open_files.h"
#include "app/plot_export.h"
#include "main_window_fixture.h"
#include "workspace/command_ids.h"

namespace {

// Drives the export, file-opening and closing paths of the real main window, with the answers to
// dialogs and message boxes prepared in advance. Each test queues its answers first, then sends a
// command, key, drop or close message, lets the message loop run dry where work may still be
// waiting, and checks windows, workspace and files on disk. Exported files land in the fixture's
// scratch start directory, so their presence or absence shows what the program wrote. Tests that
// close the window go through the fixture's window handle, which has to be replaced before more
// commands can be sent.
std::vector<unsigned char> bytesOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// Runs a command line quietly; true when it succeeded. Skips the test when the tool is absent.
bool toolAccepts(const std::string& tool, const std::string& arguments) {
  // The shell discards both output streams, and a result of 0 means the tool ran and exited with
  // status 0.
  return std::system((tool + " " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

bool toolPresent(const std::string& tool) {
  // The shell's own lookup fails for an unknown name, so checks guarded by this are left out, not
  // failed, on a machine without the tool.
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

class ExportAndDesktop : public MainWindowTest {
 protected:
  // The answer must be queued before the command: the button's message is handled synchronously,
  // and the file is asked for inside that call.
  void open(int slot, const char* name) {
    platform_testing::answerFileDialog(demoSpectrum(name));
    command(slotButtonId(slot, 4));
    platform_testing::runUntilIdle();
  }

  // A new main window after the last one closed, its start-up boxes forgotten.
  void reopenWindow() {
    platform_testing::resetPlatform();
    // Needed before the window is created, because a start directory without a line catalogue
    // brings up an error box during creation.
    platform_testing::acknowledgeAllMessageBoxes();
    // Assigning the fixture's own handle makes command() and control() address the new window.
    mainWindow = createMainWindow(GetModuleHandleA(nullptr), SW_SHOWNORMAL);
    platform_testing::runUntilIdle();
    platform_testing::clearMessageBoxes();
  }

  // Ctrl+E into `name` at the size choice `choice` of the dialog.
  std::filesystem::path exportAs(const std::string& name, int choice) {
    // The extension of the name selects the format. The path is returned whether or not a file was
    // written, so callers check that it exists.
    const std::filesystem::path path = startDirectory / name;
    platform_testing::answerFileDialog(path.string());
    platform_testing::answerDialog(kFirstExportSize + choice, IDOK);
    // The modifier flags begin with Shift, then Ctrl; only Ctrl is down here.
    platform_testing::pressKey(mainWindow, 'E', {false, true, false});
    platform_testing::runUntilIdle();
    return path;
  }
};

// The export is the clipboard's picture with its axes titled and its spectra named; the
// clipboard keeps the picture "Copy" placed, as it is.
TEST_F(ExportAndDesktop, TheExportIsTheClipboardPictureTitledAndSvgAndPdfRead) {
  open(0, "a0v_demo.txt");
  open(1, "g2v_demo.txt");
  command(kCopy);
  const std::vector<unsigned char> copiedPng = platform_testing::clipboardPng();
  const DisplayList copied = platform_testing::clipboardPicture();
  const std::filesystem::path png = exportAs("plot.png", 1);
  ASSERT_TRUE(std::filesystem::exists(png));
  EXPECT_TRUE(platform_testing::clipboardPng() == copiedPng) << "the clipboard is left alone";
  int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
  platform_testing::decodePng(bytesOf(png), w1, h1);
  platform_testing::decodePng(copiedPng, w2, h2);
  EXPECT_GT(w1, w2) << "the titles stand beside the clipboard's picture";
  EXPECT_GT(h1, h2);
  for (const DrawCommand& c : copied.commands) {
    EXPECT_EQ(c.text.find("Wavelength"), std::string::npos) << "the clipboard has no titles";
  }
  const std::filesystem::path titled = exportAs("titled.svg", 1);
  std::ifstream in(titled);
  const std::string titledSvg((std::istreambuf_iterator<char>(in)), {});
  for (const char* title : {"Wavelength (\u00c5)", "Normalised flux", "a0v_demo", "g2v_demo"}) {
    EXPECT_NE(titledSvg.find(title), std::string::npos) << title;
  }
  EXPECT_EQ(platform_testing::fileDialogs().back().defaultExtension, "png");
  EXPECT_EQ(platform_testing::fileDialogs().back().flags, OFN_OVERWRITEPROMPT);

  // At the plot window's size the picture is scaled to it.
  const std::filesystem::path wide = exportAs("wide.png", 0);
  RECT plot{};
  GetClientRect(theShell.plotWindow, &plot);
  int w = 0, h = 0;
  platform_testing::decodePng(bytesOf(wide), w, h);
  EXPECT_EQ(w, plot.right);
  EXPECT_EQ(h, plot.bottom);

  const std::filesystem::path svg = exportAs("plot.svg", 2);
  const std::filesystem::path pdf = exportAs("plot.pdf", 2);
  ASSERT_TRUE(std::filesystem::exists(svg));
  ASSERT_TRUE(std::filesystem::exists(pdf));
  if (toolPresent("xmllint")) {
    EXPECT_TRUE(toolAccepts("xmllint --noout", svg.string()));
  }
  if (toolPresent("pdfinfo")) {
    EXPECT_TRUE(toolAccepts("pdfinfo", pdf.string()));
    const std::filesystem::path page = startDirectory / "page";
    EXPECT_TRUE(toolAccepts("pdftoppm -png -r 72 -singlefile", pdf.string() + " " + page.string()));
    platform_testing::decodePng(bytesOf(page.string() + ".png"), w, h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
  }
}

TEST_F(ExportAndDesktop, ExportRefusesAnotherExtensionAndCancelWritesNothing) {
  // Refused before the size is asked: the size dialog's scripted answer is left unused.
  platform_testing::answerFileDialog((startDirectory / "plot.txt").string());
  platform_testing::pressKey(mainWindow, 'E', {false, true, false});
  platform_testing::runUntilIdle();
  EXPECT_FALSE(std::filesystem::exists(startDirectory / "plot.txt"));
  ASSERT_EQ(platform_testing::messageBoxes().size(), 1u);
  EXPECT_EQ(platform_testing::messageBoxes().back().caption, "Export");
  EXPECT_EQ(platform_testing::lastDialogItemText(kFirstExportSize), "");  // never opened
  exportAs("upper.PNG", 1);  // any case of a known extension is one
  EXPECT_TRUE(std::filesystem::exists(startDirectory / "upper.PNG"));
  platform_testing::answerFileDialog((startDirectory / "none.png").string());
  platform_testing::escapeDialog();
  platform_testing::pressKey(mainWindow, 'E', {false, true, false});
  platform_testing::runUntilIdle();
  EXPECT_FALSE(std::filesystem::exists(startDirectory / "none.png"));
  // Shift with "Copy" exports too.
  platform_testing::answerFileDialog((startDirectory / "shift.png").string());
  platform_testing::answerDialog(kFirstExportSize + 1, IDOK);
  platform_testing::holdModifierKeys({true, false, false});
  platform_testing::clickButton(control(kCopy));
  platform_testing::releaseModifierKeys();
  platform_testing::runUntilIdle();
  EXPECT_TRUE(std::filesystem::exists(startDirectory / "shift.png"));
}

// A file that cannot be read is named with the reason, and takes no slot: the files after it
// keep their places after the ones read.
TEST_F(ExportAndDesktop, FilesOpenIntoTheSlotsAsTheOpenButtonsOpenThem) {
  const std::string missing = (startDirectory / "missing.txt").string();
  const std::vector<std::string> files = {
      demoSpectrum("a0v_demo.txt"), missing,
      demoSpectrum("g2v_demo.txt"), demoSpectrum("f5v_demo.txt"),
      demoSpectrum("b8v_demo.txt"), demoSpectrum("k0v_demo.txt")};
  openFilesIntoSlots(theWorkspace, theShell, files, 0);
  platform_testing::runUntilIdle();
  EXPECT_EQ(textOf(control(kFirstSlotLabel)), "a0v_demo.txt");
  EXPECT_EQ(textOf(control(kFirstSlotLabel + 1)), "g2v_demo.txt");
  EXPECT_EQ(textOf(control(kFirstSlotLabel + 2)), "f5v_demo.txt");
  EXPECT_FALSE(IsWindowVisible(control(kDelta)));  // as "o" into File 3
  EXPECT_EQ(textOf(control(kFirstSlotLabel + 3)), "b8v_demo.txt");
  const auto& boxes = platform_testing::messageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Error opening file\n" + missing + "\nNo such file or directory.");
  EXPECT_EQ(boxes[0].caption, "Read Error!");
  EXPECT_NE(boxes[1].text.find("k0v_demo.txt"), std::string::npos);
  EXPECT_NE(boxes[1].text.find("four spectra"), std::string::npos);
}

// Ctrl+Q and Ctrl+W close as the close box does: asking first about an unsaved result.
TEST_F(ExportAndDesktop, CtrlQAndCtrlWCloseTheWindowAskingFirst) {
  for (const UINT key : {UINT{'Q'}, UINT{'W'}}) {
    open(0, "a0v_demo.txt");
    command(kNormalize);
    platform_testing::cancelFileDialog();
    command(kAccept);
    platform_testing::clearMessageBoxes();
    platform_testing::answerMessageBox(IDCANCEL);
    platform_testing::pressKey(mainWindow, key, {false, true, false});
    platform_testing::runUntilIdle();
    ASSERT_TRUE(IsWindow(mainWindow));
    ASSERT_EQ(platform_testing::messageBoxes().size(), 1u);
    EXPECT_EQ(platform_testing::messageBoxes()[0].type & 0xF, MB_SAVEDISCARDCANCEL);
    platform_testing::answerMessageBox(IDNO);
    platform_testing::pressKey(mainWindow, key, {false, true, false});
    platform_testing::runUntilIdle();
    EXPECT_FALSE(IsWindow(mainWindow));
    reopenWindow();
  }
}

TEST_F(ExportAndDesktop, ClosingAsksBeforeAnUnsavedAcceptedResultIsLost) {
  SendMessageA(mainWindow, WM_CLOSE, 0, 0);  // nothing accepted: no question
  EXPECT_FALSE(IsWindow(mainWindow));
  EXPECT_TRUE(platform_testing::messageBoxes().empty());
  reopenWindow();

  open(0, "a0v_demo.txt");
  command(kNormalize);
  // Accepting asks for a file at once; cancelling that dialog leaves the result accepted but
  // unsaved, the state the closing question is about.
  platform_testing::cancelFileDialog();
  command(kAccept);
  platform_testing::answerMessageBox(IDCANCEL);
  SendMessageA(mainWindow, WM_CLOSE, 0, 0);
  // The close message is handled before SendMessageA returns, so the window's fate can be checked
  // directly. The later steps need it alive.
  ASSERT_TRUE(IsWindow(mainWindow));
  ASSERT_FALSE(platform_testing::messageBoxes().empty());
  // The low four bits of the type hold the button set; the mask drops icon and other flags.
  EXPECT_EQ(platform_testing::messageBoxes().back().type & 0xF, MB_SAVEDISCARDCANCEL);

  // Save, with a cancelled dialog, keeps the window; a written file lets it close.
  platform_testing::answerMessageBox(IDYES);
  platform_testing::cancelFileDialog();
  SendMessageA(mainWindow, WM_CLOSE, 0, 0);
  ASSERT_TRUE(IsWindow(mainWindow));
  const std::filesystem::path saved = startDirectory / "result.out";
  // Two answers serve one close: Yes to the question, then a name for the file dialog that Yes
  // opens.
  platform_testing::answerMessageBox(IDYES);
  platform_testing::answerFileDialog(saved.string());
  SendMessageA(mainWindow, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(mainWindow));
  EXPECT_TRUE(std::filesystem::exists(saved));
}

TEST_F(ExportAndDesktop, DiscardClosesAndASavedAcceptAsksNothing) {
  open(0, "a0v_demo.txt");
  command(kNormalize);
  // This time the accept writes its file, so nothing is unsaved and the close must not ask.
  platform_testing::answerFileDialog((startDirectory / "kept.out").string());
  command(kAccept);
  SendMessageA(mainWindow, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(mainWindow));
  EXPECT_TRUE(platform_testing::messageBoxes().empty());
  reopenWindow();
  open(0, "a0v_demo.txt");
  command(kNormalize);
  platform_testing::cancelFileDialog();
  command(kAccept);
  // No discards the result: the window closes without a file dialog being answered.
  platform_testing::answerMessageBox(IDNO);
  SendMessageA(mainWindow, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(mainWindow));
}

}  // namespace

// F1 on a desktop without a program for the guide says where the guide is.
TEST_F(ExportAndDesktop, TheGuideWithoutAViewerIsNamedInABox) {
  const std::filesystem::path guide = std::filesystem::path(KORVA_SOURCE_DIR) / "docs" / "guide.md";
  openGuide(mainWindow, guide);
  EXPECT_TRUE(platform_testing::messageBoxes().empty());  // the desktop opened it
  ASSERT_EQ(platform_testing::documentsOpened().size(), 1u);
  platform_testing::refuseToOpenDocuments();
  openGuide(mainWindow, guide);
  ASSERT_EQ(platform_testing::messageBoxes().size(), 1u);
  EXPECT_EQ(platform_testing::messageBoxes()[0].caption, "Guide");
  EXPECT_NE(platform_testing::messageBoxes()[0].text.find(guide.string()), std::string::npos);
}
