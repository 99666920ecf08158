// Eliding status panes and the fitter that hides the less important ones when space is short.
#include "StatusPanes.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

namespace {

// Room the status bar's layout takes around each item (spacing and the pane's frame).
constexpr int ITEM_OVERHEAD = 12;
// A pane cut short keeps at least this much of its text.
constexpr int MIN_CUT_PANE = 40;

} // namespace

CStatusPane::CStatusPane(const QString& sizingText, QWidget* parent)
    : QLabel(parent), m_strSizing(sizingText) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize CStatusPane::sizeHint() const {
    const QSize label = QLabel::sizeHint();
    const QString& widest = m_bNarrow ? text() : m_strSizing;
    const int width = fontMetrics().horizontalAdvance(widest) + 2 * margin() + 8;
    return {width, label.height()};
}

void CStatusPane::SetNarrow(bool bNarrow) {
    if (bNarrow == m_bNarrow)
        return;
    m_bNarrow = bNarrow;
    updateGeometry();
}

QRect CStatusPane::TextArea() const {
    return contentsRect().adjusted(margin(), margin(), -margin(), -margin());
}

bool CStatusPane::IsElided() const {
    return fontMetrics().horizontalAdvance(text()) > TextArea().width();
}

bool CStatusPane::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (IsElided())
            QToolTip::showText(help->globalPos(), text(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(event);
}

QSize CStatusPane::minimumSizeHint() const {
    // Enough for a letter and the ellipsis; the fitter decides what is shown whole.
    return {fontMetrics().horizontalAdvance(QStringLiteral("M…")),
            QLabel::minimumSizeHint().height()};
}

void CStatusPane::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = TextArea();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), shown,
                          foregroundRole());
}

CStatusPaneFitter::CStatusPaneFitter(QStatusBar* bar, CStatusPane* message,
                                     std::vector<CStatusPane*> byImportance)
    : QObject(bar), m_pBar(bar), m_pMessage(message), m_panes(std::move(byImportance)) {
    bar->installEventFilter(this);
}

void CStatusPaneFitter::Fit() {
    int room = m_pBar->contentsRect().width() - m_pMessage->sizeHint().width() - ITEM_OVERHEAD;
    if (m_pBar->isSizeGripEnabled())
        room -= m_pBar->style()->pixelMetric(QStyle::PM_SizeGripSize, nullptr, m_pBar);
    std::vector<CStatusPane*> shown;
    for (CStatusPane* pane : m_panes) {
        pane->setMaximumWidth(QWIDGETSIZE_MAX);
        const bool bEmpty = pane->IsHiddenWhenEmpty() && pane->text().isEmpty();
        pane->setVisible(!bEmpty);
        if (!bEmpty)
            shown.push_back(pane);
    }
    const auto need = [&](bool bNarrow) {
        int total = 0;
        for (CStatusPane* pane : shown) {
            pane->SetNarrow(bNarrow);
            total += pane->sizeHint().width() + ITEM_OVERHEAD;
        }
        return total;
    };
    // Each pane keeps room for its widest text while all of them fit so; then they narrow to
    // their present texts; then the less important ones are cut short, down to a third,
    // with their whole text in their tooltips.
    int deficit = need(false) - room;
    if (deficit > 0)
        deficit = need(true) - room;
    for (auto it = shown.rbegin(); it != shown.rend() && deficit > 0; ++it) {
        const int width = (*it)->sizeHint().width();
        const int cut = std::min(deficit, width - std::max(MIN_CUT_PANE, width / 3));
        if (cut <= 0)
            continue;
        (*it)->setMaximumWidth(width - cut);
        deficit -= cut;
    }
    if (deficit <= 0)
        return;
    // Too narrow even so: whole panes give way from the least important up, so the panes
    // shown are always the most important ones.
    bool fits = true;
    for (CStatusPane* pane : shown) {
        pane->setMaximumWidth(QWIDGETSIZE_MAX);
        const int paneNeed = pane->sizeHint().width() + ITEM_OVERHEAD;
        fits = fits && paneNeed <= room;
        if (fits)
            room -= paneNeed;
        pane->setVisible(fits);
    }
}

bool CStatusPaneFitter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pBar &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show ||
         event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
        Fit();
    return QObject::eventFilter(watched, event);
}

CStatusTipRouter::CStatusTipRouter(QWidget* window, CStatusPane* message, QString idleText)
    : QObject(window), m_pMessage(message), m_strIdle(std::move(idleText)) {
    window->installEventFilter(this);
}

bool CStatusTipRouter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::StatusTip)
        return QObject::eventFilter(watched, event);
    const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
    m_pMessage->setText(tip.isEmpty() ? m_strIdle : tip);
    return true;
}
