#include "GifByteWindow.h"

#include <algorithm>
#include <cstring>

namespace {
// What a stream is pulled by; no GIF block but a colour table needs more at once.
constexpr std::size_t WINDOW = 64 * 1024;
} // namespace

void CGifByteWindow::Reset(const std::uint8_t* data, std::size_t size) {
    m_pData = data;
    m_nSize = data ? size : 0;
    m_nPos = 0;
    m_input = nullptr;
    m_nDiscarded = 0;
}

void CGifByteWindow::Reset(GifInput input) {
    Reset(nullptr, 0);
    m_input = std::move(input);
}

bool CGifByteWindow::Fill(std::size_t count) {
    if (!m_input)
        return false;
    // Keep what is not yet taken at the front of the window, then pull until count bytes
    // are there or the input ends.
    const std::size_t left = m_nSize - m_nPos;
    const std::size_t want = std::max(WINDOW, count);
    if (m_window.size() < want) {
        std::vector<std::uint8_t> bigger(want);
        if (left)
            std::memcpy(bigger.data(), m_pData + m_nPos, left);
        m_window.swap(bigger);
    } else if (left) {
        std::memmove(m_window.data(), m_pData + m_nPos, left);
    }
    m_nDiscarded += m_nPos;
    m_nPos = 0;
    m_nSize = left;
    m_pData = m_window.data();
    while (m_nSize < count) {
        const std::size_t got = m_input(m_window.data() + m_nSize, m_window.size() - m_nSize);
        if (got == 0) {
            m_input = nullptr;
            break;
        }
        m_nSize += got;
    }
    return m_nSize >= count;
}
