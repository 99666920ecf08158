// Status panes for narrow windows and large scale factors: each pane shortens its text with
// an ellipsis rather than draw over its neighbour, and shows the whole text as its tooltip;
// the fitter narrows the panes to their texts and hides the least important ones only when
// the bar cannot hold them even so.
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
    // Narrow: the pane asks only for its present text's width, not its widest text's.
    void SetNarrow(bool bNarrow);
    // Whether the text is cut short where it is shown now.
    bool IsElided() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect TextArea() const;

    QString m_strSizing;
    bool m_bHiddenWhenEmpty = false;
    bool m_bNarrow = false;
};

// Shows the prompts of menus, buttons and fields in the message pane, where they are cut
// with an ellipsis and given whole in its tooltip, in place of the bar's own message, which
// is cut off at the first permanent pane. An empty prompt (the pointer has left) brings back
// the idle text.
class CStatusTipRouter : public QObject {
public:
    CStatusTipRouter(QWidget* window, CStatusPane* message, QString idleText);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CStatusPane* m_pMessage;
    QString m_strIdle;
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
