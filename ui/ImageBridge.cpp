/*
 * Converts raster surfaces for Qt. A colour surface is wrapped in place, while a monochrome one is
 * expanded pixel by pixel into a new image. Either function returns a null image when given the
 * wrong kind of surface.
 */
#include "ImageBridge.h"

QImage WrapColourSurface(const CBitmap& surface) {
    if (surface.IsNull() || surface.IsMonochrome())
        return {};
    return QImage(surface.GetBits(), surface.GetWidth(), surface.GetHeight(), surface.GetStride(),
                  QImage::Format_RGB32);
}

QImage MonoToImage(const CBitmap& mono, QRgb ink, QRgb paper) {
    if (mono.IsNull() || !mono.IsMonochrome())
        return {};
    QImage image(mono.GetWidth(), mono.GetHeight(), QImage::Format_RGB32);
    for (int y = 0; y < mono.GetHeight(); ++y) {
        const std::uint8_t* bits = mono.GetRow(y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < mono.GetWidth(); ++x)
            out[x] = (bits[x >> 3] & (0x80 >> (x & 7))) != 0 ? paper : ink;
    }
    return image;
}
