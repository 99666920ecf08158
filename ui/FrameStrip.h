// CFrameStrip: the "Frame strip" dock, every frame of the animation in order as a thumbnail
// with its number and time exposure, under a ruler of frame numbers. The strip selects
// frames (click, Shift+click, Ctrl+click, arrows) and forwards every change to the view:
// a drag moves the selection or a single frame, a drag of a cell's far edge sets that frame's
// time, a drag along the ruler scrubs. Thumbnails are made only for the frames in sight and
// kept until their frame's picture changes, so a long animation costs no more than the few
// frames shown. With a sound, a band beside the cells shows the stretch of the sound under
// each frame.
#pragma once

#include "SoundWave.h"

#include <QAbstractScrollArea>
#include <QDockWidget>
#include <QList>
#include <QPixmap>
#include <QTimer>

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

class CBitmap;
class CTavimoroView;
class QAction;

class CFrameStripList : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit CFrameStripList(QWidget* parent = nullptr);

    // The view whose document is shown, null for none; every thumbnail is made again.
    void SetView(CTavimoroView* view);
    // Brings the strip in step with the document: frames added, removed or moved, a changed
    // picture of the frame active now or at the last pass, times, the active frame and the
    // selection. Cheap when nothing changed; the strip runs it whenever the event loop runs
    // out of work.
    void Sync();

    // --- options the shell sets ----------------------------------------------------------
    // Each cell's length along the strip follows its time exposure (the usual length at the
    // default time) and its far edge can be dragged to change the time. Off: every cell has
    // the same length.
    void SetCellsFollowTime(bool bOn);
    bool IsCellsFollowTime() const { return m_bCellsFollowTime; }
    // The right button's menu; empty for none.
    void SetContextActions(QList<QAction*> actions) { m_contextActions = std::move(actions); }
    // "10 fps" where every frame shows for the same time, else empty; as the ruler shows it.
    QString GetRateText() const { return m_strRate; }

    // --- geometry, in viewport coordinates -----------------------------------------------
    // Frames run left to right in a strip wider than tall, else top to bottom.
    bool IsHorizontal() const;
    // The band of frame numbers above (or beside) the cells.
    QRect GetRulerRect() const;
    QRect GetCellRect(int index) const;
    // The frame under pos, or -1.
    int GetIndexAt(QPoint pos) const;
    // The frame whose far edge (the time handle) is under pos, or -1; only while cells
    // follow time.
    int GetTimeEdgeAt(QPoint pos) const;
    // Where a frame dropped at pos goes: gap 0 is before the first frame, gap N after the
    // last one.
    int GetGapAt(QPoint pos) const;
    // The first and last frames at least partly in sight; last < first when none.
    std::pair<int, int> GetVisibleRange() const;
    // The band beside the frame's cell that shows the sound under it; empty without a sound.
    QRect GetWaveRect(int index) const;
    // The stretch of the sound under the frame: where it begins, in hundredths from the
    // sound's start (negative before it), and its length, the frame's time.
    std::pair<int, int> GetSoundStretch(int index) const;
    const CSoundWave& GetSoundWave() const { return m_wave; }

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
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct CThumb {
        QPixmap pixmap;
        std::uint64_t nHash = 0;
        // The generation in which the picture was last found unchanged.
        unsigned nChecked = 0;
    };
    // What the left button is doing since its press.
    enum EPress { PRESS_NONE, PRESS_FRAME, PRESS_TIME, PRESS_RULER };

    // --- layout (FrameStrip.cpp) ---
    QSize GetCellSize() const;
    // The usual length of a cell along the strip, and the ruler's thickness across it.
    int GetBaseLength() const;
    int GetRulerThickness() const;
    // The sound's band across the strip, 0 without a sound.
    int GetWaveThickness() const;
    int GetOffset() const;
    int GetViewLength() const;
    int GetAlong(QPoint pos) const { return IsHorizontal() ? pos.x() : pos.y(); }
    // The frame whose cell holds the strip position `along` (content coordinates), clamped
    // to the frames; -1 when there are none.
    int GetIndexAlong(int along) const;
    // The time a frame shows for: its own or the default.
    int GetShownTime(int index) const;
    // Pixels per hundredth of a second while cells follow time.
    double GetTimeScale() const;
    void UpdateLayout();
    void UpdateScrollBars();
    void EnsureVisible(int index);
    // Drops the frame's thumbnail when its picture changed; true when it did.
    bool CheckThumb(const CBitmap* bitmap);
    std::vector<int> GetOwnTimes() const;

    // --- painting (FrameStripPaint.cpp) ---
    void DrawCell(QPainter& painter, int index);
    void DrawRuler(QPainter& painter);
    void DrawWave(QPainter& painter, int index);

    // --- input (FrameStripInput.cpp) ---
    void OnClickFrame(int index, Qt::KeyboardModifiers modifiers);
    void OnKeyToFrame(int index, bool bExtend);
    // A range command on the selection, when the view allows it.
    void RunCommand(int id);
    void OnDragMove(QPoint pos);
    void OnTimeDragMove(QPoint pos);
    void OnScrubMove(QPoint pos);
    // Starts or stops the timer that scrolls a drag held near an end of the strip.
    void UpdateAutoScroll(QPoint pos);
    void OnAutoScrollTick();
    // Ends a press whose release never came: a time drag keeps the time reached, a scrub
    // ends where it is, a move of frames is dropped.
    void FinishPress();
    // Forgets the press without telling the view.
    void EndPress();
    bool IsStripKey(const QKeyEvent* event) const;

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
    // The view's selection as of the last pass, and the frame Shift extends from.
    std::vector<int> m_selection;
    int m_nAnchor = -1;
    // Every frame's own time (0 for the default), then the default time.
    std::vector<int> m_ownTimes;
    // Where each cell begins along the strip, with the strip's whole length last.
    std::vector<int> m_cellStarts;
    bool m_bLayoutHorizontal = true;
    bool m_bCellsFollowTime = false;
    QString m_strRate;
    CSoundWave m_wave;
    QSize m_thumbSize{64, 48};
    int m_nThumbsMade = 0;
    QList<QAction*> m_contextActions;

    // A press: on a frame, a click when released there, a drag once it moves far enough; on
    // a time edge, a time drag; on the ruler, a scrub.
    EPress m_ePress = PRESS_NONE;
    int m_nPressed = -1;
    QPoint m_ptPress;
    QPoint m_ptLast;
    bool m_bDragging = false;
    int m_nDropGap = -1;
    // The time drag: the frame's time at the press, the one shown now, and whether the view
    // was told of any.
    int m_nTimeAtPress = 0;
    int m_nTimeShown = 0;
    bool m_bTimeChanged = false;
    int m_nScrubbed = -1;
    // Wheel turns smaller than a notch, kept until they add up to a pixel.
    double m_dWheelRest = 0;
    QTimer m_autoScroll;
    int m_nAutoScrollSpeed = 0;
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
