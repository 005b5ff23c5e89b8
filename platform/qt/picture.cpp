/*
 * Turns a finished recording into a heap-allocated picture and tracks it in one shared set of live
 * handles, which creation adds to and deletion removes from, so a handle is accepted only between
 * the two.
 */
#include "platform/qt/picture.h"

#include <unordered_set>

#include "platform/qt/device_context.h"

namespace {

constexpr int kPictureWidth = 400;  // the plot's picture, in logical units (pixels)
constexpr int kPictureHeight = 300;

std::unordered_set<HENHMETAFILE>& livePictures() {
  static std::unordered_set<HENHMETAFILE> all;
  return all;
}

}  // namespace

bool isLivePicture(HENHMETAFILE picture) {
  return picture != nullptr && livePictures().count(picture) > 0;
}

HDC CreateEnhMetaFileA(HDC, LPCSTR file, const RECT*, LPCSTR) {
  if (file != nullptr) return nullptr;  // only pictures held in memory are recorded
  return newDeviceContext(nullptr, kPictureWidth, kPictureHeight, true);
}

HENHMETAFILE newPicture(const DisplayList& list) {
  auto* picture = new PlatformPicture{list};
  livePictures().insert(picture);
  return picture;
}

HENHMETAFILE CloseEnhMetaFile(HDC pictureDc) {
  if (!isLiveDeviceContext(pictureDc) || !pictureDc->picture) return nullptr;
  auto* picture = new PlatformPicture{std::move(pictureDc->list)};
  // The commands have already been moved into the picture, so the context can go without losing
  // the drawing.
  freeDeviceContext(pictureDc);
  livePictures().insert(picture);
  return picture;
}

BOOL DeleteEnhMetaFile(HENHMETAFILE picture) {
  // A null handle, or one no longer in the set, stops here before anything is freed.
  if (!isLivePicture(picture)) return FALSE;
  livePictures().erase(picture);
  delete picture;
  return TRUE;
}
