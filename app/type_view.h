// The Type view: a window of its own beside the main window that shows what "Type" compared (the
// prepared program spectrum over its nearest references and those of the bracketing types, the
// difference below) with the result box and the MK criteria in a fixed-width font. Ctrl+C and
// its "Copy" button copy the result and the criteria as text; its "File 2 to continuum" button
// and F5 .. F8 scale a slot of the main window to its continuum; Escape closes it.
#pragma once

#include <string>

#include "platform/winapi.h"
#include "typecmd/type_picture.h"

// What the view shows.
struct TypeViewContent {
  TypePicture picture;   // the spectra, the references and the difference
  std::string result;    // the result box, lines ending in '\n'
  std::string criteria;  // the MK criteria table, lines ending in '\n'
};

// Shows `content` in the Type view, creating the view on first use (owned by mainWindow, to
// which it sends the scaling commands) and bringing it up again afterwards.
void showTypeView(HWND mainWindow, HINSTANCE instance, TypeViewContent content);

// The view's window, or null while there is none.
HWND typeViewWindow();

// The text the view copies: the result box, a blank line and the criteria.
std::string typeViewText();

// Paints the view's client area of width x height on `dc` from `content`: the picture above, the
// result box and the criteria below in a fixed-width font.
void paintTypeViewContent(HDC dc, int width, int height, const TypeViewContent& content);
