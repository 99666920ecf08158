// Animated WebP files with libwebp's animation encoder: lossless, each frame's exact pixels in
// the export's colours and its time exposure, looping forever like the GIF. All or nothing
// through the safe writer.
#pragma once

#include "ExportOptions.h"
#include "MediaFrames.h"
#include "SafeFileWriter.h"

#include <filesystem>

CFileResult EncodeAnimatedWebp(const std::filesystem::path& path, const CMonoAnimation& animation,
                               const CExportColours& colours, int scale,
                               const MediaProgress& progress);
