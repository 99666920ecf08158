// Fuzzes the "key=value" settings file kept beside an animation with a sound, which anyone
// can edit. Beyond not crashing: every value read is in its range, and what is read, written
// again, reads back the same, so a recovery copy's note cannot turn into other settings.
#include "SoundSidecar.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    bool bOurs = false;
    const CSoundSettings read = ParseSoundSettings(text, &bOurs);
    if (read.m_nStartFrame < 1 || read.m_nVolume < 0 || read.m_nVolume > 100)
        std::abort();

    bool bOursAgain = false;
    const CSoundSettings again = ParseSoundSettings(FormatSoundSettings(read), &bOursAgain);
    if (!bOursAgain || again.m_nStartFrame != read.m_nStartFrame ||
        again.m_nVolume != read.m_nVolume || again.m_bNone != read.m_bNone ||
        again.m_strExtension != read.m_strExtension || again.m_strPath != read.m_strPath)
        std::abort();
    return 0;
}
