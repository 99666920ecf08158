// CTavimoroDoc's sound: SetSound, RemoveSound, GetSoundStartHundredths.
#include "TavimoroDoc.h"

void CTavimoroDoc::SetSound(std::unique_ptr<CSoundTrack> sound) {
    m_pSound = std::move(sound);
    NoteContentChanged();
}

void CTavimoroDoc::RemoveSound() {
    if (m_pSound == nullptr)
        return;
    m_pSound.reset();
    NoteContentChanged();
}

int CTavimoroDoc::GetSoundStartHundredths() const {
    if (m_pSound == nullptr)
        return 0;
    int total = 0;
    // Frames before the start frame, counted from 1, capped at the frame count; a start of 1 or
    // less gives 0. E.g. start 3, times 0 and 5, default 10: 10+5 = 15.
    const int before = std::min(m_pSound->m_nStartFrame - 1, GetFrameCount());
    for (int i = 0; i < before; ++i) {
        const int t = GetFrameTime(i);
        total += t != 0 ? t : m_nDefaultTime;
    }
    return total;
}
