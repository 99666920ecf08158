// Fuzzes the GIF reader. Beyond not crashing: a frame it gives back has its spare row bits
// 0, a status once given stays, and every file it accepts survives our writer and reader
// with the same frames and delays.
#include "GifReader.h"
#include "GifWriter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Inputs and work are capped so each run stays quick: a screen of 1024 × 1024 makes every
// frame a megapixel. Inputs up to 2 MB hold many such frames; eight of them are read a run
// (more made ten runs a second of a 10-minute run).
constexpr std::size_t MAX_INPUT_BYTES = 2 * 1024 * 1024;
constexpr std::size_t MAX_PIXELS = 8 * 1024 * 1024;
// The first read pulls the file through a stream in pieces of this many bytes, as the
// document does; the second takes it whole from memory.
constexpr std::size_t STREAM_PIECE = 1000;

struct CFrameRead {
    std::vector<std::uint8_t> m_bits;
    int m_nDelay;
};

void Check(bool condition) {
    if (!condition)
        std::abort();
}

// Reads frames until the reader stops or the pixel budget is spent; true when the trailer
// was reached.
bool ReadAll(const std::uint8_t* data, std::size_t size, bool stream, int& width, int& height,
             std::vector<CFrameRead>& frames) {
    std::size_t pos = 0;
    CGifReader reader = stream ? CGifReader([&](std::uint8_t* out, std::size_t count) {
        const std::size_t n = std::min({count, STREAM_PIECE, size - pos});
        if (n)
            std::memcpy(out, data + pos, n);
        pos += n;
        return n;
    })
                               : CGifReader(data, size);
    const EGifReadStatus screen = reader.ReadScreen();
    if (screen != GIF_READ_OK) {
        Check(reader.ReadScreen() == screen);
        return false;
    }
    width = reader.GetWidth();
    height = reader.GetHeight();
    Check(width >= 1 && width <= 1024 && height >= 1 && height <= 1024);
    const std::size_t stride = (static_cast<std::size_t>(width) + 15) / 16 * 2;
    Check(reader.GetFrameBytes() == stride * static_cast<std::size_t>(height));
    const std::size_t pixels = static_cast<std::size_t>(width) * height;
    for (std::size_t spent = 0; spent + pixels <= MAX_PIXELS; spent += pixels) {
        CFrameRead frame{std::vector<std::uint8_t>(reader.GetFrameBytes(), 0), 0};
        const EGifReadStatus status =
            reader.ReadFrame(frame.m_bits.data(), frame.m_bits.size(), frame.m_nDelay);
        if (status != GIF_READ_OK) {
            Check(reader.GetStatus() == status);
            Check(reader.ReadFrame(frame.m_bits.data(), frame.m_bits.size(), frame.m_nDelay) ==
                  status);
            return status == GIF_READ_END;
        }
        Check(frame.m_nDelay >= 0 && frame.m_nDelay <= 0xFFFF);
        if (width % 8 != 0)
            for (int y = 0; y < height; ++y)
                Check((frame.m_bits[static_cast<std::size_t>(y) * stride +
                                    static_cast<std::size_t>(width / 8)] &
                       (0xFFu >> (width % 8))) == 0);
        frames.push_back(std::move(frame));
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > MAX_INPUT_BYTES)
        return 0;
    int width = 0;
    int height = 0;
    std::vector<CFrameRead> frames;
    if (!ReadAll(data, size, true, width, height, frames))
        return 0;

    std::vector<std::uint8_t> file;
    CGifWriter writer(width, height, [&file](const std::uint8_t* bytes, std::size_t count) {
        file.insert(file.end(), bytes, bytes + count);
        return true;
    });
    for (const CFrameRead& frame : frames)
        Check(writer.AddFrame(frame.m_bits.data(), frame.m_bits.size(), frame.m_nDelay) ==
              GIF_WRITE_OK);
    Check(writer.Finish() == GIF_WRITE_OK);

    int widthAgain = 0;
    int heightAgain = 0;
    std::vector<CFrameRead> again;
    Check(ReadAll(file.data(), file.size(), false, widthAgain, heightAgain, again));
    Check(widthAgain == width && heightAgain == height && again.size() == frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i)
        Check(again[i].m_bits == frames[i].m_bits && again[i].m_nDelay == frames[i].m_nDelay);
    return 0;
}
