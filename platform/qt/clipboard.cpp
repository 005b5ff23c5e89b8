// The clipboard: a picture goes on it as SVG and as a PNG image, replacing what was there.
#include "platform/qt/clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/qt/app_instance.h"
#include "platform/qt/picture.h"
#include "platform/qt/renderer.h"

namespace {

bool clipboardOpen = false;  // between OpenClipboard and CloseClipboard
DisplayList placedPicture;   // the picture last placed, as recorded

QByteArray pngOf(const QImage& image) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

}  // namespace

const DisplayList& lastClipboardPicture() {
  return placedPicture;
}

void resetClipboardState() {
  clipboardOpen = false;
  placedPicture = DisplayList{};
}

BOOL OpenClipboard(HWND) {
  if (clipboardOpen) return FALSE;
  ensureApplication();
  clipboardOpen = true;
  return TRUE;
}

BOOL EmptyClipboard() {
  if (!clipboardOpen) return FALSE;
  QGuiApplication::clipboard()->clear();
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  auto* picture = static_cast<HENHMETAFILE>(data);
  if (!clipboardOpen || format != CF_ENHMETAFILE || !isLivePicture(picture)) return nullptr;
  const QRect frame = pictureFrame(picture->list);
  const QImage image = renderPictureImage(picture->list, frame, Qt::white);
  auto* mime = new QMimeData;
  mime->setData("image/svg+xml", renderPictureSvg(picture->list, frame));
  mime->setData("image/png", pngOf(image));
  mime->setImageData(image);
  QGuiApplication::clipboard()->setMimeData(mime);
  placedPicture = std::move(picture->list);
  // The clipboard now holds the rendered picture; the recording itself is no longer needed.
  DeleteEnhMetaFile(picture);
  return data;
}

BOOL SetClipboardTextA(LPCSTR text) {
  if (text == nullptr) return FALSE;
  ensureApplication();
  QGuiApplication::clipboard()->setText(textFromBytes(text));
  return TRUE;
}

BOOL CloseClipboard() {
  if (!clipboardOpen) return FALSE;
  clipboardOpen = false;
  return TRUE;
}
