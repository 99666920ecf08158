// CPaletteBitmap: the About box's animated picture. It shows a 256 × 128 picture of 8-bit
// colour indices through the picture's own colour table, zooming slowly in and out
// (CPaletteZoom), and repaints at the display's pace while it is on screen. A double click
// starts the cycle again.
#pragma once

#include "PaletteZoom.h"

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class QTimer;

class CPaletteBitmap : public QWidget {
    Q_OBJECT

public:
    // The picture of the About box.
    static constexpr int IDB_ABOUT_PICTURE = 183;

    explicit CPaletteBitmap(QWidget* parent = nullptr);
    ~CPaletteBitmap() override;

    // Takes the picture of that resource number, once the widget has its size. A picture of
    // exactly 256 × 128 indices animates: the widget is widened to a multiple of 4 pixels and
    // the frames are drawn unscaled. Any other picture is stretched over the widget and
    // stands still; without a picture nothing is drawn. Returns whether a picture was found.
    bool Load(int resourceId);

    // The millisecond clock the animation follows; by default a steady clock. It wraps
    // around like any 32-bit tick count.
    void SetTickSource(std::function<std::uint32_t()> source);

    // One step of the display: the frame for the present time, then a repaint.
    void Animate();

    const CPaletteZoom& GetZoom() const { return m_zoom; }
    bool IsAnimating() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QImage m_sourceImage;               // as loaded, for the stretched still picture
    std::vector<std::uint8_t> m_source; // 256 × 128 indices, bottom row first
    QList<QRgb> m_colorTable;
    CPaletteZoom m_zoom;
    std::function<std::uint32_t()> m_tickSource;
    QTimer* m_pTimer = nullptr;
};
