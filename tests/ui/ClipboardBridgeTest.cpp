// The editor and the desktop's clipboard: a copy other programs read as an image, images
// put there by others pasted with the exact-black rule, only raster types taken, a 24-bit BMP
// taken as the DIB it holds, pictures too large refused before they are decoded, pictures
// cut short and an empty clipboard reported.
#include "ClipboardBridge.h"
#include "CanvasWidget.h"
#include "CommandIds.h"
#include "EncodedPicture.h"
#include "FrameClip.h"
#include "MainFrame.h"
#include "ShellDialogs.h"

#include <QBuffer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QTest>

namespace {

// Builds a document, main frame, canvas and view wired together, then routes every message box
// into m_messages so a test can read what would have been shown instead of waiting on a dialog.
struct CEditor {
    // The document gets its new contents before the canvas is built on it, and the view is
    // attached to the frame before its initial update runs.
    CEditor() {
        m_doc.OnNewDocument();
        m_pCanvas = new CCanvasWidget(m_doc, m_frame, &m_frame);
        m_frame.setCentralWidget(m_pCanvas);
        m_frame.AttachView(&View());
        View().OnInitialUpdate();
        ShellDialogs::CHooks hooks;
        // The hook keeps only the text and answers 1 at once; the title and the flags are ignored.
        hooks.m_messageBox = [this](const QString& text, const QString&, unsigned) {
            m_messages.push_back(text);
            return 1;
        };
        ShellDialogs::SetHooks(hooks);
    }
    // The hook captures this, so it is cleared here; a hook left in place would point at a
    // destroyed editor for the next test.
    ~CEditor() { ShellDialogs::SetHooks({}); }
    CTavimoroView& View() { return m_pCanvas->GetView(); }
    // The selection image: '#' black, '.' white.
    QStringList SelectionRows() {
        QStringList rows;
        // Reads the current floating selection, so it may only be called after a paste or a
        // selection has set m_pSelBitmap.
        const CBitmap& image = *View().m_pSelBitmap;
        for (int y = 0; y < image.GetHeight(); ++y) {
            QString row;
            for (int x = 0; x < image.GetWidth(); ++x)
                row += (image.GetRow(y)[x >> 3] >> (7 - (x & 7))) & 1 ? '.' : '#';
            rows.push_back(row);
        }
        return rows;
    }

    CTavimoroDoc m_doc;
    CMainFrame m_frame;
    CCanvasWidget* m_pCanvas = nullptr;
    QStringList m_messages;
};

// Black, dark grey, a near-black blue, see-through black and half-see-through black.
QImage MixedPicture() {
    // Row 0 holds the five test pixels. Row 1 is white except (4, 1), which is pure black, so the
    // second row also checks the far corner.
    QImage image(5, 2, QImage::Format_ARGB32);
    image.fill(Qt::white);
    image.setPixel(0, 0, qRgba(0, 0, 0, 255));
    image.setPixel(1, 0, qRgba(1, 1, 1, 255));
    image.setPixel(2, 0, qRgba(0, 0, 1, 255));
    image.setPixel(3, 0, qRgba(0, 0, 0, 0));
    image.setPixel(4, 0, qRgba(0, 0, 0, 128));
    image.setPixel(4, 1, qRgba(0, 0, 0, 255));
    return image;
}

} // namespace

class CClipboardBridgeTest : public QObject {
    Q_OBJECT

    // Qt's process-wide limit as the program started.
    int m_nQtLimit = QImageReader::allocationLimit();

private slots:
    // Runs before each test slot, so every test starts with an empty clipboard;
    // emptyClipboardSaysSo relies on this.
    void init() { QGuiApplication::clipboard()->clear(); }

    void copiedFrameReadsBackAsAnImage() {
        CEditor e;
        // The rectangle's right and bottom edges are exclusive: {10, 20, 30, 25} fills x 10..29
        // and y 20..24, which the checks at (29, 24), (30, 24) and (10, 25) confirm.
        e.m_doc.GetFrameDC(0)->FillSolidRect({10, 20, 30, 25}, CR_BLACK);
        e.View().OnCommand(ID_EDIT_COPY);
        // The whole 160 x 120 frame is copied, not only the filled rectangle.
        const QImage image = QGuiApplication::clipboard()->image();
        QCOMPARE(image.size(), QSize(160, 120));
        for (const QPoint p : {QPoint(10, 20), QPoint(29, 24)})
            QCOMPARE(image.pixelColor(p), QColor(Qt::black));
        for (const QPoint p : {QPoint(9, 20), QPoint(30, 24), QPoint(10, 25), QPoint(0, 0)})
            QCOMPARE(image.pixelColor(p), QColor(Qt::white));
        // The forms other programs ask for.
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        QVERIFY(mime && mime->hasImage());
    }

    void imagePutThereByQtPastesInTwoColours() {
        CEditor e;
        // Only an exact, opaque black becomes black. Here that is (0, 0) and (4, 1); the values
        // 1,1,1 and 0,0,1 and both alpha-reduced blacks become white, which gives the rows "#...."
        // and "....#".
        QGuiApplication::clipboard()->setImage(MixedPicture());
        e.View().OnCommand(ID_EDIT_PASTE);
        QVERIFY(e.m_messages.isEmpty());
        // The pasted picture floats at the top-left corner at its own size of 5 x 2.
        QCOMPARE(e.View().m_nTool, TOOL_FLOATING);
        QCOMPARE(e.View().m_rcSelOrig, CRect(0, 0, 5, 2));
        QCOMPARE(e.SelectionRows(), (QStringList{"#....", "....#"}));
    }

    void encodedImagesOfEveryKindAreTaken_data() {
        QTest::addColumn<QString>("mimeType");
        QTest::addColumn<QByteArray>("bytes");
        // PNG keeps alpha, so this row also sends the transparent and half-transparent blacks
        // through the encoded path.
        QTest::newRow("png") << "image/png" << Encode(MixedPicture(), "PNG");
        // BMP keeps no transparency: the same picture, opaque, in a palette.
        QImage indexed(5, 2, QImage::Format_Indexed8);
        // Index 0 (white) fills the picture and index 1 is the only pure black, placed at (0, 0)
        // and (4, 1); the other entries are close to black or grey but not exact.
        indexed.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(1, 1, 1), qRgb(0, 0, 1),
                               qRgb(128, 128, 128)});
        indexed.fill(0);
        indexed.setPixel(0, 0, 1);
        indexed.setPixel(1, 0, 2);
        indexed.setPixel(2, 0, 3);
        indexed.setPixel(4, 0, 4);
        indexed.setPixel(4, 1, 1);
        QTest::newRow("bmp, 8 bits") << "image/bmp" << Encode(indexed, "BMP");
    }
    void encodedImagesOfEveryKindAreTaken() {
        QFETCH(QString, mimeType);
        QFETCH(QByteArray, bytes);
        QMimeData mime;
        mime.setData(mimeType, bytes);
        std::vector<std::uint8_t> dib;
        // ReadClipboardDib turns the offered bytes into DIB bytes, and DecodeDib turns those into
        // the one-bit picture checked below.
        QCOMPARE(ReadClipboardDib(&mime, dib), DIB_OK);
        CMonoPicture picture;
        QCOMPARE(DecodeDib(dib.data(), dib.size(), picture), DIB_OK);
        QCOMPARE(picture.m_nWidth, 5);
        QCOMPARE(picture.m_nHeight, 2);
        // Pure black at (0, 0) and (4, 1); the grey and the blue are white.
        QCOMPARE(picture.m_bits[0] & 0xF8, 0x78);
        QCOMPARE(picture.m_bits[2] & 0xF8, 0xF0);
    }

    void tooLargeIsRefusedBeforeDecoding() {
        CEditor e;
        auto* mime = new QMimeData;
        // 16385 is one pixel past the 16384 named in the message; Format_Mono keeps the encoded
        // PNG small.
        mime->setData("image/png", Encode(QImage(16385, 1, QImage::Format_Mono), "PNG"));
        QGuiApplication::clipboard()->setMimeData(mime);
        e.View().OnCommand(ID_EDIT_PASTE);
        QCOMPARE(e.m_messages,
                 QStringList{
                     "The picture is too large to paste: its sides may be at most 16384 pixels."});
        // After a refusal the view holds no floating selection.
        QVERIFY(!e.View().m_pSelBitmap);
    }

    void onlyRasterTypesAreTaken_data() {
        QTest::addColumn<QString>("mimeType");
        QTest::addColumn<QByteArray>("bytes");
        // SVG is not a raster type, so it is refused even though 9000 x 9000 is within the size
        // limit. Every row must give DIB_NO_DATA and leave the output empty.
        QTest::newRow("a drawing")
            << "image/svg+xml"
            << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"9000\" "
                          "height=\"9000\"><rect width=\"9000\" height=\"9000\"/></svg>");
        // Qt reads it, but it is no type we take.
        QTest::newRow("another image type")
            << "image/x-portable-pixmap" << Encode(MixedPicture(), "PPM");
        // The declared type must match the bytes; BMP data offered as PNG is not read as a BMP
        // instead.
        QTest::newRow("a BMP offered as PNG") << "image/png" << Encode(MixedPicture(), "BMP");
        const QByteArray png = Encode(MixedPicture(), "PNG");
        // Dropping the last 20 bytes leaves a PNG that cannot be read to its end.
        QTest::newRow("a PNG cut short") << "image/png" << png.left(png.size() - 20);
    }
    void onlyRasterTypesAreTaken() {
        QFETCH(QString, mimeType);
        QFETCH(QByteArray, bytes);
        QMimeData mime;
        mime.setData(mimeType, bytes);
        std::vector<std::uint8_t> dib;
        QCOMPARE(ReadClipboardDib(&mime, dib), DIB_NO_DATA);
        // A failed read leaves the output vector empty.
        QVERIFY(dib.empty());
    }

    void aDibOfOurKindIsTakenAsItIs() {
        // Offered beside a PNG of another picture, the 24-bit BMP wins and is not decoded.
        QImage picture(3, 1, QImage::Format_RGB888);
        picture.fill(Qt::white);
        picture.setPixel(1, 0, qRgb(0, 0, 0));
        const QByteArray bmp = Encode(picture, "BMP");
        QMimeData mime;
        mime.setData("image/png", Encode(QImage(7, 7, QImage::Format_Mono), "PNG"));
        mime.setData("image/bmp", bmp);
        std::vector<std::uint8_t> dib;
        QCOMPARE(ReadClipboardDib(&mime, dib), DIB_OK);
        // The DIB must be the BMP's bytes without its 14-byte file header, copied unchanged rather
        // than decoded and built again.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(dib.data()), qsizetype(dib.size())),
                 bmp.mid(14));
    }

    void aHeaderClaimingMoreThanItsBytesIsRefusedAndQtsLimitStays() {
        // 16000 x 16000 RGB from a hundred bytes: refused on its header, at once.
        const auto chunk = [](const QByteArray& type, const QByteArray& data) {
            // A chunk is the data length as four big-endian bytes, then the type and the data,
            // then a CRC computed over the type and the data only.
            const QByteArray body = type + data;
            std::uint32_t crc = 0xFFFFFFFF; // PNG's CRC-32, which Qt checks
            for (const char c : body) {
                crc ^= static_cast<std::uint8_t>(c);
                for (int k = 0; k < 8; ++k)
                    crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
            }
            QByteArray out;
            // Writes three 32-bit values big-endian (length, a zero, CRC); left(4) takes the
            // length and right(4) the CRC, and the middle four bytes are never used.
            for (const std::uint32_t v : {std::uint32_t(data.size()), 0u, ~crc})
                for (int i = 3; i >= 0; --i)
                    out += static_cast<char>(v >> (8 * i));
            return out.left(4) + body + out.right(4);
        };
        const QByteArray ihdr("\x00\x00\x3e\x80\x00\x00\x3e\x80\x08\x02\x00\x00\x00", 13);
        const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) +
                               chunk("IDAT", qCompress(QByteArray(100, '\0')).mid(4)) +
                               chunk("IEND", {});

        CEditor e;
        auto* mime = new QMimeData;
        mime->setData("image/png", png);
        QGuiApplication::clipboard()->setMimeData(mime);
        QElapsedTimer clock;
        clock.start();
        // Sent through the main frame rather than the view, so the frame's routing of the paste
        // command is covered too.
        e.m_frame.OnCommand(ID_EDIT_PASTE);
        // Under a second means the refusal came from the header, not from trying to decode or
        // allocate the claimed picture.
        QVERIFY(clock.elapsed() < 1000);
        QCOMPARE(e.m_messages,
                 QStringList{
                     "The picture is too large to paste: its sides may be at most 16384 pixels."});
        // A picture that is pasted leaves Qt's own limit as it was, too.
        auto* good = new QMimeData;
        good->setData("image/png", Encode(MixedPicture(), "PNG"));
        QGuiApplication::clipboard()->setMimeData(good);
        e.m_frame.OnCommand(ID_EDIT_PASTE);
        // The good paste adds no message, so the count stays at the single refusal.
        QCOMPARE(e.m_messages.size(), 1);
        QCOMPARE(e.View().m_rcSelOrig, CRect(0, 0, 5, 2));
        // m_nQtLimit was read when the test object was built; after both pastes Qt's process-wide
        // limit must still have that value.
        QCOMPARE(QImageReader::allocationLimit(), m_nQtLimit);
    }

    void emptyClipboardSaysSo() {
        CEditor e;
        e.View().OnCommand(ID_EDIT_PASTE);
        // Both an empty clipboard and a clipboard holding only text give the same message.
        QCOMPARE(e.m_messages, QStringList{"Failed to acquire data"});
        auto* text = new QMimeData;
        text->setText("not a picture");
        QGuiApplication::clipboard()->setMimeData(text);
        e.View().OnCommand(ID_EDIT_PASTE);
        QCOMPARE(e.m_messages.size(), 2);
        QCOMPARE(e.m_messages[1], "Failed to acquire data");
    }

    void copyThenPasteRoundTrips() {
        CEditor e;
        CTavimoroView& v = e.View();
        // Fills x 3..5 and y 1..2. The drag below, from image pixel (2, 0) to (8, 4), selects x
        // 2..7 and y 0..3, a 6 x 4 area, so the black shows at columns 1..3 of rows 1 and 2.
        e.m_doc.GetFrameDC(0)->FillSolidRect({3, 1, 6, 3}, CR_BLACK);
        v.OnCommand(ID_TOOL_SELECTION);
        // ImageToClient maps an image rectangle to client coordinates at the current zoom; the
        // top-left of a one-pixel rectangle is the client point of that pixel.
        v.OnButtonDown(v.ImageToClient({2, 0, 3, 1}).TopLeft(), 0);
        v.OnMouseMove(v.ImageToClient({8, 4, 9, 5}).TopLeft(), MK_LBUTTON);
        v.OnButtonUp(v.ImageToClient({8, 4, 9, 5}).TopLeft(), 0);
        v.OnCommand(ID_EDIT_COPY);
        v.OnCommand(ID_EDIT_PASTE);
        QVERIFY(e.m_messages.isEmpty());
        QCOMPARE(e.SelectionRows(), (QStringList{"......", ".###..", ".###..", "......"}));
    }

    // Frames go under their own type, byte for byte, and are no picture to a picture paste.
    void framesTravelUnderTheirOwnType() {
        QClipboard* clipboard = QGuiApplication::clipboard();
        const std::vector<std::uint8_t> bytes{0, 1, 2, 0xff, 0, 7};
        // With bytes to offer, PublishFrames succeeds and the clipboard holds only
        // FRAME_CLIP_MIME_TYPE.
        QVERIFY(PublishFrames(clipboard, bytes));
        const QMimeData* mime = clipboard->mimeData();
        QCOMPARE(mime->formats(), QStringList{FRAME_CLIP_MIME_TYPE});
        // Starts with a stale value so the check shows that the read replaces the vector's
        // contents rather than adding to them.
        std::vector<std::uint8_t> read{9};
        QVERIFY(ReadClipboardFrames(mime, read));
        QCOMPARE(read, bytes);
        // Frame data alone gives an empty picture to a picture paste.
        QVERIFY(TakeClipboardPicture(mime, true).IsEmpty());

        // Nothing to offer leaves the clipboard as it was; a picture has no frames.
        QVERIFY(!PublishFrames(clipboard, {}));
        // The failed publish left the earlier frames in place, so they can still be read.
        QVERIFY(ReadClipboardFrames(clipboard->mimeData(), read));
        clipboard->setImage(QImage(4, 4, QImage::Format_RGB32));
        QVERIFY(!ReadClipboardFrames(clipboard->mimeData(), read));
        // A failed read on a plain image clears the vector.
        QVERIFY(read.empty());
        QVERIFY(!ReadClipboardFrames(nullptr, read));
    }
};

QTEST_MAIN(CClipboardBridgeTest)
#include "ClipboardBridgeTest.moc"
