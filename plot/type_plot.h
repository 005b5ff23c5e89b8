// The picture of a typing: the prepared program spectrum over the references it was compared
// with, their difference below, labelled axes and a block of title lines. Drawn with the same
// surface calls as the plot, so the Type view, its copies and korva-type's pictures are one
// drawing.
#pragma once

#include <string>
#include <vector>

#include "platform/winapi.h"

struct TypePlotCurve {
  std::string name;                  // legend text: the file name and its type
  const std::vector<float>* values;  // one per wavelength of the plot
  COLORREF colour;
};

struct TypePlotContent {
  const std::vector<double>* wavelengthAngstrom;  // ascending, the x of every value
  const std::vector<char>* valid;                 // 1 where the program's values may be drawn
  TypePlotCurve program;                          // drawn in black, over the references
  std::vector<TypePlotCurve> references;          // nearest first
  const std::vector<float>* difference;           // program - nearest, drawn in the lower panel
  std::vector<std::string> title;                 // lines above the panels; may be empty
};

// Draws the content into `area` of the surface: the title lines, the spectra panel (about two
// thirds of the rest) with "Normalised flux" and a legend, the difference panel below with its
// zero line and "Difference", and "Wavelength (Å)" under both. Selects and releases its own pens
// and fonts; leaves the stock black pen and a transparent background selected.
void drawTypePlot(HDC dc, RECT area, const TypePlotContent& content);
