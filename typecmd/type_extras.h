// What korva-type writes beside its summary on request: the MK criteria of every input
// (--criteria FILE) and one picture per input (--plots DIR, --plot-format png|pdf|svg).
#pragma once

#include <string>
#include <vector>

#include "typing/reference_library.h"
#include "typing/type_comparison.h"
#include "typing/typing_engine.h"

// The criteria table's header line: "input" and each criterion's name, tab-separated, with '\n'.
std::string criteriaHeader();

// One row of the criteria table: the input, then the program's ratio of each criterion to four
// decimals ("nan" where it cannot be measured); an input not typed (comparison null) gets its
// name and empty cells.
std::string criteriaRow(const std::string& input, const TypeComparison* comparison);

// Whether `format` is one --plot-format takes: "png", "pdf" or "svg".
bool isPlotFormat(const std::string& format);

// The picture file name of each input inside the plots folder: the input's file name with the
// format's extension in place of its own; a name that two inputs would share gets "-2", "-3"...
// before the extension from its second input on. Never a path: only the file name of an input is
// used.
std::vector<std::string> plotFileNames(const std::vector<std::string>& inputs,
                                       const std::string& format);

// Writes the picture of a typed input to `path`: the prepared program spectrum over its nearest
// reference, the difference below, the title block of the result. False when it cannot be
// written. Pictures are written one at a time (a lock inside), so workers may all call it.
bool writeInputPicture(const std::string& path, const std::string& input,
                       const TypingResult& result, const TypeComparison& comparison,
                       const ReferenceLibrary& library);

// Readies the drawing surface on the calling thread, the program's main one, before workers write
// pictures.
void readyPictureSurface();
