// CFrameStrip: the "Frame strip" dock, every frame of the animation in order as a thumbnail
// with its number and time exposure. The active frame is highlighted and kept in view; a
// click shows a frame and a drag moves one, both through the view's frame commands.
// Thumbnails are made only for the frames in sight and kept until their frame's picture
// changes, so a long animation costs no more than the few frames shown.
#pragma once

#include <QAbstractScrollArea>
#include <QDockWidget>
#include <QPixmap>

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

class CBitmap;
class CTavimoroView;

class CFrameStripList : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit CFrameStripList(QWidget* parent = nullptr);

    // The view whose document is shown, null for none; every thumbnail is made again.
    void SetView(CTavimoroView* view);
    // Brings the strip in step with the document: frames added, removed or moved, a changed
    // picture of the frame active now or at the last pass, times, the active frame. Cheap
    // when nothing changed; the strip runs it whenever the event loop runs out of work.
    void Sync();

    // --- geometry, in viewport coordinates -----------------------------------------------
    // Frames run left to right in a strip wider than tall, else top to bottom.
    bool IsHorizontal() const;
    QRect GetCellRect(int index) const;
    // The frame under pos, or -1.
    int GetIndexAt(QPoint pos) const;
    // Where a frame dropped at pos goes: gap 0 is before the first frame, gap N after the
    // last one.
    int GetGapAt(QPoint pos) const;
    // The first and last frames at least partly in sight; last < first when none.
    std::pair<int, int> GetVisibleRange() const;

    // --- what a cell shows ---------------------------------------------------------------
    QString GetNumberText(int index) const;
    // The time exposure in hundredths of a second, the default one for a frame without its
    // own.
    QString GetTimeText(int index) const;
    // The frame's thumbnail, made now when it is missing or out of date.
    QPixmap GetThumb(int index);
    // Thumbnails held, and thumbnails made since the view was set.
    int GetThumbCount() const { return static_cast<int>(m_thumbs.size()); }
    int GetThumbsMade() const { return m_nThumbsMade; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct CThumb {
        QPixmap pixmap;
        std::uint64_t nHash = 0;
        // The generation in which the picture was last found unchanged.
        unsigned nChecked = 0;
    };

    QSize GetCellSize() const;
    // The distance from one cell to the next along the strip.
    int GetStep() const;
    int GetOffset() const;
    void UpdateScrollBars();
    void EnsureVisible(int index);
    // Drops the frame's thumbnail when its picture changed; true when it did.
    bool CheckThumb(const CBitmap* bitmap);
    std::vector<int> GetShownTimes() const;
    void DrawCell(QPainter& painter, int index);

    CTavimoroView* m_pView = nullptr;
    // The frames' pictures in order, as of the last pass: they name the frames.
    std::vector<const CBitmap*> m_frames;
    std::unordered_map<const CBitmap*, CThumb> m_thumbs;
    // Raised whenever frames come or go: a new frame may have the address of a departed
    // one, so a thumbnail from an older generation is compared with its frame before use.
    unsigned m_nGeneration = 1;
    // The frame that was active at the last pass: a command may change it and then leave.
    const CBitmap* m_pWatched = nullptr;
    int m_nActive = -1;
    std::vector<int> m_shownTimes;
    QSize m_thumbSize{64, 48};
    int m_nThumbsMade = 0;

    // A press on a frame: a click when released there, a drag once it moves far enough.
    int m_nPressed = -1;
    QPoint m_ptPress;
    bool m_bDragging = false;
    int m_nDropGap = -1;
};

class CFrameStrip : public QDockWidget {
    Q_OBJECT

public:
    explicit CFrameStrip(QWidget* parent = nullptr);

    void SetView(CTavimoroView* view) { m_pList->SetView(view); }
    CFrameStripList* GetList() const { return m_pList; }

private:
    CFrameStripList* m_pList;
};
