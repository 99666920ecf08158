// CTavimoroDoc::ExportVideo: the frames with their times and the sound kept with the
// animation, handed to the video encoder.
#include "DocumentErrors.h"
#include "Progress.h"
#include "SoundDecoder.h"
#include "TavimoroDoc.h"

// Every frame is checked and collected first, so a bad frame fails the export before the encoder
// is ever called.
CFileResult CTavimoroDoc::ExportVideo(const std::string& path, const CVideoOptions& options,
                                      CProgress* progress) {
    CMonoAnimation animation;
    animation.m_nWidth = m_nWidth;
    animation.m_nHeight = m_nHeight;
    animation.m_frames.reserve(static_cast<std::size_t>(GetFrameCount()));
    for (int i = 0; i < GetFrameCount(); ++i) {
        const CBitmap& bitmap = *GetFrameBitmap(i);
        if (!bitmap.IsMonochrome() || bitmap.GetSize() != GetAnimSize())
            return FileFailure(EINVAL, "Frame " + std::to_string(i + 1) +
                                           " has no picture of the animation's size.");
        const int time = GetFrameTime(i);
        // A time of 0 takes the document's default: with a default of 8, a frame timed 0 is
        // exported with 8.
        animation.m_frames.push_back({bitmap.GetBits(), time != 0 ? time : m_nDefaultTime});
    }
    CVideoSound sound;
    // Sound is passed only when a track holds PCM data; otherwise the encoder gets a
    // default-constructed CVideoSound.
    if (const CSoundTrack* track = GetSound(); track != nullptr && track->m_pPcm) {
        sound.m_pPcm = track->m_pPcm.get();
        sound.m_nStartHundredths = GetSoundStartHundredths();
        sound.m_nVolume = track->m_nVolume;
    }
    // Without a progress object every step continues; with one, its Step result decides whether
    // encoding goes on.
    const auto step = [progress](int done, int total) {
        return progress == nullptr || progress->Step(done, total);
    };
    CFileResult result = EncodeVideo(path, animation, options, sound, step);
    // A cancelled encode reports the shared cancel message instead of the encoder's text.
    if (result.m_nError == ECANCELED)
        result.m_strMessage = MSG_CANCELLED;
    return result;
}
