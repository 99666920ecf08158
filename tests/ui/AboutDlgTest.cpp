// The About box: its caption, controls and shortcut list, the picture's zoom arithmetic
// frame by frame under a clock the test holds, the double click that starts it again, the
// link buttons, and Help > About in the main window.
#include "AboutDlg.h"
#include "CommandTable.h"
#include "MainFrame.h"
#include "PaletteBitmap.h"
#include "PaletteZoom.h"
#include "ShellDialogs.h"
#include "ViewHost.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <vector>

namespace {

// Byte for byte, as it must ship: CR LF line ends, tabs, two lines holding a single space,
// trailing spaces after F5 and F7, no line end after the last entry.
const char kShortcutText[] =
    "Shortcuts keys:\r\n\r\n\r\n"
    "Ctrl+N\t\t: New animation.\r\n\r\n"
    "Ctrl+O\t\t: Open a animation.\r\n\r\n"
    "Ctrl+S\t\t: Save the animation in tvm format.\r\n\r\n"
    "Ctrl+Z\r\nor\r\nMiddle mouse button\t: Undo the last action.\r\n\r\n"
    "Ctrl+Y\t\t: Redo the last action.\r\n \r\n"
    "Ctrl+X\t\t: Cut the frame in the Clipboard.\r\n\r\n"
    "Ctrl+C\t\t: Copy the frame in the Clipboard.\r\n\r\n"
    "Ctrl+V\t\t: Paste contents in the Clipboard on the actual frame.\r\n\r\n"
    "Ctrl+I\t\t: Insert 24 bit BMP image (must have the same size than the animation).\r\n\r\n"
    "----->\t\t: Right arrow key,  advance frame and create new frame.\r\n\r\n"
    "<-----\t\t: Left arrow key,   back one frame.\r\n\r\n"
    "Inser\t\t: Insert new frame in the actual position.\r\n\r\n"
    "Del\t\t: Delete the actual frame.\r\n\r\n"
    "End\t\t: Erase the actual frame.\r\n\r\n"
    "Home\t\t: Swap colors.\r\n\r\n"
    "Down arrow key\t: Mask.\r\n\r\n"
    "N\t\t: Negative effect.\r\n\r\n"
    "Space Bar\t: Play/Preview of the animation.\r\n\r\n"
    "F1\t\t: Rectangular selection.\r\n\r\n"
    "F2\t\t: Pen.\r\n \r\n"
    "F3\t\t: Filling.\r\n\r\n"
    "F4\t\t: Line.\r\n\r\n"
    "F5\t\t: Polyline, at the last line click twice without moving to terminate the "
    "polyline. \r\n\r\n"
    "F6\t\t: Parallel lines, re-click on the icon for change the angle.\r\n\r\n"
    "F7\t\t: Rectangle, hold SHIFT key to draw a square. \r\n\r\n"
    "F8\t\t: Filled Rectangle, hold SHIFT key to draw a filled square.\r\n\r\n"
    "F9\t\t: Ellipse, hold SHIFT key to draw a circle.\r\n\r\n"
    "F10\t\t: Filled Ellipse, hold SHIFT key to draw a filled circle.\r\n\r\n"
    "F11\t\t: Horizontal Mirror.\r\n\r\n"
    "F12\t\t: Vertical Mirror.\r\n\r\n"
    "Tab\t\t: Display next patterns.\r\n\r\n"
    "Shift + Tab : Display previous patterns.\r\n\r\n"
    "O\t\t: Toggle transparency on selection.";

// The frame straight from the formula, in wide integers with floor division, so that
// neither the shifts nor the wrap-around of the code under test are borrowed.
std::vector<std::uint8_t> ExpectedFrame(const std::uint8_t* source, int width, int height,
                                        std::int64_t s) {
    // Takes the integer part of a 16.16 fixed-point value by floor division, so negatives round
    // down, then reduces it into 0..period−1 even when it is negative. For example, −361392 gives
    // q = floor(−5.51) = −6, and with period 256 that is ((−6 % 256) + 256) % 256 = 250.
    auto wrap = [](std::int64_t value, std::int64_t period) {
        const auto q = static_cast<std::int64_t>(std::floor(value / 65536.0));
        return ((q % period) + period) % period;
    };
    // Row-major, width × height bytes, the same layout the zoom's buffer is compared in.
    std::vector<std::uint8_t> frame;
    for (std::int64_t r = 0; r < height; ++r)
        for (std::int64_t x = 0; x < width; ++x) {
            // Source column in 16.16: centre 128, minus half the width in steps, plus x + 1 steps.
            // For width 252 and s = 70000, x = 0 gives 8388608 − 8820000 + 70000 = −361392, which
            // wraps to column 250. Wide frames therefore start left of column 0.
            const std::int64_t u = 128 * 65536 - (s * width) / 2 + (x + 1) * s;
            // Source row in 16.16: 128 plus height steps plus r steps. For height 90, s = 70000
            // and r = 0 that is 14688608, integer part 224, which wraps to row 96 of the 128.
            const std::int64_t v = 128 * 65536 + s * height + r * s;
            // The source is 256 bytes wide, so the wrapped row is scaled by 256 before the wrapped
            // column is added.
            frame.push_back(source[wrap(v, 128) * 256 + wrap(u, 256)]);
        }
    return frame;
}

// A source in which every pixel differs from its neighbours in both directions.
std::vector<std::uint8_t> PatternSource() {
    // 256 × 128, the size the shipped picture is checked to have, so both sources index the same
    // way.
    std::vector<std::uint8_t> source(256 * 128);
    for (int i = 0; i < 256 * 128; ++i)
        source[i] = static_cast<std::uint8_t>((i % 256) * 7 + (i / 256) * 13);
    return source;
}

// The shipped picture as the file stores it, bottom row first.
std::vector<std::uint8_t> ShippedPicture() {
    // Read from the Qt resource system. shippedPictureOnScreen checks that it is 8-bit indexed, so
    // a scan line holds one byte per pixel.
    const QImage image(QStringLiteral(":/about/about.bmp"));
    std::vector<std::uint8_t> pixels;
    // Walking rows from the last to the first puts the picture's bottom row first. Only width
    // bytes are copied per line, so any scan-line padding is left out.
    for (int row = image.height() - 1; row >= 0; --row)
        pixels.insert(pixels.end(), image.constScanLine(row),
                      image.constScanLine(row) + image.width());
    return pixels;
}

// Leaves a one-byte file in the test program's folder, where the link buttons look. It returns the
// full path either way, so the caller can remove it.
QByteArray WriteBesideProgram(const QString& name) {
    QFile file(QDir(QCoreApplication::applicationDirPath()).filePath(name));
    if (file.open(QIODevice::WriteOnly))
        file.write("x");
    return file.fileName().toLocal8Bit();
}

} // namespace

class AboutDlgTest : public QObject {
    Q_OBJECT

private:
    // Fake millisecond clock that the dialog reads through Open. init sets it to 50000, and tests
    // move time on by adding to it.
    std::uint32_t m_dwNow = 0;
    // URLs the dialog handed to QDesktopServices while OpenUrl was registered as the file handler.
    QList<QUrl> m_openedUrls;
    // Message texts caught by HookMessages instead of being shown.
    QStringList m_messages;

    // The tick source is set before show(). The phase of 156 after 1000 ms in
    // doubleClickRestartsTheCycle (256 − 100) shows that the animation's start was read from
    // m_dwNow.
    void Open(CAboutDlg& dlg) {
        dlg.SetTickSource([this] { return m_dwNow; });
        dlg.show();
    }

    // Controls are found by an object name equal to their id written in decimal.
    static CPaletteBitmap* Picture(CAboutDlg& dlg) {
        return dlg.findChild<CPaletteBitmap*>(QString::number(CAboutDlg::IDC_PICTURE));
    }

    // Every message box becomes a record of its text answered with IDOK, so no modal box blocks
    // the test. cleanup clears the hook again.
    void HookMessages() {
        ShellDialogs::SetHooks({[this](const QString& text, const QString&, unsigned) {
                                    m_messages.push_back(text);
                                    return IDOK;
                                },
                                {}});
    }

public slots:
    // Public slot because setUrlHandler calls it by its name, "OpenUrl".
    void OpenUrl(const QUrl& url) { m_openedUrls.push_back(url); }

private slots:
    // Runs before each test, so clock and records never carry over from one test to the next.
    void init() {
        m_dwNow = 50000;
        m_openedUrls.clear();
        m_messages.clear();
    }
    // Undoes the message hook and the file-URL handler so later tests meet the real ones.
    void cleanup() {
        ShellDialogs::SetHooks({});
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    }

    // The size check pins the exact byte count, CR LF pairs and trailing spaces included, before
    // the content compare.
    void captionControlsAndShortcutText() {
        const QByteArray shipped = CAboutDlg::LoadShortcutText();
        QCOMPARE(shipped.size(), 1467);
        QCOMPARE(shipped, QByteArray(kShortcutText));

        CAboutDlg dlg;
        Open(dlg);
        QCOMPARE(dlg.windowTitle(), QString("About Tavimoro"));
        auto* text = dlg.findChild<QPlainTextEdit*>(QString::number(CAboutDlg::IDC_SHORTCUTS));
        QVERIFY(text && text->isReadOnly());
        // One line per CR LF: the box shows the text's lines, not an empty one after each.
        QCOMPARE(text->toPlainText(), QString(kShortcutText).replace("\r\n", "\n"));

        // Starting at −1 lets the first button sit at top 0. Each later button must lie strictly
        // lower, which fixes their order.
        int previousTop = -1;
        for (const int id : {CAboutDlg::IDC_LINK_GUIDE, CAboutDlg::IDC_LINK_KEYS,
                             CAboutDlg::IDC_LINK_LICENCE, CAboutDlg::IDC_LINK_PROJECT}) {
            auto* button = dlg.findChild<QPushButton*>(QString::number(id));
            QVERIFY2(button, qPrintable(QString::number(id)));
            QVERIFY(button->geometry().top() > previousTop);
            previousTop = button->geometry().top();
        }
        // The OK button follows the same naming by number as the other controls.
        auto* ok = dlg.findChild<QPushButton*>("1");
        QVERIFY(ok);
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // Closing the box through OK must also stop the animation.
        QVERIFY(!Picture(dlg)->IsAnimating());
    }

    void sineTableSamples() {
        const auto& sine = CPaletteZoom::GetSineTable();
        // A 256-entry cycle scaled to 256: the quarter points 64, 128 and 192 give 256, 0 and
        // −256, and 32 gives 256·sin 45° ≈ 181.
        const std::pair<int, int> samples[] = {{0, 0},    {1, 6},      {2, 12},     {3, 18},
                                               {32, 181}, {64, 256},   {96, 181},   {128, 0},
                                               {129, -6}, {160, -181}, {192, -256}, {255, -6}};
        for (const auto& [i, value] : samples)
            QVERIFY2(sine[i] == value, qPrintable(QString("sine[%1] = %2").arg(i).arg(sine[i])));
    }

    // Elapsed milliseconds → phase → step, through the turning points of the cycle.
    void phaseAndStep() {
        struct CCase {
            std::uint32_t dwElapsed;
            int nPhase;
            std::int32_t nStep;
        };
        // The phases fit |256 − (elapsed / 10 mod 512)|: 1000 ms gives 256 − 100 = 156 and 3200 ms
        // gives |256 − 320| = 64. The steps fit 70000 + sine[phase] × 10000 / 256, truncated, so
        // phase 255 gives 70000 − 234 = 69766.
        const CCase cases[] = {
            {0, 256, 70000},    {9, 256, 70000},    {10, 255, 69766}, // truncated toward 0
            {640, 192, 60000},  {1280, 128, 70000}, {1920, 64, 80000},
            {2550, 1, 70234},   {2560, 0, 70000},   {3200, 64, 80000},
            {4480, 192, 60000}, {5119, 255, 69766}, {5120, 256, 70000},
        };
        for (const CCase& c : cases) {
            const int phase = CPaletteZoom::ComputePhase(c.dwElapsed);
            QVERIFY2(phase == c.nPhase,
                     qPrintable(QString("%1 ms: %2").arg(c.dwElapsed).arg(phase)));
            QCOMPARE(CPaletteZoom::ComputeStep(phase), c.nStep);
        }
        // Phases 0 and 256 land on the same table entry, so both give the middle step of 70000.
        QCOMPARE(CPaletteZoom::ComputeStep(0), 70000);
        QCOMPARE(CPaletteZoom::ComputeStep(64), 80000);
        QCOMPARE(CPaletteZoom::ComputeStep(192), 60000);
        QCOMPARE(CPaletteZoom::ComputeStep(256), 70000);
    }

    void widthRounding() {
        // Widths round up to a multiple of 4: 250 becomes 252, 253 becomes 256, and even 1 becomes
        // 4.
        const std::pair<int, int> widths[] = {{250, 252}, {252, 252}, {253, 256}, {1, 4}};
        for (const auto& [client, rounded] : widths)
            QCOMPARE(CPaletteZoom::RoundWidth(client), rounded);

        // Loading widens a 250-wide control to 252, and the buffer holds one byte per pixel at
        // that width.
        CPaletteBitmap picture;
        picture.setFixedSize(250, 90);
        QVERIFY(picture.Load(CPaletteBitmap::IDB_ABOUT_PICTURE));
        QCOMPARE(picture.width(), 252);
        QCOMPARE(picture.GetZoom().GetWidth(), 252);
        QCOMPARE(picture.GetZoom().GetBuffer().size(), std::size_t(252 * 90));
    }

    // Whole frames against the formula, including wide controls where the first columns
    // come from the left of column 0 and wrap around, and a clock that wraps past zero.
    void framesFollowTheFormula() {
        const std::vector<std::uint8_t> source = PatternSource();
        // 252 is already rounded, 400 is wider than the 256-wide source so columns wrap, and 3 × 1
        // rounds up to 4 columns.
        const std::pair<int, int> sizes[] = {{252, 90}, {400, 131}, {3, 1}};
        for (const auto& [width, height] : sizes)
            for (const std::uint32_t elapsed : {0u, 640u, 1234u, 1920u, 4321u}) {
                CPaletteZoom zoom;
                // 1024 ms before the 32-bit clock wraps. Elapsed times of 1234, 1920 and 4321 push
                // start + elapsed past zero (1234 lands on 210), while 0 and 640 do not.
                const std::uint32_t start = 0xFFFFFC00u;
                zoom.Start(source.data(), width, height, start);
                zoom.Animate(start + elapsed);
                const std::int32_t s =
                    CPaletteZoom::ComputeStep(CPaletteZoom::ComputePhase(elapsed));
                // The expected frame uses the rounded width, because that is the width the zoom
                // builds its buffer at.
                QVERIFY2(
                    zoom.GetBuffer() ==
                        ExpectedFrame(source.data(), CPaletteZoom::RoundWidth(width), height, s),
                    qPrintable(QString("%1 × %2 at %3 ms").arg(width).arg(height).arg(elapsed)));
            }
    }

    // The shipped picture in the open box: the frame for the clock's time, drawn with the
    // picture's colours and with the buffer's first row at the bottom.
    void shippedPictureOnScreen() {
        // ShippedPicture and the colour lookup below both rely on an 8-bit, 256 × 128 image with a
        // full 256-entry table.
        const QImage image(QStringLiteral(":/about/about.bmp"));
        QCOMPARE(image.format(), QImage::Format_Indexed8);
        QCOMPARE(image.size(), QSize(256, 128));
        QCOMPARE(image.colorCount(), 256);

        CAboutDlg dlg;
        Open(dlg);
        CPaletteBitmap* picture = Picture(dlg);
        QVERIFY(picture->IsAnimating());
        // Time since show, so the frame must be the one for 1234 ms.
        m_dwNow += 1234;
        picture->Animate();
        const CPaletteZoom& zoom = picture->GetZoom();
        QCOMPARE(zoom.GetWidth(), picture->width());
        QCOMPARE(zoom.GetWidth() % 4, 0);
        QCOMPARE(zoom.GetHeight(), picture->height());
        const std::vector<std::uint8_t> pixels = ShippedPicture();
        QVERIFY(zoom.GetBuffer() ==
                ExpectedFrame(pixels.data(), zoom.GetWidth(), zoom.GetHeight(),
                              CPaletteZoom::ComputeStep(CPaletteZoom::ComputePhase(1234))));

        // Buffer row r is drawn at screen row h − 1 − r, and each byte shows as the picture's
        // colour at that index.
        const QImage shown = picture->grab().toImage();
        const int w = zoom.GetWidth();
        const int h = zoom.GetHeight();
        int compared = 0;
        for (int r = 0; r < h; r += 7)
            for (int x = 0; x < w; x += 5, ++compared) {
                const QRgb expected = image.color(zoom.GetBuffer()[r * w + x]);
                QVERIFY2(shown.pixel(x, h - 1 - r) == expected,
                         qPrintable(QString("row %1 column %2").arg(r).arg(x)));
            }
        // Proves the sampling loop actually ran, so a zero-sized picture cannot pass.
        QVERIFY(compared > 100);
    }

    void doubleClickRestartsTheCycle() {
        CAboutDlg dlg;
        Open(dlg);
        CPaletteBitmap* picture = Picture(dlg);
        // 1000 ms gives phase 156. The left double click restarts the cycle at the current clock,
        // giving 256 again, and 640 ms later the phase is 192.
        m_dwNow += 1000;
        picture->Animate();
        QCOMPARE(picture->GetZoom().GetPhase(), 156);
        QTest::mouseDClick(picture, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        picture->Animate();
        QCOMPARE(picture->GetZoom().GetPhase(), 256);
        m_dwNow += 640;
        picture->Animate();
        QCOMPARE(picture->GetZoom().GetPhase(), 192);
        // Only the left button restarts it.
        QTest::mouseDClick(picture, Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
        picture->Animate();
        QCOMPARE(picture->GetZoom().GetPhase(), 192);
    }

    // No picture has id 999, so Load fails, nothing animates, and Animate leaves an empty buffer
    // of width 0.
    void missingPictureDrawsNothing() {
        CPaletteBitmap picture;
        picture.setFixedSize(100, 50);
        picture.show();
        QVERIFY(!picture.Load(999));
        QVERIFY(!picture.IsAnimating());
        picture.Animate();
        QCOMPARE(picture.GetZoom().GetWidth(), 0);
        QVERIFY(picture.GetZoom().GetBuffer().empty());
    }

    // Each button opens its own page of what ships beside the program.
    void linksOpenShippedPages() {
        // The guide and licence must exist beside the program for their buttons to open them.
        const QByteArray guide = WriteBesideProgram("tavimoro.html");
        const QByteArray licence = WriteBesideProgram("licence.txt");
        // File URLs come to OpenUrl instead of an outside program. With no message recorded, all
        // four buttons must have gone through it.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "OpenUrl");
        HookMessages();
        CAboutDlg dlg;
        Open(dlg);
        for (const int id : {CAboutDlg::IDC_LINK_GUIDE, CAboutDlg::IDC_LINK_KEYS,
                             CAboutDlg::IDC_LINK_LICENCE, CAboutDlg::IDC_LINK_PROJECT})
            QTest::mouseClick(dlg.findChild<QPushButton*>(QString::number(id)), Qt::LeftButton);
        // Removed before the checks, so a failing QCOMPARE does not leave files behind.
        QFile::remove(QString::fromLocal8Bit(guide));
        QFile::remove(QString::fromLocal8Bit(licence));
        QCOMPARE(m_messages, QStringList());
        QCOMPARE(m_openedUrls.size(), 4);
        const QString dir = QCoreApplication::applicationDirPath();
        QCOMPARE(m_openedUrls[0], QUrl::fromLocalFile(dir + "/tavimoro.html"));
        QCOMPARE(m_openedUrls[1].fragment(), QString("keys"));
        QCOMPARE(m_openedUrls[1].toLocalFile(), dir + "/tavimoro.html");
        QCOMPARE(m_openedUrls[2], QUrl::fromLocalFile(dir + "/licence.txt"));
        QCOMPARE(m_openedUrls[3].fragment(), QString("about"));
        for (const QUrl& url : m_openedUrls)
            QVERIFY(url.isLocalFile());
        // Following a link leaves the box open.
        QVERIFY(dlg.isVisible());
    }

    void linkFailuresAreReported() {
        HookMessages();
        CAboutDlg dlg;
        Open(dlg);
        // Nothing beside the program (and no installed copy in the test build).
        dlg.OnLink(CAboutDlg::IDC_LINK_LICENCE);
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages[0].endsWith("/licence.txt was not found."), qPrintable(m_messages[0]));

        // The file is there but nothing can open it.
        const QByteArray guide = WriteBesideProgram("tavimoro.html");
        // With PATH pointing nowhere, no program can be started for the file. PATH is restored
        // straight after the one call.
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", "/nonexistent");
        dlg.OnLink(CAboutDlg::IDC_LINK_KEYS);
        qputenv("PATH", path);
        QFile::remove(QString::fromLocal8Bit(guide));
        QCOMPARE(m_messages.size(), 2);
        // The report names the file it tried to open.
        QVERIFY2(m_messages[1].startsWith("No program could open the keyboard reference.") &&
                     m_messages[1].contains(QString::fromLocal8Bit(guide)),
                 qPrintable(m_messages[1]));
    }

    void helpMenuOpensAbout() {
        CMainFrame frame;
        QAction* about = frame.GetAction(ID_APP_ABOUT);
        QVERIFY(about);
        QCOMPARE(about->text(), QString("About..."));
        QCOMPARE(about->statusTip(), QString("Display general informations about Tavimoro"));
        // The Help menu is found by its top-level text.
        QMenu* help = nullptr;
        for (QAction* menu : frame.menuBar()->actions())
            if (menu->text() == "Help")
                help = menu->menu();
        QVERIFY(help && help->actions().contains(about));

        QString caption;
        // OnCommand blocks while the modal box runs. This zero-delay timer fires inside that loop,
        // reads the caption and accepts the box so OnCommand returns.
        QTimer::singleShot(0, [&caption] {
            if (auto* dialog = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget())) {
                caption = dialog->windowTitle();
                dialog->accept();
            }
        });
        frame.OnCommand(ID_APP_ABOUT);
        QCOMPARE(caption, QString("About Tavimoro"));
    }
};

QTEST_MAIN(AboutDlgTest)
#include "AboutDlgTest.moc"
