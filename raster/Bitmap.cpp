/*
 * Backs CBitmap with either its own 32-bit words or borrowed 1-bit bytes, and GetBits hands out
 * whichever is in use. Allocate always begins with DeleteObject, so every creation path starts
 * from the empty state and leaves an empty bitmap when it fails. CreateBitmap fills the words from
 * caller bytes or with black, while BorrowBits sets no words at all. Copies go through
 * CreateBitmap, so a copy of a borrowing bitmap owns its bytes. Moves hand over words, borrow and
 * keeper, then empty the source.
 */
#include "Bitmap.h"

#include <algorithm>
#include <cstring>

// Members start at their defaults, so assigning from other builds the copy.
CBitmap::CBitmap(const CBitmap& other) {
    *this = other;
}

CBitmap& CBitmap::operator=(const CBitmap& other) {
    if (this == &other)
        return *this;
    if (other.IsNull()) {
        DeleteObject();
    } else {
        // CreateBitmap reads other's bytes through GetBits, so borrowed bytes are copied into
        // words this bitmap owns.
        CreateBitmap(other.m_nWidth, other.m_nHeight, 1,
                     static_cast<unsigned>(other.m_nBitsPerPixel), other.GetBits());
    }
    // Set after CreateBitmap, whose DeleteObject clears the dimension.
    m_dimension = other.m_dimension;
    return *this;
}

CBitmap::CBitmap(CBitmap&& other) noexcept {
    *this = std::move(other);
}

CBitmap& CBitmap::operator=(CBitmap&& other) noexcept {
    if (this == &other)
        return *this;
    m_nWidth = other.m_nWidth;
    m_nHeight = other.m_nHeight;
    m_nBitsPerPixel = other.m_nBitsPerPixel;
    m_nStride = other.m_nStride;
    m_dimension = other.m_dimension;
    m_words = std::move(other.m_words);
    m_pBorrowed = other.m_pBorrowed;
    m_pKeeper = std::move(other.m_pKeeper);
    // Clears other's sizes and borrow pointer so it reads as null; its words and keeper were
    // already moved out.
    other.DeleteObject();
    return *this;
}

bool CBitmap::Allocate(int width, int height, unsigned planes, unsigned bitsPerPixel) {
    DeleteObject();
    if (width < 1 || height < 1 || width > MAX_SIDE || height > MAX_SIDE || planes != 1 ||
        (bitsPerPixel != 1 && bitsPerPixel != 32))
        return false;
    m_nWidth = width;
    m_nHeight = height;
    m_nBitsPerPixel = static_cast<int>(bitsPerPixel);
    // For example, width 20 at 1 bit gives ((20 + 15) / 16) × 2 = 4 bytes per row; at 32 bits it
    // gives 80.
    m_nStride = bitsPerPixel == 1 ? MonoStride(width) : width * 4;
    // Rounds bytes up to whole words. Sizes are at least 1 here, so back() below is valid.
    m_words.resize((GetByteSize() + 3) / 4);
    // New words are not cleared. When the byte count is not a multiple of 4 (a 10-pixel 1-bit row
    // is 2 bytes in 1 word), this gives the spare bytes a known value.
    m_words.back() = 0;
    return true;
}

bool CBitmap::CreateBitmap(int width, int height, unsigned planes, unsigned bitsPerPixel,
                           const void* bits) {
    // bits may be this bitmap's own borrowed bytes: they stay alive until copied.
    const std::shared_ptr<void> keeper = m_pKeeper;
    if (!Allocate(width, height, planes, bitsPerPixel))
        return false;
    if (bits)
        std::memcpy(GetBits(), bits, GetByteSize());
    else
        std::fill(m_words.begin(), m_words.end(), bitsPerPixel == 1 ? 0u : 0xFF000000u);
    return true;
}

bool CBitmap::CreateBitmapToFill(int width, int height) {
    return Allocate(width, height, 1, 1);
}

bool CBitmap::CreateCompatibleBitmap(int width, int height) {
    return CreateBitmap(width, height, 1, 32, nullptr);
}

bool CBitmap::BorrowBits(int width, int height, std::uint8_t* bits, std::shared_ptr<void> keeper) {
    DeleteObject();
    // DeleteObject has already run, so any rejected input leaves an empty bitmap.
    if (bits == nullptr || width < 1 || height < 1 || width > MAX_SIDE || height > MAX_SIDE)
        return false;
    m_nWidth = width;
    m_nHeight = height;
    m_nBitsPerPixel = 1;
    m_nStride = MonoStride(width);
    // No words are allocated, so GetPixelRow has nothing to read; a borrowing bitmap is 1-bit
    // only.
    m_pBorrowed = bits;
    m_pKeeper = std::move(keeper);
    return true;
}

void CBitmap::DeleteObject() {
    m_nWidth = m_nHeight = m_nBitsPerPixel = m_nStride = 0;
    m_dimension = {};
    m_words.clear();
    // Releases the memory as well as emptying the vector.
    m_words.shrink_to_fit();
    m_pBorrowed = nullptr;
    m_pKeeper.reset();
}

std::size_t CBitmap::GetBitmapBits(std::size_t count, void* out) const {
    // Copies are clamped to the bitmap's size; a null bitmap or a count of 0 copies nothing.
    const std::size_t n = std::min(count, GetByteSize());
    if (n)
        std::memcpy(out, GetBits(), n);
    return n;
}

std::size_t CBitmap::SetBitmapBits(std::size_t count, const void* in) {
    const std::size_t n = std::min(count, GetByteSize());
    if (n)
        std::memcpy(GetBits(), in, n);
    if (!IsMonochrome()) {
        // Keep colour words opaque whatever the caller wrote.
        for (std::size_t i = 0; i < n / 4 + (n % 4 != 0); ++i)
            m_words[i] |= 0xFF000000u;
    }
    return n;
}

CSize CBitmap::SetBitmapDimension(int cx, int cy) {
    const CSize old = m_dimension;
    m_dimension = {cx, cy};
    return old;
}
