// Decoding pictures from outside (files, the clipboard) through Qt's image readers, bounded
// per reader: the header is measured first, the picture is refused when its sides or the
// memory it would take are beyond the caller's limits, and the image is allocated here, so
// Qt's process-wide allocation limit is neither relied on nor changed. A picture whose data
// end early is reported as damaged, not filled in. Decoding may run on any thread and can be
// stopped from another one.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QString>

#include <atomic>
#include <cstdint>

enum EDecodeStatus {
    DECODE_OK,
    // No picture Qt can read (or not of the expected kind).
    DECODE_UNREADABLE,
    // A side outside the limits.
    DECODE_TOO_LARGE,
    // More memory than the bytes can account for (see CDecodeLimits).
    DECODE_TOO_MUCH_MEMORY,
    // The data end early or do not decode.
    DECODE_DAMAGED,
    DECODE_CANCELLED,
};

struct CDecodeLimits {
    int m_nMaxSide = 1024;
    // Bits the caller makes of each pixel after decoding (for the memory rule).
    std::uint64_t m_nExtraBitsPerPixel = 0;
};

// Shared between the thread that decodes and the one that watches: how far the reading has
// come, and a request to stop.
struct CDecodeWatch {
    std::atomic<bool> m_bCancel{false};
    std::atomic<std::int64_t> m_nBytesRead{0};
    // Rows of the decoded picture that have been turned into what the caller wants.
    std::atomic<int> m_nRowsDone{0};
    std::atomic<int> m_nRowCount{0};
};

// A read-only device over another that counts what is read, fails every read once a stop
// is asked, and notes when the reader asks for more than there is (a picture cut short).
class CWatchedDevice : public QIODevice {
public:
    CWatchedDevice(QIODevice& inner, CDecodeWatch* watch);
    bool isSequential() const override { return m_inner.isSequential(); }
    qint64 size() const override { return m_inner.size(); }
    bool seek(qint64 pos) override;
    bool HasReadPastEnd() const { return m_bPastEnd; }
    // Asked for more than there is, whether or not the rest came.
    bool HasAskedPastEnd() const { return m_bAskedPastEnd; }
    void ResetPastEnd() { m_bPastEnd = m_bAskedPastEnd = false; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QIODevice& m_inner;
    CDecodeWatch* m_pWatch;
    bool m_bPastEnd = false;
    bool m_bAskedPastEnd = false;
};

// The picture's size from its header alone; invalid when there is none. format may be empty
// (the kind is told from the content).
QSize MeasurePicture(QIODevice& device, const QByteArray& format = {});

// Decodes the picture device holds (opened for reading, at its start) into image, in the
// reader's own format. error says why on failure, in the reader's words where it has them;
// for a picture too large, its size ("The picture is W x H pixels").
EDecodeStatus DecodePicture(QIODevice& device, const QByteArray& format,
                            const CDecodeLimits& limits, QImage& image, QString& error,
                            CDecodeWatch* watch = nullptr);

// Bytes of an image of size in format (4 a pixel when the format is not known).
std::uint64_t GetImageBytes(QSize size, QImage::Format format);
