#include "ClipboardBridge.h"

#include "BmpCodec.h"
#include "DibHeader.h"
#include "MonoPicture.h"

#include <QBuffer>
#include <QByteArray>
#include <QClipboard>
#include <QImageReader>
#include <QMimeData>
#include <QStringList>

namespace {

bool IsTooLarge(QSize size) {
    return size.width() > DIB_MAX_SIDE || size.height() > DIB_MAX_SIDE;
}

// Straight colour over white paper.
std::uint8_t OverWhite(int channel, int alpha) {
    return static_cast<std::uint8_t>((channel * alpha + 255 * (255 - alpha) + 127) / 255);
}

// A decoder may need 4 bytes a pixel for the largest picture we take; Qt's default limit
// (256 MB) would refuse pictures well inside it.
constexpr int DECODE_LIMIT_MB = DIB_MAX_SIDE / 1024 * DIB_MAX_SIDE / 1024 * 4;

// The encoded image of one MIME type, when it is readable.
EDibStatus ReadEncoded(const QMimeData* mime, const QString& format,
                       std::vector<std::uint8_t>& dib) {
    QByteArray bytes = mime->data(format);
    if (bytes.isEmpty())
        return DIB_NO_DATA;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.canRead())
        return DIB_NO_DATA;
    if (IsTooLarge(reader.size()))
        return DIB_TOO_LARGE;
    QImageReader::setAllocationLimit(DECODE_LIMIT_MB);
    QImage image;
    if (!reader.read(&image))
        return DIB_NO_DATA;
    return DibFromImage(image, dib);
}

} // namespace

QImage ImageFromDib(const std::vector<std::uint8_t>& dib) {
    if (dib.size() < DIB_HEADER_SIZE)
        return {};
    // A BMP file is the DIB behind a 14-byte file header.
    QByteArray file(static_cast<qsizetype>(BMP_FILE_HEADER_SIZE), '\0');
    auto* header = reinterpret_cast<std::uint8_t*>(file.data());
    WriteLe16(header, 0x4D42);
    WriteLe32(header + 2, static_cast<std::uint32_t>(BMP_FILE_HEADER_SIZE + dib.size()));
    WriteLe32(header + 10, static_cast<std::uint32_t>(BMP_FILE_HEADER_SIZE + DIB_HEADER_SIZE));
    file.append(reinterpret_cast<const char*>(dib.data()), static_cast<qsizetype>(dib.size()));
    return QImage::fromData(file, "BMP");
}

EDibStatus DibFromImage(const QImage& image, std::vector<std::uint8_t>& dib) {
    dib.clear();
    if (image.isNull())
        return DIB_NO_DATA;
    if (IsTooLarge(image.size()))
        return DIB_TOO_LARGE;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const int w = argb.width();
    const int h = argb.height();
    const std::size_t stride = GetRgb24Stride(w);
    dib.assign(DIB_HEADER_SIZE + stride * static_cast<std::size_t>(h), 0);
    WriteDibHeader(dib.data(), w, h);
    for (int y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        std::uint8_t* out =
            dib.data() + DIB_HEADER_SIZE + static_cast<std::size_t>(h - 1 - y) * stride;
        for (int x = 0; x < w; ++x, out += 3) {
            const int a = qAlpha(in[x]);
            out[0] = OverWhite(qBlue(in[x]), a);
            out[1] = OverWhite(qGreen(in[x]), a);
            out[2] = OverWhite(qRed(in[x]), a);
        }
    }
    return DIB_OK;
}

bool PublishDib(QClipboard* clipboard, const std::vector<std::uint8_t>& dib) {
    const QImage image = ImageFromDib(dib);
    if (!clipboard || image.isNull())
        return false;
    // Qt offers an image to other programs in every format it can write: image/png,
    // image/bmp and more.
    clipboard->setImage(image);
    return true;
}

EDibStatus ReadClipboardDib(const QMimeData* mime, std::vector<std::uint8_t>& dib) {
    dib.clear();
    if (!mime)
        return DIB_NO_DATA;
    // Lossless forms first, then any other image type offered.
    QStringList formats = {"image/png", "image/bmp", "image/x-bmp"};
    for (const QString& format : mime->formats())
        if (format.startsWith("image/") && !formats.contains(format))
            formats.push_back(format);
    for (const QString& format : formats) {
        if (!mime->hasFormat(format))
            continue;
        const EDibStatus nStatus = ReadEncoded(mime, format, dib);
        if (nStatus != DIB_NO_DATA)
            return nStatus;
    }
    // An image put there by this program (or held decoded) has no bytes to measure first.
    if (mime->hasImage())
        return DibFromImage(qvariant_cast<QImage>(mime->imageData()), dib);
    return DIB_NO_DATA;
}
