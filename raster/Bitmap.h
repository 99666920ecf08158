// A surface: either 1 bit per pixel in the frame layout, or 32-bit colour.
//
// 1-bit layout: rows top-down, each row ((width + 15) / 16) × 2 bytes, the most significant
// bit of a byte is its leftmost pixel, 1 = white (paper), 0 = black (ink). Reading or
// writing a frame's bits is therefore a plain copy.
//
// Colour layout: one 32-bit word per pixel, 0xFFRRGGBB in native byte order, the layout a
// Qt RGB32 image takes without conversion. The API speaks COLORREF (0x00BBGGRR); use
// PixelFromColor / ColorFromPixel to cross over.
#pragma once

#include "RasterTypes.h"
#include "SurfaceMemory.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

constexpr std::uint32_t PixelFromColor(COLORREF c) {
    return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
constexpr COLORREF ColorFromPixel(std::uint32_t p) {
    return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}

// A monochrome surface holds only black and white: colours at least as bright as mid-grey
// map to 1 (white), darker ones to 0.
constexpr bool MonoBitFromColor(COLORREF c) {
    return GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11 >= 128 * 100;
}

// Takes surface memory (SurfaceMemory.h) and makes new elements without clearing them, so a
// surface that is about to be written whole is written once, not cleared first.
template <class T>
struct CUnclearedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = CUnclearedAllocator<U>;
    };
    CUnclearedAllocator() = default;
    template <class U>
    CUnclearedAllocator(const CUnclearedAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if (n > std::size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(AllocateSurfaceMemory(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { FreeSurfaceMemory(p, n * sizeof(T)); }
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

class CBitmap {
public:
    // Largest side we accept; keeps every byte count well inside int and size_t.
    static constexpr int MAX_SIDE = 32767;

    CBitmap() = default;
    // A copy owns its bytes, also when this bitmap borrows them; a move takes the borrow
    // along and leaves the source empty, so two bitmaps never write the same bytes.
    CBitmap(const CBitmap& other);
    CBitmap& operator=(const CBitmap& other);
    CBitmap(CBitmap&& other) noexcept;
    CBitmap& operator=(CBitmap&& other) noexcept;
    ~CBitmap() = default;

    // 1-bit (bitsPerPixel 1) or colour (bitsPerPixel 32) bitmap. bits, when given, holds
    // GetByteSize() bytes in the layout above; otherwise a 1-bit bitmap starts black (all 0)
    // and a colour bitmap black. Returns false, leaving an empty bitmap, for a size outside
    // 1..MAX_SIDE, planes other than 1 or an unsupported depth.
    bool CreateBitmap(int width, int height, unsigned planes, unsigned bitsPerPixel,
                      const void* bits);
    // A 1-bit bitmap whose GetByteSize() bytes the caller writes next, all of them: nothing
    // is cleared first. False as CreateBitmap.
    bool CreateBitmapToFill(int width, int height);
    // Colour bitmap, black.
    bool CreateCompatibleBitmap(int width, int height);
    // A 1-bit bitmap over GetByteSize() bytes at bits that someone else holds (a file's
    // pages, say): drawing reads and writes them in place, and keeper keeps them alive while
    // the bitmap uses them. Rows need only be 2-byte aligned. False as CreateBitmap.
    bool BorrowBits(int width, int height, std::uint8_t* bits, std::shared_ptr<void> keeper);
    bool IsBorrowing() const { return m_pBorrowed != nullptr; }
    void DeleteObject();

    bool IsNull() const { return m_nWidth == 0; }
    bool IsMonochrome() const { return m_nBitsPerPixel == 1; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    CSize GetSize() const { return {m_nWidth, m_nHeight}; }
    int GetBitsPerPixel() const { return m_nBitsPerPixel; }
    int GetStride() const { return m_nStride; }
    std::size_t GetByteSize() const { return static_cast<std::size_t>(m_nStride) * m_nHeight; }

    // Raw access; rows of a colour bitmap are also reachable as words.
    std::uint8_t* GetBits() {
        return m_pBorrowed ? m_pBorrowed : reinterpret_cast<std::uint8_t*>(m_words.data());
    }
    const std::uint8_t* GetBits() const {
        return m_pBorrowed ? m_pBorrowed : reinterpret_cast<const std::uint8_t*>(m_words.data());
    }
    std::uint8_t* GetRow(int y) { return GetBits() + static_cast<std::size_t>(y) * m_nStride; }
    const std::uint8_t* GetRow(int y) const {
        return GetBits() + static_cast<std::size_t>(y) * m_nStride;
    }
    std::uint32_t* GetPixelRow(int y) {
        return m_words.data() + static_cast<std::size_t>(y) * m_nWidth;
    }
    const std::uint32_t* GetPixelRow(int y) const {
        return m_words.data() + static_cast<std::size_t>(y) * m_nWidth;
    }

    // Copy at most count bytes out of / into the bitmap; return the number copied.
    std::size_t GetBitmapBits(std::size_t count, void* out) const;
    std::size_t SetBitmapBits(std::size_t count, const void* in);

    // A size carried with the bitmap for the caller's use; drawing ignores it.
    CSize SetBitmapDimension(int cx, int cy);
    CSize GetBitmapDimension() const { return m_dimension; }

    static int MonoStride(int width) { return ((width + 15) / 16) * 2; }

private:
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nBitsPerPixel = 0;
    int m_nStride = 0;
    CSize m_dimension;
    // Sizes and allocates the words; only a last word that holds bytes past the rows is
    // cleared.
    bool Allocate(int width, int height, unsigned planes, unsigned bitsPerPixel);

    // Words keep colour rows aligned; 1-bit rows are read through the byte view.
    std::vector<std::uint32_t, CUnclearedAllocator<std::uint32_t>> m_words;
    // Borrowed 1-bit bytes, used instead of the words, and what keeps them alive.
    std::uint8_t* m_pBorrowed = nullptr;
    std::shared_ptr<void> m_pKeeper;
};
