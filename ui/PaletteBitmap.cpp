/*
 * Drives the About box's animated picture. Load reads the resource into source indices and a
 * colour table, then starts CPaletteZoom with the widget's size and draws one frame. A 16 ms timer
 * then calls Animate, which asks the zoom for the frame of the current tick and repaints. The
 * timer runs only while the widget is shown and a 256 × 128 indexed picture is loaded; otherwise
 * paintEvent stretches the picture or fills with the window colour.
 */
#include "PaletteBitmap.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <chrono>

namespace {

// About one frame of a 60 Hz display: the picture is a function of the time, so a slower
// pace shows the same motion and leaves the processor alone.
constexpr int kFramePeriodMs = 16;

std::uint32_t SteadyTickCount() {
    using namespace std::chrono;
    // Milliseconds of the steady clock are truncated to 32 bits. Differences taken in unsigned
    // arithmetic stay correct across the wrap.
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Only the About picture has a path. Any other number yields an empty path, and Load then returns
// false.
QString ResourcePath(int resourceId) {
    if (resourceId == CPaletteBitmap::IDB_ABOUT_PICTURE)
        return QStringLiteral(":/about/about.bmp");
    return {};
}

} // namespace

CPaletteBitmap::CPaletteBitmap(QWidget* parent) : QWidget(parent), m_tickSource(SteadyTickCount) {
    // Every pixel is painted, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(kFramePeriodMs);
    connect(m_pTimer, &QTimer::timeout, this, &CPaletteBitmap::Animate);
}

CPaletteBitmap::~CPaletteBitmap() = default;

void CPaletteBitmap::SetTickSource(std::function<std::uint32_t()> source) {
    m_tickSource = source ? std::move(source) : std::function<std::uint32_t()>(SteadyTickCount);
}

bool CPaletteBitmap::Load(int resourceId) {
    const QString path = ResourcePath(resourceId);
    m_sourceImage = path.isEmpty() ? QImage() : QImage(path);
    m_source.clear();
    // The zoom is reset first, so a picture that does not animate leaves the zoom's width at 0,
    // and paintEvent stretches that picture instead.
    m_zoom = CPaletteZoom();
    if (m_sourceImage.isNull())
        return false;

    if (m_sourceImage.format() == QImage::Format_Indexed8 &&
        m_sourceImage.width() == CPaletteZoom::SOURCE_WIDTH &&
        m_sourceImage.height() == CPaletteZoom::SOURCE_HEIGHT) {
        m_colorTable = m_sourceImage.colorTable();
        // The table is padded to 256 entries with black, so every possible byte value in the
        // source has a colour.
        m_colorTable.resize(256, qRgb(0, 0, 0));
        // The frames are computed in the file's row order, bottom row first.
        m_source.resize(CPaletteZoom::SOURCE_WIDTH * CPaletteZoom::SOURCE_HEIGHT);
        for (int row = 0; row < CPaletteZoom::SOURCE_HEIGHT; ++row) {
            const uchar* line = m_sourceImage.constScanLine(CPaletteZoom::SOURCE_HEIGHT - 1 - row);
            std::copy(line, line + CPaletteZoom::SOURCE_WIDTH,
                      m_source.begin() + row * CPaletteZoom::SOURCE_WIDTH);
        }
        const int clientWidth = width();
        m_zoom.Start(m_source.data(), clientWidth, height(), m_tickSource());
        // The zoom rounds the width up to a multiple of 4, so 250 becomes 252, and the widget is
        // widened to match so the buffer is drawn unscaled.
        if (m_zoom.GetWidth() != clientWidth)
            setFixedWidth(m_zoom.GetWidth());
        // One frame is drawn at once, so the first paint does not show the all-zero buffer.
        m_zoom.Animate(m_tickSource());
        if (isVisible())
            m_pTimer->start();
    }
    update();
    return true;
}

bool CPaletteBitmap::IsAnimating() const {
    return m_pTimer->isActive();
}

void CPaletteBitmap::Animate() {
    m_zoom.Animate(m_tickSource());
    update();
}

void CPaletteBitmap::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_zoom.GetWidth() > 0 && m_zoom.GetHeight() > 0) {
        const std::vector<std::uint8_t>& buffer = m_zoom.GetBuffer();
        // Wraps the zoom's buffer without copying it; the row length is the width, which is a
        // multiple of 4.
        QImage frame(buffer.data(), m_zoom.GetWidth(), m_zoom.GetHeight(), m_zoom.GetWidth(),
                     QImage::Format_Indexed8);
        frame.setColorTable(m_colorTable);
        // The buffer's first row is the bottom one on screen.
        painter.drawImage(0, 0, frame.mirrored(false, true));
    } else if (!m_sourceImage.isNull()) {
        painter.drawImage(rect(), m_sourceImage);
    } else {
        painter.fillRect(rect(), palette().window());
    }
}

void CPaletteBitmap::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_zoom.Restart(m_tickSource());
    QWidget::mouseDoubleClickEvent(event);
}

void CPaletteBitmap::showEvent(QShowEvent* event) {
    if (!m_source.empty())
        m_pTimer->start();
    QWidget::showEvent(event);
}

void CPaletteBitmap::hideEvent(QHideEvent* event) {
    m_pTimer->stop();
    QWidget::hideEvent(event);
}
