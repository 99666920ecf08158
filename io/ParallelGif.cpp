// The writer's and the reader's frame loops with the LZW work on the frame workers.
#include "ParallelGif.h"

#include "GifFrameDecoder.h"
#include "GifOptimiser.h"
#include "ParallelFrames.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Frames in flight per worker: enough that a worker never waits for the file's turn, and
// that one taken off its core for a while holds up no other, few enough that the streams
// held at once stay a small part of the animation.
constexpr std::size_t FRAMES_PER_WORKER = 16;
// Images found beforehand hold nothing per frame in flight but their place.
constexpr std::size_t FOUND_IMAGES_IN_FLIGHT = 256;

// Frame i's code from its bits and those of frame i - 1 (null for the first), on worker's
// encoder.
using FrameEncode = std::function<void(const CGifFrameBits& previous, const CGifFrameBits& bits,
                                       CGifFrameCode& code, int worker)>;

// The frame loop shared by both writers; only encode differs between them. It returns false only
// when written(i) asks to stop, and a failed write still returns true and shows in gif's status.
bool AddFrames(CGifWriter& gif, std::size_t count, int workers,
               const std::function<CGifFrameBits(std::size_t)>& frame,
               const std::function<bool(std::size_t)>& written, const FrameEncode& encode) {
    if (workers <= 1) {
        CGifFrameCode code;
        // previous starts empty (null bits, size 0), which is what frame 0 is encoded against.
        // After that it holds frame i - 1, whose buffer the caller keeps unchanged until
        // written(i).
        CGifFrameBits previous;
        for (std::size_t i = 0; i < count && gif.GetStatus() == GIF_WRITE_OK; ++i) {
            const CGifFrameBits bits = frame(i);
            // Encoding is skipped once the writer has failed, or when the delay lies outside
            // 0..0xFFFF; the frame is still handed to AddEncodedFrame with its delay.
            if (gif.GetStatus() == GIF_WRITE_OK && bits.m_nDelay >= 0 && bits.m_nDelay <= 0xFFFF)
                encode(previous, bits, code, 0);
            gif.AddEncodedFrame(code, bits.m_nDelay);
            previous = bits;
            if (!written(i))
                return false;
        }
        return true;
    }

    // There is one set of buffers per slot. With 4 workers, 64 frames can be between prepare and
    // finish, and slot s's frame, predecessor and code are reused by each later item that takes
    // slot s.
    const std::size_t window = FRAMES_PER_WORKER * static_cast<std::size_t>(workers);
    std::vector<CGifFrameBits> frames(window);
    std::vector<CGifFrameBits> previous(window);
    std::vector<CGifFrameCode> codes(window);
    CGifFrameBits last;
    bool bStopped = false;
    CFrameSteps steps;
    // After a failure nothing more is encoded, and nothing more is said written.
    steps.m_prepare = [&](std::size_t i, std::size_t slot) {
        if (gif.GetStatus() != GIF_WRITE_OK)
            return false;
        // prepare runs in frame order on the calling thread, so last holds frame i - 1 when frame
        // i is prepared. Each slot keeps its own copy because last moves on before the slot is
        // worked.
        frames[slot] = frame(i);
        previous[slot] = last;
        last = frames[slot];
        return true;
    };
    // A worker uses only its slot's buffers and the per-thread state picked by its worker index,
    // which encode looks up.
    steps.m_work = [&](std::size_t slot, int worker) {
        encode(previous[slot], frames[slot], codes[slot], worker);
    };
    steps.m_finish = [&](std::size_t i, std::size_t slot) {
        if (gif.GetStatus() != GIF_WRITE_OK)
            return false;
        // Frames are written in index order because finish runs in order, whatever order the
        // workers finished in.
        gif.AddEncodedFrame(codes[slot], frames[slot].m_nDelay);
        bStopped = !written(i);
        return !bStopped;
    };
    // RunFramesInOrder returns false both for a writer failure and for written's stop, so its
    // result is ignored and bStopped alone tells the caller of a stop.
    RunFramesInOrder(count, workers, window, steps);
    return !bStopped;
}

} // namespace

bool AddGifFrames(CGifWriter& gif, std::size_t count, int workers,
                  const std::function<CGifFrameBits(std::size_t)>& frame,
                  const std::function<bool(std::size_t)>& written) {
    // One encoder per thread, indexed by worker; taking the max with 1 gives the one-thread loop
    // its encoder 0. The plain writer ignores the previous frame.
    std::vector<CLzwEncoder> encoders(static_cast<std::size_t>(std::max(workers, 1)));
    return AddFrames(
        gif, count, workers, frame, written,
        [&](const CGifFrameBits&, const CGifFrameBits& bits, CGifFrameCode& code, int worker) {
            gif.EncodeFrame(encoders[static_cast<std::size_t>(worker)], bits.m_pBits, bits.m_nSize,
                            code);
        });
}

bool AddOptimisedGifFrames(CGifWriter& gif, std::size_t count, int workers,
                           const std::function<CGifFrameBits(std::size_t)>& frame,
                           const std::function<bool(std::size_t)>& written) {
    // The encoder and the optimiser scratch are both per-thread state, so two workers never share
    // tables; each frame is encoded against the bits of frame i - 1.
    const auto threads = static_cast<std::size_t>(std::max(workers, 1));
    std::vector<CLzwEncoder> encoders(threads);
    std::vector<CGifOptimiserScratch> scratch(threads);
    return AddFrames(gif, count, workers, frame, written,
                     [&](const CGifFrameBits& previous, const CGifFrameBits& bits,
                         CGifFrameCode& code, int worker) {
                         const auto at = static_cast<std::size_t>(worker);
                         EncodeOptimisedFrame(gif, encoders[at], previous.m_pBits, previous.m_nSize,
                                              bits.m_pBits, bits.m_nSize, code, scratch[at]);
                     });
}

EGifReadStatus ReadGifFrames(CGifReader& reader, std::size_t count, int workers,
                             const std::function<CGifFrameBuffer(std::size_t)>& buffer,
                             const std::function<void(std::size_t, int)>& read) {
    // With one frame at a time, ReadFrame walks and decodes together, and its first failing status
    // is returned unchanged.
    if (workers <= 1) {
        for (std::size_t i = 0; i < count; ++i) {
            const CGifFrameBuffer place = buffer(i);
            int delay = 0;
            const EGifReadStatus status = reader.ReadFrame(place.m_pBits, place.m_nSize, delay);
            if (status != GIF_READ_OK)
                return status;
            read(i, delay);
        }
        return GIF_READ_OK;
    }

    const std::size_t window = FRAMES_PER_WORKER * static_cast<std::size_t>(workers);
    std::vector<CGifFrameBuffer> places(window);
    std::vector<CGifImage> images(window);
    std::vector<EGifReadStatus> decoded(window, GIF_READ_OK);
    // Each worker gets its own decoder, sized to the reader's screen.
    std::vector<std::unique_ptr<CGifFrameDecoder>> decoders;
    for (int worker = 0; worker < workers; ++worker)
        decoders.push_back(
            std::make_unique<CGifFrameDecoder>(reader.GetWidth(), reader.GetHeight()));
    // The walk's failure ends the input; a decoding failure stops at its frame. Decoding
    // runs behind the walk, so an earlier frame's decoding failure is the one ReadFrame
    // would have met first.
    EGifReadStatus walked = GIF_READ_OK;
    EGifReadStatus failed = GIF_READ_OK;
    CFrameSteps steps;
    steps.m_prepare = [&](std::size_t i, std::size_t slot) {
        places[slot] = buffer(i);
        const CGifFrameBuffer& place = places[slot];
        // A null or short place is refused before the image is walked, while the reader is still
        // fine. Only the walk happens here; the LZW decoding is left to a worker, into the same
        // place.
        if (reader.GetStatus() == GIF_READ_OK &&
            (!place.m_pBits || place.m_nSize < reader.GetFrameBytes()))
            walked = GIF_READ_BAD_ARGUMENT;
        else
            walked = reader.ReadImage(images[slot]);
        // A failing walk ends the input: frames prepared before it are still decoded and finished,
        // and walked keeps the failing status.
        return walked == GIF_READ_OK;
    };
    steps.m_work = [&](std::size_t slot, int worker) {
        decoded[slot] = decoders[static_cast<std::size_t>(worker)]->Decode(
            images[slot], places[slot].m_pBits, places[slot].m_nSize);
    };
    steps.m_finish = [&](std::size_t i, std::size_t slot) {
        // Results are taken in frame order, so the first failure met here belongs to the earliest
        // failing frame, and read is not called for it or any later frame.
        failed = decoded[slot];
        if (failed != GIF_READ_OK)
            return false;
        read(i, images[slot].m_nDelay);
        return true;
    };
    RunFramesInOrder(count, workers, window, steps);
    // Any decoding failure belongs to a frame before the one the walk stopped at, so it wins;
    // otherwise the walk's status is returned.
    return failed != GIF_READ_OK ? failed : walked;
}

EGifReadStatus DecodeGifImages(const std::uint8_t* data, std::size_t size,
                               const std::vector<CGifImageExtent>& images, int width, int height,
                               int workers,
                               const std::function<CGifFrameBuffer(std::size_t)>& buffer,
                               const std::function<void(std::size_t, int)>& read) {
    // The bytes a frame needs, with rows padded to whole 16-bit words: width 100 gives (115 / 16)
    // × 2 = 14 bytes a row, times height.
    const std::size_t frameBytes =
        (static_cast<std::size_t>(width) + 15) / 16 * 2 * static_cast<std::size_t>(height);
    const auto threads = static_cast<std::size_t>(std::max(workers, 1));
    std::vector<std::unique_ptr<CGifFrameDecoder>> decoders;
    for (std::size_t worker = 0; worker < threads; ++worker)
        decoders.push_back(std::make_unique<CGifFrameDecoder>(width, height));
    // One gathering buffer per thread: gathering and decoding both run on the worker, so the
    // calling thread only hands out places.
    std::vector<CGifImage> gathered(threads);
    const auto decode = [&](std::size_t i, const CGifFrameBuffer& place, std::size_t worker) {
        if (!place.m_pBits || place.m_nSize < frameBytes)
            return GIF_READ_BAD_ARGUMENT;
        if (!GatherGifImage(data, size, images[i], gathered[worker]))
            return GIF_READ_BAD_CODE_STREAM;
        return decoders[worker]->Decode(gathered[worker], place.m_pBits, place.m_nSize);
    };

    // The window is never larger than the image count. It is capped at 256, since each image in
    // flight holds only an index, a place and a status.
    const std::size_t window = std::min(images.size(), FOUND_IMAGES_IN_FLIGHT);
    std::vector<std::size_t> indices(window);
    std::vector<CGifFrameBuffer> places(window);
    std::vector<EGifReadStatus> decoded(window, GIF_READ_OK);
    EGifReadStatus failed = GIF_READ_OK;
    CFrameSteps steps;
    // Nothing ends the input early, so every image is prepared; failures come only from the work
    // and are reported in finish.
    steps.m_prepare = [&](std::size_t i, std::size_t slot) {
        indices[slot] = i;
        places[slot] = buffer(i);
        return true;
    };
    steps.m_work = [&](std::size_t slot, int worker) {
        decoded[slot] = decode(indices[slot], places[slot], static_cast<std::size_t>(worker));
    };
    // The first failing image in file order stops the run. read is given the delay stored in the
    // image's extent.
    steps.m_finish = [&](std::size_t i, std::size_t slot) {
        failed = decoded[slot];
        if (failed != GIF_READ_OK)
            return false;
        read(i, images[i].m_nDelay);
        return true;
    };
    RunFramesInOrder(images.size(), workers, window, steps);
    // GIF_READ_OK when every image was read, including when there were none.
    return failed;
}
