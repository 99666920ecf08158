// The frame strip in a real main frame: what the cells show, a click and a drag through the
// view's commands, the active frame kept in view, thumbnails made lazily and again only for
// a frame whose picture changed, and the View menu's toggle.
#include "CommandIds.h"
#include "CommandTable.h"
#include "ShellFixture.h"

#include <QAction>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QScrollBar>

#include <cstdlib>

namespace {

void SendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

// Black pixels inside the thumbnail's one-pixel border.
int InkInside(const QPixmap& thumb) {
    const QImage image = thumb.toImage();
    int ink = 0;
    for (int y = 1; y < image.height() - 1; ++y)
        for (int x = 1; x < image.width() - 1; ++x)
            ink += qGray(image.pixel(x, y)) == 0;
    return ink;
}

std::vector<int> Times(CTavimoroDoc& doc) {
    std::vector<int> times;
    for (int i = 0; i < doc.GetFrameCount(); ++i)
        times.push_back(doc.GetFrameTime(i));
    return times;
}

} // namespace

class CFrameStripTest : public QObject {
    Q_OBJECT

private slots:
    void cellsShowNumberTimeAndTheActiveFrame() {
        CShellFixture f(5);
        f.m_doc.SetFrameTime(2, 25);
        QVERIFY(f.Show());
        f.View().GoToFrame(2);
        CFrameStripList& strip = f.Strip();
        strip.Sync();
        QVERIFY(strip.GetVisibleRange() == std::make_pair(0, 4));
        QCOMPARE(strip.GetNumberText(2), QString("3"));
        QCOMPARE(strip.GetTimeText(2), QString("25"));
        // No time of its own: the default.
        QCOMPARE(strip.GetTimeText(0), QString("10"));
        f.m_doc.SetDefaultTime(12);
        QCOMPARE(strip.GetTimeText(0), QString("12"));

        // The active cell is painted in the highlight, the others are not.
        const QImage shown = strip.viewport()->grab().toImage();
        const QColor highlight = strip.palette().highlight().color();
        const auto corner = [&](int i) {
            return QColor(shown.pixel(strip.GetCellRect(i).topLeft() + QPoint(1, 1)));
        };
        QCOMPARE(corner(2), highlight);
        QVERIFY(corner(1) != highlight);
        QVERIFY(corner(3) != highlight);
    }

    void aClickGoesToTheFrameThroughTheView() {
        CShellFixture f(10);
        QVERIFY(f.Show());
        CTavimoroView& view = f.View();
        view.OnCommand(ID_NEGATIVE);
        view.OnCommand(ID_NEGATIVE);
        QVERIFY(view.IsCommandEnabled(ID_EDIT_UNDO));
        CBitmap ink;
        ink.CreateBitmap(2, 1, 1, 1, nullptr); // black
        view.FloatSelection(std::move(ink), {8, 1, 10, 2});
        CFrameStripList& strip = f.Strip();
        strip.Sync();
        const QPoint at = strip.GetCellRect(3).center();
        SendMouse(strip.viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton);
        SendMouse(strip.viewport(), QEvent::MouseButtonRelease, at, Qt::NoButton);
        QCOMPARE(view.m_nFrame, 3);
        // The selection landed on the frame it was made on.
        QCOMPARE(f.m_doc.GetFrameDC(0)->GetPixel(8, 1), CR_BLACK);
        QCOMPARE(f.m_doc.GetFrameDC(0)->GetPixel(7, 1), CR_WHITE);
        QCOMPARE(f.m_doc.GetFrameDC(3)->GetPixel(8, 1), CR_WHITE);
        QVERIFY(!view.IsCommandEnabled(ID_EDIT_UNDO));
        f.m_frame.UpdateCommandUI();
        QCOMPARE(f.m_frame.GetStatusPaneText(4), QString("Frame: 4/10"));
        // The keyboard stays with the canvas.
        QVERIFY(f.m_pCanvas->hasFocus());
    }

    void theActiveFrameIsKeptInView() {
        CShellFixture f(300);
        QVERIFY(f.Show());
        CFrameStripList& strip = f.Strip();
        const auto shows = [&](int index) {
            strip.Sync();
            const auto [first, last] = strip.GetVisibleRange();
            return first <= index && index <= last &&
                   strip.viewport()->rect().contains(strip.GetCellRect(index));
        };
        QVERIFY(shows(0));
        QVERIFY(!shows(299));
        f.m_frame.OnCommand(ID_NAV_LAST);
        QVERIFY(shows(299));
        f.m_frame.OnCommand(ID_NAV_BACK_TEN);
        QVERIFY(shows(289));
        f.m_frame.OnCommand(ID_NAV_FIRST);
        QVERIFY(shows(0));
    }

    // 1000 frames of 1024 × 1024: only the frames in sight get thumbnails.
    void thumbnailsAreMadeOnlyForTheFramesInSight() {
        CShellFixture f(1000, {1024, 1024});
        QVERIFY(f.Show());
        CFrameStripList& strip = f.Strip();
        strip.viewport()->grab();
        const auto [first, last] = strip.GetVisibleRange();
        const int inSight = last - first + 1;
        QVERIFY(inSight > 5 && inSight < 40);
        // The window may have settled once before: at most a second strip's worth.
        QVERIFY(strip.GetThumbsMade() >= inSight && strip.GetThumbsMade() <= 2 * inSight);
        const int made = strip.GetThumbsMade();
        f.m_frame.OnCommand(ID_NAV_LAST);
        strip.viewport()->grab();
        // The other end: one strip's worth more, give or take a cell cut by an edge.
        QVERIFY(std::abs(strip.GetThumbsMade() - (made + inSight)) <= 1);
        QVERIFY(strip.GetThumbCount() <= 3 * inSight);
    }

    void onlyTheChangedFramesThumbnailIsMadeAgain() {
        CShellFixture f(6);
        QVERIFY(f.Show());
        CTavimoroView& view = f.View();
        CFrameStripList& strip = f.Strip();
        view.GoToFrame(2);
        strip.viewport()->grab();
        const int made = strip.GetThumbsMade();
        std::vector<qint64> keys;
        for (int i = 0; i < 6; ++i)
            keys.push_back(strip.GetThumb(i).cacheKey());

        view.OnCommand(ID_NEGATIVE);
        strip.Sync();
        strip.viewport()->grab();
        QCOMPARE(strip.GetThumbsMade(), made + 1);
        QVERIFY(InkInside(strip.GetThumb(2)) > 0);
        for (int i : {0, 1, 3, 4, 5})
            QCOMPARE(strip.GetThumb(i).cacheKey(), keys[static_cast<std::size_t>(i)]);

        // Changed by the command that left it: a selection lands on frame 2 as frame 4 shows.
        view.OnCommand(ID_EDIT_UNDO);
        strip.Sync();
        QCOMPARE(InkInside(strip.GetThumb(2)), 0);
        CBitmap ink;
        ink.CreateBitmap(4, 4, 1, 1, nullptr); // all black
        view.FloatSelection(std::move(ink), {10, 10, 14, 14});
        view.GoToFrame(4);
        strip.Sync();
        QVERIFY(InkInside(strip.GetThumb(2)) > 0);

        // A frame replaced in place may sit at the departed one's address.
        f.m_doc.DeleteFrame(4);
        f.m_doc.InsertFrame(4);
        f.m_doc.GetFrameDC(4)->PatBlt(0, 0, 160, 120, BLACKNESS);
        strip.Sync();
        QVERIFY(InkInside(strip.GetThumb(4)) > 0);
    }

    void aDragMovesTheFrameAndTheActiveOneFollows() {
        CShellFixture f(5);
        for (int i = 0; i < 5; ++i)
            f.m_doc.SetFrameTime(i, i + 1);
        QVERIFY(f.Show());
        CFrameStripList& strip = f.Strip();
        strip.Sync();
        QWidget* port = strip.viewport();
        const QRect target = strip.GetCellRect(3);
        SendMouse(port, QEvent::MouseButtonPress, strip.GetCellRect(0).center(), Qt::LeftButton);
        SendMouse(port, QEvent::MouseMove, strip.GetCellRect(1).center(), Qt::LeftButton);
        // Over the right part of frame 4: the gap after it.
        const QPoint drop(target.left() + target.width() * 4 / 5, target.center().y());
        SendMouse(port, QEvent::MouseMove, drop, Qt::LeftButton);
        SendMouse(port, QEvent::MouseButtonRelease, drop, Qt::NoButton);
        QVERIFY(Times(f.m_doc) == (std::vector<int>{2, 3, 4, 1, 5}));
        QCOMPARE(f.View().m_nFrame, 3);
        QVERIFY(f.m_doc.IsModified());

        // Dropped outside the strip, nothing moves.
        SendMouse(port, QEvent::MouseButtonPress, strip.GetCellRect(0).center(), Qt::LeftButton);
        SendMouse(port, QEvent::MouseMove, strip.GetCellRect(2).center(), Qt::LeftButton);
        SendMouse(port, QEvent::MouseButtonRelease, QPoint(-50, -50), Qt::NoButton);
        QVERIFY(Times(f.m_doc) == (std::vector<int>{2, 3, 4, 1, 5}));
    }

    void theViewMenuShowsAndHidesTheStrip() {
        CShellFixture f(2);
        QVERIFY(f.Show());
        QAction* toggle = f.m_frame.GetAction(ID_VIEW_FRAME_STRIP);
        QVERIFY(toggle);
        f.m_frame.UpdateCommandUI();
        QVERIFY(toggle->isChecked());
        QVERIFY(f.m_frame.GetFrameStrip()->isVisible());
        f.m_frame.OnCommand(ID_VIEW_FRAME_STRIP);
        QVERIFY(!f.m_frame.GetFrameStrip()->isVisible());
        QVERIFY(!toggle->isChecked());
        // Edited while hidden: shown again, the strip catches up.
        f.View().OnCommand(ID_NEGATIVE);
        f.m_frame.OnCommand(ID_VIEW_FRAME_STRIP);
        QVERIFY(toggle->isChecked());
        QVERIFY(InkInside(f.Strip().GetThumb(0)) > 0);
    }
};

QTEST_MAIN(CFrameStripTest)
#include "FrameStripTest.moc"
