// The vector surface (SVG): lines stay lines, boxes stay boxes, at the raster's positions.
#pragma once

#include "platform/qt/render_surface.h"

class VectorSurface : public RenderSurface {
 public:
  explicit VectorSurface(QPainter& painter);

  PixelBounds visibleBounds() const override;
  void line(const DrawCommand& command) override;
  void verticalSpan(int x, int top, int bottom, const PenState& pen) override;
  void rectangle(const DrawCommand& command) override;
  void ellipse(const DrawCommand& command) override;
  void text(const DrawCommand& command, const QFont& font, int escapement) override;

 private:
  QPainter& painter_;
};
