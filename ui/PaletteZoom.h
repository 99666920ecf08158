// The About picture's motion, kept apart from the widget so that it can be checked exactly:
// a 256 × 128 picture of 8-bit colour indices, drawn into a W × H buffer of indices at a
// scale that swings slowly between about 0.92 and 1.22 source pixels per screen pixel, in
// 16.16 fixed point, centred on source column 128 and repeated as tiles both ways. Each
// frame is a function of the time since the start only. No Qt.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

class CPaletteZoom {
public:
    static constexpr int SOURCE_WIDTH = 256;
    static constexpr int SOURCE_HEIGHT = 128;

    // 256 × sin(2πi / 256), truncated toward zero.
    static const std::array<std::int32_t, 256>& GetSineTable();
    // Milliseconds since the start → phase 0..256: down from 256 to 1, then up from 0 to
    // 255, one cycle every 5.12 s.
    static int ComputePhase(std::uint32_t elapsed);
    // Source pixels per screen pixel in 16.16 fixed point: 70000 ± 10000.
    static std::int32_t ComputeStep(int phase);
    // Rows of the buffer are whole 32-bit words, as the blit wants them.
    static int RoundWidth(int clientWidth);

    // source: SOURCE_WIDTH × SOURCE_HEIGHT indices in the order of a bitmap file's pixel
    // array (bottom row first), kept by pointer. The buffer is RoundWidth(clientWidth) × height,
    // rows in the same order, all 0 until the first Animate.
    void Start(const std::uint8_t* source, int clientWidth, int height, std::uint32_t now);
    // The cycle starts again from phase 256.
    void Restart(std::uint32_t now) { m_dwStartTime = now; }
    // Draws the frame for the time now into the buffer. Does nothing before Start or for an
    // empty buffer.
    void Animate(std::uint32_t now);

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    int GetPhase() const { return m_nPhase; }
    const std::vector<std::uint8_t>& GetBuffer() const { return m_buffer; }

private:
    const std::uint8_t* m_pSource = nullptr;
    std::vector<std::uint8_t> m_buffer;
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::uint32_t m_dwStartTime = 0;
    int m_nPhase = 256;
};
