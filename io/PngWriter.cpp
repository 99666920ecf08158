/*
 * Encodes a 1-bit picture as a whole PNG file in memory. EncodePng checks the arguments and owns
 * libpng's write and info structures, while WritePng does the writing under a setjmp guard. Every
 * byte libpng produces is appended to the output vector through AppendToVector, and any failure
 * leaves that vector empty.
 */
#include "PngWriter.h"

#include <png.h>

#include <csetjmp>

namespace {

// libpng's write callback: the io pointer is the vector given to png_set_write_fn, and each call's
// bytes go on its end in the order libpng produces them.
void AppendToVector(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

// The output is a vector in memory, so there is nothing to flush.
void NoFlush(png_structp) {}

// libpng reports errors by longjmp: everything this frame owns is plain data, so nothing
// is skipped that needs destroying. Greyscale without colours, else a palette of the two.
bool WritePng(png_structp png, png_infop info, const std::uint8_t* bits, int width, int height,
              int stride, const CExportColours* colours, std::vector<std::uint8_t>* out) {
    // Nonzero only when libpng longjmps back here after an error.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, out, AppendToVector, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 1,
                 colours ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (colours) {
        png_color palette[2];
        for (int i = 0; i < 2; ++i) {
            const std::uint32_t rgb = i == 0 ? colours->m_ink : colours->m_paper;
            // rgb is read as 0xRRGGBB: 0x336699 gives red 0x33, green 0x66 and blue 0x99, the
            // casts dropping the higher bytes.
            palette[i].red = static_cast<png_byte>(rgb >> 16);
            palette[i].green = static_cast<png_byte>(rgb >> 8);
            palette[i].blue = static_cast<png_byte>(rgb);
        }
        png_set_PLTE(png, info, palette, 2);
    }
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, bits + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride));
    png_write_end(png, info);
    return true;
}

bool EncodePng(const std::uint8_t* bits, int width, int height, int stride,
               const CExportColours* colours, std::vector<std::uint8_t>& out) {
    out.clear();
    // A row must hold width bits, so width 10 needs a stride of at least 2 bytes.
    if (width <= 0 || height <= 0 || stride < (width + 7) / 8)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    const bool ok = info && WritePng(png, info, bits, width, height, stride, colours, &out);
    // info is null when its creation failed, and null is passed for it then.
    png_destroy_write_struct(&png, info ? &info : nullptr);
    if (!ok)
        out.clear();
    return ok;
}

} // namespace

bool EncodeMonoPng(const std::uint8_t* bits, int width, int height, int stride,
                   std::vector<std::uint8_t>& out) {
    return EncodePng(bits, width, height, stride, nullptr, out);
}

bool EncodeTwoColourPng(const std::uint8_t* bits, int width, int height, int stride,
                        const CExportColours& colours, std::vector<std::uint8_t>& out) {
    // The default colours take the greyscale path, so the file is byte for byte EncodeMonoPng's.
    return EncodePng(bits, width, height, stride, colours.IsDefault() ? nullptr : &colours, out);
}

std::vector<std::uint8_t> EncodeMonoPng(const std::uint8_t* bits, int width, int height,
                                        int stride) {
    std::vector<std::uint8_t> out;
    // The status is not needed here: on failure out has already been emptied.
    EncodeMonoPng(bits, width, height, stride, out);
    return out;
}
