/*
 * Keeps the drawing objects and device contexts behind the program's GDI handles. Stock objects
 * are statics, while created ones live on the heap and are listed in a registry until freed. Each
 * device context points to one pen, one brush and one font, and a created object counts the
 * contexts it is selected into. DeleteObject on a selected object only marks it, and the last
 * deselection frees it. Handles are checked against the registries before use, since callers may
 * hold stale ones.
 */
#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <unordered_set>

#include "platform/qt/device_context.h"

namespace {

PlatformGdiObject makeStockPen(COLORREF color, bool null) {
  PlatformGdiObject object;
  object.kind = GdiKind::Pen;
  object.stock = true;
  object.pen.color = color;
  object.pen.null = null;
  return object;
}

PlatformGdiObject makeStockBrush(BrushKind brush) {
  PlatformGdiObject object;
  object.kind = GdiKind::Brush;
  object.stock = true;
  object.brush = brush;
  return object;
}

PlatformGdiObject makeDefaultFont() {
  PlatformGdiObject object;
  object.kind = GdiKind::Font;
  object.stock = true;
  object.defaultFont = true;
  return object;
}

// The stock flag set on these keeps them out of the selection counts and away from delete, which
// must not be called on a static.
PlatformGdiObject blackPen = makeStockPen(RGB(0, 0, 0), false);
PlatformGdiObject whitePen = makeStockPen(RGB(255, 255, 255), false);
PlatformGdiObject nullPen = makeStockPen(RGB(0, 0, 0), true);
PlatformGdiObject blackBrush = makeStockBrush(BrushKind::Black);
PlatformGdiObject whiteBrush = makeStockBrush(BrushKind::White);
PlatformGdiObject nullBrush = makeStockBrush(BrushKind::Null);
PlatformGdiObject defaultFont = makeDefaultFont();

// Holds the objects made by createObject and not yet freed; being listed here is what makes a
// created handle live.
std::unordered_set<HGDIOBJ>& createdObjects() {
  static std::unordered_set<HGDIOBJ> all;
  return all;
}

std::unordered_set<HDC>& liveDeviceContexts() {
  static std::unordered_set<HDC> all;
  return all;
}

// Looked up by address before anything is read through it: the handle may have been freed.
bool isLiveObject(HGDIOBJ object) {
  static const HGDIOBJ kStock[] = {&blackPen,   &whitePen,  &nullPen,    &blackBrush,
                                   &whiteBrush, &nullBrush, &defaultFont};
  return object != nullptr &&
         (std::find(std::begin(kStock), std::end(kStock), object) != std::end(kStock) ||
          createdObjects().count(object) > 0);
}

HGDIOBJ createObject(const PlatformGdiObject& value) {
  auto* object = new PlatformGdiObject(value);
  createdObjects().insert(object);
  return object;
}

// The one place that deletes a created object; it leaves the registry too, so that isLiveObject
// stops accepting its address.
void freeObject(HGDIOBJ object) {
  createdObjects().erase(object);
  delete object;
}

// Takes back one selection. A pen selected into two contexts and then deleted stays pending at
// count 2; the first deselection leaves 1, the second reaches 0 and frees it.
void deselect(HGDIOBJ object) {
  if (object == nullptr || object->stock) return;
  --object->selectedCount;
  if (object->deletePending && object->selectedCount <= 0) freeObject(object);
}

void select(HGDIOBJ object) {
  if (!object->stock) ++object->selectedCount;
}

bool sameFont(const FontState& a, const FontState& b) {
  return a.face == b.face && a.height == b.height && a.weight == b.weight &&
         a.escapement == b.escapement;
}

// Finds the font's place in the list's own table, adding it on first use. Fonts are compared by
// their state, not by handle, so two equal fonts share an entry; a new font in a table of two gets
// index 2. The default font is not stored and gives -1.
int fontIndexIn(DisplayList& list, const PlatformGdiObject& font) {
  if (font.defaultFont) return -1;
  for (size_t i = 0; i < list.fonts.size(); ++i) {
    if (sameFont(list.fonts[i], font.font)) return static_cast<int>(i);
  }
  list.fonts.push_back(font.font);
  return static_cast<int>(list.fonts.size() - 1);
}

}  // namespace

// The slots start with stock objects, so they are never null and need no select call, as stock
// objects are not counted. The caller ends the context with freeDeviceContext.
HDC newDeviceContext(HWND window, int width, int height, bool picture) {
  auto* dc = new PlatformDeviceContext;
  dc->window = window;
  dc->picture = picture;
  dc->list.width = width;
  dc->list.height = height;
  dc->pen = &blackPen;
  dc->brush = &whiteBrush;
  dc->font = &defaultFont;
  liveDeviceContexts().insert(dc);
  return dc;
}

// The context last found in the registry, or null. It has to be cleared when that context is
// freed, or it would point to released memory.
HDC lastLiveDeviceContext = nullptr;

bool isRegisteredDeviceContext(HDC dc) {
  if (dc == nullptr || liveDeviceContexts().count(dc) == 0) return false;
  lastLiveDeviceContext = dc;
  return true;
}

void freeDeviceContext(HDC dc) {
  if (!isLiveDeviceContext(dc)) return;
  liveDeviceContexts().erase(dc);
  if (lastLiveDeviceContext == dc) lastLiveDeviceContext = nullptr;
  // Letting go of the selections can free objects whose deletion was waiting for this context, so
  // it must happen while the slots can still be read.
  deselect(dc->pen);
  deselect(dc->brush);
  deselect(dc->font);
  delete dc;
}

HGDIOBJ GetStockObject(int which) {
  switch (which) {
    case WHITE_BRUSH:
      return &whiteBrush;
    case BLACK_BRUSH:
      return &blackBrush;
    case NULL_BRUSH:
      return &nullBrush;
    case WHITE_PEN:
      return &whitePen;
    case BLACK_PEN:
      return &blackPen;
    case NULL_PEN:
      return &nullPen;
    default:
      return nullptr;
  }
}

HPEN CreatePen(int style, int width, COLORREF color) {
  PlatformGdiObject pen;
  pen.kind = GdiKind::Pen;
  pen.pen.style = style;
  // A negative width becomes 0, and the colour keeps its low 24 bits: 0x02112233 is stored as
  // 0x112233.
  pen.pen.width = width < 0 ? 0 : width;
  pen.pen.color = color & 0xFFFFFF;
  return createObject(pen);
}

HFONT CreateFontIndirectA(const LOGFONTA* font) {
  if (font == nullptr) return nullptr;
  PlatformGdiObject object;
  object.kind = GdiKind::Font;
  // The length is bounded because a face name may fill the whole array without a terminator.
  object.font.face.assign(font->lfFaceName, strnlen(font->lfFaceName, LF_FACESIZE));
  object.font.height = font->lfHeight;
  object.font.weight = font->lfWeight == 0 ? FW_NORMAL : font->lfWeight;
  object.font.escapement = font->lfEscapement;
  return createObject(object);
}

// Refuses an object already marked for deletion, so its count can only fall from then on. The
// returned handle may name an object that deselect has just freed, so callers must not read
// through it.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  if (!isLiveDeviceContext(dc) || !isLiveObject(object) || object->deletePending) return nullptr;
  // The slot follows from the object's kind; whatever is neither pen nor brush goes to the font
  // slot.
  HGDIOBJ* slot = object->kind == GdiKind::Pen     ? &dc->pen
                  : object->kind == GdiKind::Brush ? &dc->brush
                                                   : &dc->font;
  HGDIOBJ previous = *slot;
  select(object);
  *slot = object;
  if (object->kind == GdiKind::Font) dc->fontIndex = fontIndexIn(dc->list, *object);
  deselect(previous);
  return previous;
}

// Succeeds for stock objects without doing anything, and for selected ones before they are really
// freed. Deleting a pending object again also returns TRUE for as long as a context holds it.
BOOL DeleteObject(HGDIOBJ object) {
  if (object == nullptr || !isLiveObject(object)) return FALSE;
  if (object->stock) return TRUE;
  if (object->selectedCount > 0) {
    object->deletePending = true;  // freed when the last device context lets go of it
    return TRUE;
  }
  freeObject(object);
  return TRUE;
}
