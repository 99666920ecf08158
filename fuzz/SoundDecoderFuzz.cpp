// Fuzzes decoding sound files. Beyond not crashing: bytes are either refused, leaving no
// samples, or decode to one or two channels of whole sample frames, at most half an hour,
// with the extension of one of the offered formats.
#include "SoundDecoder.h"

#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    CSoundPcm pcm;
    std::string extension;
    const CFileResult result = DecodeSound(bytes, "fuzz", pcm, &extension);
    if (!result.IsOk()) {
        if (!pcm.m_samples.empty() || result.m_strMessage.empty())
            std::abort();
        return 0;
    }
    const std::size_t channels = static_cast<std::size_t>(pcm.m_nChannels);
    if (channels < 1 || channels > 2 || pcm.m_samples.size() % channels != 0 ||
        pcm.GetFrameCount() == 0 ||
        pcm.GetFrameCount() > std::size_t{31} * 60 * CSoundPcm::SAMPLE_RATE)
        std::abort();
    if (extension != "wav" && extension != "flac" && extension != "ogg" && extension != "opus" &&
        extension != "mp3")
        std::abort();
    return 0;
}
