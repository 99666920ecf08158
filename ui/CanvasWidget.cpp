#include "CanvasWidget.h"

#include "AnimPropertyDlg.h"
#include "ClipboardBridge.h"
#include "FontDlgEt.h"
#include "ImageBridge.h"
#include "MainFrame.h"
#include "PlayDlg.h"
#include "ProgressDisplay.h"
#include "ShellDialogs.h"
#include "TextRenderer.h"
#include "ViewOptionDlg.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QStyleHints>
#include <QTabletEvent>

#include <algorithm>
#include <cstdlib>

namespace {

// The canvas cursor: a thin cross with a gap around a small centre mark, hot spot (15, 15),
// outlined in white so that it shows over black ink too.
QCursor MakeCanvasCursor() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const auto drawCross = [&](const QColor& colour, int thickness) {
        painter.setPen(QPen(colour, thickness, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(15.5, 2), QPointF(15.5, 12));
        painter.drawLine(QPointF(15.5, 19), QPointF(15.5, 29));
        painter.drawLine(QPointF(2, 15.5), QPointF(12, 15.5));
        painter.drawLine(QPointF(19, 15.5), QPointF(29, 15.5));
    };
    drawCross(Qt::white, 3);
    drawCross(Qt::black, 1);
    painter.fillRect(14, 14, 3, 3, Qt::white);
    painter.fillRect(15, 15, 1, 1, Qt::black);
    painter.end();
    return QCursor(pixmap, 15, 15);
}

QRect ToQRect(const CRect& r) {
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

} // namespace

CCanvasWidget::CCanvasWidget(CTavimoroDoc& doc, CMainFrame& frame, QWidget* parent)
    : QAbstractScrollArea(parent), m_doc(doc), m_frame(frame) {
    m_pView = std::make_unique<CTavimoroView>(m_doc, *this);
    viewport()->setMouseTracking(true);
    // Everything the viewport shows is painted here; Qt need not clear it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_StaticContents);
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
}

CCanvasWidget::~CCanvasWidget() = default;

// --- painting ------------------------------------------------------------------------------

void CCanvasWidget::PresentRect(const CRect& rcClient) {
    // Painted on the next pass of the event loop, which merges what several steps changed.
    viewport()->update(ToQRect(rcClient));
    ShowViewOutline();
}

// Only the outline's own area is painted again, from the compose surface as it is: the
// picture is not recomposed.
void CCanvasWidget::InvertOutline(const CSelOutline& outline) {
    const auto it = std::find(m_outlines.begin(), m_outlines.end(), outline);
    if (it != m_outlines.end())
        m_outlines.erase(it);
    else
        m_outlines.push_back(outline);
    UpdateOutline(outline);
}

void CCanvasWidget::ShowViewOutline() {
    for (const CSelOutline& outline : m_outlines)
        UpdateOutline(outline);
    m_outlines.clear();
    CSelOutline outline;
    if (m_pView->GetSelOutline(outline)) {
        m_outlines.push_back(outline);
        UpdateOutline(outline);
    }
}

void CCanvasWidget::UpdateOutline(const CSelOutline& outline) {
    QRect bounds;
    const int h = outline.nHalfSize;
    for (const CPoint& p : outline.ptCorner)
        bounds |= QRect(p.x, p.y, 1, 1);
    for (int i = 0; i < outline.nHandles; ++i)
        bounds |= QRect(outline.ptHandle[i].x - h, outline.ptHandle[i].y - h, 2 * h, 2 * h);
    viewport()->update(bounds);
}

void CCanvasWidget::Invalidate(bool /*bErase*/) {
    // Every paint fills the area around the picture, so erasing needs nothing more.
    m_bRecompose = true;
    viewport()->update();
}

void CCanvasWidget::paintEvent(QPaintEvent* event) {
    if (m_bRecompose) {
        m_bRecompose = false;
        m_pView->OnDraw();
        // A full repaint shows the view's outline over the fresh picture, as a presentation.
        m_outlines.clear();
        CSelOutline outline;
        if (m_pView->GetSelOutline(outline))
            m_outlines.push_back(outline);
    }
    const CTavimoroView& v = *m_pView;
    QPainter painter(viewport());
    const QRect exposed = event->rect();
    const QRect picture = ToQRect(v.ImageToClient({0, 0, v.m_nWidth, v.m_nHeight}));

    // The area around the picture in the button-shadow grey.
    const QRegion around = QRegion(exposed) - QRegion(picture);
    for (const QRect& r : around)
        painter.fillRect(r, palette().color(QPalette::Dark));

    const QRect shown = exposed & picture;
    if (!shown.isEmpty() && v.m_pComposeBitmap) {
        // Whole picture pixels covering the exposed area, each a zoom × zoom block.
        const int z = v.m_nZoom;
        const int x0 = (shown.left() - picture.left()) / z;
        const int y0 = (shown.top() - picture.top()) / z;
        const int x1 = (shown.right() - picture.left()) / z + 1;
        const int y1 = (shown.bottom() - picture.top()) / z + 1;
        const QImage image = WrapColourSurface(*v.m_pComposeBitmap);
        painter.setClipRect(shown);
        painter.drawImage(
            QRect(picture.left() + x0 * z, picture.top() + y0 * z, (x1 - x0) * z, (y1 - y0) * z),
            image, QRect(x0, y0, x1 - x0, y1 - y0));
        painter.setClipping(false);
    }
    for (const CSelOutline& outline : m_outlines)
        DrawOutline(painter, outline);
}

// An outline and its handles in an inverting red: NOT (red XOR screen) shows red over white
// and cyan over black. Where a handle covers the border the two inversions cancel.
void CCanvasWidget::DrawOutline(QPainter& painter, const CSelOutline& outline) const {
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(255, 0, 0), 0));
    painter.setBrush(Qt::NoBrush);
    QPolygon chain;
    for (const CPoint& p : outline.ptCorner)
        chain << QPoint(p.x, p.y);
    painter.drawPolygon(chain);
    painter.setPen(Qt::NoPen);
    const int h = outline.nHalfSize;
    for (int i = 0; i < outline.nHandles; ++i)
        painter.fillRect(QRect(outline.ptHandle[i].x - h, outline.ptHandle[i].y - h, 2 * h, 2 * h),
                         QColor(255, 0, 0));
    painter.restore();
}

// --- mouse ---------------------------------------------------------------------------------

void CCanvasWidget::mousePressEvent(QMouseEvent* event) {
    m_pView->SetPenPressure(1.0);
    const CPoint point(event->position().toPoint().x(), event->position().toPoint().y());
    if (event->button() == Qt::MiddleButton)
        m_pView->OnMButtonDown(point);
    else if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
        m_pView->OnButtonDown(point, event->button() == Qt::LeftButton ? 0 : 1);
}

void CCanvasWidget::mouseReleaseEvent(QMouseEvent* event) {
    m_pView->SetPenPressure(1.0);
    const CPoint point(event->position().toPoint().x(), event->position().toPoint().y());
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
        m_pView->OnButtonUp(point, event->button() == Qt::LeftButton ? 0 : 1);
}

void CCanvasWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    m_pView->SetPenPressure(1.0);
    const CPoint point(event->position().toPoint().x(), event->position().toPoint().y());
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
        m_pView->OnButtonDblClk(point, event->button() == Qt::LeftButton ? 0 : 1);
    else if (event->button() == Qt::MiddleButton)
        m_pView->OnMButtonDown(point);
}

void CCanvasWidget::mouseMoveEvent(QMouseEvent* event) {
    m_pView->SetPenPressure(1.0);
    unsigned flags = 0;
    if (event->buttons() & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (event->buttons() & Qt::RightButton)
        flags |= MK_RBUTTON;
    m_pView->OnMouseMove({event->position().toPoint().x(), event->position().toPoint().y()}, flags);
}

// --- tablet --------------------------------------------------------------------------------

// The scroll area hands the viewport's mouse events to its own handlers but not its tablet
// events; without this they would reach Qt's mouse synthesis instead.
bool CCanvasWidget::viewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        tabletEvent(static_cast<QTabletEvent*>(event));
        return event->isAccepted();
    default:
        return QAbstractScrollArea::viewportEvent(event);
    }
}

// The stylus is a mouse with pressure: the tip is the left button, the eraser end the right
// button, whichever of its buttons is down. Accepted events keep Qt from sending the same
// gesture again as mouse events, so double-clicks are paired here as Qt pairs the mouse's
// (the polyline ends on one).
void CCanvasWidget::tabletEvent(QTabletEvent* event) {
    const bool bEraser = event->pointerType() == QPointingDevice::PointerType::Eraser;
    const QPoint at = event->position().toPoint();
    const CPoint point(at.x(), at.y());
    switch (event->type()) {
    case QEvent::TabletPress:
    case QEvent::TabletRelease: {
        const Qt::MouseButton b = event->button();
        if (b != Qt::LeftButton && b != Qt::RightButton) {
            // Other barrel buttons go on as the mouse events Qt makes of them.
            event->ignore();
            return;
        }
        const int button = bEraser || b == Qt::RightButton ? 1 : 0;
        m_pView->SetPenPressure(event->pressure());
        if (event->type() == QEvent::TabletRelease) {
            m_pView->OnButtonUp(point, button);
            break;
        }
        const QStyleHints* hints = QGuiApplication::styleHints();
        const int near = hints->mouseDoubleClickDistance();
        const bool bDouble = button == m_nTabletButton &&
                             event->timestamp() - m_nTabletPressTime <
                                 static_cast<quint64>(hints->mouseDoubleClickInterval()) &&
                             std::abs(point.x - m_ptTabletPress.x) <= near &&
                             std::abs(point.y - m_ptTabletPress.y) <= near;
        // As with the mouse, the second press of a pair is a press followed by the
        // double-click; a third press starts a new pair.
        m_nTabletButton = bDouble ? -1 : button;
        m_nTabletPressTime = event->timestamp();
        m_ptTabletPress = point;
        m_pView->OnButtonDown(point, button);
        if (bDouble)
            m_pView->OnButtonDblClk(point, button);
        break;
    }
    case QEvent::TabletMove: {
        unsigned flags = 0;
        if (event->buttons() & Qt::LeftButton)
            flags |= bEraser ? MK_RBUTTON : MK_LBUTTON;
        if (event->buttons() & Qt::RightButton)
            flags |= MK_RBUTTON;
        m_pView->SetPenPressure(event->pressure());
        m_pView->OnMouseMove(point, flags);
        break;
    }
    default:
        event->ignore();
        return;
    }
    event->accept();
}

void CCanvasWidget::wheelEvent(QWheelEvent* event) {
    // Sideways scrolling carries no vertical delta and is not a zoom.
    const int delta = event->angleDelta().y();
    if (delta != 0)
        m_pView->OnMouseWheel(delta);
    event->accept();
}

void CCanvasWidget::SetCapture() {
    m_bCapture = true;
    // Moves keep coming between the clicks of a polyline, also outside the window.
    if (viewport()->isVisible())
        viewport()->grabMouse();
}

void CCanvasWidget::ReleaseCapture() {
    if (m_bCapture && QWidget::mouseGrabber() == viewport())
        viewport()->releaseMouse();
    m_bCapture = false;
}

bool CCanvasWidget::HasCapture() const {
    return m_bCapture;
}

bool CCanvasWidget::IsShiftDown() const {
    return (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) != 0;
}

CPoint CCanvasWidget::GetCursorPos() const {
    const QPoint p = viewport()->mapFromGlobal(QCursor::pos());
    return {p.x(), p.y()};
}

void CCanvasWidget::SetCanvasCursor(int cursorId) {
    if (cursorId != IDC_CANVAS_CROSS)
        return;
    static const QCursor cursor = MakeCanvasCursor();
    if (!viewport()->testAttribute(Qt::WA_SetCursor))
        viewport()->setCursor(cursor);
}

// --- scrolling -----------------------------------------------------------------------------

CSize CCanvasWidget::GetScreenSize() const {
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? CSize{s->geometry().width(), s->geometry().height()} : CSize{1024, 768};
}

void CCanvasWidget::SetScrollSizes(CSize total, CSize /*page*/, CSize /*line*/) {
    // The page is the visible part of the window, as scroll bars show it on this desktop.
    m_scrollTotal = total;
    UpdateScrollBars();
}

void CCanvasWidget::UpdateScrollBars() {
    const QSize client = viewport()->size();
    horizontalScrollBar()->setPageStep(client.width());
    horizontalScrollBar()->setSingleStep(std::max(1, client.width() / 10));
    horizontalScrollBar()->setRange(0, std::max(0, m_scrollTotal.cx - client.width()));
    verticalScrollBar()->setPageStep(client.height());
    verticalScrollBar()->setSingleStep(std::max(1, client.height() / 10));
    verticalScrollBar()->setRange(0, std::max(0, m_scrollTotal.cy - client.height()));
}

CPoint CCanvasWidget::GetScrollPosition() const {
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

int CCanvasWidget::GetScrollLimit(int bar) const {
    return bar == SB_HORZ ? horizontalScrollBar()->maximum() : verticalScrollBar()->maximum();
}

void CCanvasWidget::SetScrollPos(int bar, int pos) {
    (bar == SB_HORZ ? horizontalScrollBar() : verticalScrollBar())->setValue(pos);
}

void CCanvasWidget::ScrollToOrigin() {
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
}

void CCanvasWidget::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void CCanvasWidget::scrollContentsBy(int /*dx*/, int /*dy*/) {
    // Outlines sit in client coordinates: the view's own is placed again.
    ShowViewOutline();
    viewport()->update();
}

// --- dialogs -------------------------------------------------------------------------------

int CCanvasWidget::MessageBox(const std::string& text, const std::string& caption, unsigned type) {
    return ShellDialogs::MessageBox(window(), QString::fromStdString(text),
                                    QString::fromStdString(caption), type);
}

std::optional<std::string> CCanvasWidget::GetOpenFileName(const std::string& filter,
                                                          const std::string& defaultExt) {
    const auto path = ShellDialogs::GetOpenFileName(window(), QString::fromStdString(filter),
                                                    QString::fromStdString(defaultExt));
    return path ? std::optional<std::string>(QFile::encodeName(*path).toStdString()) : std::nullopt;
}

std::optional<std::string> CCanvasWidget::GetSaveFileName(const std::string& filter,
                                                          const std::string& defaultExt,
                                                          const std::string& fileName) {
    const auto path = ShellDialogs::GetSaveFileName(window(), QString::fromStdString(filter),
                                                    QString::fromStdString(defaultExt),
                                                    QFile::decodeName(fileName.c_str()));
    return path ? std::optional<std::string>(QFile::encodeName(*path).toStdString()) : std::nullopt;
}

bool CCanvasWidget::RunAnimPropertyDlg(int& defaultTime) {
    CAnimPropertyDlg dialog(window());
    dialog.m_nDefaultTimeEdit = defaultTime;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    defaultTime = dialog.m_nDefaultTimeEdit;
    return true;
}

bool CCanvasWidget::RunViewOptionDlg(int& zoom) {
    CViewOptionDlg dialog(window());
    dialog.m_nZoom = zoom;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    zoom = dialog.m_nZoom;
    return true;
}

std::unique_ptr<CProgress> CCanvasWidget::BeginProgress(const std::string& text) {
    return std::make_unique<CProgressDisplay>(window(), QString::fromStdString(text));
}

void CCanvasWidget::RunPlayDlg(int zoom, int first, int last) {
    CPlayDlg dialog(window(), m_doc, zoom, first, last);
    dialog.exec();
}

// --- clipboard and lettering ---------------------------------------------------------------

bool CCanvasWidget::SetClipboardDib(const std::vector<std::uint8_t>& dib) {
    return PublishDib(QGuiApplication::clipboard(), dib);
}

bool CCanvasWidget::RunFontDlgEt(std::string& text, CTextFont& font) {
    CFontDlgEt dialog(window());
    if (dialog.exec() == QDialog::Rejected)
        return false;
    text = dialog.GetText().toStdString();
    font = CFontDlgEt::ToTextFont(dialog.selectedFont());
    return true;
}

CBitmap CCanvasWidget::RenderText(const std::string& text, const CTextFont& font) {
    return RenderTextBitmap(QString::fromStdString(text), font);
}

// The margins beside the picture keep the horizontal scroll bar in place; a picture that
// fits needs no vertical one.
CSize CCanvasWidget::GetClientSize() const {
    const QSize size = maximumViewportSize();
    return {size.width(), size.height() - horizontalScrollBar()->sizeHint().height()};
}

// --- main-frame services -------------------------------------------------------------------

void CCanvasWidget::SetDurationSpin(int t) {
    m_frame.SetDurationSpin(t);
}
void CCanvasWidget::SetPenWidthSpin(int n) {
    m_frame.SetPenWidthSpin(n);
}
void CCanvasWidget::SetEraserSpin(int n) {
    m_frame.SetEraserSpin(n);
}
void CCanvasWidget::SetZoomSpin(int n) {
    m_frame.SetZoomSpin(n);
}
void CCanvasWidget::SetSegmentRange(int n) {
    m_frame.SetSegmentRange(n);
}
void CCanvasWidget::SetSegmentSpins(int start, int end) {
    m_frame.SetSegmentSpins(start, end);
}
int CCanvasWidget::GetSegmentStart() const {
    return m_frame.GetSegmentStart();
}
int CCanvasWidget::GetSegmentEnd() const {
    return m_frame.GetSegmentEnd();
}
void CCanvasWidget::ChangeTonePage(bool bNext) {
    m_frame.ChangeTonePage(bNext);
}
void CCanvasWidget::RefreshMemoryPanel() {
    m_frame.RefreshMemoryPanel();
}
void CCanvasWidget::AttachMemoryPanel() {
    m_frame.AttachMemoryPanel();
}
void CCanvasWidget::ShowCursorText(const std::string& text) {
    m_frame.ShowCursorText(QString::fromStdString(text));
}
