// The frame strip's two commands, GoToFrame and OnMoveFrame. Both take the navigator's
// road (BeginFrameCommand, then ShowActiveFrame), so a drag in progress ends, a floating
// selection lands on the frame it was made on and the undo history starts afresh.
#include "TavimoroView.h"

void CTavimoroView::GoToFrame(int n) {
    if (n < 0 || n >= m_doc.GetFrameCount() || n == m_nFrame)
        return;
    BeginFrameCommand();
    m_nFrame = n;
    ShowActiveFrame();
}

void CTavimoroView::OnMoveFrame(int from, int to) {
    const int count = m_doc.GetFrameCount();
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    BeginFrameCommand();
    m_doc.MoveFrame(from, to);
    // The frames between the two places shift by one towards the place the moved one left.
    if (m_nFrame == from)
        m_nFrame = to;
    else if (from < m_nFrame && to >= m_nFrame)
        --m_nFrame;
    else if (from > m_nFrame && to <= m_nFrame)
        ++m_nFrame;
    // The neighbours changed, so the onion layer is rebuilt with the rest.
    ShowActiveFrame();
}
