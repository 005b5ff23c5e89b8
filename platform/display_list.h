// What a paint drew: every drawing call in order, with the drawing state it was made in.
// One renderer replays it to the screen, to SVG and to PNG; tests read it directly.
#pragma once

#include <string>
#include <vector>

#include "platform/winapi.h"

enum class DrawOp {
  MoveTo,     // x1, y1: the new current position
  LineTo,     // x1, y1 -> x2, y2: from the current position, end pixel not covered
  Rectangle,  // x1, y1, x2, y2 = left, top, right, bottom; covers left .. right-1, top .. bottom-1
  Ellipse,    // same box as Rectangle
  Text,       // x1, y1: top-left of the first character cell; text
};

enum class BrushKind { Null, Black, White };

struct PenState {
  int style = PS_SOLID;
  int width = 1;  // pixels; 0 draws like 1
  COLORREF color = RGB(0, 0, 0);
  bool null = false;  // the stock null pen: nothing is outlined
};

struct FontState {
  std::string face;  // empty: the surface's default font
  int height = 0;    // as LOGFONTA::lfHeight; 0 is the default height
  int weight = FW_NORMAL;
  int escapement = 0;  // tenths of a degree, counter-clockwise
};

struct DrawCommand {
  DrawOp op;
  int x1 = 0;
  int y1 = 0;
  int x2 = 0;
  int y2 = 0;
  PenState pen;
  BrushKind brush = BrushKind::White;
  COLORREF textColor = RGB(0, 0, 0);
  int bkMode = OPAQUE;
  int font = -1;  // index into DisplayList::fonts; -1 the default font
  std::string text;
};

struct DisplayList {
  int width = 0;  // size of the surface drawn on, in pixels (a picture: its logical size)
  int height = 0;
  std::vector<FontState> fonts;
  std::vector<DrawCommand> commands;

  const FontState* fontOf(const DrawCommand& command) const {
    return command.font >= 0 ? &fonts[static_cast<size_t>(command.font)] : nullptr;
  }
};
