/*
 * Runs one typing from start to end: fetch the library, copy the slot's points, type them, write
 * the nearest reference to disk, load it, report. The steps up to the write come before slot 0 is
 * touched, so a failure in them leaves it as it was. The library lives in a static for the rest of
 * the process, so the pointer to it stays good across the steps and later runs.
 */
#include "typing/type_command.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "typing/log_grid.h"
#include "typing/reference_location.h"
#include "typing/typing_engine.h"
#include "workspace/file_replace.h"
#include "workspace/slot_commands.h"

namespace {

constexpr const char* kCaption = "Type";
constexpr int kProgramSlot = 1;
constexpr int kNearestSlot = 0;

// The installed library, read on first use; null with `error` set when there is none.
const ReferenceLibrary* installedLibrary(std::string& error) {
  // Both empty means not tried yet. A failure is kept as well as a library, so later calls repeat
  // the same message without looking at the disk, and a library installed meanwhile is found only
  // after a restart.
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
      // Kept only after a full read, so a partly filled library is never handed out.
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
  // mkdtemp overwrites the six X in place with a unique name, hence the writable string, and makes
  // the folder open to this user alone.
  std::string folder = (std::filesystem::temp_directory_path() / "korva-type-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) return {};
  std::string text;
  char line[64];
  // Rows lie end to end, so star 2 starts at 2 * kTypingPixels; these are the unbroadened values,
  // not those of a level.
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

std::string resultText(const TypingResult& r, const ReferenceLibrary& library) {
  char text[320];
  std::snprintf(text, sizeof text,
                "Type: %s\nTeff %.0f K, log g %.2f, [Fe/H] %.2f\nRadial velocity %.1f km/s, "
                "resolution %.1f A FWHM\nQuality %.2f (the chance that the type is within one "
                "subclass)\n\n"
                "Nearest references:\n",
                r.type.c_str(), r.teffK, r.logg, r.feh, r.rvKms, r.fwhmAngstrom, r.quality);
  std::string out = text;
  for (const TypingNeighbour& n : r.nearest) {
    // The buffer is reused for each line; snprintf cuts a longer line at 319 characters rather
    // than overrun it.
    std::snprintf(text, sizeof text, "  %s  %s  %.4f\n", library.stars[n.star].file.c_str(),
                  library.stars[n.star].type.c_str(), n.distance);
    out += text;
  }
  return out;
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
    std::vector<float> wavelength(slot.pointCount), flux(slot.pointCount);
    for (int i = 0; i < slot.pointCount; ++i) {
      // The slot's own values: a stacking raise taken off the displayed ones would round tiny
      // fluxes away.
      wavelength[i] = slot.ownPoints[i].wavelength;
      flux[i] = slot.ownPoints[i].flux;
    }
    result = typeSpectrum(wavelength.data(), flux.data(), slot.pointCount, *library);
  }
  // Put back before any message box opens, so the wait cursor does not stay over it; SetCursor
  // gives null when there was no cursor, and the arrow stands in.
  SetCursor(previous != nullptr ? previous : LoadCursorA(nullptr, IDC_ARROW));
  if (library == nullptr) {
    MessageBoxA(mainWindow, error.c_str(), kCaption, MB_OK);
    return;
  }
  if (!result.typed) {
    MessageBoxA(mainWindow, ("File 2 cannot be typed: its spectrum " + result.reason + ".").c_str(),
                kCaption, MB_OK);
    return;
  }
  // front() needs at least one neighbour, so this must stay behind the typed check.
  const std::string path = writeReference(*library, result.nearest.front().star);
  if (path.empty()) {
    MessageBoxA(mainWindow, "The nearest reference spectrum cannot be written to a temporary file.",
                kCaption, MB_OK);
    return;
  }
  loadSpectrumIntoSlot(ws, kNearestSlot, path.c_str(), mainWindow, plotWindow);
  // The slot holds the points now; the file and its folder are not needed again.
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(path).parent_path(), ignored);
  MessageBoxA(mainWindow, resultText(result, *library).c_str(), kCaption, MB_OK);
}
