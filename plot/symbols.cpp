#include "plot/symbols.h"

void drawSymbol(HDC dc, int x, int y, int kind) {
  switch (kind) {
    case 0:
      Rectangle(dc, x - 2, y - 2, x + 2, y + 2);
      break;
    case 1:
      Ellipse(dc, x - 2, y - 2, x + 2, y + 2);
      break;
    case 2:
      MoveToEx(dc, x - 2, y - 2, nullptr);
      LineTo(dc, x + 2, y + 2);
      MoveToEx(dc, x + 2, y - 2, nullptr);
      LineTo(dc, x - 2, y + 2);
      MoveToEx(dc, x, y, nullptr);
      break;
    case 3:
      MoveToEx(dc, x, y - 2, nullptr);
      LineTo(dc, x - 2, y + 2);
      LineTo(dc, x + 2, y + 2);
      LineTo(dc, x, y - 2);
      MoveToEx(dc, x, y, nullptr);
      break;
    default:
      break;
  }
}
