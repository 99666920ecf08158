// Fuzzes the GIF import's frame loop on several threads against the same loop on one: for
// any input the frames read, their delays and the status they stop with must be the same,
// and both must stay inside their buffers. The images are counted first, as the document
// does, and one more is asked for than were counted, so the walk meets the file's end or
// its damage.
#include "GifReader.h"
#include "ParallelGif.h"

#include <cstdlib>
#include <vector>

namespace {

// Frames are up to a megapixel; a run reads its frames three times over.
constexpr std::size_t MAX_FRAME_BYTES = 32 * 1024 * 1024;
constexpr int MAX_IMAGES = 200;

struct CImport {
    EGifReadStatus m_nStatus = GIF_READ_OK;
    std::vector<std::vector<std::uint8_t>> m_frames;
    std::vector<int> m_delays; // of the frames read, in order
};

CImport Import(const std::uint8_t* data, std::size_t size, std::size_t count, int workers) {
    CImport result;
    CGifReader reader(data, size);
    if (reader.ReadScreen() != GIF_READ_OK)
        std::abort();
    // Pad bytes are left alone by the decoder: a fill shows if one is touched.
    result.m_frames.assign(count, std::vector<std::uint8_t>(reader.GetFrameBytes(), 0xA5));
    const auto buffer = [&](std::size_t i) {
        return CGifFrameBuffer{result.m_frames[i].data(), result.m_frames[i].size()};
    };
    const auto read = [&](std::size_t i, int delay) {
        if (i != result.m_delays.size())
            std::abort();
        result.m_delays.push_back(delay);
    };
    result.m_nStatus = ReadGifFrames(reader, count, workers, buffer, read);
    // Frames past the ones read may be half decoded, or decoded ahead by a worker.
    result.m_frames.resize(result.m_delays.size());
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CGifReader counter(data, size);
    if (counter.ReadScreen() != GIF_READ_OK)
        return 0;
    std::size_t count = 0;
    while (count < MAX_IMAGES && counter.SkipImage() == GIF_READ_OK)
        ++count;
    ++count;
    if (count * counter.GetFrameBytes() > MAX_FRAME_BYTES)
        return 0;

    const CImport serial = Import(data, size, count, 1);
    if ((serial.m_nStatus == GIF_READ_OK) != (serial.m_delays.size() == count))
        std::abort();
    // Two workers, and more workers than frames in flight between them.
    for (int workers : {2, 5}) {
        const CImport parallel = Import(data, size, count, workers);
        if (parallel.m_nStatus != serial.m_nStatus || parallel.m_delays != serial.m_delays ||
            parallel.m_frames != serial.m_frames)
            std::abort();
    }
    return 0;
}
