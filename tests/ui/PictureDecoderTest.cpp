// Pictures from outside decoded within bounds: whole pictures of each raster kind come in,
// pictures cut short are reported, headers that claim too much are refused before anything
// is decoded, drawings are not taken, Qt's process-wide allocation limit is never changed,
// and the picture files the import reads are measured first.
#include "PictureDecoder.h"
#include "BackgroundWork.h"
#include "DC.h"
#include "EncodedPicture.h"
#include "PictureFiles.h"
#include "TavimoroDoc.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImageReader>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <thread>

namespace {

// Bitwise CRC-32 with the reflected polynomial 0xEDB88320, seeded and finished with all ones, as
// each PNG chunk carries over its type and data.
std::uint32_t Crc32(const QByteArray& bytes) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (const char c : bytes) {
        crc ^= static_cast<std::uint8_t>(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

// Writes v big-endian, most significant byte first, as PNG lengths, sizes and CRCs are stored.
QByteArray Be32(std::uint32_t v) {
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>(v >> (24 - 8 * i));
    return out;
}

// A PNG chunk: the data length, then the type and data, then the CRC of the type and data only;
// the length itself is not covered by the CRC.
QByteArray Chunk(const char* type, const QByteArray& data) {
    const QByteArray body = QByteArray(type) + data;
    return Be32(static_cast<std::uint32_t>(data.size())) + body + Be32(Crc32(body));
}

// A PNG of 8-bit samples whose rows are all zero bytes (black): colourType 0 grey, 2 RGB.
// rows limits the rows actually stored (fewer: a header that claims more than the data).
QByteArray ZeroPng(int width, int height, int colourType, int rows) {
    // Each stored row is one filter byte (0, none) followed by width × channels zero samples.
    // Storing fewer rows than height leaves the header promising more data than the stream holds.
    const int channels = colourType == 2 ? 3 : 1;
    const QByteArray raw(static_cast<qsizetype>(width * channels + 1) * rows, '\0');
    // After width and height comes bit depth 8, then the colour type, then compression, filter and
    // interlace methods, all 0.
    QByteArray ihdr = Be32(width) + Be32(height);
    ihdr += QByteArray::fromRawData("\x08", 1);
    ihdr += static_cast<char>(colourType);
    ihdr += QByteArray(3, '\0');
    // qCompress puts a 4-byte length in front of the zlib stream; mid(4) drops it, so IDAT holds
    // the bare zlib stream PNG expects.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", ihdr) +
           Chunk("IDAT", qCompress(raw, 9).mid(4)) + Chunk("IEND", {});
}

// A picture with detail everywhere, so that a cut anywhere loses pixels.
QImage Detailed() {
    QImage image(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 37 + y * 11) & 255, (x ^ y) * 4 & 255, (x * y) & 255));
    return image;
}

EDecodeStatus Decode(const QByteArray& bytes, const QByteArray& format, int maxSide, QImage& image,
                     QString& error) {
    // The copy gives QBuffer a non-const array to read from, and it lives until decoding ends.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    CDecodeLimits limits;
    limits.m_nMaxSide = maxSide;
    limits.m_nExtraBitsPerPixel = 26;
    return DecodePicture(buffer, format, limits, image, error);
}

} // namespace

class CPictureDecoderTest : public QObject {
    Q_OBJECT

private slots:
    void eachInputEndsAsItShould_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<int>("status");
        const QImage picture = Detailed();
        const QByteArray png = Encode(picture, "PNG");
        const QByteArray jpeg = Encode(picture, "JPEG");
        // Qt writes no GIF; ours does.
        QTemporaryDir dir;
        CTavimoroDoc doc;
        // The document is sized to match Detailed(), so the gif row passes the same 64 × 48 check
        // as the others.
        doc.SetAnimSize(64, 48);
        doc.OnNewDocument();
        doc.GetFrameDC(0)->SetPixel(63, 47, CR_BLACK);
        QVERIFY(doc.ExportGif(dir.filePath("a.gif").toStdString()).IsOk());
        QFile gifFile(dir.filePath("a.gif"));
        QVERIFY(gifFile.open(QIODevice::ReadOnly));
        const QByteArray gif = gifFile.readAll();
        QTest::newRow("png") << png << QByteArray() << int(DECODE_OK);
        QTest::newRow("png named") << png << QByteArray("png") << int(DECODE_OK);
        QTest::newRow("jpeg") << jpeg << QByteArray() << int(DECODE_OK);
        QTest::newRow("bmp") << Encode(picture, "BMP") << QByteArray("bmp") << int(DECODE_OK);
        // The GIF rows are only added when this Qt build can read GIF.
        if (QImageReader::supportedImageFormats().contains("gif"))
            QTest::newRow("gif") << gif << QByteArray("gif") << int(DECODE_OK);
        QTest::newRow("png cut short")
            << png.left(png.size() * 2 / 3) << QByteArray() << int(DECODE_DAMAGED);
        QTest::newRow("jpeg cut short")
            << jpeg.left(jpeg.size() * 2 / 3) << QByteArray() << int(DECODE_DAMAGED);
        QTest::newRow("jpeg without its last bytes")
            << jpeg.left(jpeg.size() - 2) << QByteArray() << int(DECODE_DAMAGED);
        const QByteArray bmp = Encode(picture, "BMP");
        QTest::newRow("bmp cut short")
            << bmp.left(bmp.size() * 2 / 3) << QByteArray("bmp") << int(DECODE_DAMAGED);
        if (QImageReader::supportedImageFormats().contains("gif"))
            QTest::newRow("gif cut short")
                << gif.left(gif.size() - 8) << QByteArray() << int(DECODE_DAMAGED);
        // 16385 is one pixel over the 16384 side limit the test passes to Decode.
        QTest::newRow("side over the limit")
            << ZeroPng(16385, 1, 0, 1) << QByteArray() << int(DECODE_TOO_LARGE);
        // 1 GB of pixels, and more for the DIB, from a few hundred bytes.
        QTest::newRow("more memory than the bytes hold")
            << ZeroPng(16000, 16000, 2, 4) << QByteArray("png") << int(DECODE_TOO_MUCH_MEMORY);
        QTest::newRow("a drawing")
            << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20000\" "
                          "height=\"20000\"><rect width=\"20000\" height=\"20000\"/></svg>")
            << QByteArray() << int(DECODE_UNREADABLE);
        // A named format is taken as given rather than sniffed, so BMP bytes under "png" cannot be
        // read.
        QTest::newRow("a BMP offered as PNG")
            << Encode(picture, "BMP") << QByteArray("png") << int(DECODE_UNREADABLE);
        QTest::newRow("nothing") << QByteArray() << QByteArray() << int(DECODE_UNREADABLE);
    }
    void eachInputEndsAsItShould() {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, format);
        QFETCH(int, status);
        QImage image;
        QString error;
        QElapsedTimer clock;
        clock.start();
        // Every row runs through the same 16384 side limit.
        const int got = int(Decode(bytes, format, 16384, image, error));
        QVERIFY2(got == status, qPrintable(QString("%1: %2").arg(got).arg(error)));
        // The one-second bound means the refusals happen from the header alone, before any pixels
        // are allocated or inflated.
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        // A failed decode must leave the image null, so callers need not clear a partial picture.
        if (status == DECODE_OK) {
            QCOMPARE(image.size(), QSize(64, 48));
            QVERIFY(error.isEmpty());
        } else {
            QVERIFY(image.isNull());
        }
    }

    void aPictureBeyondQtsOwnLimitDecodesAndTheLimitStays() {
        // 6000 x 6000 RGB: 144 MB as Qt holds it, over Qt's default limit, but a few hundred
        // KB of bytes may well be that.
        const QByteArray png = ZeroPng(6000, 6000, 2, 6000);
        // Qt's limit is in megabytes, and 0 turns it off. 6000 × 6000 × 4 bytes is 144,000,000,
        // the 144 compared below.
        const int limit = QImageReader::allocationLimit();
        QImage image;
        QString error;
        QCOMPARE(int(Decode(png, "png", 16384, image, error)), int(DECODE_OK));
        QCOMPARE(image.size(), QSize(6000, 6000));
        // Every row is stored here, so the whole picture decodes; the zero samples make the far
        // corner black.
        QCOMPARE(image.pixel(5999, 5999), qRgb(0, 0, 0));
        QCOMPARE(QImageReader::allocationLimit(), limit);
        // Anyone else reading it still meets Qt's limit.
        QCOMPARE(QImage::fromData(png, "PNG").isNull(), limit > 0 && limit < 144);
    }

    void aStopEndsTheDecodingAtItsNextRead() {
        const QByteArray png = Encode(Detailed(), "PNG");
        QByteArray copy = png;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        CDecodeWatch watch;
        // The stop is set before the call, so the first read sees it and returns DECODE_CANCELLED
        // with no image.
        watch.m_bCancel = true;
        QImage image;
        QString error;
        QCOMPARE(int(DecodePicture(buffer, "png", {}, image, error, &watch)),
                 int(DECODE_CANCELLED));
        QVERIFY(image.isNull());
    }

    void workInTheBackgroundEndsOrIsCancelled() {
        QWidget window;
        std::atomic<bool> cancel{false};
        int result = 0;
        QVERIFY(RunInBackground(
            &window, "Working", cancel, [] { return 0; }, [&] { result = 42; }));
        QCOMPARE(result, 42);
        QVERIFY(!cancel);

        // Cancel in the dialog, once it shows: the work is told, ends, and the answer is no.
        bool bClicked = false;
        QTimer poll;
        // Every 20 ms the timer looks for a visible progress dialog among the top-level widgets
        // and cancels it the first time it finds one.
        connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QProgressDialog*>(widget);
                    dialog && dialog->isVisible() && !bClicked) {
                    bClicked = true;
                    dialog->cancel();
                }
        });
        poll.start(20);
        QElapsedTimer clock;
        clock.start();
        bool bEnded = false;
        QVERIFY(!RunInBackground(
            &window, "Working", cancel, [] { return 100; },
            [&] {
                // The work only ends when the dialog's cancel reaches the shared flag. The
                // 20-second cap only stops a hang, and the 5-second check below shows the cancel,
                // not the cap, ended it.
                while (!cancel && clock.elapsed() < 20000)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                bEnded = true;
            }));
        QVERIFY(bClicked);
        QVERIFY(bEnded);
        QVERIFY(cancel);
        QVERIFY(clock.elapsed() < 5000);

        // What the work throws comes out here.
        cancel = false;
        // An exception thrown by the work comes out of RunInBackground on the calling thread.
        QVERIFY_THROWS_EXCEPTION(std::bad_alloc, RunInBackground(
                                                     &window, "Working", cancel, [] { return 0; },
                                                     [] { throw std::bad_alloc(); }));
    }

    void pictureFilesAreMeasuredBeforeTheyAreDecoded() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A header of 5000 x 4000 with one row of data: measured, the document's own size
        // rule refuses it; decoded, it would be damaged.
        const QString big = dir.filePath("big.png");
        QFile file(big);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ZeroPng(5000, 4000, 2, 1));
        file.close();
        // CQtPictureFiles reads the size from the header alone. With only one row stored, a full
        // decode would report damage, yet the size check comes first and refuses the picture.
        CQtPictureFiles source({QFile::encodeName(big)});
        QCOMPARE(source.GetWidth(), 5000);
        QCOMPARE(source.GetHeight(), 4000);
        CTavimoroDoc doc;
        QCOMPARE(QString::fromStdString(doc.CanTakePictures(source, 1).m_strMessage),
                 "The picture is 5000 x 4000 pixels; an animation is 1 to 1024 pixels on each "
                 "side.");
    }

    void aPictureFileCutShortIsReportedByName() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray jpeg = Encode(Detailed(), "JPEG");
        const QString cut = dir.filePath("cut.jpg");
        QFile file(cut);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Only the first half of the JPEG is written, so the file ends mid-picture.
        file.write(jpeg.left(jpeg.size() / 2));
        file.close();
        CQtPictureFiles source({QFile::encodeName(cut)});
        CTavimoroDoc doc;
        // The failure message names the file and says it was cut short, and the document keeps no
        // frames from a failed open.
        const CFileResult result = doc.OpenPictures(source, nullptr, cut.toStdString());
        QVERIFY(!result.IsOk());
        QVERIFY2(QString::fromStdString(result.m_strMessage).contains(cut),
                 result.m_strMessage.c_str());
        QVERIFY2(QString::fromStdString(result.m_strMessage).contains("cut short"),
                 result.m_strMessage.c_str());
        QCOMPARE(doc.GetFrameCount(), 0);
    }
};

QTEST_MAIN(CPictureDecoderTest)
#include "PictureDecoderTest.moc"
