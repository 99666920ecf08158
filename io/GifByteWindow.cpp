#include "GifByteWindow.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace {
// What a stream is pulled by; no GIF block but a colour table needs more at once.
constexpr std::size_t WINDOW = 64 * 1024;
// A kept stream's room comes in whole huge pages where the system has them.
constexpr std::size_t HUGE_PAGE = 2 * 1024 * 1024;

// The pages of size bytes at data, in one call (advice only, like the huge pages).
void BringIn(std::uint8_t* data, std::size_t size) {
    constexpr std::uintptr_t PAGE = 4096;
    const auto start = reinterpret_cast<std::uintptr_t>(data) & ~(PAGE - 1);
    madvise(reinterpret_cast<void*>(start), reinterpret_cast<std::uintptr_t>(data) + size - start,
            MADV_POPULATE_WRITE);
}
} // namespace

// Mapped, and later brought in a pull at a time (BringIn), so that a file of many megabytes
// is not kept at the cost of a page fault every 4 KiB, which costs more than reading the
// bytes. The madvise calls are only advice; older kernels skip them.
CGifByteWindow::CKeptRoom CGifByteWindow::MapRoom(std::size_t size) {
    if (size > SIZE_MAX - HUGE_PAGE)
        throw std::bad_alloc();
    const std::size_t length = (size + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
    void* mapped =
        mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    madvise(mapped, length, MADV_HUGEPAGE);
    return CKeptRoom(static_cast<std::uint8_t*>(mapped), CGifUnmapRoom{length});
}

void CGifUnmapRoom::operator()(std::uint8_t* room) const {
    munmap(room, m_nSize);
}

void CGifByteWindow::Reset(const std::uint8_t* data, std::size_t size) {
    m_pData = data;
    m_nSize = data ? size : 0;
    m_nPos = 0;
    m_input = nullptr;
    m_nDiscarded = 0;
}

void CGifByteWindow::Reset(GifInput input, bool keep, std::size_t expected) {
    Reset(nullptr, 0);
    m_input = std::move(input);
    m_bKeep = keep;
    m_kept.reset();
    m_nKeptRoom = 0;
    if (keep && expected > 0) {
        m_kept = MapRoom(expected);
        m_nKeptRoom = m_kept.get_deleter().m_nSize;
        m_pData = m_kept.get();
    }
}

bool CGifByteWindow::Fill(std::size_t count) {
    if (!m_input)
        return false;
    if (m_bKeep)
        return FillKept(count);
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

// Nothing is dropped: the room grows to twice what is held when it runs out, and each pull
// asks for no more than is held already (at least a window), so a header is still checked
// before much of the rest is read.
bool CGifByteWindow::FillKept(std::size_t count) {
    const std::size_t need = m_nPos + count;
    if (m_nKeptRoom < need) {
        const std::size_t room = std::max({need, WINDOW, 2 * m_nKeptRoom});
        CKeptRoom bigger = MapRoom(room);
        if (m_nSize) {
            BringIn(bigger.get(), m_nSize);
            std::memcpy(bigger.get(), m_kept.get(), m_nSize);
        }
        m_kept = std::move(bigger);
        m_nKeptRoom = m_kept.get_deleter().m_nSize;
    }
    m_pData = m_kept.get();
    while (m_nSize < need) {
        const std::size_t pull =
            std::min(m_nKeptRoom - m_nSize, std::max({need - m_nSize, WINDOW, m_nSize}));
        BringIn(m_kept.get() + m_nSize, pull);
        const std::size_t got = m_input(m_kept.get() + m_nSize, pull);
        if (got == 0) {
            m_input = nullptr;
            break;
        }
        m_nSize += got;
    }
    return m_nSize >= need;
}
