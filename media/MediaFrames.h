// The frames an export encodes, as the document hands them over, and the painting of one in
// the export's colours at a whole scale.
#pragma once

#include "ExportOptions.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// One frame in the frame layout (MonoPicture.h) and how long it shows.
struct CMonoFrameRef {
    const std::uint8_t* m_pBits = nullptr;
    int m_nTime = 0; // hundredths of a second, the document's default already applied (> 0)
};

struct CMonoAnimation {
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<CMonoFrameRef> m_frames;
};

// Called after each frame is encoded; false asks the encoder to stop (ECANCELED).
using MediaProgress = std::function<bool(int done, int total)>;

// The frame painted ink on paper, each pixel a scale × scale block, into outWidth × outHeight
// RGBA pixels (4 bytes each, alpha 255) at rgba with rowBytes a row. Where the output is
// larger than width × scale by height × scale (sides rounded up for a codec), the rest is
// paper.
void PaintScaledFrame(const std::uint8_t* bits, int width, int height, int scale,
                      const CExportColours& colours, int outWidth, int outHeight,
                      std::uint8_t* rgba, std::size_t rowBytes);
