// Fuzzes the compositor of any GIF. Beyond not crashing: every frame it draws has the
// screen's size, a status once given stays, and a two-colour file's frames drawn in two
// tones have only black and white.
#include "GifCompositor.h"

#include <cstdlib>

namespace {

constexpr std::size_t MAX_INPUT_BYTES = 2 * 1024 * 1024;
// A frame of 1024 x 1024 is three megabytes of canvas; a run draws a few of them.
constexpr std::size_t MAX_PIXELS = 8 * 1024 * 1024;

void Check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > MAX_INPUT_BYTES)
        return 0;
    CGifCompositor compositor;
    if (compositor.Scan(data, size) != GIF_READ_OK)
        return 0;
    const int width = compositor.GetWidth();
    const int height = compositor.GetHeight();
    Check(width >= 1 && width <= 1024 && height >= 1 && height <= 1024);
    const std::size_t pixels = static_cast<std::size_t>(width) * height;
    const bool twoTone = compositor.IsTwoColour();
    CRgbPicture picture;
    for (std::size_t spent = 0; spent + pixels <= MAX_PIXELS; spent += pixels) {
        const EGifReadStatus status = compositor.ComposeNext(picture, twoTone);
        if (status != GIF_READ_OK) {
            Check(compositor.ComposeNext(picture, twoTone) == status);
            break;
        }
        Check(picture.m_nWidth == width && picture.m_nHeight == height &&
              picture.m_rgb.size() == pixels * 3);
        if (twoTone)
            for (std::uint8_t byte : picture.m_rgb)
                Check(byte == 0 || byte == 0xFF);
    }
    return 0;
}
