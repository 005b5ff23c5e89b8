// The drawing calls: each one records a command in the device context's display list.
#include "platform/qt/device_context.h"

COLORREF SetTextColor(HDC dc, COLORREF color) {
  // The failure value has bits above the 24 colour bits, and stored colours are masked to those
  // 24, so it cannot be mistaken for a previous colour.
  if (!isLiveDeviceContext(dc)) return 0xFFFFFFFF;
  const COLORREF previous = dc->textColor;
  dc->textColor = color & 0xFFFFFF;
  return previous;
}

int SetBkMode(HDC dc, int mode) {
  if (!isLiveDeviceContext(dc) || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
  const int previous = dc->bkMode;
  dc->bkMode = mode;
  return previous;
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous) {
  if (!isLiveDeviceContext(dc)) return FALSE;
  if (previous != nullptr) *previous = dc->position;
  recordCommand(dc, DrawOp::MoveTo, x, y);
  dc->position = {x, y};
  return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
  if (!isLiveDeviceContext(dc)) return FALSE;
  // The start point is stored in the command too. MoveToEx to (10, 20), then LineTo (30, 20) and
  // (30, 40), records the segments (10, 20) to (30, 20) and (30, 20) to (30, 40).
  recordCommand(dc, DrawOp::LineTo, dc->position.x, dc->position.y, x, y);
  dc->position = {x, y};
  return TRUE;
}

namespace {

// Boxes leave the current position as it was.
BOOL recordBox(HDC dc, DrawOp op, int left, int top, int right, int bottom) {
  if (!isLiveDeviceContext(dc)) return FALSE;
  recordCommand(dc, op, left, top, right, bottom);
  return TRUE;
}

}  // namespace

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  return recordBox(dc, DrawOp::Rectangle, left, top, right, bottom);
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
  return recordBox(dc, DrawOp::Ellipse, left, top, right, bottom);
}

BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length) {
  if (!isLiveDeviceContext(dc) || length < 0 || (text == nullptr && length > 0)) return FALSE;
  DrawCommand& command = recordCommand(dc, DrawOp::Text, x, y);
  // Exactly length bytes are copied, so the text needs no terminator and the caller may reuse its
  // buffer.
  if (length > 0) command.text.assign(text, static_cast<size_t>(length));
  return TRUE;
}
