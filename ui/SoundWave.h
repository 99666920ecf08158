// CSoundWave: the animation's sound as the frame strip draws it in a band beside its cells,
// one stretch of the sound under each cell. The summary of a sound is made once and kept
// until another sound comes.
#pragma once

#include "Waveform.h"

#include <QColor>
#include <QRect>

#include <memory>

class QPainter;
struct CSoundTrack;

class CSoundWave {
public:
    // Follows the document's sound (null for none); true when what the band shows changed.
    bool Update(const CSoundTrack* sound, int startHundredths);
    bool HasSound() const { return m_pPcm != nullptr; }
    // Where the sound starts, in hundredths from the first frame.
    int GetStartHundredths() const { return m_nStart; }
    const CWaveform& GetWaveform() const { return m_wave; }
    // Sounds summarised so far.
    int GetSummariesMade() const { return m_nSummaries; }

    // The peaks of the sound's hundredths start..start + length (counted from the sound's
    // own start) squeezed or stretched into rect, along its width when bHorizontal, else
    // along its height; a line through the middle where there is sound, nothing where there
    // is none.
    void Paint(QPainter& painter, const QRect& rect, bool bHorizontal, int start, int length,
               const QColor& ink) const;

private:
    std::shared_ptr<const CSoundPcm> m_pPcm;
    CWaveform m_wave;
    int m_nStart = 0;
    int m_nSummaries = 0;
};
