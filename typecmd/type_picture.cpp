/*
 * Presents one typing result as text and as a picture. The result's fields are formatted once, as
 * name and value pairs, and both the text report and the picture's title are laid out from them; a
 * separate table sets the program's line ratios beside those of the references. A picture is made
 * in steps: typePictureOf gathers the data, typePlotContentOf gives the plot a view of it, and
 * writeTypePicture records the drawing as a metafile and saves it.
 */
#include "typecmd/type_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "typing/log_grid.h"
#include "typing/mk_type.h"
#include "typing/typing_flags.h"

namespace {

// The picture size in type_extras.cpp equals this page, which makes one logical unit one pixel
// there; change both together.
constexpr int kTypePictureWidth = 800;  // the recording's page, logical pixels
constexpr int kTypePictureHeight = 600;

// The colours of the references in order, as the plot's slots 0, 1, 2 and 3 are drawn.
constexpr COLORREF kReferenceColours[] = {RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 128, 0),
                                          RGB(128, 0, 128)};

// `format` must hold exactly one floating-point conversion. A NaN or infinity replaces the whole
// text, units included, with "-", and text over 63 bytes is cut.
std::string formatted(const char* format, double value) {
  if (!std::isfinite(value)) return "-";
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// `text` padded with blanks to `width` characters (counted as characters, not bytes).
std::string padded(const std::string& text, std::size_t width) {
  // UTF-8 continuation bytes have the bits 10xxxxxx and are skipped, so "±", stored as C2 B1,
  // counts as one character.
  std::size_t characters = 0;
  for (const char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  // The comparison guards the unsigned subtraction, which would wrap to a huge count for text
  // wider than the column; such text is kept whole.
  return text + std::string(width > characters ? width - characters : 0, ' ');
}

std::string referenceLegend(const ReferenceLibrary& library, const ComparedReference& r) {
  const ReferenceStar& star = library.stars[r.star];
  return star.file + " (" + star.type + ", " + referenceRoleName(r.role) + ")";
}

}  // namespace

// The order matters: typeTitleBlock takes the first pair as the type for its heading and the rest
// as items.
std::vector<std::pair<std::string, std::string>> typeResultFields(const TypingResult& r) {
  return {
      {"Type", formatMkType(r.mk)},
      {"Range (68 %)", formatMkType({r.typeLowCode, 0.0}) + " to " +
                           formatMkType({r.typeHighCode, 0.0})},
      {"Teff", formatted("%.0f K", r.teffK) + formatted(" \u00b1 %.0f", r.teffErrK)},
      {"log g", formatted("%.2f", r.logg) + formatted(" \u00b1 %.2f", r.loggErr)},
      {"[Fe/H]", formatted("%.2f", r.feh) + formatted(" \u00b1 %.2f", r.fehErr)},
      {"Radial velocity",
       formatted("%.1f", r.rvKms) + formatted(" \u00b1 %.1f km/s", r.rvErrKms)},
      {"Resolution", formatted("%.1f \u00c5 FWHM", r.fwhmAngstrom)},
      {"S/N", formatted("%.0f", r.snr)},
      {"Quality", formatted("%.2f (chance within one subclass)", r.quality)},
      {"Flags", typingFlagsText(r.flags)},
  };
}

std::string typeResultText(const TypingResult& result, const ReferenceLibrary& library) {
  const auto fields = typeResultFields(result);
  std::size_t nameWidth = 0;
  for (const auto& field : fields) nameWidth = std::max(nameWidth, field.first.size());
  std::string out;
  for (const auto& [name, value] : fields) out += padded(name, nameWidth + 2) + value + "\n";
  std::size_t fileWidth = std::string("Nearest references").size();
  std::size_t typeWidth = std::string("type").size();
  for (const TypingNeighbour& n : result.nearest) {
    // The 2 covers the indent of the rows. A 20-byte file name gives a width of 22; the row then
    // uses 2 + 22 characters before its type, and the heading is padded to the same 24.
    fileWidth = std::max(fileWidth, library.stars[n.star].file.size() + 2);
    typeWidth = std::max(typeWidth, library.stars[n.star].type.size());
  }
  out += "\n" + padded("Nearest references", fileWidth + 2) + padded("type", typeWidth + 2) +
         "distance\n";
  for (const TypingNeighbour& n : result.nearest) {
    const ReferenceStar& star = library.stars[n.star];
    out += "  " + padded(star.file, fileWidth) + padded(star.type, typeWidth + 2) +
           formatted("%.4f", n.distance) + "\n";
  }
  return out;
}

std::string mkCriteriaTable(const TypeComparison& comparison, const ReferenceLibrary& library) {
  // Two header lines: what each column is, and the type of each reference.
  std::vector<std::string> roles{"MK criteria", "program"}, types{"", ""};
  // Column k belongs to header entry k + 1, because the headers begin with the criterion name's
  // own column.
  std::vector<MkCriteriaValues> columns{measureMkCriteria(comparison.program, comparison.valid)};
  for (const ComparedReference& r : comparison.references) {
    roles.push_back(referenceRoleName(r.role));
    types.push_back(library.stars[r.star].type);
    // `values` points at kTypingPixels floats for this star at the comparison's level. They are
    // copied into a vector for measuring, under the same valid mask as the program, so both ratios
    // rest on the same pixels.
    const float* values = levelSpectrum(library, comparison.level, r.star);
    columns.push_back(
        measureMkCriteria(std::vector<float>(values, values + kTypingPixels), comparison.valid));
  }
  std::size_t nameWidth = roles[0].size();
  for (const MkCriterion& c : mkCriteria())
    nameWidth = std::max(nameWidth, std::string(c.name).size());
  std::size_t columnWidth = 7;
  // `roles` and `types` grow together in the loop above, so one index is valid for both.
  for (std::size_t k = 1; k < roles.size(); ++k)
    columnWidth = std::max({columnWidth, roles[k].size(), types[k].size()});
  std::string out;
  for (const std::vector<std::string>* header : {&roles, &types}) {
    out += padded((*header)[0], nameWidth + 2);
    for (std::size_t k = 1; k < header->size(); ++k) out += padded((*header)[k], columnWidth + 1);
    out += "\n";
  }
  for (int i = 0; i < kMkCriterionCount; ++i) {
    out += padded(mkCriteria()[i].name, nameWidth + 2);
    for (const MkCriteriaValues& column : columns)
      out += padded(formatted("%.2f", column[i]), columnWidth + 1);
    out += "\n";
  }
  return out;
}

std::vector<std::string> typeTitleBlock(const std::string& input, const TypingResult& result,
                                        const ReferenceLibrary& library) {
  // Items joined into lines no longer than the left part of a picture holds beside its legend.
  constexpr std::size_t kLineCharacters = 72;
  std::vector<std::string> lines;
  std::string line;
  // Adds an item to the current line, or starts a new line when it would pass the limit. With 60
  // bytes in the line, an item of 9 fits exactly (60 + 3 + 9 = 72) and one of 10 moves on. An item
  // over 72 by itself is not split. Sizes are bytes, so "±" counts as two and a line may break
  // slightly early.
  const auto add = [&](const std::string& item) {
    if (!line.empty() && line.size() + 3 + item.size() > kLineCharacters) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : "   ") + item;
  };
  const auto fields = typeResultFields(result);
  lines.push_back(input + ": " + fields.front().second);
  for (std::size_t k = 1; k < fields.size(); ++k) add(fields[k].first + " " + fields[k].second);
  // `add` leaves the last line pending, so it is pushed here and cleared to make the neighbours
  // start on a fresh line.
  lines.push_back(line);
  line.clear();
  add("Nearest:");
  for (const TypingNeighbour& n : result.nearest)
    add(library.stars[n.star].file + " " + library.stars[n.star].type + " " +
        formatted("%.4f", n.distance));
  lines.push_back(line);
  return lines;
}

// `references` is an upper limit on the references shown. The names run one ahead of the fitted
// spectra: names[0] is the program and names[k + 1] belongs to fitted[k].
TypePicture typePictureOf(const std::string& programName, const TypeComparison& comparison,
                          const ReferenceLibrary& library, std::size_t references,
                          std::vector<std::string> title) {
  TypePicture p;
  p.wavelengthAngstrom.resize(kTypingPixels);
  for (int i = 0; i < kTypingPixels; ++i) p.wavelengthAngstrom[i] = typingWavelength(i);
  p.valid = comparison.valid;
  p.program = comparison.program;
  p.names.push_back(programName + " (prepared)");
  const std::size_t shown = std::min(references, comparison.references.size());
  for (std::size_t k = 0; k < shown; ++k) {
    p.fitted.push_back(comparison.references[k].fitted);
    p.names.push_back(referenceLegend(library, comparison.references[k]));
  }
  // The difference is taken against the first reference only, however many are shown; with none
  // shown it is a flat zero line of full length.
  p.difference = shown > 0 ? comparisonDifference(comparison, comparison.references.front())
                           : std::vector<float>(kTypingPixels, 0.0f);
  p.title = std::move(title);
  return p;
}

// The content holds pointers into `p`, so `p` must outlive it and stay unmodified while it is in
// use. names[0] must exist, as typePictureOf ensures.
TypePlotContent typePlotContentOf(const TypePicture& p) {
  TypePlotContent c{&p.wavelengthAngstrom, &p.valid, {p.names[0], &p.program, RGB(0, 0, 0)}, {},
                    &p.difference,         p.title};
  // Colours repeat after four references: the fifth, k = 4, is red again.
  for (std::size_t k = 0; k < p.fitted.size(); ++k)
    c.references.push_back({p.names[k + 1], &p.fitted[k], kReferenceColours[k % 4]});
  return c;
}

// `width` and `height` affect only the saved file; the layout is always that of the fixed page.
bool writeTypePicture(const TypePicture& picture, const std::string& path, int width, int height) {
  HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
  if (dc == nullptr) return false;
  // Drawn at the recording's own scale and laid out on a white page of that size, so the frame
  // is the page and the file shows it scaled to the size asked for.
  SelectObject(dc, GetStockObject(NULL_PEN));
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  // With a null pen GDI fills one unit less on the right and bottom, so 801 by 601 covers exactly
  // 800 by 600.
  Rectangle(dc, 0, 0, kTypePictureWidth + 1, kTypePictureHeight + 1);
  drawTypePlot(dc, RECT{0, 0, kTypePictureWidth, kTypePictureHeight}, typePlotContentOf(picture));
  // Closing ends the device context and yields a metafile handle that this function owns.
  HENHMETAFILE recorded = CloseEnhMetaFile(dc);
  if (recorded == nullptr) return false;
  // The outcome is kept in a variable so that the metafile is deleted whether or not saving
  // worked.
  const bool written = SavePictureFileA(recorded, path.c_str(), width, height) != FALSE;
  DeleteEnhMetaFile(recorded);
  return written;
}
