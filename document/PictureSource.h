// Pictures from outside that become frames: a colour GIF, pictures the shell decodes (PNG,
// JPEG, BMP), a numbered sequence of them. All have one size; each may carry a time
// exposure. CGifPictures is the GIF kind, drawn into full frames by the compositor.
#pragma once

#include "GifCompositor.h"
#include "RgbPicture.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CPictureSource {
public:
    virtual ~CPictureSource() = default;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual int GetFrameCount() const = 0;
    // Picture i at the source's size, and its time exposure in hundredths of a second (0:
    // the document's default). Cheapest in order. Throws CArchiveException with the text
    // for the user when the picture cannot be read.
    virtual void ReadPicture(int i, CRgbPicture& picture, int& time) = 0;
    // Bytes of the files the pictures come from, for the document's size check; nothing
    // when that is not known.
    virtual std::optional<std::uint64_t> GetInputBytes() const = 0;
};

// A GIF file's frames, composited. A two-colour file (every colour table of two entries)
// comes out in black and white by the darker-is-black rule; any other in its colours.
class CGifPictures : public CPictureSource {
public:
    // Walks the whole file in bytes; throws CArchiveException(badFormat) with "Unexpected
    // file format." and the reason when it cannot be read.
    explicit CGifPictures(std::vector<std::uint8_t> bytes);
    // The same over a file pulled from input, which rewind starts again from its first byte;
    // walked, never held whole. bytes: its length, when known.
    CGifPictures(GifInput input, std::function<bool()> rewind, std::optional<std::uint64_t> bytes);
    // A stream that cannot be read again: head (bytes already taken from it), then rest;
    // what is read is kept for the walks after the first (refused past 1 GiB).
    static std::unique_ptr<CGifPictures> ReadStream(std::vector<std::uint8_t> head, GifInput rest);
    // The GIF file at path: a file walked where it lies, a pipe or FIFO as ReadStream.
    static std::unique_ptr<CGifPictures> ReadFile(const std::string& path);

    bool IsTwoColour() const { return m_compositor.IsTwoColour(); }
    int GetWidth() const override { return m_compositor.GetWidth(); }
    int GetHeight() const override { return m_compositor.GetHeight(); }
    int GetFrameCount() const override { return m_compositor.GetFrameCount(); }
    void ReadPicture(int i, CRgbPicture& picture, int& time) override;
    std::optional<std::uint64_t> GetInputBytes() const override { return m_nBytes; }

private:
    CGifCompositor m_compositor;
    std::optional<std::uint64_t> m_nBytes;
};
