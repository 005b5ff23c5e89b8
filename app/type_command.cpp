#include "app/type_command.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/slot_arrays.h"
#include "app/type_view.h"
#include "typecmd/type_picture.h"
#include "typing/log_grid.h"
#include "typing/reference_location.h"
#include "typing/type_comparison.h"
#include "typing/typing_engine.h"
#include "workspace/file_replace.h"
#include "workspace/slot_commands.h"

namespace {

constexpr const char* kCaption = "Type";
constexpr int kProgramSlot = 1;
constexpr int kNearestSlot = 0;

// The installed library, read on first use; null with `error` set when there is none.
const ReferenceLibrary* installedLibrary(std::string& error) {
  static std::unique_ptr<ReferenceLibrary> library;
  static std::string failure;
  if (library == nullptr && failure.empty()) {
    std::string path = findReferenceLibrary();
    auto read = std::make_unique<ReferenceLibrary>();
    if (path.empty()) {
      failure = "The reference library for typing was not found. Looked for:";
      for (const std::string& place : referenceLibraryPlaces()) failure += "\n  " + place;
    } else if (!readReferenceLibrary(path, *read, failure)) {
      failure = "The reference library for typing cannot be used:\n" + failure;
    } else {
      library = std::move(read);
    }
  }
  error = failure;
  return library.get();
}

// Writes reference `star` as two-column text into a new private folder under the system's
// temporary folder; returns the file's path (the folder is its parent), empty when it cannot be
// written.
std::string writeReference(const ReferenceLibrary& library, std::size_t star) {
  std::string folder = (std::filesystem::temp_directory_path() / "korva-type-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) return {};
  std::string text;
  char line[64];
  const float* values = library.spectra.data() + star * kTypingPixels;
  for (int i = 0; i < kTypingPixels; ++i) {
    std::snprintf(line, sizeof line, "%.2f %.6g\n", typingWavelength(i), values[i]);
    text += line;
  }
  std::string path = folder + "/" + library.stars[star].file;
  if (replaceFileContents(path.c_str(), text)) return path;
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return {};
}

}  // namespace

void runTypeCommand(Workspace& ws, HWND mainWindow, HWND plotWindow) {
  const SpectrumSlot& slot = ws.slots[kProgramSlot];
  if (slot.loaded != 1) return;
  const HCURSOR previous = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  std::string error;
  const ReferenceLibrary* library = installedLibrary(error);
  TypingResult result;
  if (library != nullptr) {
    // The slot's own values: a stacking raise taken off the displayed ones would round tiny
    // fluxes away.
    std::vector<float> wavelength, flux;
    ownPointArrays(slot, wavelength, flux);
    result = typeSpectrum(wavelength.data(), flux.data(), slot.pointCount, *library);
  }
  SetCursor(previous != nullptr ? previous : LoadCursorA(nullptr, IDC_ARROW));
  if (library == nullptr) {
    MessageBoxA(mainWindow, error.c_str(), kCaption, MB_OK);
    return;
  }
  if (!result.typed()) {
    MessageBoxA(mainWindow, ("File 2 cannot be typed: its spectrum " + result.reason + ".").c_str(),
                kCaption, MB_OK);
    return;
  }
  const TypeComparison comparison =
      compareWithReferences(result, *library);
  // File 1 takes the nearest reference without a question only when it holds nothing.
  const ReferenceStar& nearest = library->stars[result.nearest.front().star];
  bool load = ws.slots[kNearestSlot].loaded != 1;
  if (!load) {
    const std::string question = "File 1 holds " + std::string(ws.slots[kNearestSlot].label) +
                                 ".\nReplace it with the nearest reference, " + nearest.file +
                                 " (" + nearest.type + ")?";
    load = MessageBoxA(mainWindow, question.c_str(), kCaption, MB_YESNO) == IDYES;
  }
  if (load) {
    const std::string path = writeReference(*library, result.nearest.front().star);
    if (path.empty()) {
      MessageBoxA(mainWindow,
                  "The nearest reference spectrum cannot be written to a temporary file.",
                  kCaption, MB_OK);
    } else {
      loadSpectrumIntoSlot(ws, kNearestSlot, path.c_str(), mainWindow, plotWindow);
      // The slot holds the points now; the file and its folder are not needed again.
      std::error_code ignored;
      std::filesystem::remove_all(std::filesystem::path(path).parent_path(), ignored);
    }
  }
  const std::string name = slot.label[0] != '\0' ? slot.label : "File 2";
  TypeViewContent content{
      typePictureOf(name, comparison, *library, kComparedReferences, {name + ": " + formatMkType(result.mk)}),
      typeResultText(result, *library), mkCriteriaTable(comparison, *library)};
  showTypeView(mainWindow, GetModuleHandleA(nullptr), std::move(content));
}
