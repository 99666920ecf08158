// The GIF reader for two-colour animations: walks the blocks of a GIF held in memory and
// hands back its images one at a time, in the 1-bit frame layout, with their delays.
//
// What it takes from the file, and what it refuses:
// - signature and version: skipped, not compared;
// - logical screen: a global table of more than two colours refuses the file (colour
//   resolution plays no part; without a global table the size field is not looked at);
//   a side outside 1..1024 is refused;
// - extensions, whatever their label, are walked by their sub-blocks; the delay comes only
//   from a graphic control extension and holds for the images after it until the next one
//   (before the first one it is 0);
// - an image must cover exactly the logical screen; its local table is skipped; interlaced
//   rows are put back in order; the minimum code size is taken from the file (2..8);
// - of the two colours an image uses, the darker is black (bit 0) and the other white
//   (bit 1): the colour table in force (the image's own, else the global one) decides, so a
//   table that lists white first opens as drawn; without a table index 0 is black. An index
//   above 1 refuses the file, and so do corrupt code streams and image data larger than
//   four times the frame's block size;
// - a few other bytes between blocks are skipped (GIF_MAX_STRAY_BYTES; more refuse the file
//   as damaged); the trailer 0x3B ends the file.
//
// Every read is checked against the data there: data that ends before the trailer is
// GIF_READ_TRUNCATED, never a read past the end. The reader takes a file held in memory or
// pulls it from an input as it goes, never more than the block it is reading needs, so the
// header is checked before anything else is read and a stream that never ends costs no
// memory. One decoder serves all images of a file; ReadImage and CGifFrameDecoder split
// ReadFrame in two, so that images walked in order can be decoded on other threads.
#pragma once

#include "GifByteWindow.h"
#include "GifFrameDecoder.h"
#include "GifImage.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// Bytes between two blocks that belong to neither, passed over before a file is refused as
// damaged: writers pad a little, and an endless run of them must not be read for ever.
constexpr std::size_t GIF_MAX_STRAY_BYTES = 4096;

// A short English reason for a status, for error messages.
const char* GetGifReadStatusText(EGifReadStatus nStatus);

// The code of an image FindImage found in data (size bytes, the file from its first byte)
// gathered from its sub-blocks into image, with what decoding it needs. False when the
// extent does not lie within data.
bool GatherGifImage(const std::uint8_t* data, std::size_t size, const CGifImageExtent& extent,
                    CGifImage& image);

class CGifReader {
public:
    static constexpr int MAX_SIDE = 1024;

    // The data must stay valid while the reader is used.
    CGifReader(const std::uint8_t* data, std::size_t size);
    // Pulls the file from input as it is needed. With keep, every byte pulled stays (see
    // GetKept); expected, when known, is the input's length.
    explicit CGifReader(GifInput input, bool keep = false, std::size_t expected = 0);
    CGifReader(const CGifReader&) = delete;
    CGifReader& operator=(const CGifReader&) = delete;

    // Header, logical screen and global table; the two-colour test and the size check.
    EGifReadStatus ReadScreen();
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    // Bytes a frame buffer must hold: the screen's stride × height.
    std::size_t GetFrameBytes() const { return m_nFrameBytes; }

    // The next image into bits (bitsSize bytes, at least GetFrameBytes()) and its delay in
    // hundredths of a second. GIF_READ_END at the trailer. After a failure every later call
    // returns the same status. A row's spare bits come out 0; its pad byte is left alone.
    EGifReadStatus ReadFrame(std::uint8_t* bits, std::size_t bitsSize, int& delay);

    // The next image walked and checked as ReadFrame does, its code gathered into image but
    // not decoded (GIF_READ_END at the trailer): CGifFrameDecoder does the rest.
    EGifReadStatus ReadImage(CGifImage& image);

    // The next image walked and checked as ReadFrame does, its data passed over
    // (GIF_READ_END at the trailer): for counting the images of a file that can be read
    // again, without holding their data.
    EGifReadStatus SkipImage();

    // The next image walked and checked as ReadFrame does, where its data lies noted in
    // extent (GIF_READ_END at the trailer): for a file held in memory or kept as it is
    // pulled, whose images are then gathered from GetKept and decoded, on any thread.
    EGifReadStatus FindImage(CGifImageExtent& extent);

    // A file held in memory, or a kept input's bytes pulled so far, from the first; null for
    // an input that is not kept. Valid while the reader is not used.
    const std::uint8_t* GetKept() const { return m_bytes.GetKept(); }
    std::size_t GetKeptSize() const { return m_bytes.GetKeptSize(); }

    // Bytes of the file taken so far.
    std::uint64_t GetBytesRead() const { return m_bytes.GetBytesRead(); }

    // The first failure, GIF_READ_END after the trailer, or GIF_READ_OK.
    EGifReadStatus GetStatus() const { return m_nStatus; }

private:
    // The next image's data (GIF_READ_END at the trailer), kept only with keepCode; where it
    // starts in offset.
    EGifReadStatus WalkImage(CGifImage& image, bool keepCode, std::uint64_t* offset = nullptr);
    EGifReadStatus Fail(EGifReadStatus nStatus) { return m_nStatus = nStatus; }
    EGifReadStatus ReadExtension();
    // A colour table of the given packed size field: skipped; true in inverted when its
    // first colour is lighter than its second.
    bool SkipTable(unsigned packed, bool& inverted);

    CGifByteWindow m_bytes;
    EGifReadStatus m_nStatus = GIF_READ_OK;
    bool m_bScreenRead = false;
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::size_t m_nFrameBytes = 0;
    std::size_t m_nMaxCode = 0;
    std::size_t m_nLastCodeBytes = 0; // the image WalkImage walked last
    bool m_bGlobalInverted = false;
    int m_nDelay = 0;
    CGifImage m_image;                         // ReadFrame's image
    std::optional<CGifFrameDecoder> m_decoder; // from ReadScreen on
};
