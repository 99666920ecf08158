// The sound kept with the animation: OnFileImportSound and OnSoundRemove. The document marks
// itself modified; the shell redraws what shows the sound when told.
#include "TavimoroView.h"

#include "SoundSidecar.h"

#include <algorithm>

namespace {

constexpr const char* FILTER_SOUND =
    "Sounds (*.wav;*.flac;*.ogg;*.opus;*.mp3)|*.wav;*.flac;*.ogg;*.opus;*.mp3|All Files "
    "(*.*)|*.*||";

} // namespace

void CTavimoroView::OnFileImportSound() {
    const auto path = m_host.GetOpenFileName(FILTER_SOUND, "wav");
    if (!path)
        return;
    auto sound = std::make_unique<CSoundTrack>();
    const CFileResult result = ReadSoundFile(*path, *sound);
    if (!result.IsOk()) {
        ReportFileResult(result, *path);
        return;
    }
    // A sound that replaces another is offered the same place and loudness.
    const int count = std::max(m_doc.GetFrameCount(), 1);
    int start = 1;
    int volume = 100;
    if (const CSoundTrack* current = m_doc.GetSound()) {
        start = std::clamp(current->m_nStartFrame, 1, count);
        volume = current->m_nVolume;
    }
    if (!m_host.RunSoundImportDlg(start, volume, count))
        return;
    sound->m_nStartFrame = std::clamp(start, 1, count);
    sound->m_nVolume = std::clamp(volume, 0, 100);
    m_doc.SetSound(std::move(sound));
    m_host.SoundChanged();
}

void CTavimoroView::OnSoundRemove() {
    if (m_doc.GetSound() == nullptr)
        return;
    m_doc.RemoveSound();
    m_host.SoundChanged();
}
