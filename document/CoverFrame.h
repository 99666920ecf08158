// The picture that stands for an animation file in a file manager: its first frame, read
// without reading the frames after it.
#pragma once

#include "Bitmap.h"
#include "SafeFileWriter.h"

#include <string>

// On success `cover` is the first frame's 1-bit picture (white for a file without frames);
// a file that cannot be read, or is refused, gives the message opening it would give.
CFileResult ReadCoverFrame(const std::string& path, CBitmap& cover);

// The picture shrunk to fit a size × size box, keeping its proportions; black wins where
// pixels merge. Never enlarged.
CBitmap ShrinkToFit(const CBitmap& picture, int size);
