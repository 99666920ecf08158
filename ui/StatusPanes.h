// Status panes for narrow windows and large scale factors: each pane shortens its text with
// an ellipsis rather than draw over its neighbour, and the fitter hides the least important
// panes when the bar cannot hold them all.
#pragma once

#include <QLabel>
#include <QObject>

#include <vector>

class QStatusBar;

class CStatusPane : public QLabel {
public:
    // The pane asks for the width of sizingText, its widest expected text.
    CStatusPane(const QString& sizingText, QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // A pane that says something only at times: hidden, and given no room, while empty.
    void SetHiddenWhenEmpty(bool bHidden) { m_bHiddenWhenEmpty = bHidden; }
    bool IsHiddenWhenEmpty() const { return m_bHiddenWhenEmpty; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_strSizing;
    bool m_bHiddenWhenEmpty = false;
};

// Watches the bar's width and shows, in order of importance, the permanent panes that fit
// beside the message pane's own width; the others are hidden until there is room again.
class CStatusPaneFitter : public QObject {
public:
    CStatusPaneFitter(QStatusBar* bar, CStatusPane* message,
                      std::vector<CStatusPane*> byImportance);

    // Also to be run when a pane that hides while empty gains or loses its text.
    void Fit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStatusBar* m_pBar;
    CStatusPane* m_pMessage;
    std::vector<CStatusPane*> m_panes;
};
