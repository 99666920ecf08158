// Whole animations through the GIF writer and reader with their frames' LZW work spread over
// several threads. The file is still written and walked in order on the calling thread (or
// walked beforehand, its images' places noted); the result is what one frame at a time
// gives: the same bytes written, the same frames, delays and first failure read. workers of
// 1 or less is exactly the one-frame-at-a-time loop.
#pragma once

#include "GifReader.h"
#include "GifWriter.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// A frame's buffer in the 1-bit frame layout, and its delay for the writer.
struct CGifFrameBits {
    const std::uint8_t* m_pBits = nullptr;
    std::size_t m_nSize = 0;
    int m_nDelay = 0;
};

// Adds count frames to gif. frame(i) gives frame i (calling thread, in order, just before
// it is encoded; its buffer must stay unchanged until written(i)); written(i) follows frame
// i's bytes and returns false to stop. False when stopped, true otherwise; gif's status
// tells how the writing went.
bool AddGifFrames(CGifWriter& gif, std::size_t count, int workers,
                  const std::function<CGifFrameBits(std::size_t)>& frame,
                  const std::function<bool(std::size_t)>& written);

// The same for an optimised file (GifOptimiser.h): frame i is encoded against frame i - 1,
// whose buffer must also stay unchanged until written(i).
bool AddOptimisedGifFrames(CGifWriter& gif, std::size_t count, int workers,
                           const std::function<CGifFrameBits(std::size_t)>& frame,
                           const std::function<bool(std::size_t)>& written);

// A buffer for a frame to be read into, at least the reader's GetFrameBytes().
struct CGifFrameBuffer {
    std::uint8_t* m_pBits = nullptr;
    std::size_t m_nSize = 0;
};

// Reads the next count images of reader, whose screen has been read. buffer(i) gives image
// i's place (calling thread, in order, before its image is walked); read(i, delay) follows
// its decoding, in order. GIF_READ_OK when all count were read; otherwise the status the
// one-at-a-time ReadFrame loop stops with (GIF_READ_END when the images end early). A
// decoding failure is not kept in the reader's status when workers decode.
EGifReadStatus ReadGifFrames(CGifReader& reader, std::size_t count, int workers,
                             const std::function<CGifFrameBuffer(std::size_t)>& buffer,
                             const std::function<void(std::size_t, int)>& read);

// The images FindImage found in data (the file from its first byte, size bytes, of a screen
// of width × height), decoded on workers threads: buffer(i) gives image i's place (calling
// thread, in order, before it is decoded), read(i, delay) follows its decoding, in order.
// GIF_READ_OK, or the first failure in the file's order (GIF_READ_BAD_ARGUMENT for a place
// too small), after which nothing more is read.
EGifReadStatus DecodeGifImages(const std::uint8_t* data, std::size_t size,
                               const std::vector<CGifImageExtent>& images, int width, int height,
                               int workers,
                               const std::function<CGifFrameBuffer(std::size_t)>& buffer,
                               const std::function<void(std::size_t, int)>& read);
