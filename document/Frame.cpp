/*
 * Each constructor makes the 1-bit bitmap in its own way and selects it into m_dc; the destructor
 * restores the DC's saved state.
 */
#include "Frame.h"

#include <cstring>
#include <utility>

CFrame::CFrame(int width, int height) {
    // The bits are set to 0xFF, which is white, only when creation succeeds.
    if (m_bitmap.CreateBitmap(width, height, 1, 1, nullptr))
        std::memset(m_bitmap.GetBits(), 0xFF, m_bitmap.GetByteSize());
    m_dc.SelectObject(&m_bitmap);
}

CFrame::CFrame(int width, int height, const std::uint8_t* bits) {
    m_bitmap.CreateBitmap(width, height, 1, 1, bits);
    m_dc.SelectObject(&m_bitmap);
}

CFrame::CFrame(int width, int height, CToFill) {
    m_bitmap.CreateBitmapToFill(width, height);
    m_dc.SelectObject(&m_bitmap);
}

CFrame::CFrame(int width, int height, std::uint8_t* bits, std::shared_ptr<void> keeper) {
    m_bitmap.BorrowBits(width, height, bits, std::move(keeper));
    m_dc.SelectObject(&m_bitmap);
}

CFrame::~CFrame() {
    // Whatever drawing code left selected goes with its saved state.
    m_dc.RestoreDC(-1);
}
