/*
 * Formats the criteria table one string at a time, derives a picture name for each input, and
 * turns one typing result into a picture file through type_picture. The table functions only
 * return text, so opening and writing the table stays with the caller. The functions that draw
 * share one lock, because the recording calls must not overlap between worker threads.
 */
#include "typecmd/type_extras.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>

#include "typing/mk_criteria.h"
#include "typecmd/type_picture.h"

namespace {

// Pixels of a PNG, the page drawn one to one; SVG and PDF take the same size.
constexpr int kPictureWidth = 800;
constexpr int kPictureHeight = 600;

// A function-local static is built on first use, and the language makes that first use
// thread-safe.
std::mutex& pictureLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

std::string criteriaHeader() {
  std::string header = "input";
  for (const MkCriterion& c : mkCriteria()) header += std::string("\t") + c.name;
  return header + "\n";
}

std::string criteriaRow(const std::string& input, const TypeComparison* comparison) {
  std::string row = input;
  // One tab per criterion keeps the column count equal to the header's, so columns stay aligned
  // when an input has no values.
  if (comparison == nullptr) return row + std::string(kMkCriterionCount, '\t') + "\n";
  for (const double value : measureMkCriteria(comparison->program, comparison->valid)) {
    char cell[32];
    std::snprintf(cell, sizeof cell, "\t%.4f", value);
    row += cell;
  }
  return row + "\n";
}

bool isPlotFormat(const std::string& format) {
  return format == "png" || format == "pdf" || format == "svg";
}

std::vector<std::string> plotFileNames(const std::vector<std::string>& inputs,
                                       const std::string& format) {
  std::vector<std::string> names;
  std::map<std::string, int> seen;
  for (const std::string& input : inputs) {
    std::string stem = std::filesystem::path(input).filename().stem().string();
    // A path ending in a slash has an empty stem and ".." has itself; both become "input" and are
    // numbered like any other shared stem.
    if (stem.empty() || stem == "." || stem == "..") stem = "input";
    // Counts by stem, not by full name: a/m.fits followed by b/m.txt gives m.png and m-2.png.
    const int n = ++seen[stem];
    names.push_back(stem + (n > 1 ? "-" + std::to_string(n) : "") + "." + format);
  }
  return names;
}

bool writeInputPicture(const std::string& path, const std::string& input,
                       const TypingResult& result, const TypeComparison& comparison,
                       const ReferenceLibrary& library) {
  const std::string name = std::filesystem::path(input).filename().string();
  const TypePicture picture =
      typePictureOf(name, comparison, library, 1, typeTitleBlock(name, result, library));
  // Taken only after the picture's data is ready, so workers prepare in parallel and wait just for
  // the drawing.
  std::lock_guard hold(pictureLock());
  return writeTypePicture(picture, path, kPictureWidth, kPictureHeight);
}

void readyPictureSurface() {
  std::lock_guard hold(pictureLock());
  // Records an empty metafile and asks for its size; the numbers are discarded, and a failed
  // recording is skipped silently.
  HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
  HENHMETAFILE recorded = dc != nullptr ? CloseEnhMetaFile(dc) : nullptr;
  int width = 0, height = 0;
  if (recorded != nullptr) {
    GetPictureSize(recorded, &width, &height);
    DeleteEnhMetaFile(recorded);
  }
}
