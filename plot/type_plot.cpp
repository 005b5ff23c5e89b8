#include "plot/type_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "plot/plot_frame.h"

namespace {

constexpr int kTitleLineHeight = 16;  // pixels per title line
constexpr int kLeftMargin = 64;       // room for the y labels and the turned axis title
constexpr int kRightMargin = 16;
constexpr int kBottomMargin = 40;  // x labels and the axis title
constexpr int kPanelGap = 8;       // between the two panels
constexpr int kLabelFontHeight = 13;
constexpr double kSpectraShare = 0.68;  // of the panels' height, the upper one's

struct Panel {
  int left, top, right, bottom;  // pixels
  double xMin, xMax;             // angstrom
  double yMin, yMax;             // values
};

int xOf(const Panel& p, double x) {
  return p.left +
         static_cast<int>(std::lround((x - p.xMin) / (p.xMax - p.xMin) * (p.right - p.left)));
}

int yOf(const Panel& p, double y) {
  return p.bottom -
         static_cast<int>(std::lround((y - p.yMin) / (p.yMax - p.yMin) * (p.bottom - p.top)));
}

void line(HDC dc, int x1, int y1, int x2, int y2) {
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

// The smallest and largest valid value of the curves, padded by a twentieth.
void valueRange(const TypePlotContent& c, const std::vector<const std::vector<float>*>& curves,
                double& low, double& high) {
  low = 1e300;
  high = -1e300;
  for (const std::vector<float>* values : curves) {
    for (std::size_t i = 0; i < values->size(); ++i) {
      if (!(*c.valid)[i] || !std::isfinite((*values)[i])) continue;
      low = std::min(low, static_cast<double>((*values)[i]));
      high = std::max(high, static_cast<double>((*values)[i]));
    }
  }
  if (low > high) {
    low = 0.0;
    high = 1.0;
  }
  const double pad = std::max(high - low, 1e-3) / 20.0;
  low -= pad;
  high += pad;
}

// A tick step of 1, 2 or 5 times a power of ten giving about five ticks over `range`.
double niceStep(double range) {
  const double raw = range / 5.0;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double m : {1.0, 2.0, 5.0})
    if (m * power >= raw) return m * power;
  return 10.0 * power;
}

// The panel's box, its y ticks with labels, and the axis title turned to read upward.
void drawPanelFrame(HDC dc, const Panel& p, const char* title, bool xLabels) {
  MoveToEx(dc, p.left, p.top, nullptr);
  LineTo(dc, p.right, p.top);
  LineTo(dc, p.right, p.bottom);
  LineTo(dc, p.left, p.bottom);
  LineTo(dc, p.left, p.top);
  const double step = niceStep(p.yMax - p.yMin);
  for (double v = std::ceil(p.yMin / step) * step; v <= p.yMax; v += step) {
    const int y = yOf(p, v);
    line(dc, p.left - 4, y, p.left, y);
    char label[32];
    std::snprintf(label, sizeof label, step < 0.1 ? "%.2f" : "%.1f", std::fabs(v) < 1e-9 ? 0.0 : v);
    drawPlotText(dc, p.left - 40, y - kLabelFontHeight / 2, label);
  }
  for (int x = static_cast<int>(std::ceil(p.xMin / 100.0)) * 100; x <= p.xMax; x += 100) {
    const int column = xOf(p, x);
    line(dc, column, p.bottom, column, p.bottom + 4);
    if (xLabels) drawPlotText(dc, column - 14, p.bottom + 6, std::to_string(x));
  }
  HFONT turned = createPlotFont(kLabelFontHeight, 900);
  HGDIOBJ previous = SelectObject(dc, turned);
  const int length = static_cast<int>(std::strlen(title));
  drawPlotText(dc, p.left - 58, (p.top + p.bottom) / 2 + length * 3, title);
  SelectObject(dc, previous);
  DeleteObject(turned);
}

// One curve over the valid samples; a gap in the valid ones lifts the pen.
// `columns` holds the column of each wavelength, the same in both panels.
void drawCurve(HDC dc, const Panel& p, const TypePlotContent& c, const std::vector<int>& columns,
               const std::vector<float>& values, COLORREF colour) {
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  SelectObject(dc, pen);
  bool drawing = false;
  int lastX = 0, lastY = 0;
  for (std::size_t i = 0; i < columns.size() && i < values.size(); ++i) {
    if (!(*c.valid)[i] || !std::isfinite(values[i])) {
      drawing = false;
      continue;
    }
    const int px = columns[i];
    const int py = std::clamp(yOf(p, values[i]), p.top, p.bottom);
    if (!drawing) {
      MoveToEx(dc, px, py, nullptr);
      drawing = true;
    } else if (px != lastX || py != lastY) {  // a line to where the pen stands draws nothing
      LineTo(dc, px, py);
    }
    lastX = px;
    lastY = py;
  }
  SelectObject(dc, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
}

}  // namespace

void drawTypePlot(HDC dc, RECT area, const TypePlotContent& content) {
  SetBkMode(dc, TRANSPARENT);
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SetTextColor(dc, RGB(0, 0, 0));
  HFONT upright = createPlotFont(kLabelFontHeight, 0);
  HGDIOBJ previousFont = SelectObject(dc, upright);

  // The title lines at the left and the legend, each name in its curve's colour, at the right.
  std::vector<const TypePlotCurve*> named{&content.program};
  for (const TypePlotCurve& r : content.references) named.push_back(&r);
  int y = area.top + 4;
  for (const std::string& lineText : content.title) {
    drawPlotText(dc, area.left + 8, y, lineText);
    y += kTitleLineHeight;
  }
  int legendY = area.top + 4;
  const int legendX = area.left + (area.right - area.left) * 3 / 5;
  for (const TypePlotCurve* curve : named) {
    SetTextColor(dc, curve->colour);
    drawPlotText(dc, legendX, legendY, curve->name);
    legendY += kTitleLineHeight;
  }
  SetTextColor(dc, RGB(0, 0, 0));
  const int panelsTop = std::max(y, legendY) + 8;
  const int panelsBottom = area.bottom - kBottomMargin;
  const int split = panelsTop + static_cast<int>((panelsBottom - panelsTop) * kSpectraShare);
  const std::vector<double>& x = *content.wavelengthAngstrom;
  Panel spectra{area.left + kLeftMargin,
                panelsTop,
                area.right - kRightMargin,
                split,
                x.front(),
                x.back(),
                0,
                1};
  std::vector<const std::vector<float>*> shown{content.program.values};
  for (const TypePlotCurve& r : content.references) shown.push_back(r.values);
  valueRange(content, shown, spectra.yMin, spectra.yMax);
  Panel difference = spectra;
  difference.top = split + kPanelGap;
  difference.bottom = panelsBottom;
  double low = 0.0, high = 0.0;
  valueRange(content, {content.difference}, low, high);
  const double reach = std::max({std::fabs(low), std::fabs(high), 0.02});
  difference.yMin = -reach;
  difference.yMax = reach;

  std::vector<int> columns(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) columns[i] = xOf(spectra, x[i]);
  drawPanelFrame(dc, spectra, "Normalised flux", false);
  drawPanelFrame(dc, difference, "Difference", true);
  // The references first, so the program star is drawn over them.
  for (auto r = content.references.rbegin(); r != content.references.rend(); ++r)
    drawCurve(dc, spectra, content, columns, *r->values, r->colour);
  drawCurve(dc, spectra, content, columns, *content.program.values, content.program.colour);
  HPEN zero = CreatePen(PS_DOT, 1, RGB(128, 128, 128));
  SelectObject(dc, zero);
  line(dc, difference.left, yOf(difference, 0.0), difference.right, yOf(difference, 0.0));
  SelectObject(dc, GetStockObject(BLACK_PEN));
  DeleteObject(zero);
  drawCurve(dc, difference, content, columns, *content.difference, RGB(0, 0, 0));

  SetTextColor(dc, RGB(0, 0, 0));
  drawPlotText(dc, (spectra.left + spectra.right) / 2 - 40, area.bottom - 18,
               "Wavelength (\u00c5)");

  SelectObject(dc, previousFont);
  DeleteObject(upright);
}
