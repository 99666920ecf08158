// Eliding status panes and the fitter that hides the less important ones when space is short.
#include "StatusPanes.h"

#include <QEvent>
#include <QPainter>
#include <QStatusBar>
#include <QStyle>

namespace {

// Room the status bar's layout takes around each item (spacing and the pane's frame).
constexpr int ITEM_OVERHEAD = 12;

} // namespace

CStatusPane::CStatusPane(const QString& sizingText, QWidget* parent)
    : QLabel(parent), m_strSizing(sizingText) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize CStatusPane::sizeHint() const {
    const QSize label = QLabel::sizeHint();
    const int width = fontMetrics().horizontalAdvance(m_strSizing) + 2 * margin() + 8;
    return {width, label.height()};
}

QSize CStatusPane::minimumSizeHint() const {
    // Enough for a letter and the ellipsis; the fitter decides what is shown whole.
    return {fontMetrics().horizontalAdvance(QStringLiteral("M…")),
            QLabel::minimumSizeHint().height()};
}

void CStatusPane::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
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
    // Once a pane does not fit, the less important ones give way too, so the panes shown are
    // always the most important ones.
    bool fits = true;
    for (CStatusPane* pane : m_panes) {
        if (pane->IsHiddenWhenEmpty() && pane->text().isEmpty()) {
            pane->setVisible(false);
            continue;
        }
        const int need = pane->sizeHint().width() + ITEM_OVERHEAD;
        fits = fits && need <= room;
        if (fits)
            room -= need;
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
