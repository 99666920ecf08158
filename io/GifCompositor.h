// Any GIF animation as full frames: CGifCompositor walks every block of a GIF held in
// memory, then draws its images one after another onto a canvas of the logical screen's
// size, as browsers and other editors show them.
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
// Every read is bounds-checked against the data: a file that ends before its trailer, a
// screen side outside 1..1024, more than 65535 images or a damaged code stream is refused
// with its status. A stream that stops before its image's last pixel draws as far as it
// goes.
#pragma once

#include "GifIndexDecoder.h"
#include "GifReader.h"
#include "RgbPicture.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class CGifCompositor {
public:
    static constexpr int MAX_SIDE = 1024;
    static constexpr std::size_t MAX_IMAGES = 0xFFFF;

    CGifCompositor() = default;
    CGifCompositor(const CGifCompositor&) = delete;
    CGifCompositor& operator=(const CGifCompositor&) = delete;

    // Walks the whole file: GIF_READ_OK when it ends with its trailer. The code data is
    // copied, so data need not outlive the call.
    EGifReadStatus Scan(const std::uint8_t* data, std::size_t size);

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    int GetFrameCount() const { return static_cast<int>(m_images.size()); }
    int GetDelay(int frame) const { return m_images[static_cast<std::size_t>(frame)].m_nDelay; }
    // Every colour table of the file lists two colours (or there is none): such a file is
    // a two-colour animation whatever its images' places and disposals.
    bool IsTwoColour() const { return m_bTwoColour; }

    // Draws the next frame and copies the canvas into picture. With bTwoTone, each table's
    // darker colour is drawn black and the other white, as two-colour GIFs are read.
    // GIF_READ_END after the last frame.
    EGifReadStatus ComposeNext(CRgbPicture& picture, bool bTwoTone = false);
    // The index of the frame ComposeNext gives next.
    int GetNextFrame() const { return m_nNext; }
    void Rewind();

private:
    struct CTable {
        int m_nCount = 0; // 0: no table
        std::array<std::uint8_t, 256 * 3> m_rgb{};
    };
    struct CImage {
        int m_nLeft = 0, m_nTop = 0, m_nWidth = 0, m_nHeight = 0;
        bool m_bInterlaced = false;
        int m_nMinCodeSize = 2;
        int m_nTable = -1; // local table in m_tables, or -1 for the global one
        int m_nDelay = 0;
        int m_nDisposal = 0;
        int m_nTransparent = -1;
        std::vector<std::uint8_t> m_code;
    };

    EGifReadStatus ReadTable(const std::uint8_t* data, std::size_t size, std::size_t& pos,
                             unsigned packed, CTable& table);
    void Draw(const CImage& image, bool bTwoTone);
    void Dispose(const CImage& image);

    int m_nWidth = 0;
    int m_nHeight = 0;
    bool m_bTwoColour = true;
    CTable m_global;
    std::vector<CTable> m_tables;
    std::vector<CImage> m_images;

    int m_nNext = 0;
    CRgbPicture m_canvas;
    CRgbPicture m_saved;                    // under the image whose disposal is 3
    EGifReadStatus m_nStatus = GIF_READ_OK; // a damaged code stream stops the frames
    CGifIndexDecoder m_decoder;
    std::vector<std::uint8_t> m_indices;
    std::vector<int> m_rows; // the image row of each row the stream sends
};
