// Table-driven LZW decoding, one string at a time through a stack: codes up to 12 bits,
// least significant bit first, a full table kept until the next clear code.
#include "GifIndexDecoder.h"

namespace {

// Codes are at most 12 bits wide, so the table holds 4096 entries; once m_nNext reaches this, no
// entry is added until the next clear code.
constexpr int MAX_CODES = 4096;
constexpr int MAX_WIDTH = 12;

} // namespace

// The tables are sized once, for the largest table. The stack gets one extra entry so that a
// string one pixel longer than any in the table still fits.
CGifIndexDecoder::CGifIndexDecoder()
    : m_prefix(MAX_CODES), m_suffix(MAX_CODES), m_first(MAX_CODES), m_length(MAX_CODES),
      m_stack(MAX_CODES + 1) {}

// A one-shot wrapper over Begin and Read with no input callback. Once the given bytes run out,
// NextCode finds no input and fails, so the stream ends as GIF_INDEX_SHORT.
CGifIndexResult CGifIndexDecoder::Decode(const std::uint8_t* in, std::size_t inSize,
                                         int minCodeSize, std::uint8_t* out,
                                         std::size_t pixelCount) {
    CGifIndexResult result;
    if ((!in && inSize) || (!out && pixelCount)) {
        result.m_nStatus = GIF_INDEX_BAD_ARGUMENT;
        return result;
    }
    // Begin clears m_pIn and m_nInLeft, so the bytes are handed over after it and not before.
    Begin(minCodeSize, nullptr);
    m_pIn = in;
    m_nInLeft = inSize;
    result.m_nPixels = Read(out, pixelCount);
    // All pixels read counts as OK even without an end code. The exception is a bad code size:
    // with pixelCount 0, Read returns 0 == 0, but the status stays GIF_INDEX_BAD_ARGUMENT.
    result.m_nStatus = result.m_nPixels == pixelCount && m_nStatus != GIF_INDEX_BAD_ARGUMENT
                           ? GIF_INDEX_OK
                           : m_nStatus;
    return result;
}

void CGifIndexDecoder::Begin(int minCodeSize, GifCodeInput input) {
    m_input = std::move(input);
    m_pIn = nullptr;
    m_nInLeft = 0;
    m_nBits = 0;
    m_nBitCount = 0;
    m_nPending = 0;
    m_nStatus = GIF_INDEX_OK;
    // The status is left at GIF_INDEX_BAD_ARGUMENT, so every later Run writes nothing, since its
    // loop only runs while the status is OK.
    if (minCodeSize < 2 || minCodeSize > 8) {
        m_nStatus = GIF_INDEX_BAD_ARGUMENT;
        return;
    }
    m_nMinCodeSize = minCodeSize;
    // Example: minCodeSize 2 gives clear 4, end 5, first free code 6 (set in Start) and width 3.
    // Prefix and suffix are never set for roots, because unwinding stops at any code below
    // m_nClear.
    m_nClear = 1 << minCodeSize;
    for (int root = 0; root < m_nClear; ++root) {
        m_first[static_cast<std::size_t>(root)] = static_cast<std::uint8_t>(root);
        m_length[static_cast<std::size_t>(root)] = 1;
    }
    Start(minCodeSize);
}

// Entries left over from before a clear are not erased. They cannot be reached, because Run
// rejects any code above m_nNext and overwrites each entry as m_nNext passes it.
void CGifIndexDecoder::Start(int minCodeSize) {
    m_nNext = m_nClear + 2;
    m_nWidth = minCodeSize + 1;
    m_nPrev = -1;
}

// Bits are taken least significant first, topping up m_nBits one byte at a time, so it holds at
// most 11 + 8 bits. The inner loop retries when the input hands back an empty piece. On failure
// the input is dropped, so every later call fails at once.
bool CGifIndexDecoder::NextCode(int& code) {
    while (m_nBitCount < m_nWidth) {
        while (m_nInLeft == 0) {
            if (!m_input || !m_input(m_pIn, m_nInLeft)) {
                m_input = nullptr;
                m_nInLeft = 0;
                return false;
            }
        }
        m_nBits |= static_cast<std::uint32_t>(*m_pIn++) << m_nBitCount;
        --m_nInLeft;
        m_nBitCount += 8;
    }
    // Example: width 3 and m_nBits 0b10110100 give code 0b100 = 4, leaving 5 bits.
    code = static_cast<int>(m_nBits & ((1u << m_nWidth) - 1));
    m_nBits >>= m_nWidth;
    m_nBitCount -= m_nWidth;
    return true;
}

std::size_t CGifIndexDecoder::Run(std::uint8_t* out, std::size_t count) {
    std::size_t done = 0;
    // What is left of the last string comes first.
    for (; done < count && m_nPending > 0; ++done) {
        --m_nPending;
        if (out)
            out[done] = m_stack[m_nPending];
    }
    while (done < count && m_nStatus == GIF_INDEX_OK) {
        int code = 0;
        // The end code is only read when more pixels are still wanted. A stream that ends with its
        // last pixel therefore stays OK.
        if (!NextCode(code) || code == m_nClear + 1) {
            m_nStatus = GIF_INDEX_SHORT;
            break;
        }
        if (code == m_nClear) {
            Start(m_nMinCodeSize);
            continue;
        }
        if (m_nPrev < 0) {
            // The first code after a clear is a root: there is no string yet to extend.
            if (code >= m_nClear) {
                m_nStatus = GIF_INDEX_BAD_CODE;
                break;
            }
            if (out)
                out[done] = static_cast<std::uint8_t>(code);
            ++done;
            m_nPrev = code;
            continue;
        }
        // A code above m_nNext has no definition yet; a code equal to it is the string being
        // defined, which is prev's string plus prev's first pixel.
        if (code > m_nNext || (code == m_nNext && m_nNext >= MAX_CODES)) {
            m_nStatus = GIF_INDEX_BAD_CODE;
            break;
        }
        const auto prev = static_cast<std::size_t>(m_nPrev);
        // The code about to be defined is prev's string and its own first pixel.
        const bool bNew = code == m_nNext;
        const std::size_t at = static_cast<std::size_t>(code);
        // Length and first pixel come from the tables without unwinding. Example: prev is "1 0"
        // (length 2, first 1) and code == m_nNext gives "1 0 1", length 3, first 1.
        const std::size_t length = bNew ? m_length[prev] + 1u : m_length[at];
        const std::uint8_t first = bNew ? m_first[prev] : m_first[at];
        // Skipping adds the whole length in one step only when the string fits in what is left.
        // Otherwise it is unwound so that its leftover pixels can wait in m_nPending for the next
        // Read or Skip.
        if (!out && length <= count - done) {
            done += length; // passed over whole: nothing to unwind
        } else {
            // Unwound backwards onto the stack, so its first pixel ends on top.
            std::size_t depth = 0;
            int walk = code;
            // A new code's last pixel (prev's first) is pushed first so it ends at the bottom;
            // unwinding then continues from prev.
            if (bNew) {
                m_stack[depth++] = first;
                walk = m_nPrev;
            }
            while (walk >= m_nClear) {
                m_stack[depth++] = m_suffix[static_cast<std::size_t>(walk)];
                walk = m_prefix[static_cast<std::size_t>(walk)];
            }
            m_stack[depth++] = static_cast<std::uint8_t>(walk);
            // The pixels that do not fit stay on the stack as m_nPending and come out first on the
            // next Run.
            for (; done < count && depth > 0; ++done) {
                --depth;
                if (out)
                    out[done] = m_stack[depth];
            }
            m_nPending = depth;
        }

        // Width grows when m_nNext reaches 2^width: for example, at width 3 the entry that brings
        // m_nNext to 8 moves reading to 4-bit codes.
        if (m_nNext < MAX_CODES) {
            const auto next = static_cast<std::size_t>(m_nNext);
            m_prefix[next] = static_cast<std::uint16_t>(m_nPrev);
            m_suffix[next] = first;
            m_first[next] = m_first[prev];
            m_length[next] = static_cast<std::uint16_t>(m_length[prev] + 1u);
            ++m_nNext;
            if (m_nNext == (1 << m_nWidth) && m_nWidth < MAX_WIDTH)
                ++m_nWidth;
        }
        m_nPrev = code;
    }
    return done;
}
