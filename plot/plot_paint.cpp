/*
 * Paints the plot afresh from the workspace, either onto the window or into an enhanced metafile
 * 400 pixels wide and 300 high. Both entry points settle the surface and its size, store that size
 * in the shared plot state and hand over to one drawing routine, so screen and picture share their
 * layers. Later layers cover earlier ones: the frame comes first, then catalogue lines, legend,
 * curves and the markers of a pending edit. The clipboard path runs inside a paint message, while
 * the titled recording needs none.
 */
#include "plot/plot_paint.h"

#include <cstring>

#include "plot/catalogue_layer.h"
#include "plot/curves.h"
#include "plot/legend.h"
#include "plot/pens.h"
#include "plot/picture_titles.h"
#include "plot/plot_frame.h"
#include "plot/plot_state.h"
#include "workspace/workspace.h"

namespace {

constexpr int kPictureWidth = 400;
constexpr int kPictureHeight = 300;
constexpr int kPictureFontHeight = 16;

// Anything placed by data is left out while a span is 0.
bool mappable(const ViewWindow& view) {
  // The mappings divide by both spans; a negative span passes this test.
  return view.xSpan != 0 && view.ySpan != 0;
}

// The first content layer: the catalogue lines, under everything else.
void drawCatalogueLayer(const PlotPaint& paint, const Workspace& ws) {
  CatalogueLayerProc catalogue = catalogueLayer();
  if (ws.lineOverlayOn && catalogue && mappable(ws.view)) {
    catalogue(paint.dc, paint.width, paint.height, ws.selectedClass);
  }
}

// The layers drawn over the catalogue lines with the paint's pens, in order: legend, curves,
// continuum, normalisation, zoom band.
void drawPenLayers(const PlotPaint& paint, const Workspace& ws, const PlotState& state,
                   const PlotPens& pens) {
  const bool canMap = mappable(ws.view);
  if (ws.legendOn && ws.stackOffset < 0.09) drawLegendBox(paint, ws);
  int row = 0;
  // Counting down paints slot 0 last, over the other curves. Rows advance for loaded slots alone,
  // so with slots 0 and 3 loaded, slot 3 takes row 0 and slot 0 row 1.
  for (int s = kSlotCount - 1; s >= 0; --s) {
    const SpectrumSlot& slot = ws.slots[s];
    if (!slot.loaded) continue;
    if (ws.legendOn) drawLegendEntry(paint, ws, s, row, pens.slotPens[s]);
    ++row;
    if (canMap) drawCurve(paint, ws.view, slot, s, ws.symbolsOn != 0, pens.slotPens[s]);
  }
  if (ws.rectifyMode && canMap) drawContinuum(paint, ws.view, ws.continuum, pens.markerPen);
  if (ws.normalizeMode && canMap) drawNormalization(paint, ws, pens.markerPen);
  if (ws.mouseScaleState == 2) drawZoomBand(paint, state, pens.slotPens[0]);
}

// Hands a finished picture to the clipboard, or releases it when the clipboard will not take it.
void placePictureOnClipboard(HWND window, HENHMETAFILE picture) {
  if (!OpenClipboard(window)) {
    DeleteEnhMetaFile(picture);
    return;
  }
  // After a successful call the system owns the picture, so it is deleted here on failure alone.
  if (!SetClipboardData(CF_ENHMETAFILE, picture)) DeleteEnhMetaFile(picture);
  CloseClipboard();
}

// Everything a paint draws, frame and layers, on the paint's surface, pens and fonts released.
void drawPlotContent(const PlotPaint& paint, const Workspace& ws, const PlotState& state) {
  HDC dc = paint.dc;
  const bool picture = paint.picture;
  SetBkMode(dc, TRANSPARENT);
  if (paint.blackScreen) {
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    Rectangle(dc, 0, 0, paint.width, paint.height);
    SelectObject(dc, GetStockObject(WHITE_PEN));
    SetTextColor(dc, RGB(255, 255, 255));
  }
  // Must follow the black fill: with a solid brush still selected, square and circle symbols would
  // be filled instead of hollow.
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  if (!picture) drawReadout(paint, state, ws.view);

  const int fontHeight = picture ? kPictureFontHeight : 0;
  HFONT turnedFont = createPlotFont(fontHeight, 900);
  HGDIOBJ previousFont = SelectObject(dc, turnedFont);
  drawXAxis(paint, ws.view);
  // The turned font has to leave the surface before it can be deleted; this also lets previousFont
  // pick up the original font again below.
  SelectObject(dc, previousFont);
  DeleteObject(turnedFont);
  HFONT uprightFont = createPlotFont(fontHeight, 0);
  previousFont = SelectObject(dc, uprightFont);
  drawYAxis(paint, ws.view);

  drawCatalogueLayer(paint, ws);
  const PlotPens pens = createPlotPens(ws.colorOn != 0, paint.blackScreen);
  drawPenLayers(paint, ws, state, pens);

  // Deselects whichever plot pen was used last, since GDI cannot properly delete a pen still
  // selected.
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SetBkMode(dc, OPAQUE);
  SelectObject(dc, previousFont);
  DeleteObject(uprightFont);
  deletePlotPens(pens);
}

}  // namespace

void paintPlot(HWND window) {
  Workspace& ws = theWorkspace;
  PlotState& state = thePlotState;

  RECT client{};
  GetClientRect(window, &client);
  PAINTSTRUCT ps{};
  // Needed for a picture too, although nothing is then drawn on this surface: it validates the
  // update region, without which WM_PAINT would keep arriving.
  HDC windowDc = BeginPaint(window, &ps);
  state.plotWidth = client.right - client.left;
  state.plotHeight = client.bottom - client.top;

  const bool picture = ws.copyPending != 0;
  HDC referenceDc = nullptr;
  HDC dc = windowDc;
  if (picture) {
    referenceDc = GetDC(window);
    dc = CreateEnhMetaFileA(referenceDc, nullptr, nullptr, nullptr);
    state.plotWidth = kPictureWidth;
    state.plotHeight = kPictureHeight;
  }
  const PlotPaint paint{dc, state.plotWidth, state.plotHeight, picture,
                        !picture && ws.whiteOnBlack != 0};

  drawPlotContent(paint, ws, state);

  if (picture) {
    HENHMETAFILE recorded = CloseEnhMetaFile(dc);
    ReleaseDC(window, referenceDc);
    // Cleared whatever the clipboard answers, so one request makes one attempt.
    ws.copyPending = 0;
    placePictureOnClipboard(window, recorded);
  }
  EndPaint(window, &ps);
}

HENHMETAFILE recordTitledPicture(HWND window) {
  const Workspace& ws = theWorkspace;
  PlotState& state = thePlotState;
  // The picture maps at its own size; the screen's mouse keeps mapping at the window's.
  const PlotState screen = state;
  HDC referenceDc = GetDC(window);
  HDC dc = CreateEnhMetaFileA(referenceDc, nullptr, nullptr, nullptr);
  state.plotWidth = kPictureWidth;
  state.plotHeight = kPictureHeight;
  const PlotPaint paint{dc, kPictureWidth, kPictureHeight, true, false};
  drawPlotContent(paint, ws, state);
  drawPictureTitles(paint, ws, kPictureFontHeight);
  HENHMETAFILE recorded = CloseEnhMetaFile(dc);
  ReleaseDC(window, referenceDc);
  // Undoes the temporary picture size, which pointer positions would otherwise be mapped with
  // until the next paint.
  state = screen;
  return recorded;
}
