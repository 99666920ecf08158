// Reading a BMP file from disk into a two-colour picture: the headers first, then only the
// bytes they promise, so a huge or lying file costs neither memory nor time.
#pragma once

#include "BmpCodec.h"
#include "MonoPicture.h"

#include <filesystem>

// BMP_READ_ERROR when the file cannot be opened or read; otherwise as DecodeBmp.
EBmpStatus ReadBmpFile(const std::filesystem::path& path, CMonoPicture& picture);
