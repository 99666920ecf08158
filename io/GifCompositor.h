// Any GIF animation as full frames: CGifCompositor walks the blocks of a GIF and draws its
// images one after another onto a canvas of the logical screen's size, as browsers and
// other editors show them.
//
// - images may cover only part of the screen; what lies outside the screen is cut off;
// - each image takes its local colour table, else the global one; an index past the table
//   is black; without any table index 0 is black and every other white;
// - the transparent index of a graphic control extension leaves the canvas as it was;
// - disposal methods: 0 and 1 leave the image in place, 2 clears its rectangle to the
//   paper (white: the editor has no transparent paper), 3 puts back what was under it;
// - interlaced images are put back in row order;
// - the canvas starts as white paper; the background colour index is not used.
//
// Every frame is the canvas after its image is drawn, with the delay of the graphic control
// extension before that image (0 without one). Frames come in order; Rewind starts again.
//
// The file is read as a stream: each image is decoded from its sub-blocks as they come and
// drawn row by row, only as far as its last row on the screen; what lies off the screen is
// passed over code by code. So memory is the canvas and a row whatever an image claims, and
// an image costs time in proportion to its bytes and its pixels on the screen.
//
// Every read is bounds-checked against the data: a file that ends before its trailer, a
// screen side outside 1..1024, more than 65535 images, a run of stray bytes between blocks
// or a damaged code stream is refused with its status. A stream that stops before its
// image's last pixel draws as far as it goes.
#pragma once

#include "GifByteWindow.h"
#include "GifIndexDecoder.h"
#include "GifReader.h"
#include "RgbPicture.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class CGifCompositor {
public:
    static constexpr int MAX_SIDE = 1024;
    static constexpr std::size_t MAX_IMAGES = 0xFFFF;

    CGifCompositor() = default;
    CGifCompositor(const CGifCompositor&) = delete;
    CGifCompositor& operator=(const CGifCompositor&) = delete;

    // Walks the whole file: GIF_READ_OK when it ends with its trailer; then the frames can
    // be drawn. The bytes are copied (or taken), so data need not outlive the call.
    EGifReadStatus Scan(const std::uint8_t* data, std::size_t size);
    EGifReadStatus Scan(std::vector<std::uint8_t> bytes);
    // The same over a file pulled from input, which rewind starts again from its first byte
    // (false when it cannot): walked once to count and check, then drawn from the start.
    EGifReadStatus Scan(GifInput input, std::function<bool()> rewind);
    // Only the logical screen of a file pulled from input, for drawing its frames in one
    // pass without a count (GetFrameCount grows as they come; Rewind cannot go back).
    EGifReadStatus Open(GifInput input);

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    int GetFrameCount() const { return static_cast<int>(m_delays.size()); }
    int GetDelay(int frame) const { return m_delays[static_cast<std::size_t>(frame)]; }
    // Every colour table of the file (as far as it was walked) lists two colours, or there
    // is none: such a file is a two-colour animation whatever its images' places.
    bool IsTwoColour() const { return m_bTwoColour; }

    // Draws the next frame and copies the canvas into picture. With bTwoTone, each table's
    // darker colour is drawn black and the other white, as two-colour GIFs are read.
    // GIF_READ_END after the last frame.
    EGifReadStatus ComposeNext(CRgbPicture& picture, bool bTwoTone = false);
    // The index of the frame ComposeNext gives next.
    int GetNextFrame() const { return m_nNext; }
    void Rewind();
    // Bytes of the file up to its trailer, as Scan walked it.
    std::uint64_t GetScannedBytes() const { return m_nScanned; }

private:
    struct CTable {
        int m_nCount = 0; // 0: no table
        std::array<std::uint8_t, 256 * 3> m_rgb{};
    };
    struct CImage {
        int m_nLeft = 0, m_nTop = 0, m_nWidth = 0, m_nHeight = 0;
        bool m_bInterlaced = false;
        bool m_bLocalTable = false;
        int m_nDelay = 0;
        int m_nDisposal = 0;
        int m_nTransparent = -1;
    };

    EGifReadStatus Start();
    EGifReadStatus ReadScreen();
    EGifReadStatus ReadTable(unsigned packed, CTable& table);
    // The blocks up to the next image: its descriptor and table read, the stream at its
    // minimum code size. GIF_READ_END at the trailer.
    EGifReadStatus ReadImageHead(CImage& image, CTable& table);
    EGifReadStatus ReadExtension();
    // The image's sub-blocks from where they stand to their end, unread.
    // The image data's minimum code size, checked (GIF allows 2..8), before its sub-blocks.
    EGifReadStatus BeginImageData(int& minCodeSize);
    EGifReadStatus SkipSubBlocks();
    bool NextSubBlock(const std::uint8_t*& data, std::size_t& size);
    EGifReadStatus Draw(const CImage& image, const CTable& table, bool bTwoTone);
    void DrawRow(const CImage& image, const CTable& table, bool bTwoTone, int y, std::size_t count);
    void Dispose(const CImage& image);

    CGifByteWindow m_bytes;
    std::vector<std::uint8_t> m_ownBytes; // a file held in memory
    GifInput m_input;
    std::function<bool()> m_rewind;

    int m_nWidth = 0;
    int m_nHeight = 0;
    bool m_bTwoColour = true;
    bool m_bCounted = false; // Scan walked every image
    std::uint64_t m_nScanned = 0;
    CTable m_global;
    CTable m_local;
    std::vector<int> m_delays;

    // What the last graphic control extension said.
    int m_nDelay = 0;
    int m_nDisposal = 0;
    int m_nTransparent = -1;
    bool m_bSubBlocksDone = false;
    bool m_bTruncated = false; // the data ended inside an image's sub-blocks

    int m_nNext = 0;
    CImage m_last; // the image drawn last, for its disposal
    CRgbPicture m_canvas;
    CRgbPicture m_saved;                    // under the image whose disposal is 3
    EGifReadStatus m_nStatus = GIF_READ_OK; // a damaged file stops the frames
    CGifIndexDecoder m_decoder;
    std::vector<std::uint8_t> m_row;
};
