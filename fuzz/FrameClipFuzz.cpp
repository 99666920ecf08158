// Fuzzes the frame clipboard's bytes, which another program may have put there. Beyond not
// crashing: a clip that is taken writes back to the very same bytes, and pastes whole into
// an animation of its size, each frame with its time.
#include "TavimoroDoc.h"

#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    CFrameClip clip;
    std::string error;
    if (!CFrameClip::FromBytes(bytes, clip, error)) {
        if (error.empty() || !clip.IsEmpty())
            std::abort();
        return 0;
    }
    if (clip.ToBytes() != bytes)
        std::abort();
    CTavimoroDoc doc;
    doc.SetAnimSize(clip.nWidth, clip.nHeight);
    doc.OnNewDocument();
    doc.SetHistoryEnabled(true);
    if (!doc.PasteFrames(clip, 1).IsOk())
        std::abort();
    const int count = static_cast<int>(clip.frames.size());
    if (doc.GetFrameCount() != 1 + count)
        std::abort();
    for (int i = 0; i < count; ++i)
        if (doc.GetFrameTime(i + 1) != clip.frames[static_cast<std::size_t>(i)].nTime)
            std::abort();
    // The paste is one step, and taking it back leaves the first frame alone.
    doc.GetHistory().Undo();
    if (doc.GetFrameCount() != 1 || (count > 0 && doc.GetHistory().GetRedoCount() != 1))
        std::abort();
    return 0;
}
