// The frame clipboard's bytes: a magic, the pictures' size and count, then each frame's
// time exposure and picture in the frame layout. All numbers are little-endian 32-bit.
#include "FrameClip.h"

#include "DocumentErrors.h"
#include "PixelHelpers.h"
#include "TvmFormat.h"

#include <cstring>

namespace {

constexpr char CLIP_MAGIC[] = "TAVIMOROFRM1";
constexpr std::size_t MAGIC_SIZE = sizeof(CLIP_MAGIC) - 1;
constexpr std::size_t HEADER_SIZE = MAGIC_SIZE + 12;
// A frame count and times as the animation file can hold them.
constexpr std::uint32_t MAX_FIELD = 0xFFFF;

void PutWord(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int k = 0; k < 4; ++k)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

std::uint32_t GetWord(const std::uint8_t* p) {
    return p[0] | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[2]) << 16 |
           static_cast<std::uint32_t>(p[3]) << 24;
}

} // namespace

std::vector<std::uint8_t> CFrameClip::ToBytes() const {
    const std::size_t picture = Stride1(nWidth) * static_cast<std::size_t>(nHeight);
    std::vector<std::uint8_t> out(CLIP_MAGIC, CLIP_MAGIC + MAGIC_SIZE);
    out.reserve(HEADER_SIZE + frames.size() * (4 + picture));
    PutWord(out, static_cast<std::uint32_t>(nWidth));
    PutWord(out, static_cast<std::uint32_t>(nHeight));
    PutWord(out, static_cast<std::uint32_t>(frames.size()));
    for (const CClipFrame& frame : frames) {
        PutWord(out, static_cast<std::uint32_t>(frame.nTime));
        // Always the whole picture, so the count in the header never lies.
        const std::size_t n = std::min(frame.bits.size(), picture);
        out.insert(out.end(), frame.bits.begin(), frame.bits.begin() + static_cast<long>(n));
        out.resize(out.size() + (picture - n), 0xFF);
    }
    return out;
}

bool CFrameClip::FromBytes(const std::vector<std::uint8_t>& bytes, CFrameClip& clip,
                           std::string& error) {
    if (bytes.size() < MAGIC_SIZE || std::memcmp(bytes.data(), CLIP_MAGIC, MAGIC_SIZE) != 0) {
        error = MSG_CLIP_NOT_FRAMES;
        return false;
    }
    if (bytes.size() < HEADER_SIZE) {
        error = MSG_CLIP_CUT_SHORT;
        return false;
    }
    const std::uint32_t width = GetWord(&bytes[MAGIC_SIZE]);
    const std::uint32_t height = GetWord(&bytes[MAGIC_SIZE + 4]);
    const std::uint32_t count = GetWord(&bytes[MAGIC_SIZE + 8]);
    if (width < 1 || height < 1 || width > TVM_MAX_SIDE || height > TVM_MAX_SIDE ||
        count > MAX_FIELD) {
        error = MSG_CLIP_TOO_LARGE;
        return false;
    }
    const std::size_t picture = Stride1(static_cast<int>(width)) * height;
    // Both are bounded above, so the product cannot overflow.
    const std::size_t need = count * (4 + picture);
    if (bytes.size() - HEADER_SIZE != need) {
        // More than the header promises is no clip we wrote.
        error = bytes.size() - HEADER_SIZE < need ? MSG_CLIP_CUT_SHORT : MSG_CLIP_NOT_FRAMES;
        return false;
    }
    std::vector<CClipFrame> read(count);
    const std::uint8_t* p = bytes.data() + HEADER_SIZE;
    for (CClipFrame& frame : read) {
        const std::uint32_t time = GetWord(p);
        if (time > MAX_FIELD) {
            error = MSG_CLIP_NOT_FRAMES;
            return false;
        }
        frame.nTime = static_cast<int>(time);
        frame.bits.assign(p + 4, p + 4 + picture);
        p += 4 + picture;
    }
    clip.nWidth = static_cast<int>(width);
    clip.nHeight = static_cast<int>(height);
    clip.frames = std::move(read);
    return true;
}
