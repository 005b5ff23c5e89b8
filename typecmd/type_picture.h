// What is shown of one typing, as text and as a picture: the result's fields, the fixed-width
// result box, the table of MK criteria, the title block of a picture, and the picture itself
// (the prepared program spectrum over its references with the difference below).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "plot/type_plot.h"
#include "typing/mk_criteria.h"
#include "typing/type_comparison.h"

// The result's fields in the order they are shown, each as (name, value): "Type", "Teff",
// "log g", "[Fe/H]", "Radial velocity", "Resolution", "Quality". A new field of the result is one
// more row here, and every box, title block and picture shows it.
std::vector<std::pair<std::string, std::string>> typeResultFields(const TypingResult& result);

// The result box: the fields in two aligned columns, then the nearest references (file, type,
// distance) in aligned columns. Angstrom is written "Å"; lines end in '\n'.
std::string typeResultText(const TypingResult& result, const ReferenceLibrary& library);

// The MK criteria of the program and of each compared reference side by side: a header line
// (criterion, "program", then each reference's role and type), then one line per criterion with
// the ratios to two decimals ("-" where a ratio cannot be measured), in aligned columns.
std::string mkCriteriaTable(const TypeComparison& comparison, const ReferenceLibrary& library);

// The title block of a picture: the input's name with the type, the other fields, and the five
// nearest with their types and distances.
std::vector<std::string> typeTitleBlock(const std::string& input, const TypingResult& result,
                                        const ReferenceLibrary& library);

// The curves of a picture, kept together: the grid's wavelengths, the program, the references
// shown (at most `references` of the comparison's, nearest first) and the difference to the
// nearest.
struct TypePicture {
  std::vector<double> wavelengthAngstrom;  // the typing grid
  std::vector<char> valid;                 // where the program may be drawn
  std::vector<float> program;              // prepared program spectrum
  std::vector<std::vector<float>> fitted;  // each shown reference laid over the program
  std::vector<std::string> names;          // "program" name, then each reference's legend
  std::vector<float> difference;           // program - nearest
  std::vector<std::string> title;          // title block lines
};

// Fills a picture from a comparison (its first `references` references).
TypePicture typePictureOf(const std::string& programName, const TypeComparison& comparison,
                          const ReferenceLibrary& library, std::size_t references,
                          std::vector<std::string> title);

// The drawing of a picture, pointing into it: valid while the picture lives unchanged.
TypePlotContent typePlotContentOf(const TypePicture& picture);

// Records the picture on a page of 800 x 600 and writes it, scaled to width x height, as PNG,
// SVG or PDF by the path's extension. Returns false when the file cannot be written. Not safe
// across threads: the drawing surface is the program's one.
bool writeTypePicture(const TypePicture& picture, const std::string& path, int width, int height);
