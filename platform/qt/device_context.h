// Pens, brushes, fonts and the recording device context behind HDC.
#pragma once

#include "platform/display_list.h"
#include "platform/winapi.h"

enum class GdiKind { Pen, Brush, Font };

struct PlatformGdiObject {
  GdiKind kind = GdiKind::Pen;
  bool stock = false;                  // a stock object: never freed
  PenState pen;                        // pens
  BrushKind brush = BrushKind::White;  // brushes
  FontState font;                      // fonts
  bool defaultFont = false;            // the font a device context starts with
  int selectedCount = 0;               // device contexts that have it selected
  bool deletePending = false;          // DeleteObject came while it was selected
};

struct PlatformDeviceContext {
  DisplayList list;       // everything drawn, in order
  HWND window = nullptr;  // the window painted, or null for a picture
  bool picture = false;   // records a picture (CreateEnhMetaFileA)
  HGDIOBJ pen = nullptr;  // selected objects; start: black pen, white brush, default font
  HGDIOBJ brush = nullptr;
  HGDIOBJ font = nullptr;
  int fontIndex = -1;  // the selected font in list.fonts; -1 the default font
  COLORREF textColor = RGB(0, 0, 0);
  int bkMode = OPAQUE;
  POINT position{0, 0};  // current position for LineTo
};

// A new device context with the stock start selection, recording a surface of width x height.
HDC newDeviceContext(HWND window, int width, int height, bool picture);
// True for a device context that exists.
bool isLiveDeviceContext(HDC dc);
// Deselects everything and frees the device context.
void freeDeviceContext(HDC dc);
// Appends a command carrying the device context's current drawing state.
DrawCommand& recordCommand(HDC dc, DrawOp op);
