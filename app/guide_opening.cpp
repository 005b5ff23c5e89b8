/*
 * Checks that the guide exists before handing it to the desktop, and falls back to a message box.
 */
#include "app/guide_opening.h"

#include <string>

void openGuide(HWND owner, const std::filesystem::path& guide) {
  std::error_code error;
  // With the error_code overload a failed check does not throw; it counts as a missing guide.
  if (guide.empty() || !std::filesystem::is_regular_file(guide, error)) {
    MessageBoxA(owner,
                "The guide is not installed beside this korva.\n"
                "It is docs/guide.md in the sources.",
                "Guide", MB_OK | MB_ICONINFORMATION);
    return;
  }
  const std::string path = guide.string();
  // ShellExecute reports success by a value above 32.
  if (ShellExecuteA(owner, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL) > 32) return;
  const std::string text = "No program on this desktop opens the guide. It is the text file\n" +
                           path + "\nto read in any text editor or Markdown viewer.";
  MessageBoxA(owner, text.c_str(), "Guide", MB_OK | MB_ICONINFORMATION);
}
