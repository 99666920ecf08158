#include "PictureDecoder.h"

#include "DocumentBudget.h"

#include <QImageReader>

#include <algorithm>
#include <cstring>

namespace {

// Readers that fill in what is missing: a whole JPEG ends with its end-of-image marker and a
// whole GIF with its trailer, which some writers follow with a little padding.
constexpr qint64 TAIL = 1024;

QByteArray ReadTail(QIODevice& device) {
    if (device.isSequential())
        return {};
    const qint64 start = std::max<qint64>(0, device.size() - TAIL);
    const qint64 back = device.pos();
    if (!device.seek(start))
        return {};
    const QByteArray tail = device.read(device.size() - start);
    device.seek(back);
    return tail;
}

// Whether the picture's data end as a whole picture of its kind does. Readers that ask for
// exactly what they need (PNG, BMP) have asked for more than there is when it is cut short.
bool EndsWhole(QIODevice& device, const CWatchedDevice& watched, const QByteArray& kind) {
    if (watched.HasReadPastEnd())
        return false;
    if (kind == "png" || kind == "bmp")
        return !watched.HasAskedPastEnd();
    if (device.isSequential())
        return true; // nothing more can be looked at
    if (kind == "jpeg" || kind == "jpg")
        return ReadTail(device).contains("\xFF\xD9");
    if (kind == "gif") {
        QByteArray tail = ReadTail(device);
        while (tail.endsWith('\0'))
            tail.chop(1);
        return tail.endsWith(';');
    }
    return true;
}

// The readers of raster pictures; a drawing (SVG) or anything else a plugin may add is not
// taken, whatever the data claim to be.
bool IsRasterReader(const QByteArray& kind) {
    for (const char* name : {"png", "bmp", "jpeg", "jpg", "gif", "tiff", "tif", "webp"})
        if (kind == name)
            return true;
    return false;
}

// A reader of the named kind only, or, with no name, of whatever raster kind the content is.
void SetUpReader(QImageReader& reader, const QByteArray& format) {
    reader.setAutoDetectImageFormat(format.isEmpty());
    reader.setDecideFormatFromContent(format.isEmpty());
}

} // namespace

CWatchedDevice::CWatchedDevice(QIODevice& inner, CDecodeWatch* watch)
    : m_inner(inner), m_pWatch(watch) {
    // Unbuffered, so that every read the decoder asks for comes here as it is.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    if (!m_inner.isSequential())
        QIODevice::seek(m_inner.pos());
}

bool CWatchedDevice::seek(qint64 pos) {
    return m_inner.seek(pos) && QIODevice::seek(pos);
}

qint64 CWatchedDevice::readData(char* data, qint64 maxSize) {
    if (m_pWatch && m_pWatch->m_bCancel.load())
        return -1;
    if (!m_inner.isSequential() && m_inner.pos() + maxSize > m_inner.size())
        m_bAskedPastEnd = true;
    const qint64 got = m_inner.read(data, maxSize);
    if (maxSize > 0 && got <= 0)
        m_bPastEnd = true;
    if (got > 0 && m_pWatch)
        m_pWatch->m_nBytesRead.store(m_inner.pos());
    return got;
}

std::uint64_t GetImageBytes(QSize size, QImage::Format format) {
    const int depth =
        format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
    // Rows are padded to 4 bytes.
    const std::uint64_t row = (static_cast<std::uint64_t>(size.width()) * depth + 31) / 32 * 4;
    return row * static_cast<std::uint64_t>(size.height());
}

QSize MeasurePicture(QIODevice& device, const QByteArray& format) {
    QImageReader reader(&device, format);
    SetUpReader(reader, format);
    return reader.canRead() && IsRasterReader(reader.format()) ? reader.size() : QSize();
}

namespace {

EDecodeStatus DecodeWatched(QIODevice& device, CWatchedDevice& watched, const QByteArray& format,
                            const CDecodeLimits& limits, QImage& image, QString& error) {
    QImageReader reader(&watched, format);
    SetUpReader(reader, format);
    // Turning the picture as its metadata says would make a second image of it.
    reader.setAutoTransform(false);
    if (!reader.canRead() || !IsRasterReader(reader.format())) {
        error = reader.errorString();
        return DECODE_UNREADABLE;
    }
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) {
        error = reader.errorString();
        return DECODE_UNREADABLE;
    }
    error = QObject::tr("The picture is %1 x %2 pixels").arg(size.width()).arg(size.height());
    if (size.width() > limits.m_nMaxSide || size.height() > limits.m_nMaxSide)
        return DECODE_TOO_LARGE;

    // The memory rule of documents from outside: what no honest picture of these bytes needs
    // is refused, as is what the machine cannot give.
    const QImage::Format nFormat = reader.imageFormat();
    const std::uint64_t pixels = static_cast<std::uint64_t>(size.width()) * size.height();
    const std::uint64_t need =
        GetImageBytes(size, nFormat) + pixels * limits.m_nExtraBitsPerPixel / 8;
    const std::uint64_t bytes =
        device.isSequential() ? 0 : static_cast<std::uint64_t>(device.size());
    if ((need > DOCUMENT_PLAIN_LIMIT && need > bytes * DOCUMENT_EXPANSION_LIMIT) ||
        need > GetAvailableMemory())
        return DECODE_TOO_MUCH_MEMORY;
    error.clear();

    // An image of the size and kind the reader will make is taken as it is: this is the
    // reader's own allocation limit. A reader that wants another kind allocates for itself
    // within Qt's default limit.
    if (nFormat != QImage::Format_Invalid) {
        image = QImage(size, nFormat);
        if (image.isNull())
            return DECODE_TOO_MUCH_MEMORY;
    }
    // Looking for the kind and the size may peek past the end; only the decoding counts. A
    // reader that was told the kind reads no further than the picture does.
    const QByteArray kind = reader.format();
    QImageReader named;
    QImageReader* decoder = &reader;
    if (format.isEmpty() && !watched.isSequential() && watched.seek(0)) {
        named.setDevice(&watched);
        named.setFormat(kind);
        SetUpReader(named, kind);
        named.setAutoTransform(false);
        decoder = &named;
    }
    watched.ResetPastEnd();
    const bool bRead = decoder->read(&image);
    if (!bRead || image.size() != size || !EndsWhole(device, watched, kind)) {
        error =
            bRead ? QObject::tr("The picture ends before its last pixel") : decoder->errorString();
        image = {};
        return DECODE_DAMAGED;
    }
    return DECODE_OK;
}

} // namespace

EDecodeStatus DecodePicture(QIODevice& device, const QByteArray& format,
                            const CDecodeLimits& limits, QImage& image, QString& error,
                            CDecodeWatch* watch) {
    image = {};
    error.clear();
    CWatchedDevice watched(device, watch);
    const EDecodeStatus nStatus = DecodeWatched(device, watched, format, limits, image, error);
    // A stop makes every read fail; whatever that led to, it was the stop.
    if (watch && watch->m_bCancel.load()) {
        image = {};
        return DECODE_CANCELLED;
    }
    return nStatus;
}
