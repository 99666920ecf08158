// MirrorFrameBits and InvertFrameBits: the effects' work on a whole frame, in place on its
// own bits, row by row and word by word (32 bytes at a time with AVX2 where the machine has
// it).
#include "FrameBits.h"

#include <algorithm>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

std::uint8_t ReverseBits(std::uint8_t b) {
    b = static_cast<std::uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = static_cast<std::uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
    return static_cast<std::uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

// Every byte's bits in reverse order, the bytes staying where they are.
std::uint64_t ReverseBitsInBytes(std::uint64_t v) {
    v = (v & 0xF0F0F0F0F0F0F0F0ull) >> 4 | (v & 0x0F0F0F0F0F0F0F0Full) << 4;
    v = (v & 0xCCCCCCCCCCCCCCCCull) >> 2 | (v & 0x3333333333333333ull) << 2;
    return (v & 0xAAAAAAAAAAAAAAAAull) >> 1 | (v & 0x5555555555555555ull) << 1;
}

// Rows whose width is a whole number of 64-pixel words: reversing the word order and the bits
// of every byte mirrors them.
void MirrorWordRows(std::uint8_t* bits, int rows, int words, int stride,
                    std::uint64_t* __restrict scratch) {
    for (int y = 0; y < rows; ++y) {
        std::uint8_t* row = bits + static_cast<std::size_t>(y) * stride;
        std::memcpy(scratch, row, static_cast<std::size_t>(words) * 8);
        for (int k = 0; k < words; ++k) {
            const std::uint64_t v = __builtin_bswap64(ReverseBitsInBytes(scratch[words - 1 - k]));
            std::memcpy(row + 8 * k, &v, 8);
        }
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
#define HAVE_AVX2_MIRROR 1
// The same for rows of whole 256-pixel blocks, 32 bytes at a time: each byte's bits reversed
// through a nibble table, then the 32 bytes in reverse order.
__attribute__((target("avx2"))) void MirrorBlockRows(std::uint8_t* bits, int rows, int blocks,
                                                     int stride) {
    const auto B = [](int v) { return static_cast<char>(v); };
    const __m256i lowNibble = _mm256_set1_epi8(0x0F);
    // Nibble n reversed, in the high half and in the low half of a byte.
    const __m256i revHigh = _mm256_setr_epi8(
        0x00, B(0x80), 0x40, B(0xC0), 0x20, B(0xA0), 0x60, B(0xE0), 0x10, B(0x90), 0x50, B(0xD0),
        0x30, B(0xB0), 0x70, B(0xF0), 0x00, B(0x80), 0x40, B(0xC0), 0x20, B(0xA0), 0x60, B(0xE0),
        0x10, B(0x90), 0x50, B(0xD0), 0x30, B(0xB0), 0x70, B(0xF0));
    const __m256i revLow = _mm256_setr_epi8(0x0, 0x8, 0x4, 0xC, 0x2, 0xA, 0x6, 0xE, 0x1, 0x9, 0x5,
                                            0xD, 0x3, 0xB, 0x7, 0xF, 0x0, 0x8, 0x4, 0xC, 0x2, 0xA,
                                            0x6, 0xE, 0x1, 0x9, 0x5, 0xD, 0x3, 0xB, 0x7, 0xF);
    const __m256i reverseLane =
        _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11,
                         10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    struct CTables {
        __m256i lowNibble, revHigh, revLow, reverseLane;
    } const t{lowNibble, revHigh, revLow, reverseLane};
    const auto mirror = [&t](__m256i v) __attribute__((target("avx2"))) {
        const __m256i lo = _mm256_and_si256(v, t.lowNibble);
        const __m256i hi = _mm256_and_si256(_mm256_srli_epi16(v, 4), t.lowNibble);
        v = _mm256_or_si256(_mm256_shuffle_epi8(t.revHigh, lo), _mm256_shuffle_epi8(t.revLow, hi));
        v = _mm256_shuffle_epi8(v, t.reverseLane);
        return _mm256_permute4x64_epi64(v, 0x4E);
    };
    for (int y = 0; y < rows; ++y) {
        std::uint8_t* row = bits + static_cast<std::size_t>(y) * stride;
        for (int k = 0; k < blocks / 2; ++k) {
            auto* a = reinterpret_cast<__m256i*>(row + 32 * k);
            auto* b = reinterpret_cast<__m256i*>(row + 32 * (blocks - 1 - k));
            const __m256i va = _mm256_loadu_si256(a);
            const __m256i vb = _mm256_loadu_si256(b);
            _mm256_storeu_si256(a, mirror(vb));
            _mm256_storeu_si256(b, mirror(va));
        }
        if (blocks % 2 != 0) {
            auto* m = reinterpret_cast<__m256i*>(row + 32 * (blocks / 2));
            _mm256_storeu_si256(m, mirror(_mm256_loadu_si256(m)));
        }
    }
}
#endif

// Pixel x of the row becomes pixel width − 1 − x; the padding after the last pixel keeps its
// bits. scratch holds a copy of the row while it is rewritten.
void MirrorRowHorizontally(std::uint8_t* row, int width, int stride, std::uint8_t* scratch) {
    std::memcpy(scratch, row, static_cast<std::size_t>(stride));
    // Reverse the whole stride, then move the pixels left over the padding that came first.
    const int shift = stride * 8 - width;
    const int byteShift = shift / 8;
    const int bitShift = shift % 8;
    const auto reversed = [&](int k) -> unsigned {
        return k < stride ? ReverseBits(scratch[stride - 1 - k]) : 0u;
    };
    const int bytes = (width + 7) / 8;
    for (int k = 0; k < bytes; ++k) {
        const unsigned hi = reversed(k + byteShift) << bitShift;
        const unsigned lo = bitShift == 0 ? 0u : reversed(k + byteShift + 1) >> (8 - bitShift);
        row[k] = static_cast<std::uint8_t>(hi | lo);
    }
    // The last byte's bits past the picture are padding: they keep their old values.
    if (width % 8 != 0) {
        const auto keep = static_cast<std::uint8_t>(0xFFu >> (width % 8));
        row[bytes - 1] =
            static_cast<std::uint8_t>((row[bytes - 1] & ~keep) | (scratch[bytes - 1] & keep));
    }
}

// Rows are an even number of bytes; whole words where they have them.
void SwapRows(std::uint8_t* __restrict a, std::uint8_t* __restrict b, int stride) {
    int k = 0;
    for (; k + 8 <= stride; k += 8) {
        std::uint64_t va, vb;
        std::memcpy(&va, a + k, 8);
        std::memcpy(&vb, b + k, 8);
        std::memcpy(a + k, &vb, 8);
        std::memcpy(b + k, &va, 8);
    }
    for (; k < stride; ++k)
        std::swap(a[k], b[k]);
}

} // namespace

void MirrorFrameBits(CBitmap& frame, int direction) {
    const int width = frame.GetWidth();
    const int height = frame.GetHeight();
    const int stride = frame.GetStride();
    if (direction == 0) {
        std::vector<std::uint64_t> scratch(static_cast<std::size_t>(stride) / 8 + 1);
#ifdef HAVE_AVX2_MIRROR
        if (width % 256 == 0 && __builtin_cpu_supports("avx2")) {
            MirrorBlockRows(frame.GetBits(), height, width / 256, stride);
            return;
        }
#endif
        if (width % 64 == 0) {
            MirrorWordRows(frame.GetBits(), height, width / 64, stride, scratch.data());
            return;
        }
        auto* bytes = reinterpret_cast<std::uint8_t*>(scratch.data());
        for (int y = 0; y < height; ++y)
            MirrorRowHorizontally(frame.GetRow(y), width, stride, bytes);
        return;
    }
    for (int y = 0; y < height / 2; ++y)
        SwapRows(frame.GetRow(y), frame.GetRow(height - 1 - y), stride);
}

// Every bit, the padding's too: a plain loop that vectorises.
void InvertFrameBits(CBitmap& frame) {
    std::uint8_t* bits = frame.GetBits();
    const std::size_t size = frame.GetByteSize();
    for (std::size_t i = 0; i < size; ++i)
        bits[i] = static_cast<std::uint8_t>(~bits[i]);
}
