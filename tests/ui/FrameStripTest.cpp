// The frame strip in a real main frame: what the cells and the ruler show, selection by
// click, Shift and Ctrl, drags of a frame and of a range through the view's commands, a
// cell's time edge, scrubbing on the ruler, the wheel, a drag held near an end, the keys and
// the menu, the active frame kept in view, thumbnails made lazily and again only for a frame
// whose picture changed, and the View menu's toggle.
#include "CommandIds.h"
#include "CommandTable.h"
#include "ShellDialogs.h"
#include "ShellFixture.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace {

void SendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, buttons,
                      modifiers);
    QCoreApplication::sendEvent(target, &event);
}

void Click(CFrameStripList& strip, int index, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPoint at = strip.GetCellRect(index).center();
    SendMouse(strip.viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, modifiers);
    SendMouse(strip.viewport(), QEvent::MouseButtonRelease, at, Qt::NoButton, modifiers);
}

// A press on one point, moves through the others, the release on the last.
void Drag(CFrameStripList& strip, const std::vector<QPoint>& path) {
    QWidget* port = strip.viewport();
    SendMouse(port, QEvent::MouseButtonPress, path.front(), Qt::LeftButton);
    for (std::size_t i = 1; i < path.size(); ++i)
        SendMouse(port, QEvent::MouseMove, path[i], Qt::LeftButton);
    SendMouse(port, QEvent::MouseButtonRelease, path.back(), Qt::NoButton);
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

// Frame i takes i + 1 hundredths, so the times tell the order.
void NumberByTime(CTavimoroDoc& doc) {
    for (int i = 0; i < doc.GetFrameCount(); ++i)
        doc.SetFrameTime(i, i + 1);
    doc.SetModifiedFlag(false);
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

        // Other selected frames are tinted, fainter than the active one.
        f.View().SelectFrames({1, 2, 3}, 2);
        strip.Sync();
        const QImage selected = strip.viewport()->grab().toImage();
        const auto at = [&](int i) {
            return QColor(selected.pixel(strip.GetCellRect(i).topLeft() + QPoint(1, 1)));
        };
        QCOMPARE(at(2), highlight);
        for (int i : {1, 3}) {
            QVERIFY(at(i) != highlight);
            QVERIFY(at(i) != at(4));
        }
        QCOMPARE(at(4), at(0));
        // The ruler runs above the cells.
        QVERIFY(strip.GetRulerRect().bottom() < strip.GetCellRect(0).top());
    }

    void clicksSelectFrames() {
        CShellFixture f(10);
        QVERIFY(f.Show());
        CTavimoroView& view = f.View();
        CFrameStripList& strip = f.Strip();
        strip.Sync();
        struct CStep {
            int nFrame;
            Qt::KeyboardModifiers modifiers;
            std::vector<int> selection;
            int nActive;
        };
        const Qt::KeyboardModifiers none = Qt::NoModifier;
        const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
        const CStep steps[] = {
            {2, none, {2}, 2},
            {5, shift, {2, 3, 4, 5}, 5},
            // From the same anchor, back the other way.
            {0, shift, {0, 1, 2}, 0},
            {5, shift, {2, 3, 4, 5}, 5},
            {3, ctrl, {2, 4, 5}, 5},
            // The active frame taken out: the nearest one left takes its part.
            {5, ctrl, {2, 4}, 4},
            {8, ctrl, {2, 4, 8}, 8},
            {8, ctrl, {2, 4}, 4},
            {4, ctrl, {2}, 2},
            // The last one stays: the active frame is always selected.
            {2, ctrl, {2}, 2},
            {7, ctrl | shift, {2, 3, 4, 5, 6, 7}, 7},
            {6, none, {6}, 6},
        };
        for (const CStep& step : steps) {
            Click(strip, step.nFrame, step.modifiers);
            QCOMPARE(view.GetFrameSelection(), step.selection);
            QCOMPARE(view.m_nFrame, step.nActive);
        }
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
        // The keyboard goes with the click, so the strip's keys act on its frames.
        QVERIFY(strip.hasFocus());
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

    void aDragOfASelectedFrameMovesTheWholeSelection() {
        CShellFixture f(6);
        NumberByTime(f.m_doc);
        QVERIFY(f.Show());
        CTavimoroView& view = f.View();
        CFrameStripList& strip = f.Strip();
        strip.Sync();
        Click(strip, 1);
        Click(strip, 2, Qt::ShiftModifier);
        // Frame 2 of the range dragged over the right part of frame 5: the gap after it.
        const QRect target = strip.GetCellRect(4);
        const QPoint drop(target.left() + target.width() * 4 / 5, target.center().y());
        Drag(strip, {strip.GetCellRect(2).center(), strip.GetCellRect(3).center(), drop});
        QVERIFY(Times(f.m_doc) == (std::vector<int>{1, 4, 5, 2, 3, 6}));
        QCOMPARE(view.GetFrameSelection(), (std::vector<int>{3, 4}));
        QCOMPARE(view.m_nFrame, 4);
        QVERIFY(f.m_doc.IsModified());

        // A frame outside the selection moves alone.
        Drag(strip, {strip.GetCellRect(0).center(), strip.GetCellRect(1).center(),
                     strip.GetCellRect(1).center() + QPoint(target.width() / 3, 0)});
        QVERIFY(Times(f.m_doc) == (std::vector<int>{4, 1, 5, 2, 3, 6}));
    }

    void aCellsTimeEdgeChangesItsTimeLive() {
        CShellFixture f(4);
        f.m_doc.SetFrameTime(1, 20);
        f.m_doc.SetFrameTime(3, 1);
        f.m_doc.SetModifiedFlag(false);
        QVERIFY(f.Show());
        CTavimoroView& view = f.View();
        CFrameStripList& strip = f.Strip();
        strip.Sync();
        // Off, every cell has the same length and an edge is only part of its frame.
        QCOMPARE(strip.GetCellRect(1).width(), strip.GetCellRect(0).width());
        QCOMPARE(strip.GetTimeEdgeAt(strip.GetCellRect(1).topRight() + QPoint(0, 20)), -1);
        QCOMPARE(strip.GetRateText(), QString());

        strip.SetCellsFollowTime(true);
        const int usual = strip.GetCellRect(0).width();
        const double perHundredth = usual / 10.0;
        QCOMPARE(strip.GetCellRect(1).width(), 2 * usual);
        // A very short time keeps a cell that can still be seen and grabbed.
        QVERIFY(strip.GetCellRect(3).width() >= 16 && strip.GetCellRect(3).width() < usual);

        // The edge of a frame that is not the active one: pressing it shows that frame.
        Click(strip, 0);
        QWidget* port = strip.viewport();
        const QPoint edge(strip.GetCellRect(1).right(), strip.GetCellRect(1).center().y());
        SendMouse(port, QEvent::MouseMove, edge, Qt::NoButton);
        QCOMPARE(port->cursor().shape(), Qt::SizeHorCursor);
        SendMouse(port, QEvent::MouseMove, strip.GetCellRect(1).center(), Qt::NoButton);
        QCOMPARE(port->cursor().shape(), Qt::ArrowCursor);

        QSpinBox* duration = f.m_frame.GetField(IDC_DURATION);
        SendMouse(port, QEvent::MouseButtonPress, edge, Qt::LeftButton);
        QCOMPARE(view.m_nFrame, 1);
        // Each step shows at once: the frame's time, its cell, the Duration field.
        for (int hundredths : {5, 12, -15}) {
            const int x = edge.x() + static_cast<int>(hundredths * perHundredth);
            SendMouse(port, QEvent::MouseMove, {x, edge.y()}, Qt::LeftButton);
            const int time = 20 + hundredths;
            QCOMPARE(f.m_doc.GetFrameTime(1), time);
            QCOMPARE(strip.GetTimeText(1), QString::number(time));
            QCOMPARE(duration->value(), time);
            QVERIFY(std::abs(strip.GetCellRect(1).width() - time * perHundredth) <= 1);
        }
        // Never below one hundredth.
        SendMouse(port, QEvent::MouseMove, {edge.x() - 40 * usual, edge.y()}, Qt::LeftButton);
        QCOMPARE(f.m_doc.GetFrameTime(1), 1);
        const QPoint end(edge.x() + static_cast<int>(std::lround(-10 * perHundredth)), edge.y());
        SendMouse(port, QEvent::MouseMove, end, Qt::LeftButton);
        SendMouse(port, QEvent::MouseButtonRelease, end, Qt::NoButton);
        QVERIFY(Times(f.m_doc) == (std::vector<int>{0, 10, 0, 1}));
        QVERIFY(f.m_doc.IsModified());
        // Nothing moved, and the frame stays selected and shown.
        QCOMPARE(view.m_nFrame, 1);

        // Every frame shows for a tenth of a second except the last one.
        QCOMPARE(strip.GetRateText(), QString());
        f.m_doc.SetFrameTime(3, 0);
        strip.Sync();
        QCOMPARE(strip.GetRateText(), QString("10 fps"));
    }

    void draggingAlongTheRulerScrubs() {
        CShellFixture f(10);
        QVERIFY(f.Show());
        CTavimoroView& view = f.View();
        CFrameStripList& strip = f.Strip();
        // Ink on frame 3 shows through frame 4's onion skin.
        f.m_doc.GetFrameDC(3)->PatBlt(0, 0, 160, 120, BLACKNESS);
        view.GoToFrame(4);
        QVERIFY(view.m_dcCompose.GetPixel(5, 5) != CR_WHITE);
        strip.Sync();
        const int y = strip.GetRulerRect().center().y();
        const auto over = [&](int i) { return QPoint(strip.GetCellRect(i).center().x(), y); };
        QWidget* port = strip.viewport();
        SendMouse(port, QEvent::MouseButtonPress, over(6), Qt::LeftButton);
        QCOMPARE(view.m_nFrame, 6);
        for (int i : {7, 9, 4, 5}) {
            SendMouse(port, QEvent::MouseMove, over(i), Qt::LeftButton);
            QCOMPARE(view.m_nFrame, i);
            QCOMPARE(view.m_nScrubStart, 4);
            // The onion skin waits for the end of the scrub, even over frame 4.
            QCOMPARE(view.m_dcCompose.GetPixel(5, 5), CR_WHITE);
        }
        // Past the last frame, the last one.
        SendMouse(port, QEvent::MouseMove, {port->width() - 1, y}, Qt::LeftButton);
        QCOMPARE(view.m_nFrame, 9);
        SendMouse(port, QEvent::MouseMove, over(4), Qt::LeftButton);
        SendMouse(port, QEvent::MouseButtonRelease, over(4), Qt::NoButton);
        QCOMPARE(view.m_nFrame, 4);
        QCOMPARE(view.m_nScrubStart, -1);
        QVERIFY(view.m_dcCompose.GetPixel(5, 5) != CR_WHITE);
        QVERIFY(!f.m_doc.IsModified());

        // A release the strip never saw: the next move without the button ends the scrub.
        SendMouse(port, QEvent::MouseButtonPress, over(2), Qt::LeftButton);
        QCOMPARE(view.m_nScrubStart, 4);
        SendMouse(port, QEvent::MouseMove, over(3), Qt::NoButton);
        QCOMPARE(view.m_nScrubStart, -1);
        QCOMPARE(view.m_nFrame, 2);
        Click(strip, 7);
        QCOMPARE(view.m_nFrame, 7);
    }

    // Docked at a side the strip runs downwards: ruler at the left, times along the height.
    void aTallStripRunsDownwards() {
        CShellFixture f(30);
        f.m_doc.SetFrameTime(1, 20);
        CFrameStrip* dock = f.m_frame.GetFrameStrip();
        f.m_frame.addDockWidget(Qt::LeftDockWidgetArea, dock);
        f.m_frame.resizeDocks({dock}, {160}, Qt::Horizontal);
        QVERIFY(f.Show());
        CFrameStripList& strip = f.Strip();
        strip.Sync();
        QVERIFY(!strip.IsHorizontal());
        QVERIFY(strip.GetRulerRect().right() < strip.GetCellRect(0).left());
        QCOMPARE(strip.GetCellRect(1).top(), strip.GetCellRect(0).bottom() + 1);
        Click(strip, 3);
        QCOMPARE(f.View().m_nFrame, 3);

        strip.SetCellsFollowTime(true);
        const int usual = strip.GetCellRect(0).height();
        QCOMPARE(strip.GetCellRect(1).height(), 2 * usual);
        const QPoint edge(strip.GetCellRect(1).center().x(), strip.GetCellRect(1).bottom());
        QCOMPARE(strip.GetTimeEdgeAt(edge), 1);
        Drag(strip, {edge, edge + QPoint(0, usual / 2)});
        QCOMPARE(f.m_doc.GetFrameTime(1), 25);

        QScrollBar* bar = strip.verticalScrollBar();
        const QPoint at = strip.GetCellRect(0).center();
        QWheelEvent wheel(QPointF(at), QPointF(strip.viewport()->mapToGlobal(at)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(strip.viewport(), &wheel);
        QVERIFY(bar->value() > 0);
    }

    void theWheelScrollsAlongTheStrip() {
        CShellFixture f(100);
        QVERIFY(f.Show());
        CFrameStripList& strip = f.Strip();
        strip.Sync();
        QScrollBar* bar = strip.horizontalScrollBar();
        bar->setValue(bar->maximum() / 2);
        struct CTurn {
            QPoint angle;
            Qt::KeyboardModifiers modifiers;
            int nDirection;
        };
        const CTurn turns[] = {
            {{0, -120}, Qt::NoModifier, 1},    {{0, 120}, Qt::NoModifier, -1},
            {{0, -120}, Qt::ShiftModifier, 1}, {{0, 120}, Qt::ShiftModifier, -1},
            {{-120, 0}, Qt::NoModifier, 1},    {{120, 0}, Qt::NoModifier, -1},
        };
        for (const CTurn& turn : turns) {
            const int before = bar->value();
            const QPoint at = strip.GetCellRect(0).center();
            QWheelEvent wheel(QPointF(at), QPointF(strip.viewport()->mapToGlobal(at)), QPoint(),
                              turn.angle, Qt::NoButton, turn.modifiers, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(strip.viewport(), &wheel);
            QVERIFY((bar->value() - before) * turn.nDirection >= strip.GetCellRect(0).width() / 2);
        }
    }

    void aDragHeldNearAnEndKeepsScrolling() {
        CShellFixture f(300);
        f.m_doc.SetFrameTime(0, 7);
        QVERIFY(f.Show());
        CFrameStripList& strip = f.Strip();
        strip.Sync();
        QWidget* port = strip.viewport();
        QScrollBar* bar = strip.horizontalScrollBar();
        QSignalSpy scrolled(bar, &QScrollBar::valueChanged);
        const int y = strip.GetCellRect(0).center().y();
        const int length = port->width();
        SendMouse(port, QEvent::MouseButtonPress, strip.GetCellRect(0).center(), Qt::LeftButton);
        SendMouse(port, QEvent::MouseMove, strip.GetCellRect(1).center(), Qt::LeftButton);
        QCOMPARE(bar->value(), 0);

        // Held still, the strip goes on scrolling by the same step each time.
        const auto holdAt = [&](int x) {
            SendMouse(port, QEvent::MouseMove, {x, y}, Qt::LeftButton);
            scrolled.clear();
        };
        const auto step = [&](int i) {
            return scrolled.at(i + 1).at(0).toInt() - scrolled.at(i).at(0).toInt();
        };
        holdAt(length - 28);
        QTRY_VERIFY(scrolled.count() >= 3);
        const int slow = step(0);
        QVERIFY(slow > 0);
        QCOMPARE(step(1), slow);
        // Nearer the edge, faster.
        holdAt(length - 2);
        QTRY_VERIFY(scrolled.count() >= 3);
        QCOMPARE(step(1), step(0));
        QVERIFY(step(0) >= 4 * slow);
        QTRY_VERIFY(bar->value() > 20 * strip.GetCellRect(0).width());

        // Back in the middle it stops, and the frame lands far from where it started.
        SendMouse(port, QEvent::MouseMove, {length / 2, y}, Qt::LeftButton);
        const int stopped = bar->value();
        QTest::qWait(100);
        QCOMPARE(bar->value(), stopped);
        const int gap = strip.GetGapAt({length / 2, y});
        QVERIFY(gap > 20);
        SendMouse(port, QEvent::MouseButtonRelease, {length / 2, y}, Qt::NoButton);
        QCOMPARE(f.m_doc.GetFrameTime(gap - 1), 7);
        QCOMPARE(f.View().m_nFrame, gap - 1);
    }

    void keysActOnTheStripsFrames() {
        CShellFixture f(6);
        QVERIFY(f.Show());
        CTavimoroView& view = f.View();
        CFrameStripList& strip = f.Strip();
        strip.Sync();
        Click(strip, 2);
        QVERIFY(strip.hasFocus());
        struct CStep {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            std::vector<int> selection;
        };
        const CStep steps[] = {
            {Qt::Key_Right, Qt::NoModifier, {3}},
            {Qt::Key_Right, Qt::ShiftModifier, {3, 4}},
            {Qt::Key_Down, Qt::ShiftModifier, {3, 4, 5}},
            // Past the end stays on the last frame.
            {Qt::Key_Right, Qt::ShiftModifier, {3, 4, 5}},
            {Qt::Key_Left, Qt::ShiftModifier, {3, 4}},
            {Qt::Key_Home, Qt::NoModifier, {0}},
            {Qt::Key_Left, Qt::NoModifier, {0}},
            {Qt::Key_End, Qt::ShiftModifier, {0, 1, 2, 3, 4, 5}},
            {Qt::Key_End, Qt::NoModifier, {5}},
            {Qt::Key_Up, Qt::NoModifier, {4}},
            {Qt::Key_Home, Qt::ShiftModifier, {0, 1, 2, 3, 4}},
        };
        for (const CStep& step : steps) {
            QTest::keyClick(&strip, step.key, step.modifiers);
            QCOMPARE(view.GetFrameSelection(), step.selection);
            // The frame the key went to is the active one.
            QCOMPARE(view.m_nFrame, step.key == Qt::Key_Home ? 0 : step.selection.back());
        }

        // The frame commands, not the window's picture clipboard or its one-frame delete.
        QTest::keyClick(&strip, Qt::Key_Right);
        Click(strip, 2, Qt::ShiftModifier);
        QCOMPARE(view.GetFrameSelection(), (std::vector<int>{1, 2}));
        QTest::keyClick(&strip, Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(f.m_doc.GetFrameCount(), 8);
        QCOMPARE(view.GetFrameSelection(), (std::vector<int>{3, 4}));
        QTest::keyClick(&strip, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(&strip, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(f.m_doc.GetFrameCount(), 10);
        QTest::keyClick(&strip, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(f.m_doc.GetFrameCount(), 8);
        Click(strip, 0);
        Click(strip, 2, Qt::ShiftModifier);
        QStringList asked;
        ShellDialogs::SetHooks({[&asked](const QString& text, const QString&, unsigned) {
                                    asked << text;
                                    return IDOK;
                                },
                                {}});
        QTest::keyClick(&strip, Qt::Key_Delete);
        ShellDialogs::SetHooks({});
        QCOMPARE(f.m_doc.GetFrameCount(), 5);
        // One question for the whole range.
        QCOMPARE(asked.size(), 1);
        QVERIFY(asked.front().contains("3 frames"));
        QVERIFY(f.m_doc.IsModified());
    }

    void theRightButtonsMenuActsOnTheFrameClicked() {
        CShellFixture f(6);
        QVERIFY(f.Show());
        CFrameStripList& strip = f.Strip();
        strip.Sync();
        QAction reverse(QStringLiteral("Reverse"));
        strip.SetContextActions({&reverse});
        Click(strip, 1);
        Click(strip, 3, Qt::ShiftModifier);
        QStringList shown;
        const auto openAt = [&](int index) {
            shown.clear();
            QTimer::singleShot(0, &strip, [&shown] {
                if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                    for (QAction* action : menu->actions())
                        shown << action->text();
                    menu->close();
                }
            });
            const QPoint at = strip.GetCellRect(index).center();
            QContextMenuEvent event(QContextMenuEvent::Mouse, at,
                                    strip.viewport()->mapToGlobal(at));
            QCoreApplication::sendEvent(strip.viewport(), &event);
        };
        // Inside the selection it stays; outside, the frame clicked is selected first.
        openAt(2);
        QCOMPARE(shown, QStringList{"Reverse"});
        QCOMPARE(f.View().GetFrameSelection(), (std::vector<int>{1, 2, 3}));
        openAt(5);
        QCOMPARE(shown, QStringList{"Reverse"});
        QCOMPARE(f.View().GetFrameSelection(), (std::vector<int>{5}));
        QCOMPARE(f.View().m_nFrame, 5);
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
