// The one renderer: replays a display list onto the screen, into images and into SVG.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRect>

#include "platform/display_list.h"
#include "platform/qt/render_surface.h"

// Replays every command in order. Unless everySegment is set, a run of consecutive lines of
// one pen inside one pixel column is drawn as the single span it covers.
void renderDisplayList(RenderSurface& surface, const DisplayList& list, bool everySegment);

// The list drawn onto `image` as it stands (already filled), image pixel (0, 0) at list (0, 0).
// The image must be Format_ARGB32_Premultiplied.
void renderOnto(QImage& image, const DisplayList& list, bool everySegment);

// The list drawn on an image of its own size, filled with `background` first.
QImage renderImage(const DisplayList& list, QColor background, bool everySegment = false);

// The frame of a recorded picture: the bounds of every pixel its commands ink, text included, so
// that labels set beside the layout's area stay whole. Kept within one layout size around the
// layout's own area, so a mark sent far off by a wild view cannot make the picture huge; the
// layout's area when nothing is inked.
QRect pictureFrame(const DisplayList& list);

// The picture as an image of its `frame` (pictureFrame), filled with `background` first, and as
// an SVG document whose view box is that frame. The frame is measured once for both.
QImage renderPictureImage(const DisplayList& list, const QRect& frame, QColor background);
QByteArray renderPictureSvg(const DisplayList& list, const QRect& frame);
