// Scrubbing along the strip's ruler: ScrubToFrame shows each frame under the pointer at once
// and EndScrub shows the frame reached as navigation does. Nothing is recorded on the way, so
// a scrub changes neither the animation nor its histories. Each frame passed plays the
// stretch of sound under it.
#include "TavimoroView.h"

void CTavimoroView::ScrubToFrame(int n) {
    if (n < 0 || n >= m_doc.GetFrameCount())
        return;
    if (m_nScrubStart < 0) {
        BeginFrameCommand();
        m_nScrubStart = m_nFrame;
        // Rebuilding the onion layer for every frame passed would cost more than the frame
        // itself; it comes back when the scrub ends.
        m_dcOnion.FillSolidRect({0, 0, m_nWidth, m_nHeight}, CR_WHITE);
    } else if (n == m_nFrame) {
        return;
    }
    m_nFrame = n;
    m_frameSelection.assign(1, n);
    m_host.SetDurationSpin(m_doc.GetFrameTime(n));
    // With the onion surface white and no tool previewing, the picture is the frame alone:
    // one transfer instead of the three of a composition.
    const int saved = m_dcCompose.SaveDC();
    m_dcCompose.SetTextColor(CR_BLACK);
    m_dcCompose.SetBkColor(CR_WHITE);
    m_dcCompose.BitBlt(0, 0, m_nWidth, m_nHeight, GetActiveFrameDC(), 0, 0, SRCCOPY);
    m_dcCompose.RestoreDC(saved);
    PresentCanvas();
    if (m_doc.GetSound()) {
        const auto shown = [this](int i) {
            const int time = m_doc.GetFrameTime(i);
            return time != 0 ? time : m_doc.GetDefaultTime();
        };
        int start = 0;
        for (int i = 0; i < n; ++i)
            start += shown(i);
        m_host.PlaySoundStretch(start, shown(n));
    }
}

void CTavimoroView::EndScrub() {
    if (m_nScrubStart < 0)
        return;
    const int start = m_nScrubStart;
    m_nScrubStart = -1;
    if (m_nFrame != start) {
        ShowActiveFrame();
        return;
    }
    // Back where it began: that visit's undo history stays, as after a click on the frame.
    UpdateOnionLayer();
    ComposeCanvas();
    PresentCanvas();
}
