// The preview: its layout, the order and timing of the frames it puts up under a clock the
// test holds, the keys that close it, and the pixels of the picture.
#include "PlayDlg.h"
#include "TavimoroDoc.h"

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <vector>

namespace {

// A document of white frames of the given size with the given time exposures.
void FillDocument(CTavimoroDoc& doc, int width, int height, const std::vector<int>& times) {
    doc.SetAnimSize(width, height);
    for (const int time : times)
        doc.SetFrameTime(doc.AppendFrame(), time);
    doc.SetModifiedFlag(false);
}

// A set bit is white and clearing it makes the pixel black; bits run from the high end of each
// byte, so x 9 clears 0x40 in byte 1 of the row.
void SetBlack(CTavimoroDoc& doc, int frame, int x, int y) {
    doc.GetFrameBitmap(frame)->GetRow(y)[x >> 3] &= static_cast<std::uint8_t>(~(0x80 >> (x & 7)));
}

// Looks a child up by an object name that is its decimal id, such as "1005".
QWidget* Child(QWidget& dialog, int id) {
    return dialog.findChild<QWidget*>(QString::number(id));
}

} // namespace

class PlayDlgTest : public QObject {
    Q_OBJECT

private:
    // The clock the dialog reads instead of a real one; it is 32 bits wide, so it can wrap.
    std::uint32_t m_dwNow = 0;

    // Opens the dialog on the test's clock.
    void Open(CPlayDlg& dlg) {
        // The lambda holds this, so the test object must outlive the dialog's use of the clock.
        dlg.SetTickSource([this] { return m_dwNow; });
        dlg.show();
    }

    // Moves the clock and delivers one tick.
    void Tick(CPlayDlg& dlg, std::uint32_t ms) {
        m_dwNow += ms;
        // Calls the timer's handler directly, so a frame changes only where the test says,
        // whatever the real timer does.
        dlg.OnTimer();
    }

private slots:
    // Runs before every test, so each one starts at 1000 ms unless it sets its own start.
    void init() { m_dwNow = 1000; }

    void layoutAtZoomThree() {
        CTavimoroDoc doc;
        FillDocument(doc, 160, 120, {0});
        CPlayDlg dlg(nullptr, doc, 3, 0, 0);
        Open(dlg);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Preview"));
        QVERIFY(dlg.isModal());
        // The picture is 160 x 3 + 2 = 482 by 120 x 3 + 2 = 362, a one-pixel border round the
        // zoomed frame; the bar and button add 60.
        QCOMPARE(dlg.size(), QSize(482, 362 + 60));
        QCOMPARE(Child(dlg, 1005)->geometry(), QRect(0, 0, 482, 362));
        QCOMPARE(Child(dlg, 1007)->geometry(), QRect(0, 370, 482, 14));
        // The button is centred under the picture: (482 - 92) / 2 = 195.
        QCOMPARE(Child(dlg, 1004)->geometry(), QRect((482 - 92) / 2, 390, 92, 24));
        const QRect screen = dlg.screen()->geometry();
        const QRect window = dlg.frameGeometry();
        // Centred on the screen, with one pixel allowed for the rounding of odd differences.
        QVERIFY(qAbs(window.left() - (screen.width() - window.width()) / 2) <= 1);
        QVERIFY(qAbs(window.top() - (screen.height() - window.height()) / 2) <= 1);
    }

    void closeKeys_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
    }
    void closeKeys() {
        QFETCH(int, key);
        CTavimoroDoc doc;
        FillDocument(doc, 16, 8, {0, 0});
        CPlayDlg dlg(nullptr, doc, 1, 0, 1);
        Open(dlg);
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        auto* close = static_cast<QPushButton*>(Child(dlg, 1004));
        QCOMPARE(close->text(), QStringLiteral("Close"));
        QVERIFY(close->isDefault());
        QCOMPARE(QApplication::focusWidget(), close);
        QCOMPARE(Child(dlg, 1005)->focusPolicy(), Qt::NoFocus);
        QCOMPARE(Child(dlg, 1007)->focusPolicy(), Qt::NoFocus);
        QVERIFY(dlg.findChild<QTimer*>()->isActive());

        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QTRY_VERIFY(!dlg.isVisible());
        // Every key closes with result 0 and stops the timer.
        QCOMPARE(dlg.result(), 0);
        QVERIFY(!dlg.findChild<QTimer*>()->isActive());
    }

    void backwardSegmentLoopsFromItsFirstFrame() {
        // The segment 5..2 of the bar, passed 0-based: frames 4, 3, 2, 1, then 4 again.
        CTavimoroDoc doc;
        FillDocument(doc, 16, 8, {4, 4, 4, 4, 4, 4});
        CPlayDlg dlg(nullptr, doc, 2, 4, 1);
        Open(dlg);
        auto* progress = static_cast<QProgressBar*>(Child(dlg, 1007));
        const int startValue = progress->value();
        QCOMPARE(dlg.GetFrameOnShow(), 4);

        QList<int> shown;
        for (int i = 0; i < 5; ++i) {
            // Time exposures are in hundredths, so 4 is 40 ms; a frame changes only once more than
            // its time has passed, here at 41 ms.
            Tick(dlg, 40); // exactly the time exposure: not yet
            QCOMPARE(dlg.GetFrameOnShow(), shown.isEmpty() ? 4 : shown.last());
            Tick(dlg, 1);
            shown << dlg.GetFrameOnShow();
        }
        QCOMPARE(shown, (QList<int>{3, 2, 1, 4, 3}));
        // A backward segment leaves the progress bar where it started.
        QCOMPARE(progress->value(), startValue); // not stepped backwards
        QVERIFY(!doc.IsModified());
    }

    void forwardLoopKeepsEachFrameForItsOwnTime() {
        CTavimoroDoc doc;
        FillDocument(doc, 16, 8, {4, 8, 0, 2});
        doc.SetDefaultTime(5);
        // Cleared again after the default is set, so the last check covers only what the play
        // does.
        doc.SetModifiedFlag(false);
        // Start just before the 32-bit tick count wraps, so a frame's time spans the wrap.
        m_dwNow = 0xFFFFFFC0u;
        CPlayDlg dlg(nullptr, doc, 1, 0, 3);
        Open(dlg);
        auto* progress = static_cast<QProgressBar*>(Child(dlg, 1007));
        QCOMPARE(progress->value(), 0);

        // Frame on show, its stay in ms (frame 2 takes the default 5), then the next one.
        const struct {
            int nFrame;
            std::uint32_t dwStay;
            int nNext;
        } steps[] = {{0, 40, 1}, {1, 80, 2}, {2, 50, 3}, {3, 20, 0}, {0, 40, 1}};
        for (const auto& step : steps) {
            QCOMPARE(dlg.GetFrameOnShow(), step.nFrame);
            QCOMPARE(progress->value(), step.nFrame);
            // After stay - 1 and then 1 more, the frame has been up exactly its stay and must not
            // change yet; the third tick passes it. The next frame's stay is counted from that
            // tick.
            Tick(dlg, step.dwStay - 1);
            Tick(dlg, 1);
            QCOMPARE(dlg.GetFrameOnShow(), step.nFrame);
            Tick(dlg, 1);
            QCOMPARE(dlg.GetFrameOnShow(), step.nNext);
        }
        // The last step ends on frame 1, so the bar follows the frame forward.
        QCOMPARE(progress->value(), 1);
        QVERIFY(!doc.IsModified());
    }

    void singleFrameNeverAdvances_data() {
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("frame");
        QTest::newRow("one-frame animation") << 1 << 0;
        QTest::newRow("segment of one frame") << 5 << 2;
    }
    void singleFrameNeverAdvances() {
        QFETCH(int, frames);
        QFETCH(int, frame);
        CTavimoroDoc doc;
        FillDocument(doc, 16, 8, std::vector<int>(static_cast<std::size_t>(frames), 1));
        // The first and last frame of the segment are the same, so there is no next frame to move
        // to.
        CPlayDlg dlg(nullptr, doc, 1, frame, frame);
        Open(dlg);
        auto* progress = static_cast<QProgressBar*>(Child(dlg, 1007));
        const int startValue = progress->value();
        for (int i = 0; i < 10; ++i) {
            Tick(dlg, 1000);
            QCOMPARE(dlg.GetFrameOnShow(), frame);
        }
        QCOMPARE(progress->value(), startValue);
        // Still a plain bar, not a busy indicator.
        QVERIFY(progress->maximum() > progress->minimum());
    }

    void theTimerDrivesThePlay() {
        CTavimoroDoc doc;
        FillDocument(doc, 16, 8, {1, 1});
        CPlayDlg dlg(nullptr, doc, 1, 0, 1);
        Open(dlg);
        QCOMPARE(dlg.findChild<QTimer*>()->interval(), 1);
        QCOMPARE(dlg.findChild<QTimer*>()->timerType(), Qt::PreciseTimer);
        // The clock moves without OnTimer being called, so only the dialog's own 1 ms timer can
        // notice that 11 ms is past frame 0's 10 ms.
        m_dwNow += 11;
        QTRY_COMPARE(dlg.GetFrameOnShow(), 1);
    }

    void pictureShowsTheFrameInZoomBlocksInsideABlackFrame() {
        const int zoom = 3;
        CTavimoroDoc doc;
        FillDocument(doc, 20, 6, {1, 1, 1});
        // Frame 0: a diagonal and the last column black; crossing a byte boundary at x 8.
        for (int y = 0; y < 6; ++y) {
            // The diagonal runs x 5 to 10 on rows 0 to 5, crossing from byte 0 into byte 1 between
            // x 7 and x 8.
            SetBlack(doc, 0, y + 5, y);
            SetBlack(doc, 0, 19, y);
        }
        SetBlack(doc, 1, 0, 0);
        // Frame 3 does not exist: the picture of frame 2 (all white) stays up.
        CPlayDlg dlg(nullptr, doc, zoom, 0, 3);
        Open(dlg);

        const auto expectPicture = [&](int frame) {
            const QImage picture = Child(dlg, 1005)->grab().toImage();
            // 20 x 3 + 2 = 62 by 6 x 3 + 2 = 20: the frame zoomed, plus one black pixel on each
            // side.
            QCOMPARE(picture.size(), QSize(20 * zoom + 2, 6 * zoom + 2));
            for (int x = 0; x < picture.width(); ++x) {
                QCOMPARE(picture.pixel(x, 0), qRgb(0, 0, 0));
                QCOMPARE(picture.pixel(x, picture.height() - 1), qRgb(0, 0, 0));
            }
            for (int y = 0; y < picture.height(); ++y) {
                QCOMPARE(picture.pixel(0, y), qRgb(0, 0, 0));
                QCOMPARE(picture.pixel(picture.width() - 1, y), qRgb(0, 0, 0));
            }
            for (int y = 0; y < 6; ++y) {
                for (int x = 0; x < 20; ++x) {
                    const bool bBlack = frame == 0   ? (x == y + 5 || x == 19)
                                        : frame == 1 ? (x == 0 && y == 0)
                                                     : false;
                    const QRgb expected = bBlack ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
                    for (int dy = 0; dy < zoom; ++dy)
                        for (int dx = 0; dx < zoom; ++dx)
                            QVERIFY2(picture.pixel(1 + x * zoom + dx, 1 + y * zoom + dy) ==
                                         expected,
                                     qPrintable(QStringLiteral("frame %1 pixel %2,%3")
                                                    .arg(frame)
                                                    .arg(x)
                                                    .arg(y)));
                }
            }
        };
        expectPicture(0);
        // Frame times of 1 are 10 ms, so 11 ms is enough to move on.
        Tick(dlg, 11);
        QCOMPARE(dlg.GetFrameOnShow(), 1);
        expectPicture(1);
        Tick(dlg, 11);
        expectPicture(2);
        Tick(dlg, 11);
        // The dialog reports frame 3 as on show, but with no bitmap for it the picture of frame 2
        // stays.
        QCOMPARE(dlg.GetFrameOnShow(), 3);
        expectPicture(2);
    }
};

QTEST_MAIN(PlayDlgTest)
#include "PlayDlgTest.moc"
