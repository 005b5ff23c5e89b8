// The recorded picture behind HENHMETAFILE.
#pragma once

#include "platform/display_list.h"
#include "platform/winapi.h"

struct PlatformPicture {
  DisplayList list;  // what was drawn, 400 x 300
};

// True for a picture that exists.
bool isLivePicture(HENHMETAFILE picture);
// A new live picture holding a copy of `list`; DeleteEnhMetaFile releases it.
HENHMETAFILE newPicture(const DisplayList& list);
