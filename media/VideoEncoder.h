// Video files of an animation with FFmpeg's libraries: MP4 (H.264 + AAC) and WebM (VP9 +
// Opus). Every frame is shown for exactly its time exposure (timestamps in hundredths, one
// encoded picture a frame), painted in the export's colours at a whole scale, with the
// animation's sound when it has one. All or nothing through the safe writer.
#pragma once

#include "ExportOptions.h"
#include "MediaFrames.h"
#include "SafeFileWriter.h"

#include <filesystem>

struct CSoundPcm;

enum class EVideoFormat { Mp4, Webm };

struct CVideoOptions {
    EVideoFormat m_format = EVideoFormat::Mp4;
    int m_nScale = 1; // 1..8, nearest neighbour
    CExportColours m_colours;
    // Pictures that decode to exactly the painted pixels, for archives.
    bool m_bLossless = false;
};

// The sound under the pictures, or none.
struct CVideoSound {
    const CSoundPcm* m_pPcm = nullptr;
    int m_nStartHundredths = 0; // where in the animation it starts
    int m_nVolume = 100;        // percent
};

CFileResult EncodeVideo(const std::filesystem::path& path, const CMonoAnimation& animation,
                        const CVideoOptions& options, const CVideoSound& sound,
                        const MediaProgress& progress);
