// GIF fixtures for the codec tests: frames in the 1-bit layout, our writer into memory, and
// giflib as the independent peer that reads what we write and writes what other programs
// would.
#pragma once

#include "GifByteBuilder.h"
#include "GifReader.h"
#include "GifWriter.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace giftest {

using Bytes = std::vector<std::uint8_t>;

inline std::size_t StrideOf(int width) {
    return (static_cast<std::size_t>(width) + 15) / 16 * 2;
}

struct CTestFrame {
    Bytes m_bits; // stride × height, the 1-bit frame layout
    int m_nDelay = 0;
};

inline int GetBit(const Bytes& bits, int width, int x, int y) {
    return (bits[static_cast<std::size_t>(y) * StrideOf(width) + static_cast<std::size_t>(x / 8)] >>
            (7 - x % 8)) &
           1;
}

inline void SetBit(Bytes& bits, int width, int x, int y, int on) {
    std::uint8_t& byte =
        bits[static_cast<std::size_t>(y) * StrideOf(width) + static_cast<std::size_t>(x / 8)];
    const auto mask = static_cast<std::uint8_t>(0x80u >> (x % 8));
    byte = static_cast<std::uint8_t>(on ? byte | mask : byte & ~mask);
}

using CByteBuilder = CGifByteBuilder;

// Our encoder's code stream for a frame: what the writer must put into the sub-blocks.
inline Bytes EncodeStream(const Bytes& bits, int width, int height) {
    Bytes stream(bits.size() * 4 + 16);
    CLzwEncoder encoder;
    const CLzwResult result =
        encoder.Encode(bits.data(), bits.size(), static_cast<std::size_t>(width) * height, width, 1,
                       stream.data(), stream.size());
    stream.resize(result.IsOk() ? result.m_nLength : 0);
    return stream;
}

// One colour index a pixel, rows top-down: the picture as a GIF decoder sees it.
inline Bytes ToIndices(const Bytes& bits, int width, int height) {
    Bytes indices;
    indices.reserve(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            indices.push_back(static_cast<std::uint8_t>(GetBit(bits, width, x, y)));
    return indices;
}

// A picture whose spare row bits and pad bytes hold the opposite of the paper next to them,
// so a writer that let them through would show a stray column. Random ink when random is
// set, else a few strokes that move with seed.
inline Bytes MakePicture(int width, int height, unsigned seed, bool random) {
    Bytes bits(StrideOf(width) * static_cast<std::size_t>(height), 0x00);
    std::mt19937 rng(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool ink = random ? (rng() & 1) != 0
                                    : (x + static_cast<int>(seed)) % 11 == 0 || y == height / 2 ||
                                          (x - y + static_cast<int>(seed)) % 29 == 0;
            SetBit(bits, width, x, y, ink ? 0 : 1);
        }
    return bits;
}

// The whole file our writer makes for these frames; empty when it reports a failure.
inline Bytes WriteWithOurWriter(int width, int height, const std::vector<CTestFrame>& frames) {
    Bytes file;
    CGifWriter writer(width, height, [&file](const std::uint8_t* data, std::size_t size) {
        file.insert(file.end(), data, data + size);
        return true;
    });
    for (const CTestFrame& frame : frames)
        if (writer.AddFrame(frame.m_bits.data(), frame.m_bits.size(), frame.m_nDelay) !=
            GIF_WRITE_OK)
            return {};
    return writer.Finish() == GIF_WRITE_OK ? file : Bytes{};
}

// Everything our reader gives back, with the status that ended the reading.
struct COurRead {
    EGifReadStatus m_nStatus = GIF_READ_OK;
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<CTestFrame> m_frames;
};

inline COurRead ReadWithOurReader(const Bytes& file) {
    COurRead read;
    CGifReader reader(file.data(), file.size());
    read.m_nStatus = reader.ReadScreen();
    if (read.m_nStatus != GIF_READ_OK)
        return read;
    read.m_nWidth = reader.GetWidth();
    read.m_nHeight = reader.GetHeight();
    for (;;) {
        CTestFrame frame;
        frame.m_bits.assign(reader.GetFrameBytes(), 0);
        read.m_nStatus = reader.ReadFrame(frame.m_bits.data(), frame.m_bits.size(), frame.m_nDelay);
        if (read.m_nStatus != GIF_READ_OK)
            return read;
        read.m_frames.push_back(std::move(frame));
    }
}

// ---- giflib ----

struct CMemoryInput {
    const Bytes* m_pBytes;
    std::size_t m_nPos = 0;
};

inline int ReadFromMemory(GifFileType* gif, GifByteType* out, int size) {
    auto* input = static_cast<CMemoryInput*>(gif->UserData);
    const std::size_t n =
        std::min(static_cast<std::size_t>(size), input->m_pBytes->size() - input->m_nPos);
    std::memcpy(out, input->m_pBytes->data() + input->m_nPos, n);
    input->m_nPos += n;
    return static_cast<int>(n);
}

inline int WriteToMemory(GifFileType* gif, const GifByteType* data, int size) {
    auto* bytes = static_cast<Bytes*>(gif->UserData);
    bytes->insert(bytes->end(), data, data + size);
    return size;
}

struct CPeerImage {
    int m_nLeft = 0, m_nTop = 0, m_nWidth = 0, m_nHeight = 0;
    Bytes m_indices;   // de-interlaced
    int m_nDelay = -1; // -1: no graphic control block
};

struct CPeerGif {
    bool m_bOk = false;
    int m_nWidth = 0, m_nHeight = 0;
    std::vector<GifColorType> m_colours; // the global table
    bool m_bLoopsForever = false;        // NETSCAPE2.0 with loop count 0 before the first image
    std::string m_strComment;            // the comment after the last image
    std::vector<CPeerImage> m_images;
};

inline CPeerGif DecodeWithGiflib(const Bytes& file) {
    CPeerGif peer;
    CMemoryInput input{&file};
    int error = 0;
    GifFileType* gif = DGifOpen(&input, ReadFromMemory, &error);
    if (!gif)
        return peer;
    peer.m_bOk = DGifSlurp(gif) == GIF_OK;
    if (peer.m_bOk) {
        peer.m_nWidth = gif->SWidth;
        peer.m_nHeight = gif->SHeight;
        if (gif->SColorMap)
            peer.m_colours.assign(gif->SColorMap->Colors,
                                  gif->SColorMap->Colors + gif->SColorMap->ColorCount);
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& saved = gif->SavedImages[i];
            CPeerImage image;
            image.m_nLeft = saved.ImageDesc.Left;
            image.m_nTop = saved.ImageDesc.Top;
            image.m_nWidth = saved.ImageDesc.Width;
            image.m_nHeight = saved.ImageDesc.Height;
            image.m_indices.assign(saved.RasterBits,
                                   saved.RasterBits +
                                       static_cast<std::size_t>(image.m_nWidth) * image.m_nHeight);
            GraphicsControlBlock gcb;
            if (DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK && saved.ExtensionBlockCount > 0)
                image.m_nDelay = gcb.DelayTime;
            if (i == 0)
                for (int e = 0; e + 1 < saved.ExtensionBlockCount; ++e) {
                    const ExtensionBlock& app = saved.ExtensionBlocks[e];
                    const ExtensionBlock& sub = saved.ExtensionBlocks[e + 1];
                    if (app.Function == APPLICATION_EXT_FUNC_CODE && app.ByteCount == 11 &&
                        std::memcmp(app.Bytes, "NETSCAPE2.0", 11) == 0 && sub.ByteCount == 3 &&
                        sub.Bytes[0] == 1 && sub.Bytes[1] == 0 && sub.Bytes[2] == 0)
                        peer.m_bLoopsForever = true;
                }
            peer.m_images.push_back(std::move(image));
        }
        for (int e = 0; e < gif->ExtensionBlockCount; ++e)
            if (gif->ExtensionBlocks[e].Function == COMMENT_EXT_FUNC_CODE)
                peer.m_strComment.append(
                    reinterpret_cast<const char*>(gif->ExtensionBlocks[e].Bytes),
                    static_cast<std::size_t>(gif->ExtensionBlocks[e].ByteCount));
    }
    DGifCloseFile(gif, &error);
    return peer;
}

// What another program might write: options giflib lets us choose.
struct CPeerImageSpec {
    Bytes m_indices;   // rows top-down, one index a pixel
    int m_nDelay = -1; // -1: no graphic control extension before the image
    bool m_bInterlaced = false;
    int m_nLocalColours = 0;                                    // 0: no local table
    int m_nLeft = 0, m_nTop = 0, m_nWidth = -1, m_nHeight = -1; // -1: the screen's
};

struct CPeerGifLayout {
    int m_nWidth = 0, m_nHeight = 0;
    int m_nGlobalColours = 2; // 0: no global table
    int m_nColourResolution = 8;
    bool m_bWhiteFirst = false; // the table lists white before black
    std::string m_strLeadingComment;
    bool m_bLoopBlock = false;
    std::vector<CPeerImageSpec> m_images;
};

inline ColorMapObject* MakeColourMap(int count, bool whiteFirst) {
    std::vector<GifColorType> colours(static_cast<std::size_t>(count), GifColorType{128, 0, 0});
    colours[0] = whiteFirst ? GifColorType{255, 255, 255} : GifColorType{0, 0, 0};
    colours[1] = whiteFirst ? GifColorType{0, 0, 0} : GifColorType{255, 255, 255};
    return GifMakeMapObject(count, colours.data());
}

inline Bytes EncodeWithGiflib(const CPeerGifLayout& layout) {
    Bytes file;
    int error = 0;
    GifFileType* gif = EGifOpen(&file, WriteToMemory, &error);
    if (!gif)
        return {};
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = layout.m_nGlobalColours
                                 ? MakeColourMap(layout.m_nGlobalColours, layout.m_bWhiteFirst)
                                 : nullptr;
    bool ok = EGifPutScreenDesc(gif, layout.m_nWidth, layout.m_nHeight, layout.m_nColourResolution,
                                0, global) == GIF_OK;
    if (ok && !layout.m_strLeadingComment.empty())
        ok = EGifPutComment(gif, layout.m_strLeadingComment.c_str()) == GIF_OK;
    if (ok && layout.m_bLoopBlock) {
        static unsigned char loop[3] = {1, 0, 0};
        ok = EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
             EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK &&
             EGifPutExtensionBlock(gif, 3, loop) == GIF_OK &&
             EGifPutExtensionTrailer(gif) == GIF_OK;
    }
    for (const CPeerImageSpec& image : layout.m_images) {
        if (!ok)
            break;
        if (image.m_nDelay >= 0) {
            GraphicsControlBlock gcb{DISPOSE_BACKGROUND, false, image.m_nDelay,
                                     NO_TRANSPARENT_COLOR};
            GifByteType extension[4];
            EGifGCBToExtension(&gcb, extension);
            ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK;
        }
        const int width = image.m_nWidth < 0 ? layout.m_nWidth : image.m_nWidth;
        const int height = image.m_nHeight < 0 ? layout.m_nHeight : image.m_nHeight;
        ColorMapObject* local = image.m_nLocalColours
                                    ? MakeColourMap(image.m_nLocalColours, layout.m_bWhiteFirst)
                                    : nullptr;
        ok = ok && EGifPutImageDesc(gif, image.m_nLeft, image.m_nTop, width, height,
                                    image.m_bInterlaced, local) == GIF_OK;
        GifFreeMapObject(local);
        // An interlaced image is sent in its four passes; giflib leaves the order to us.
        std::vector<int> rows;
        if (image.m_bInterlaced) {
            static const int START[4] = {0, 4, 2, 1};
            static const int STEP[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = START[pass]; y < height; y += STEP[pass])
                    rows.push_back(y);
        } else {
            for (int y = 0; y < height; ++y)
                rows.push_back(y);
        }
        Bytes line(static_cast<std::size_t>(width));
        for (int y : rows) {
            std::copy_n(image.m_indices.begin() + static_cast<std::ptrdiff_t>(y) * width, width,
                        line.begin());
            ok = ok && EGifPutLine(gif, line.data(), width) == GIF_OK;
        }
    }
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    GifFreeMapObject(global);
    return ok ? file : Bytes{};
}

} // namespace giftest
