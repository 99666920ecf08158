/*
 * Keeps a peak summary of the current sound and draws it as a band of lines across a rectangle.
 * Update compares the sound's PCM pointer and start with the cached ones. It summarises again only
 * when the pointer changes, and counts those summaries. Paint maps each pixel along the rectangle
 * to a run of per-hundredth peaks and draws their maximum symmetrically about the middle.
 */
#include "SoundWave.h"

#include "SoundTrack.h"

#include <QPainter>

#include <algorithm>

bool CSoundWave::Update(const CSoundTrack* sound, int startHundredths) {
    std::shared_ptr<const CSoundPcm> pcm = sound ? sound->m_pPcm : nullptr;
    if (!pcm)
        startHundredths = 0;
    if (pcm == m_pPcm && startHundredths == m_nStart)
        return false;
    if (pcm != m_pPcm) {
        m_wave = pcm ? SummariseSound(*pcm) : CWaveform{};
        // Only real summaries are counted, not the clearing to an empty waveform.
        m_nSummaries += pcm != nullptr;
        m_pPcm = std::move(pcm);
    }
    m_nStart = startHundredths;
    return true;
}

void CSoundWave::Paint(QPainter& painter, const QRect& rect, bool bHorizontal, int start,
                       int length, const QColor& ink) const {
    const int along = bHorizontal ? rect.width() : rect.height();
    const int across = bHorizontal ? rect.height() : rect.width();
    const int count = static_cast<int>(m_wave.m_peaks.size());
    // Nothing is drawn when the range lies wholly outside the peaks. The band must also be at
    // least 3 pixels across, which leaves a 1-pixel margin on each side.
    if (along <= 0 || across <= 2 || length <= 0 || start >= count || start + length <= 0)
        return;
    const int half = (across - 2) / 2;
    const int middle = (bHorizontal ? rect.top() : rect.left()) + 1 + half;
    painter.setPen(ink);
    for (int i = 0; i < along; ++i) {
        // The hundredths under this pixel: at least one, however many squeezed in.
        const long long first = start + static_cast<long long>(i) * length / along;
        const long long end =
            std::max(first + 1, start + static_cast<long long>(i + 1) * length / along);
        if (end <= 0 || first >= count)
            continue;
        // The run is clamped to the peaks that exist.
        const auto from = m_wave.m_peaks.begin() + std::max(0LL, first);
        const auto to = m_wave.m_peaks.begin() + std::min<long long>(count, end);
        const int peak = *std::max_element(from, to);
        // 255 is treated as full height, and the reach is rounded up, so any nonzero peak draws at
        // least a pixel. With half = 20, a peak of 1 reaches 1 and a peak of 255 reaches 20.
        const int reach = (peak * half + 254) / 255;
        const int at = (bHorizontal ? rect.left() : rect.top()) + i;
        if (bHorizontal)
            painter.drawLine(at, middle - reach, at, middle + reach);
        else
            painter.drawLine(middle - reach, at, middle + reach, at);
    }
}
