// The bytes of a GIF as its walkers take them: from a file held in memory, or pulled from
// an input a window at a time, so a stream costs no more memory than its largest block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Where a streaming reader's bytes come from: up to size bytes into data, fewer only at the
// end of the input (0 there).
using GifInput = std::function<std::size_t(std::uint8_t* data, std::size_t size)>;

// Gives a kept stream's room, m_nSize mapped bytes, back to the system.
struct CGifUnmapRoom {
    std::size_t m_nSize = 0;
    void operator()(std::uint8_t* room) const;
};

class CGifByteWindow {
public:
    // The data must stay valid while the window is used.
    void Reset(const std::uint8_t* data, std::size_t size);
    // With keep, every byte pulled stays, from the first, so that what was walked can be
    // gone over again in place (GetKept); expected, when known, is the input's length, held
    // room for at once.
    void Reset(GifInput input, bool keep = false, std::size_t expected = 0);

    // True when count more bytes are there, pulling them from the input if need be.
    bool Has(std::size_t count) { return m_nSize - m_nPos >= count || Fill(count); }
    // The next bytes, as many as Has made sure of; valid until the next Has.
    const std::uint8_t* Peek() const { return m_pData + m_nPos; }
    void Advance(std::size_t count) { m_nPos += count; }
    std::uint8_t TakeByte() { return m_pData[m_nPos++]; }
    unsigned TakeWord() {
        const unsigned value = m_pData[m_nPos] | (m_pData[m_nPos + 1] << 8);
        m_nPos += 2;
        return value;
    }
    // Bytes of the file taken so far.
    std::uint64_t GetBytesRead() const { return m_nDiscarded + m_nPos; }
    // A kept stream's bytes pulled so far, or a file held in memory, from its first byte;
    // valid until the next Has.
    const std::uint8_t* GetKept() const { return m_nDiscarded == 0 ? m_pData : nullptr; }
    std::size_t GetKeptSize() const { return m_nDiscarded == 0 ? m_nSize : 0; }

private:
    bool Fill(std::size_t count);
    bool FillKept(std::size_t count);

    const std::uint8_t* m_pData = nullptr;
    std::size_t m_nSize = 0;
    std::size_t m_nPos = 0;
    GifInput m_input;                   // empty for a file held in memory
    std::vector<std::uint8_t> m_window; // the streamed bytes not yet taken
    std::uint64_t m_nDiscarded = 0;     // streamed bytes already taken and dropped
    using CKeptRoom = std::unique_ptr<std::uint8_t, CGifUnmapRoom>;
    static CKeptRoom MapRoom(std::size_t size);

    bool m_bKeep = false;
    CKeptRoom m_kept; // a kept stream, m_nKeptRoom bytes
    std::size_t m_nKeptRoom = 0;
};
