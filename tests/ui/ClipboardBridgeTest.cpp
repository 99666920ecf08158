// The editor and the desktop's clipboard: a copy other programs read as an image, images
// put there by others pasted with the exact-black rule, pictures too large refused before
// they are decoded, an empty clipboard reported.
#include "ClipboardBridge.h"
#include "CanvasWidget.h"
#include "CommandIds.h"
#include "MainFrame.h"
#include "ShellDialogs.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

namespace {

struct CEditor {
    CEditor() {
        m_doc.OnNewDocument();
        m_pCanvas = new CCanvasWidget(m_doc, m_frame, &m_frame);
        m_frame.setCentralWidget(m_pCanvas);
        m_frame.AttachView(&View());
        View().OnInitialUpdate();
        ShellDialogs::CHooks hooks;
        hooks.m_messageBox = [this](const QString& text, const QString&, unsigned) {
            m_messages.push_back(text);
            return 1;
        };
        ShellDialogs::SetHooks(hooks);
    }
    ~CEditor() { ShellDialogs::SetHooks({}); }
    CTavimoroView& View() { return m_pCanvas->GetView(); }
    // The selection image: '#' black, '.' white.
    QStringList SelectionRows() {
        QStringList rows;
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

QByteArray Encode(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Black, dark grey, a near-black blue, see-through black and half-see-through black.
QImage MixedPicture() {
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

private slots:
    void init() { QGuiApplication::clipboard()->clear(); }

    void copiedFrameReadsBackAsAnImage() {
        CEditor e;
        e.m_doc.GetFrameDC(0)->FillSolidRect({10, 20, 30, 25}, CR_BLACK);
        e.View().OnCommand(ID_EDIT_COPY);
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
        QGuiApplication::clipboard()->setImage(MixedPicture());
        e.View().OnCommand(ID_EDIT_PASTE);
        QVERIFY(e.m_messages.isEmpty());
        QCOMPARE(e.View().m_nTool, TOOL_FLOATING);
        QCOMPARE(e.View().m_rcSelOrig, CRect(0, 0, 5, 2));
        QCOMPARE(e.SelectionRows(), (QStringList{"#....", "....#"}));
    }

    void encodedImagesOfEveryKindAreTaken_data() {
        QTest::addColumn<QString>("mimeType");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("png") << "image/png" << Encode(MixedPicture(), "PNG");
        // BMP keeps no transparency: the same picture, opaque, in a palette.
        QImage indexed(5, 2, QImage::Format_Indexed8);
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
        mime->setData("image/png", Encode(QImage(16385, 1, QImage::Format_Mono), "PNG"));
        QGuiApplication::clipboard()->setMimeData(mime);
        e.View().OnCommand(ID_EDIT_PASTE);
        QCOMPARE(e.m_messages,
                 QStringList{
                     "The picture is too large to paste: its sides may be at most 16384 pixels."});
        QVERIFY(!e.View().m_pSelBitmap);
    }

    void emptyClipboardSaysSo() {
        CEditor e;
        e.View().OnCommand(ID_EDIT_PASTE);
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
        e.m_doc.GetFrameDC(0)->FillSolidRect({3, 1, 6, 3}, CR_BLACK);
        v.OnCommand(ID_TOOL_SELECTION);
        v.OnButtonDown(v.ImageToClient({2, 0, 3, 1}).TopLeft(), 0);
        v.OnMouseMove(v.ImageToClient({8, 4, 9, 5}).TopLeft(), MK_LBUTTON);
        v.OnButtonUp(v.ImageToClient({8, 4, 9, 5}).TopLeft(), 0);
        v.OnCommand(ID_EDIT_COPY);
        v.OnCommand(ID_EDIT_PASTE);
        QVERIFY(e.m_messages.isEmpty());
        QCOMPARE(e.SelectionRows(), (QStringList{"......", ".###..", ".###..", "......"}));
    }
};

QTEST_MAIN(CClipboardBridgeTest)
#include "ClipboardBridgeTest.moc"
