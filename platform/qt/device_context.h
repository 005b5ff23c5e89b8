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
// True for a device context that exists, looked up in the registry of live ones.
bool isRegisteredDeviceContext(HDC dc);
// Deselects everything and frees the device context.
void freeDeviceContext(HDC dc);

// The device context last found live, or null; cleared when it is freed. Drawing calls come in
// long runs on one context, so most checks end at one comparison that never reads through the
// handle, and a stale or foreign handle still goes to the registry.
extern HDC lastLiveDeviceContext;

// True for a device context that exists; safe for any handle.
inline bool isLiveDeviceContext(HDC dc) {
  return dc != nullptr && (dc == lastLiveDeviceContext || isRegisteredDeviceContext(dc));
}

// Appends a command with these coordinates, carrying the device context's current drawing state.
// Built whole in one go: a value-initialised command would be zeroed first, and this runs for
// every point of every curve.
inline DrawCommand& recordCommand(HDC dc, DrawOp op, int x1, int y1, int x2 = 0, int y2 = 0) {
  return dc->list.commands.emplace_back(DrawCommand{.op = op,
                                                    .x1 = x1,
                                                    .y1 = y1,
                                                    .x2 = x2,
                                                    .y2 = y2,
                                                    .pen = dc->pen->pen,
                                                    .brush = dc->brush->brush,
                                                    .textColor = dc->textColor,
                                                    .bkMode = dc->bkMode,
                                                    .font = dc->fontIndex,
                                                    .text = {}});
}
