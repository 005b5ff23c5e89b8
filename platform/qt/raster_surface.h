// The raster surface: writes single-pixel lines and boxes straight into an image, exactly by
// the drawing surface's rules, and uses QPainter for text, ellipses and wide or dashed pens.
#pragma once

#include <QImage>
#include <memory>

#include "platform/qt/render_surface.h"

class RasterSurface : public RenderSurface {
 public:
  // Image pixel (0, 0) shows list point `origin`; nothing outside the image is touched.
  RasterSurface(QImage& image, QPoint origin);
  ~RasterSurface() override;

  PixelBounds visibleBounds() const override;
  void line(const DrawCommand& command) override;
  void verticalSpan(int x, int top, int bottom, const PenState& pen) override;
  void rectangle(const DrawCommand& command) override;
  void ellipse(const DrawCommand& command) override;
  void text(const DrawCommand& command, const QFont& font, int escapement) override;

 private:
  QPainter& painter();
  void fill(int left, int top, int right, int bottom, quint32 pixel);  // inclusive list coords

  QImage& image_;
  uchar* bits_;  // taken before any painter starts, so writes never detach the image
  qsizetype bytesPerLine_;
  QPoint origin_;
  QRect clip_;                         // the image's area in list coordinates
  std::unique_ptr<QPainter> painter_;  // started on first use
};
