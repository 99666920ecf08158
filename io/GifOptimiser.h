// The frames of an optimised GIF: after the first, each frame's image is only the rectangle
// that changed since the frame before, left in place for the next one (disposal 1), so a
// decoder composites exactly the frames of the full-frame file. Inside the rectangle, a
// frame whose changes all go one way (ink added, or ink taken away) may mark its unchanged
// pixels transparent instead, and other frames a third, transparent, index for them;
// whichever code stream is shorter is kept. A frame equal to
// the one before keeps its delay with a one-pixel image of what is there.
//
// A frame's image depends on that frame and the one before only, so frames are encoded on
// several threads as the full-frame ones are (ParallelGif.h).
#pragma once

#include "GifWriter.h"

#include <cstdint>
#include <vector>

// What one thread keeps between frames: the rectangles cut out, the three-index encoder's
// table and the losing stream.
struct CGifOptimiserScratch {
    std::vector<std::uint8_t> m_previous;
    std::vector<std::uint8_t> m_current;
    std::vector<std::uint8_t> m_indices; // one a pixel
    std::vector<std::uint8_t> m_choices;
    std::vector<std::uint16_t> m_table;
    CGifFrameCode m_other;
};

// Encodes bits (the frame layout of gif's screen) into code: the whole screen when previous
// is null (the first frame), else what changed since previous. Both buffers hold at least
// gif.GetFrameBytes(); a missing or short one fails code as EncodeFrame does.
void EncodeOptimisedFrame(const CGifWriter& gif, CLzwEncoder& encoder, const std::uint8_t* previous,
                          std::size_t previousSize, const std::uint8_t* bits, std::size_t bitsSize,
                          CGifFrameCode& code, CGifOptimiserScratch& scratch);
