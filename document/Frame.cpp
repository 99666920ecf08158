#include "Frame.h"

#include "PixelHelpers.h"

#include <vector>

CFrame::CFrame(int width, int height) {
    // The white buffer is the frame-block size, which always covers the bitmap's bytes.
    const std::vector<std::uint8_t> white(FrameByteSize(width, height), 0xFF);
    m_bitmap.CreateBitmap(width, height, 1, 1, white.data());
    m_dc.SelectObject(&m_bitmap);
}

CFrame::~CFrame() {
    // Whatever drawing code left selected goes with its saved state.
    m_dc.RestoreDC(-1);
}
