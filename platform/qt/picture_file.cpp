// A picture written to a file (PNG, SVG, PDF) and the clipboard's picture handed back.
#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <QTransform>
#include <algorithm>

#include "platform/qt/app_instance.h"
#include "platform/qt/clipboard.h"
#include "platform/qt/picture.h"
#include "platform/qt/renderer.h"
#include "platform/qt/vector_surface.h"

namespace {

constexpr int kLargestSide = 20000;  // pixels: a picture larger than this is refused

// Places the frame of a picture in a width x height page: scaled to fit, centred.
QTransform fitFrame(const QRect& frame, int width, int height) {
  const double scale = std::min(static_cast<double>(width) / frame.width(),
                                static_cast<double>(height) / frame.height());
  QTransform transform;
  transform.translate((width - frame.width() * scale) / 2.0,
                      (height - frame.height() * scale) / 2.0);
  transform.scale(scale, scale);
  transform.translate(-frame.left(), -frame.top());
  return transform;
}

// Draws the picture on a painter of a width x height page, on white.
void paintFitted(QPainter& painter, const DisplayList& list, const QRect& frame, int width,
                 int height) {
  painter.fillRect(QRect(0, 0, width, height), Qt::white);
  painter.setTransform(fitFrame(frame, width, height));
  VectorSurface surface(painter);
  renderDisplayList(surface, list, false);
}

bool writePng(QIODevice& file, const DisplayList& list, const QRect& frame, int width, int height) {
  if (frame.size() == QSize(width, height)) {
    return renderPictureImage(list, frame, Qt::white).save(&file, "PNG");
  }
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  {
    QPainter painter(&image);
    paintFitted(painter, list, frame, width, height);
  }
  return image.save(&file, "PNG");
}

bool writeSvg(QIODevice& file, const DisplayList& list, const QRect& frame, int width, int height) {
  QSvgGenerator generator;
  generator.setOutputDevice(&file);
  generator.setSize(QSize(width, height));
  generator.setViewBox(QRect(0, 0, width, height));
  generator.setTitle("KORVA plot");
  QPainter painter;
  if (!painter.begin(&generator)) return false;
  paintFitted(painter, list, frame, width, height);
  return painter.end();
}

bool writePdf(QIODevice& file, const DisplayList& list, const QRect& frame, int width, int height) {
  QPdfWriter writer(&file);
  writer.setTitle("KORVA plot");
  writer.setCreator("KORVA");
  writer.setResolution(72);  // one pixel of the picture is one point of the page
  writer.setPageSize(
      QPageSize(QSizeF(width, height), QPageSize::Point, QString(), QPageSize::ExactMatch));
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter painter;
  if (!painter.begin(&writer)) return false;
  paintFitted(painter, list, frame, width, height);
  return painter.end();
}

// The clipboard's own copy of the picture last placed, handed out by GetClipboardData.
HENHMETAFILE clipboardHandle = nullptr;

}  // namespace

HANDLE GetClipboardData(UINT format) {
  if (format != CF_ENHMETAFILE || lastClipboardPicture().commands.empty()) return nullptr;
  if (clipboardHandle != nullptr) DeleteEnhMetaFile(clipboardHandle);
  clipboardHandle = newPicture(lastClipboardPicture());
  return clipboardHandle;
}

BOOL GetPictureSize(HENHMETAFILE picture, int* width, int* height) {
  if (!isLivePicture(picture) || width == nullptr || height == nullptr) return FALSE;
  ensureApplication();
  const QRect frame = pictureFrame(picture->list);
  *width = frame.width();
  *height = frame.height();
  return TRUE;
}

BOOL SavePictureFileA(HENHMETAFILE picture, LPCSTR path, int width, int height) {
  if (!isLivePicture(picture) || path == nullptr || width < 1 || height < 1 ||
      width > kLargestSide || height > kLargestSide) {
    return FALSE;
  }
  ensureApplication();
  const QString name = textFromBytes(path);
  const QString extension = QFileInfo(name).suffix().toLower();
  if (extension != "png" && extension != "svg" && extension != "pdf") return FALSE;
  // Only a regular file is replaced: a device or a pipe under that name is left alone.
  const QFileInfo existing(name);
  if (existing.exists() && !existing.isFile()) return FALSE;
  const QRect frame = pictureFrame(picture->list);
  QSaveFile file(name);
  if (!file.open(QIODevice::WriteOnly)) return FALSE;
  bool written = false;
  if (extension == "png") written = writePng(file, picture->list, frame, width, height);
  if (extension == "svg") written = writeSvg(file, picture->list, frame, width, height);
  if (extension == "pdf") written = writePdf(file, picture->list, frame, width, height);
  if (!written) {
    file.cancelWriting();
    return FALSE;
  }
  return file.commit();
}
