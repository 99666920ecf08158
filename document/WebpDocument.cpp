// Exporting the animation as an animated WebP: the frames as they are, each with its time
// exposure (the default applied), handed to the media layer's encoder.
#include "TavimoroDoc.h"

#include "DocumentErrors.h"
#include "WebpEncoder.h"

#include <cerrno>

CFileResult CTavimoroDoc::ExportWebp(const std::string& path, const CExportColours& colours,
                                     int scale, CProgress* progress) {
    CMonoAnimation animation;
    animation.m_nWidth = m_nWidth;
    animation.m_nHeight = m_nHeight;
    for (int i = 0; i < GetFrameCount(); ++i) {
        const CBitmap& bitmap = *GetFrameBitmap(i);
        if (!bitmap.IsMonochrome() || bitmap.GetSize() != GetAnimSize())
            return FileFailure(EINVAL, "Frame " + std::to_string(i + 1) + " has no picture of " +
                                           std::to_string(m_nWidth) + " x " +
                                           std::to_string(m_nHeight) + ".");
        const int time = GetFrameTime(i);
        animation.m_frames.push_back({bitmap.GetBits(), time > 0 ? time : m_nDefaultTime});
    }
    CFileResult result =
        EncodeAnimatedWebp(path, animation, colours, scale, [progress](int done, int total) {
            return !progress || progress->Step(done, total);
        });
    // A stop the user asked for reads as every other export's.
    if (result.m_nError == ECANCELED)
        result.m_strMessage = MSG_CANCELLED;
    return result;
}
