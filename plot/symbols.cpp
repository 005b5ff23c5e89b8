#include "plot/symbols.h"

#include <limits>

void drawSymbol(HDC dc, int x, int y, int kind) {
  // A point mapped to the very ends of the int range (wild data) lies far off the window, and
  // its corners two pixels further out could not be formed.
  constexpr int kReach = 2;
  auto formable = [](int v) {
    return v >= std::numeric_limits<int>::min() + kReach &&
           v <= std::numeric_limits<int>::max() - kReach;
  };
  if (!formable(x) || !formable(y)) return;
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
