// CFrameClip: frames taken out of an animation for the frame clipboard, with their times and
// the size of their pictures. As bytes it travels between two running editors.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The clipboard's format name for frames of this program.
constexpr const char* FRAME_CLIP_MIME_TYPE = "application/x-tavimoro-frames";

struct CFrameClip {
    int nWidth = 0;
    int nHeight = 0;
    struct CClipFrame {
        // The picture in the frame layout (Frame.h), rows of the bitmap's stride.
        std::vector<std::uint8_t> bits;
        int nTime = 0;
    };
    std::vector<CClipFrame> frames;

    bool IsEmpty() const { return frames.empty(); }
    std::vector<std::uint8_t> ToBytes() const;
    // A clip from bytes another editor wrote; false, with the reason in error, for bytes that
    // are not a whole clip (they come from outside and are checked before use).
    static bool FromBytes(const std::vector<std::uint8_t>& bytes, CFrameClip& clip,
                          std::string& error);
};
