#include "ClipboardBridge.h"

#include "BmpCodec.h"
#include "DibHeader.h"
#include "FrameClip.h"
#include "MonoPicture.h"

#include <QBuffer>
#include <QByteArray>
#include <QClipboard>
#include <QImageReader>
#include <QMimeData>
#include <QStringList>

#include <algorithm>
#include <cstring>

namespace {

bool IsTooLarge(QSize size) {
    return size.width() > DIB_MAX_SIDE || size.height() > DIB_MAX_SIDE;
}

// Straight colour over white paper.
std::uint8_t OverWhite(int channel, int alpha) {
    return static_cast<std::uint8_t>((channel * alpha + 255 * (255 - alpha) + 127) / 255);
}

// Raster types in the order they are taken, with Qt's name for their reader. BMP comes first:
// it is the file form of the DIB, which this program and others put there.
struct CRasterType {
    const char* m_pszMime;
    const char* m_pszReader;
};
constexpr CRasterType RASTER_TYPES[] = {
    {"image/bmp", "bmp"},   {"image/x-bmp", "bmp"}, {"image/x-ms-bmp", "bmp"},
    {"image/png", "png"},   {"image/jpeg", "jpeg"}, {"image/gif", "gif"},
    {"image/tiff", "tiff"}, {"image/webp", "webp"},
};

// Rows converted at a time: the stop and the progress are looked at between them.
constexpr int ROWS_PER_STEP = 64;

// A BMP file whose DIB is packed, uncompressed 24 bits: the DIB itself, with nothing decoded.
// Empty for any other BMP, which Qt's reader takes instead.
std::vector<std::uint8_t> PackedDibOf(const QByteArray& file) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(file.constData());
    const auto size = static_cast<std::size_t>(file.size());
    CDibHeader header;
    if (size <= BMP_FILE_HEADER_SIZE || ReadLe16(data) != 0x4D42 ||
        ReadDibHeader(data + BMP_FILE_HEADER_SIZE, size - BMP_FILE_HEADER_SIZE, header) !=
            DIB_HEADER_OK ||
        header.m_nHeaderSize > size ||
        ReadLe32(data + 10) !=
            BMP_FILE_HEADER_SIZE + header.m_nHeaderSize + std::uint64_t{header.m_nColoursUsed} * 4)
        return {};
    return {data + BMP_FILE_HEADER_SIZE, data + size};
}

EDibStatus ToDibStatus(EDecodeStatus nStatus) {
    switch (nStatus) {
    case DECODE_OK:
        return DIB_OK;
    case DECODE_TOO_LARGE:
    case DECODE_TOO_MUCH_MEMORY:
        return DIB_TOO_LARGE;
    default:
        return DIB_NO_DATA;
    }
}

// The image as a DIB, a band of rows at a time, so that no second full-size copy is made.
EDibStatus ConvertToDib(const QImage& image, std::vector<std::uint8_t>& dib, CDecodeWatch* watch) {
    dib.clear();
    if (image.isNull())
        return DIB_NO_DATA;
    if (IsTooLarge(image.size()))
        return DIB_TOO_LARGE;
    const int w = image.width();
    const int h = image.height();
    const std::size_t stride = GetRgb24Stride(w);
    dib.assign(DIB_HEADER_SIZE + stride * static_cast<std::size_t>(h), 0);
    WriteDibHeader(dib.data(), w, h);
    if (watch)
        watch->m_nRowCount.store(h);
    for (int top = 0; top < h; top += ROWS_PER_STEP) {
        if (watch && watch->m_bCancel.load()) {
            dib.clear();
            return DIB_NO_DATA;
        }
        const int rows = std::min(ROWS_PER_STEP, h - top);
        const QImage band = image.copy(0, top, w, rows).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < rows; ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(band.constScanLine(y));
            std::uint8_t* out =
                dib.data() + DIB_HEADER_SIZE + static_cast<std::size_t>(h - 1 - top - y) * stride;
            for (int x = 0; x < w; ++x, out += 3) {
                const int a = qAlpha(in[x]);
                out[0] = OverWhite(qBlue(in[x]), a);
                out[1] = OverWhite(qGreen(in[x]), a);
                out[2] = OverWhite(qRed(in[x]), a);
            }
        }
        if (watch)
            watch->m_nRowsDone.store(top + rows);
    }
    return DIB_OK;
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
    return ConvertToDib(image, dib, nullptr);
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

bool IsOwnClipboardData(const QMimeData* mime) {
    // Another program's data come as one of Qt's own subclasses, converted on request.
    return mime && std::strcmp(mime->metaObject()->className(), "QMimeData") == 0;
}

CClipboardPicture TakeClipboardPicture(const QMimeData* mime, bool bOwnData) {
    CClipboardPicture picture;
    if (!mime)
        return picture;
    // An image of our own is already decoded and bounded; asking for its encoded form would
    // only encode it again.
    if (bOwnData && mime->hasImage()) {
        picture.m_image = qvariant_cast<QImage>(mime->imageData());
        if (!picture.m_image.isNull())
            return picture;
    }
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    const QStringList offered = mime->formats();
    for (const CRasterType& type : RASTER_TYPES) {
        const QString name = QString::fromLatin1(type.m_pszMime);
        if (!offered.contains(name, Qt::CaseInsensitive) || !readable.contains(type.m_pszReader))
            continue;
        picture.m_bytes = mime->data(name);
        if (picture.m_bytes.isEmpty())
            continue;
        picture.m_format = type.m_pszReader;
        return picture;
    }
    return picture;
}

EDibStatus DecodeClipboardPicture(const CClipboardPicture& picture, std::vector<std::uint8_t>& dib,
                                  CDecodeWatch* watch) {
    dib.clear();
    if (!picture.m_image.isNull())
        return ConvertToDib(picture.m_image, dib, watch);
    if (picture.m_bytes.isEmpty())
        return DIB_NO_DATA;
    if (picture.m_format == "bmp") {
        dib = PackedDibOf(picture.m_bytes);
        if (!dib.empty())
            return DIB_OK;
    }
    QByteArray bytes = picture.m_bytes; // shared, not copied
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // Beside the decoded image: the DIB (24 bits a pixel) and the view's two 1-bit copies.
    CDecodeLimits limits;
    limits.m_nMaxSide = DIB_MAX_SIDE;
    limits.m_nExtraBitsPerPixel = 26;
    QImage image;
    QString error;
    const EDecodeStatus nStatus =
        DecodePicture(buffer, picture.m_format, limits, image, error, watch);
    if (nStatus != DECODE_OK)
        return ToDibStatus(nStatus);
    return ConvertToDib(image, dib, watch);
}

EDibStatus ReadClipboardDib(const QMimeData* mime, std::vector<std::uint8_t>& dib, bool bOwnData) {
    return DecodeClipboardPicture(TakeClipboardPicture(mime, bOwnData), dib);
}

bool PublishFrames(QClipboard* clipboard, const std::vector<std::uint8_t>& bytes) {
    if (!clipboard || bytes.empty())
        return false;
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(FRAME_CLIP_MIME_TYPE),
                  QByteArray(reinterpret_cast<const char*>(bytes.data()),
                             static_cast<qsizetype>(bytes.size())));
    clipboard->setMimeData(mime);
    return true;
}

bool ReadClipboardFrames(const QMimeData* mime, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    const QString type = QString::fromLatin1(FRAME_CLIP_MIME_TYPE);
    if (!mime || !mime->hasFormat(type))
        return false;
    const QByteArray data = mime->data(type);
    if (data.isEmpty())
        return false;
    const auto* begin = reinterpret_cast<const std::uint8_t*>(data.constData());
    bytes.assign(begin, begin + data.size());
    return true;
}
