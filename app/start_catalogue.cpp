/*
 * Finds a line catalogue at start-up, trying the current folder first. If that fails and the
 * installed demo has one, the user is asked whether to load it; otherwise an error box names the
 * folder searched. The reason text from the first read shapes the wording of both boxes.
 */
#include "app/start_catalogue.h"

#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* kCatalogueName = "linedata.dat";

// Uses the error_code form, so an unreadable current folder gives a placeholder for the message
// instead of an exception.
std::string startFolder() {
  std::error_code error;
  const fs::path folder = fs::current_path(error);
  return error ? std::string("(the current folder)") : folder.string();
}

}  // namespace

fs::path installedDemoCatalogue() {
  const fs::path share = installedShareFolder();
  // An empty share folder stays empty; joining it would give the relative path
  // "demo/linedata.dat", looked up in the current folder.
  return share.empty() ? fs::path() : share / "demo" / kCatalogueName;
}

void loadStartCatalogue(LineCatalogue& catalogue, HWND owner, const fs::path& demoCatalogue) {
  std::string whyNot;
  // On failure, an empty whyNot is taken to mean that no such file exists; otherwise it holds the
  // end of a sentence about the file found.
  if (readLineCatalogue(catalogue, kCatalogueName, &whyNot)) return;
  // What stands in the start folder instead of a catalogue, when something does.
  const std::string found = whyNot.empty()
                                ? std::string()
                                : std::string("\nThe ") + kCatalogueName + " there " + whyNot + ".";
  std::error_code error;
  // With the error argument, a path that cannot be examined counts as no file rather than
  // throwing.
  if (!demoCatalogue.empty() && fs::is_regular_file(demoCatalogue, error)) {
    const std::string opening = whyNot.empty()
                                    ? std::string("There is no ") + kCatalogueName
                                    : std::string("There is no usable ") + kCatalogueName;
    const std::string question =
        opening + " in the folder KORVA was started in:\n" + startFolder() + found +
        "\n\nUse the line catalogue of the installed demo workspace?\n" + demoCatalogue.string();
    if (MessageBoxA(owner, question.c_str(), "Line catalogue", MB_YESNO) == IDYES) {
      loadLineCatalogue(catalogue, owner, demoCatalogue.c_str());
    }
    // Leaves after either answer, so a user who says "No" does not get the error box as well.
    return;
  }
  const std::string text = std::string("Error opening line data file ") + kCatalogueName +
                           "\n\nKORVA reads it from the folder it is started in:\n" +
                           startFolder() + found + "\nStart KORVA in your workspace folder.";
  MessageBoxA(owner, text.c_str(), "File error!", MB_OK);
}
