/*
 * Puts a real plot window under test and turns what it paints into lists that a test can compare.
 * A test first creates the window, then fills the global workspace, then paints; the paint goes
 * through PlotProc and comes back as the platform's recorded display list. The free functions only
 * filter such a list, by operation, text, tick geometry or pen colour, and keep its drawing order.
 */
#include "plot_fixture.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kPlotClass = "Plot Window";
constexpr const char* kParentClass = "Plot Test Parent";

// Registers both classes; again after a platform reset, which forgets them (a class that is
// still known refuses the second registration, which is harmless).
void registerClasses() {
  WNDCLASSA parent{};
  parent.lpfnWndProc = DefWindowProcA;
  parent.hInstance = GetModuleHandleA(nullptr);
  parent.lpszClassName = kParentClass;
  RegisterClassA(&parent);
  WNDCLASSA plot{};
  plot.style = CS_HREDRAW | CS_VREDRAW;
  plot.lpfnWndProc = PlotProc;
  plot.hInstance = GetModuleHandleA(nullptr);
  plot.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  plot.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  plot.lpszClassName = kPlotClass;
  RegisterClassA(&plot);
}

}  // namespace

HWND PlotTest::createPlot(int width, int height) {
  registerClasses();
  // The parent is 100 pixels larger each way than the plot. The plot has no border, so its client
  // area is exactly the size asked for, on which the tests' pixel positions rest.
  HWND parent =
      CreateWindowExA(0, kParentClass, "KORVA", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, width + 100,
                      height + 100, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  plot_ = CreateWindowExA(0, kPlotClass, "", WS_CHILD | WS_VISIBLE, 0, 0, width, height, parent,
                          nullptr, GetModuleHandleA(nullptr), nullptr);
  RECT client{};
  GetClientRect(plot_, &client);
  EXPECT_EQ(client.right - client.left, width);
  EXPECT_EQ(client.bottom - client.top, height);
  return plot_;
}

const DisplayList& PlotTest::paint() {
  // Sent, not posted: the paint has finished when the call returns.
  SendMessageA(plot_, WM_PAINT, 0, 0);
  return platform_testing::lastPaint(plot_);
}

// Marks the slot as loaded and gives it the same points as source and as plotted data. The points
// must fit into the slot's arrays.
void PlotTest::loadSlot(int s, const std::vector<SpectrumPoint>& points, const std::string& label) {
  SpectrumSlot& slot = theWorkspace.slots[s];
  slot.loaded = 1;
  slot.pointCount = static_cast<int>(points.size());
  std::copy(points.begin(), points.end(), slot.plotPoints);
  std::copy(points.begin(), points.end(), slot.sourcePoints);
  // Shorter labels are padded with zeros, which wipes out an older, longer one. The last byte is
  // not written and must already be zero.
  std::strncpy(slot.label, label.c_str(), kLabelSize - 1);
  // Counted afresh from the flags, so loading the same slot twice still counts once.
  theWorkspace.loadedCount = 0;
  for (const SpectrumSlot& each : theWorkspace.slots) theWorkspace.loadedCount += each.loaded;
}

std::vector<Segment> segments(const DisplayList& list) {
  std::vector<Segment> result;
  for (const DrawCommand& c : list.commands) {
    if (c.op == DrawOp::LineTo) result.push_back({c.x1, c.y1, c.x2, c.y2});
  }
  return result;
}

// The pointers lead into the list, which must outlive the result and stay unchanged.
std::vector<const DrawCommand*> commandsOf(const DisplayList& list, DrawOp op) {
  std::vector<const DrawCommand*> result;
  for (const DrawCommand& c : list.commands) {
    if (c.op == op) result.push_back(&c);
  }
  return result;
}

std::vector<const DrawCommand*> texts(const DisplayList& list) {
  return commandsOf(list, DrawOp::Text);
}

// Matches the whole text, not a part: "a" does not find "a.dat". The first match in drawing order
// wins, and -1 means none.
int indexOfText(const DisplayList& list, const std::string& text) {
  for (size_t i = 0; i < list.commands.size(); ++i) {
    if (list.commands[i].op == DrawOp::Text && list.commands[i].text == text) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

namespace {
std::vector<Segment> vertical(const DisplayList& list, int top, int bottom) {
  std::vector<Segment> result;
  for (const Segment& s : segments(list)) {
    // Ends and direction must match exactly, which keeps the frame's sides out.
    if (s.x1 == s.x2 && s.y1 == top && s.y2 == bottom) result.push_back(s);
  }
  return result;
}
}  // namespace

std::vector<Segment> majorXTicks(const DisplayList& list, int height) {
  const int bottom = 7 * height / 8;
  // At height 800 this is 696 to 705. LineTo leaves out its end pixel, so the tick covers four
  // rows on either side of the axis row 700.
  return vertical(list, bottom - 4, bottom + 5);
}

std::vector<Segment> minorXTicks(const DisplayList& list, int height) {
  const int bottom = 7 * height / 8;
  return vertical(list, bottom - 2, bottom + 3);
}

std::vector<Segment> yTicks(const DisplayList& list, int width) {
  const int left = width / 20;
  std::vector<Segment> result;
  for (const Segment& s : segments(list)) {
    if (s.y1 == s.y2 && s.x1 == left - 4 && s.x2 == left + 4) result.push_back(s);
  }
  return result;
}

int countInPen(const DisplayList& list, COLORREF color) {
  return static_cast<int>(
      std::count_if(list.commands.begin(), list.commands.end(), [&](const DrawCommand& c) {
        // MoveTo draws nothing, text has its own colour, and a null pen leaves no line whatever
        // colour it holds.
        return c.op != DrawOp::MoveTo && c.op != DrawOp::Text && !c.pen.null &&
               c.pen.color == color;
      }));
}
