// Frames coded on several threads: the in-order worker loop, and the GIF writer and reader
// driven through it, which must give exactly what one frame at a time gives: the same bytes
// written, the same frames and delays read, the same first failure.
#include "ParallelGif.h"
#include "GifTestSupport.h"
#include "ParallelFrames.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <stdexcept>
#include <string>

using namespace giftest;

namespace {

// Worker counts each parallel run is checked at. The one-worker run is the reference they are
// compared with, so 1 is not listed here.
constexpr int WORKER_COUNTS[] = {2, 3, 8};

// ---- the worker loop ----

struct CRun {
    std::vector<std::size_t> m_finished; // indices in the order finish saw them
    std::vector<std::size_t> m_values;   // what work computed for each, as finish saw it
    // Holds what RunFramesInOrder returned. It stays false when the call threw instead.
    bool m_bCompleted = false;
    // The what() text of a runtime_error that escaped RunFramesInOrder. It stays empty when none
    // did.
    std::string m_strError;
};

// Items whose work doubles their index through a slot; prepareUntil ends the input there,
// finishUntil stops there, throwAt makes that item's work throw.
CRun RunItems(std::size_t count, int workers, std::size_t window, std::size_t prepareUntil,
              std::size_t finishUntil, std::size_t throwAt) {
    CRun run;
    // There is one entry per slot, window entries in all, so slots are reused. Prepare writes the
    // item index into its slot, work doubles it into output, and finish reads it back. If a slot
    // were reused before its item finished, finish would see a later item's value and the m_values
    // check would fail.
    std::vector<std::size_t> input(window), output(window);
    CFrameSteps steps;
    // The index is stored before the limit check. Returning false for i >= prepareUntil ends the
    // input there. With prepareUntil 17, items 0 to 16 are finished and the run still counts as
    // completed.
    steps.m_prepare = [&](std::size_t i, std::size_t slot) {
        input[slot] = i;
        return i < prepareUntil;
    };
    steps.m_work = [&](std::size_t slot, int worker) {
        // The worker index must be below the worker count. With workers 0, max(workers, 1) lets
        // only index 0 through.
        EXPECT_LT(worker, std::max(workers, 1));
        // The message built here is exactly what the table's throwing case compares m_strError
        // with: "item 31".
        if (input[slot] == throwAt)
            throw std::runtime_error("item " + std::to_string(throwAt));
        output[slot] = 2 * input[slot];
    };
    steps.m_finish = [&](std::size_t i, std::size_t slot) {
        // The item at finishUntil is refused before it is recorded. With finishUntil 23, items 0
        // to 22 are recorded, which makes 23 finished.
        if (i == finishUntil)
            return false;
        run.m_finished.push_back(i);
        run.m_values.push_back(output[slot]);
        return true;
    };
    try {
        // A throw from work is expected to come out of this call as a runtime_error, leaving
        // m_bCompleted false.
        run.m_bCompleted = RunFramesInOrder(count, workers, window, steps);
    } catch (const std::runtime_error& e) {
        run.m_strError = e.what();
    }
    return run;
}

// ---- the writer ----

struct CWritten {
    Bytes m_file;
    // This is Finish()'s status when every frame went through, and otherwise the writer's status
    // at the point where it stopped.
    EGifWriteStatus m_nStatus = GIF_WRITE_OK;
    bool m_bCompleted = false;
    std::vector<std::size_t> m_written; // the frames said written, in order
};

// frames through AddGifFrames with workers; the write function refuses past failAfter bytes
// and written stops after frame stopAfter.
CWritten WriteFrames(int width, int height, const std::vector<CTestFrame>& frames, int workers,
                     std::size_t failAfter = SIZE_MAX, std::size_t stopAfter = SIZE_MAX) {
    CWritten out;
    // A write that would take the file past failAfter bytes is refused whole, before anything is
    // appended. m_file therefore keeps only accepted writes: with 50000, the first write that
    // would cross 50,000 bytes returns false.
    CGifWriter gif(width, height, [&out, failAfter](const std::uint8_t* data, std::size_t size) {
        if (out.m_file.size() + size > failAfter)
            return false;
        out.m_file.insert(out.m_file.end(), data, data + size);
        return true;
    });
    // AddGifFrames takes the frame count, the worker count, a function giving frame i's bits, size
    // and delay, and a function told of each frame written that returns false to stop.
    out.m_bCompleted = AddGifFrames(
        gif, frames.size(), workers,
        [&frames](std::size_t i) {
            // The pointer refers into frames, which the caller keeps alive for the whole call.
            return CGifFrameBits{frames[i].m_bits.data(), frames[i].m_bits.size(),
                                 frames[i].m_nDelay};
        },
        [&out, stopAfter](std::size_t i) {
            out.m_written.push_back(i);
            // The stop frame is recorded before false is returned, so stopAfter 9 leaves 0 to 9 in
            // m_written.
            return i != stopAfter;
        });
    // Finish is called only after a full run. After a stop or failure the current status is taken
    // instead, so a plain stop gives GIF_WRITE_OK with m_bCompleted false.
    out.m_nStatus = out.m_bCompleted ? gif.Finish() : gif.GetStatus();
    return out;
}

// Frame f is made with seed f. The random flag passed on is false for f = 1, 4, 7 and so on,
// whatever random is. Delays cycle through 0 to 6, so frame 9 gets delay 2.
std::vector<CTestFrame> MakeFrames(int width, int height, int count, bool random) {
    std::vector<CTestFrame> frames;
    for (int f = 0; f < count; ++f)
        frames.push_back(
            {MakePicture(width, height, static_cast<unsigned>(f), random && f % 3 != 1), f % 7});
    return frames;
}

// ---- the reader ----

struct CReadBack {
    // This is ReadScreen's status if that failed, and otherwise the status ReadGifFrames returned.
    EGifReadStatus m_nStatus = GIF_READ_OK;
    std::vector<CTestFrame> m_frames; // those read() was told of, in order
};

// count images of file through ReadGifFrames with workers.
CReadBack ReadFrames(const Bytes& file, std::size_t count, int workers) {
    CReadBack back;
    // The reader works over the whole file held in memory.
    CGifReader reader(file.data(), file.size());
    back.m_nStatus = reader.ReadScreen();
    if (back.m_nStatus != GIF_READ_OK)
        return back;
    std::vector<Bytes> places;
    places.reserve(count);
    back.m_nStatus = ReadGifFrames(
        reader, count, workers,
        [&](std::size_t i) {
            // Buffers must be asked for in index order even with several workers, so each request
            // must match the count handed out so far.
            EXPECT_EQ(i, places.size());
            // Each buffer is GetFrameBytes long and filled with 0x5A. Bytes the decoder never
            // writes keep that value, so serial and parallel runs must agree on them as well.
            places.emplace_back(reader.GetFrameBytes(), 0x5A);
            return CGifFrameBuffer{places.back().data(), places.back().size()};
        },
        [&](std::size_t i, int delay) {
            // Delivery must also arrive in index order. Each frame is stored as a copy of its
            // buffer together with its delay.
            EXPECT_EQ(i, back.m_frames.size());
            back.m_frames.push_back({places[i], delay});
        });
    return back;
}

// Our file of frames with image index `at` replaced by the given code stream.
Bytes FileWithImage(int width, int height, int count, int at, const Bytes& stream) {
    // The file is a screen, then for each image a control block with delay f + 1 followed by the
    // image.
    CByteBuilder b;
    b.Screen(static_cast<unsigned>(width), static_cast<unsigned>(height));
    for (int f = 0; f < count; ++f) {
        b.Control(static_cast<unsigned>(f + 1));
        // Only the image at index at gets the given stream; the others are encoded from seeded
        // random pictures. With at = -1, no image is replaced.
        b.Image(static_cast<unsigned>(width), static_cast<unsigned>(height),
                f == at ? stream
                        : EncodeStream(MakePicture(width, height, static_cast<unsigned>(f), true),
                                       width, height));
    }
    // The file ends with the trailer byte. Later cases pop it off before appending more.
    return b.Byte(0x3B).m_bytes;
}

} // namespace

TEST(FrameWorkers, FinishInOrderAndStopWhereOneAtATimeWould) {
    struct Case {
        const char* name;
        std::size_t count, prepareUntil, finishUntil, throwAt;
        std::size_t finished; // items finished
        bool completed;
        bool threw;
    };
    // SIZE_MAX matches no index, so a limit set to it never fires.
    const std::size_t none = SIZE_MAX;
    for (const Case& c : {
             // In the last case, finish stops at 12 while item 13's work may already have thrown
             // on another worker. The stop must still win: 12 finished, not completed, and no
             // error.
             Case{"all", 50, none, none, none, 50, true, false},
             Case{"none", 0, none, none, none, 0, true, false},
             Case{"input ends at 17", 50, 17, none, none, 17, true, false},
             Case{"finish stops at 23", 50, none, 23, none, 23, false, false},
             Case{"work of 31 throws", 50, none, none, 31, 31, false, true},
             Case{"the earlier stop wins over a later throw", 50, none, 12, 13, 12, false, false},
         }) {
        // Zero and one workers are included. A window of 1 makes every item reuse the same slot.
        for (int workers : {0, 1, 2, 3, 8})
            for (std::size_t window : {1u, 2u, 5u}) {
                const CRun run =
                    RunItems(c.count, workers, window, c.prepareUntil, c.finishUntil, c.throwAt);
                const std::string where = std::string(c.name) + ", " + std::to_string(workers) +
                                          " workers, window " + std::to_string(window);
                ASSERT_EQ(run.m_finished.size(), c.finished) << where;
                for (std::size_t i = 0; i < run.m_finished.size(); ++i) {
                    // Finished index i must equal i, which proves the order and that no item was
                    // skipped. A value of 2 * i proves the slot still held that item's output.
                    EXPECT_EQ(run.m_finished[i], i) << where;
                    EXPECT_EQ(run.m_values[i], 2 * i) << where;
                }
                EXPECT_EQ(run.m_bCompleted, c.completed) << where;
                // Only the throwing case may report an error, and it must be exactly that item's
                // message.
                EXPECT_EQ(run.m_strError, c.threw ? "item 31" : "") << where;
            }
    }
}

TEST(FrameWorkers, UseTheCoresThisProcessMayRunOn) {
    const int count = GetFrameWorkerCount();
    EXPECT_GE(count, 1);
    cpu_set_t set;
    // With pid 0, sched_getaffinity reads the calling process's CPU mask.
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    // The worker count may not exceed the CPUs in that mask.
    EXPECT_LE(count, CPU_COUNT(&set));
}

TEST(ParallelGif, ExportIsByteForByteWhatOneFrameAtATimeWrites) {
    struct Case {
        const char* name;
        int width, height;
        std::vector<CTestFrame> frames;
    };
    std::vector<Case> cases;
    cases.push_back({"one frame", 160, 120, MakeFrames(160, 120, 1, false)});
    cases.push_back({"many small frames", 9, 3, MakeFrames(9, 3, 300, true)});
    cases.push_back({"frames of different content", 100, 37, MakeFrames(100, 37, 40, true)});
    {
        // White, drawn, noise and black frames, so the streams' lengths differ widely.
        std::vector<CTestFrame> mixed = MakeFrames(64, 64, 12, true);
        // These frames get every byte set, and frame 7 below gets every byte cleared.
        mixed[2].m_bits.assign(mixed[2].m_bits.size(), 0xFF);
        mixed[7].m_bits.assign(mixed[7].m_bits.size(), 0x00);
        cases.push_back({"white and black among others", 64, 64, std::move(mixed)});
    }
    cases.push_back({"large frames", 1024, 1024, MakeFrames(1024, 1024, 5, true)});

    for (const Case& c : cases) {
        // The one-frame-at-a-time writer gives the reference bytes for every worker count.
        const Bytes serial = WriteWithOurWriter(c.width, c.height, c.frames);
        ASSERT_FALSE(serial.empty()) << c.name;
        for (int workers : WORKER_COUNTS) {
            const CWritten parallel = WriteFrames(c.width, c.height, c.frames, workers);
            EXPECT_EQ(parallel.m_nStatus, GIF_WRITE_OK) << c.name;
            // The files are compared with ==, so a mismatch reports only the case and the worker
            // count.
            EXPECT_TRUE(parallel.m_file == serial) << c.name << ", " << workers << " workers";
            EXPECT_EQ(parallel.m_written.size(), c.frames.size()) << c.name;
        }
    }
}

// Failures and a stop part way: the same bytes handed out, the same status, the same frames
// said written, as one frame at a time.
TEST(ParallelGif, ExportFailsAndStopsWhereOneFrameAtATimeDoes) {
    struct Case {
        const char* name;
        std::vector<CTestFrame> frames;
        // The SIZE_MAX defaults mean no write is refused and no stop is requested.
        std::size_t failAfter = SIZE_MAX;
        std::size_t stopAfter = SIZE_MAX;
    };
    std::vector<Case> cases;
    cases.push_back({"stopped after frame 9", MakeFrames(200, 90, 30, true), SIZE_MAX, 9});
    // Frame 29 is the last of 30. All frames are written, yet written still returns false, and the
    // parallel completion flag must match the serial one.
    cases.push_back({"stopped after the last", MakeFrames(200, 90, 30, true), SIZE_MAX, 29});
    cases.push_back({"the disk fills at 50 KB", MakeFrames(200, 90, 30, true), 50000});
    {
        std::vector<CTestFrame> frames = MakeFrames(200, 90, 30, true);
        // Frame 13's bits are one byte short of a full frame.
        frames[13].m_bits.pop_back();
        cases.push_back({"frame 13 too small", std::move(frames)});
    }
    {
        std::vector<CTestFrame> frames = MakeFrames(200, 90, 30, true);
        // 65536 is one past the largest 16-bit value.
        frames[21].m_nDelay = 65536;
        cases.push_back({"frame 21 shows too long", std::move(frames)});
    }
    for (const Case& c : cases) {
        // The reference here is WriteFrames with one worker, so the status, the stop and m_written
        // are recorded the same way for both runs.
        const CWritten serial = WriteFrames(200, 90, c.frames, 1, c.failAfter, c.stopAfter);
        // Every case must end short of a clean, full run: either a failure status or a stop.
        ASSERT_TRUE(serial.m_nStatus != GIF_WRITE_OK || !serial.m_bCompleted) << c.name;
        for (int workers : WORKER_COUNTS) {
            const CWritten parallel =
                WriteFrames(200, 90, c.frames, workers, c.failAfter, c.stopAfter);
            EXPECT_EQ(parallel.m_nStatus, serial.m_nStatus) << c.name;
            EXPECT_EQ(parallel.m_bCompleted, serial.m_bCompleted) << c.name;
            // The parallel run may not report frames beyond those the serial run reported.
            EXPECT_EQ(parallel.m_written, serial.m_written) << c.name;
            // The bytes handed to the write function must also be identical, so nothing from later
            // frames may come out ahead of the failure.
            EXPECT_TRUE(parallel.m_file == serial.m_file) << c.name << ", " << workers;
        }
    }
}

TEST(ParallelGif, ImportGivesTheFramesDelaysAndFirstFailureOfOneFrameAtATime) {
    struct Case {
        const char* name;
        Bytes file;
        std::size_t count; // images asked for
        EGifReadStatus status;
        std::size_t frames; // read before it
    };
    std::vector<Case> cases;
    const Bytes ours = WriteWithOurWriter(100, 37, MakeFrames(100, 37, 40, true));
    cases.push_back({"our file", ours, 40, GIF_READ_OK, 40});
    // Asking for 41 images from a 40-image file reads all 40 and then reports GIF_READ_END.
    cases.push_back({"more images asked for than there are", ours, 41, GIF_READ_END, 40});
    cases.push_back(
        {"one image", WriteWithOurWriter(8, 2, MakeFrames(8, 2, 1, false)), 1, GIF_READ_OK, 1});
    cases.push_back({"large frames",
                     WriteWithOurWriter(1024, 1024, MakeFrames(1024, 1024, 4, true)), 4,
                     GIF_READ_OK, 4});
    {
        // Interlaced images, a table that lists white first, no control before some.
        CPeerGifLayout layout{33, 21, 2, 8, true, "", true, {}};
        for (int f = 0; f < 20; ++f)
            layout.m_images.push_back(
                {ToIndices(MakePicture(33, 21, static_cast<unsigned>(f), true), 33, 21),
                 f % 4 == 0 ? -1 : f, f % 2 == 1});
        cases.push_back({"giflib's interlaced and inverted file", EncodeWithGiflib(layout), 20,
                         GIF_READ_OK, 20});
    }
    cases.push_back(
        {"cut part way", Bytes(ours.begin(), ours.begin() + 14000), 40, GIF_READ_TRUNCATED, 26});
    // With the last byte gone, all 40 frames read, and looking for a 41st ends in truncation.
    cases.push_back({"cut before the trailer", Bytes(ours.begin(), ours.end() - 1), 41,
                     GIF_READ_TRUNCATED, 40});
    // Decoding failures a walk cannot see, late in the file and early.
    const Bytes undefined = {0x3C, 0x00};
    // The 29 images before the bad one are delivered; the failing image itself is not.
    cases.push_back({"undefined code in image 29", FileWithImage(16, 16, 35, 29, undefined), 35,
                     GIF_READ_BAD_CODE_STREAM, 29});
    cases.push_back({"pixel 2 in image 3", FileWithImage(16, 16, 35, 3, {0x54, 0x01}), 35,
                     GIF_READ_BAD_PIXEL, 3});
    // A failure in image 0 means no frame is delivered at all.
    cases.push_back({"too few pixels in image 0", FileWithImage(16, 16, 35, 0, {0x4C, 0x01}), 35,
                     GIF_READ_BAD_CODE_STREAM, 0});
    {
        // A decoding failure in image 10 and a walk failure (data too large) in image 12:
        // the decoding runs behind the walk, yet image 10's failure comes first.
        Bytes file = FileWithImage(16, 16, 12, 10, undefined);
        // The trailer is removed so that an image with no control block can follow. Its data is
        // 129 zero bytes for a 16 by 16 image, which the last case shows gives
        // GIF_READ_DATA_TOO_LARGE.
        file.pop_back();
        CByteBuilder tail;
        tail.Image(16, 16, Bytes(129, 0));
        file.insert(file.end(), tail.m_bytes.begin(), tail.m_bytes.end());
        file.push_back(0x3B);
        cases.push_back(
            {"a decoding failure before a walk failure", file, 13, GIF_READ_BAD_CODE_STREAM, 10});
        Bytes cut = FileWithImage(16, 16, 12, 10, undefined);
        // This drops the trailer and the last two bytes of image 11, so the walk meets a
        // truncation after image 10's decoding failure.
        cut.resize(cut.size() - 3);
        cases.push_back({"a decoding failure before a cut", cut, 12, GIF_READ_BAD_CODE_STREAM, 10});
        // No image is replaced here, so only the appended image fails, after 12 frames.
        file = FileWithImage(16, 16, 12, -1, {});
        file.pop_back();
        file.insert(file.end(), tail.m_bytes.begin(), tail.m_bytes.end());
        cases.push_back({"a walk failure alone", file, 13, GIF_READ_DATA_TOO_LARGE, 12});
    }

    for (const Case& c : cases) {
        ASSERT_FALSE(c.file.empty()) << c.name;
        // The serial result is checked against the table too, so the reference itself is pinned
        // down.
        const CReadBack serial = ReadFrames(c.file, c.count, 1);
        EXPECT_EQ(serial.m_nStatus, c.status) << c.name;
        EXPECT_EQ(serial.m_frames.size(), c.frames) << c.name;
        for (int workers : WORKER_COUNTS) {
            const CReadBack parallel = ReadFrames(c.file, c.count, workers);
            EXPECT_EQ(parallel.m_nStatus, serial.m_nStatus)
                << c.name << ", " << workers
                << " workers: " << GetGifReadStatusText(parallel.m_nStatus);
            // This is an ASSERT because the loop below indexes parallel.m_frames by serial's
            // count.
            ASSERT_EQ(parallel.m_frames.size(), serial.m_frames.size()) << c.name;
            for (std::size_t f = 0; f < serial.m_frames.size(); ++f) {
                EXPECT_EQ(parallel.m_frames[f].m_nDelay, serial.m_frames[f].m_nDelay) << c.name;
                EXPECT_TRUE(parallel.m_frames[f].m_bits == serial.m_frames[f].m_bits)
                    << c.name << ", frame " << f;
            }
        }
    }
}

// Images found in one walk of a file kept as it was pulled, then decoded from those bytes:
// the frames, delays and first decoding failure of the one-at-a-time loop.
TEST(ParallelGif, ImagesFoundFirstDecodeAsOneFrameAtATime) {
    // The fields are passed positionally. Every fourth image gets -1 for the middle entry and
    // every odd image gets true for the last, matching the case name's "no control before some"
    // and "interlaced".
    CPeerGifLayout layout{33, 21, 2, 8, true, "", true, {}};
    for (int f = 0; f < 20; ++f)
        layout.m_images.push_back(
            {ToIndices(MakePicture(33, 21, static_cast<unsigned>(f), true), 33, 21),
             f % 4 == 0 ? -1 : f, f % 2 == 1});
    const Bytes undefined = {0x3C, 0x00};
    const std::pair<const char*, Bytes> files[] = {
        {"our file", WriteWithOurWriter(100, 37, MakeFrames(100, 37, 40, true))},
        {"large frames", WriteWithOurWriter(1024, 1024, MakeFrames(1024, 1024, 4, true))},
        {"giflib's interlaced and inverted file", EncodeWithGiflib(layout)},
        {"undefined code in image 29", FileWithImage(16, 16, 35, 29, undefined)},
        {"pixel 2 in image 3", FileWithImage(16, 16, 35, 3, {0x54, 0x01})},
        {"too few pixels in image 0", FileWithImage(16, 16, 35, 0, {0x4C, 0x01})}};
    for (const auto& [name, file] : files) {
        // Asking for 1000 images, more than any of these files holds, makes a good file end with
        // GIF_READ_END.
        const CReadBack serial = ReadFrames(file, 1000, 1);
        // Pulled a few bytes at a time, into room that grows or was held at once.
        for (std::size_t expected : {std::size_t{0}, file.size()}) {
            std::size_t at = 0;
            CGifReader walker(
                [&](std::uint8_t* data, std::size_t size) {
                    // Each pull hands over at most 1000 bytes, and returns 0 once the file is used
                    // up.
                    const std::size_t n = std::min({size, std::size_t{1000}, file.size() - at});
                    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(at), n, data);
                    at += n;
                    return n;
                },
                true, expected);
            ASSERT_EQ(walker.ReadScreen(), GIF_READ_OK) << name;
            std::vector<CGifImageExtent> images;
            CGifImageExtent image;
            EGifReadStatus walked;
            // The walk collects image extents without decoding them. It must reach GIF_READ_END
            // even in the files with bad code streams.
            while ((walked = walker.FindImage(image)) == GIF_READ_OK)
                images.push_back(image);
            ASSERT_EQ(walked, GIF_READ_END) << name;
            for (int workers : {1, 2, 3, 8}) {
                SCOPED_TRACE(std::string(name) + ", " + std::to_string(workers) + " workers");
                std::vector<Bytes> places;
                std::vector<CTestFrame> frames;
                // Decoding works only from the bytes the walker kept and the extents it found.
                const EGifReadStatus status = DecodeGifImages(
                    walker.GetKept(), walker.GetKeptSize(), images, walker.GetWidth(),
                    walker.GetHeight(), workers,
                    [&](std::size_t i) {
                        EXPECT_EQ(i, places.size());
                        places.emplace_back(walker.GetFrameBytes(), 0x5A);
                        return CGifFrameBuffer{places.back().data(), places.back().size()};
                    },
                    [&](std::size_t i, int delay) {
                        EXPECT_EQ(i, frames.size());
                        frames.push_back({places[i], delay});
                    });
                // These calls decode exactly the images found, with no search for a further image.
                // The serial run's END therefore corresponds to OK here, while every other status
                // must match.
                EXPECT_EQ(status, serial.m_nStatus == GIF_READ_END ? GIF_READ_OK : serial.m_nStatus)
                    << GetGifReadStatusText(status);
                // This is an ASSERT because the loop below indexes serial.m_frames by the decoded
                // count.
                ASSERT_EQ(frames.size(), serial.m_frames.size());
                for (std::size_t f = 0; f < frames.size(); ++f) {
                    EXPECT_EQ(frames[f].m_nDelay, serial.m_frames[f].m_nDelay);
                    EXPECT_TRUE(frames[f].m_bits == serial.m_frames[f].m_bits) << "frame " << f;
                }
            }
        }
    }
}
