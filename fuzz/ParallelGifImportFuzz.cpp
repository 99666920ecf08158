// Fuzzes the GIF import's frame loop on several threads against the same loop on one: for
// any input the frames read, their delays and the status they stop with must be the same,
// and both must stay inside their buffers. The images are counted first, as the document
// does, and one more is asked for than were counted, so the walk meets the file's end or
// its damage. A file held in memory is imported the other way, its images found first and
// then decoded from the file's bytes: where that walk reaches the trailer, the decoding
// must give the same frames, delays and first failure as the loop on one thread.
#include "GifReader.h"
#include "ParallelGif.h"

#include <cstdlib>
#include <optional>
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

// Runs decode(buffer, read) into count frames of frameBytes, keeping the frames read.
template <typename CDecode>
CImport Collect(std::size_t count, std::size_t frameBytes, const CDecode& decode) {
    CImport result;
    // Pad bytes are left alone by the decoder: a fill shows if one is touched.
    result.m_frames.assign(count, std::vector<std::uint8_t>(frameBytes, 0xA5));
    const auto buffer = [&](std::size_t i) {
        return CGifFrameBuffer{result.m_frames[i].data(), result.m_frames[i].size()};
    };
    const auto read = [&](std::size_t i, int delay) {
        if (i != result.m_delays.size())
            std::abort();
        result.m_delays.push_back(delay);
    };
    result.m_nStatus = decode(buffer, read);
    // Frames past the ones read may be half decoded, or decoded ahead by a worker.
    result.m_frames.resize(result.m_delays.size());
    return result;
}

CImport Import(const std::uint8_t* data, std::size_t size, std::size_t count, int workers) {
    CGifReader reader(data, size);
    if (reader.ReadScreen() != GIF_READ_OK)
        std::abort();
    return Collect(count, reader.GetFrameBytes(), [&](const auto& buffer, const auto& read) {
        return ReadGifFrames(reader, count, workers, buffer, read);
    });
}

// The images found first, then decoded from the bytes on workers threads; nothing when the
// walk stops before the trailer (the document refuses such a file before decoding).
std::optional<CImport> FindAndDecode(const std::uint8_t* data, std::size_t size, int workers) {
    CGifReader walker(data, size);
    if (walker.ReadScreen() != GIF_READ_OK)
        std::abort();
    std::vector<CGifImageExtent> images;
    CGifImageExtent image;
    EGifReadStatus walked = GIF_READ_OK;
    while (images.size() < MAX_IMAGES && (walked = walker.FindImage(image)) == GIF_READ_OK)
        images.push_back(image);
    if (images.size() == MAX_IMAGES || walked != GIF_READ_END)
        return std::nullopt;
    return Collect(
        images.size(), walker.GetFrameBytes(), [&](const auto& buffer, const auto& read) {
            return DecodeGifImages(walker.GetKept(), walker.GetKeptSize(), images,
                                   walker.GetWidth(), walker.GetHeight(), workers, buffer, read);
        });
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
    for (int workers : {1, 3}) {
        const std::optional<CImport> found = FindAndDecode(data, size, workers);
        if (!found)
            break;
        // All found and decoded is the serial loop meeting the trailer after them.
        const EGifReadStatus expected =
            found->m_nStatus == GIF_READ_OK ? GIF_READ_END : found->m_nStatus;
        if (serial.m_nStatus != expected || found->m_delays != serial.m_delays ||
            found->m_frames != serial.m_frames)
            std::abort();
    }
    return 0;
}
