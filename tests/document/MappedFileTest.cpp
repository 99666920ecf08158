// Animation files opened on their own pages: the frames are the file's, drawing on them
// touches neither the file nor the other frames, and nobody else's write reaches them.
#include "ScratchFolder.h"
#include "TavimoroDoc.h"
#include "TvmFileBuilder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

namespace {

// 200 pixels: records of 27 bytes a row around bitmap rows of 26.
constexpr int W = 200;
constexpr int H = 100;
// 200 one-bit pixels fill 25 bytes; the bitmap rows here are 26 bytes, so a frame bitmap is 26 ×
// 100 = 2600 bytes.
constexpr std::size_t STRIDE = 26;

using Bytes = std::vector<std::uint8_t>;

Bytes ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file; a file that cannot be opened gives an empty vector.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// Each frame a different scribble, each with its own time, and two memory entries.
struct CAnimationFile {
    // One raw record per frame, in file order, as written into bytes.
    std::vector<Bytes> records;
    std::vector<int> times;
    std::vector<Bytes> memory;
    // The whole file as the builder made it, written to disk by each test.
    Bytes bytes;

    explicit CAnimationFile(int frames, unsigned seed = 7) {
        // A fixed seed makes the same file each time; another seed gives other frames and times of
        // the same sizes, which the rewrite test relies on.
        std::mt19937 random(seed);
        CTvmFileBuilder file;
        // The 2 matches the two MemoryRecord calls below; 9 is the default time the first test
        // expects back.
        file.Header(3, frames, W, H, 9, 2);
        for (int i = 0; i < frames; ++i) {
            records.emplace_back(FrameByteSize(W, H));
            for (auto& b : records.back())
                b = static_cast<std::uint8_t>(random());
            // Times stay below 1000.
            times.push_back(static_cast<int>(random() % 1000));
            file.RawFrame(times.back(), records.back());
        }
        for (int i = 0; i < 2; ++i) {
            memory.push_back(FrameBlockWithDot(W, H, 10 + i, 20));
            file.MemoryRecord(memory.back());
        }
        bytes = file.bytes;
    }
};

// The bitmap's rows are the first bytes of the record.
void ExpectBitmapIs(const CBitmap& bitmap, const Bytes& record) {
    // std::equal reads only GetByteSize bytes from the record, the leading part of a longer
    // record.
    ASSERT_EQ(bitmap.GetByteSize(), STRIDE * H);
    EXPECT_TRUE(
        std::equal(bitmap.GetBits(), bitmap.GetBits() + bitmap.GetByteSize(), record.begin()));
}

void ExpectDocumentIs(CTavimoroDoc& doc, const CAnimationFile& file) {
    // An ASSERT failure returns from this helper only; the calling test goes on.
    ASSERT_EQ(doc.GetFrameCount(), static_cast<int>(file.records.size()));
    for (int i = 0; i < doc.GetFrameCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(doc.GetFrameTime(i), file.times[static_cast<std::size_t>(i)]);
        ExpectBitmapIs(*doc.GetFrameBitmap(i), file.records[static_cast<std::size_t>(i)]);
    }
    ASSERT_EQ(doc.GetMemoryList().size(), file.memory.size());
    for (std::size_t i = 0; i < file.memory.size(); ++i)
        ExpectBitmapIs(*doc.GetMemoryList()[i], file.memory[i]);
}

bool AllFramesBorrow(CTavimoroDoc& doc) {
    for (int i = 0; i < doc.GetFrameCount(); ++i)
        if (!doc.GetFrameBitmap(i)->IsBorrowing())
            return false;
    // An empty document yields false, so a failed open cannot pass as all-borrowing.
    return doc.GetFrameCount() > 0;
}

class MappedFile : public ::testing::Test {
protected:
    // Declared before m_strPath, which is built from this folder's path and so needs this member
    // initialised first.
    CScratchFolder m_scratch{"mapped-"};
    const std::string m_strPath = (m_scratch.GetPath() / "walk.tvm").string();
};

} // namespace

TEST_F(MappedFile, OpensTheSameFramesAsReadingTheBytes) {
    const CAnimationFile file(12);
    WriteFileBytes(m_strPath, file.bytes);
    CTavimoroDoc mapped;
    // Opening by path gives borrowing frames; reading the same bytes through Serialize below gives
    // frames that own their bits, with the same content either way.
    ASSERT_TRUE(mapped.OnOpenDocument(m_strPath).IsOk());
    EXPECT_TRUE(AllFramesBorrow(mapped));
    ExpectDocumentIs(mapped, file);
    EXPECT_EQ(mapped.GetDefaultTime(), 9);

    CTavimoroDoc read;
    CMemorySource source(file.bytes);
    CArchive ar(source, "walk.tvm");
    read.Serialize(ar);
    EXPECT_FALSE(AllFramesBorrow(read));
    ExpectDocumentIs(read, file);
}

TEST_F(MappedFile, DrawingChangesThatFrameAloneAndNeverTheFile) {
    const CAnimationFile file(6);
    WriteFileBytes(m_strPath, file.bytes);
    CTavimoroDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(m_strPath).IsOk());
    ASSERT_TRUE(AllFramesBorrow(doc));

    // A copy taken first stays as the file had it.
    const CBitmap copy = *doc.GetFrameBitmap(2);
    CDC* dc = doc.GetFrameDC(2);
    dc->PatBlt(0, 0, W, H, BLACKNESS);
    dc->SetPixel(W - 1, H - 1, CR_WHITE);

    CAnimationFile expected = file;
    Bytes& drawn = expected.records[2];
    // The bytes past the last pixel of each row are the file's; the pixels are black.
    for (std::size_t y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            SetPixel1(drawn.data(), W, H, x, static_cast<int>(y), 0);
    // SetPixel1 takes 0 for black and 1 for white, as the drawing above left them.
    SetPixel1(drawn.data(), W, H, W - 1, H - 1, 1);
    ExpectDocumentIs(doc, expected);
    ExpectBitmapIs(copy, file.records[2]);
    // The file on disk still holds exactly the bytes first written.
    EXPECT_EQ(ReadFileBytes(m_strPath), file.bytes);

    // Drawing on the copy reaches neither the frame nor the file.
    CBitmap copyToDraw = copy;
    CDC copyDc;
    copyDc.SelectObject(&copyToDraw);
    copyDc.SetPixel(0, 0, CR_WHITE);
    EXPECT_EQ(doc.GetFrameDC(2)->GetPixel(0, 0), CR_BLACK);
    ExpectBitmapIs(*doc.GetFrameBitmap(3), file.records[3]);
    EXPECT_EQ(ReadFileBytes(m_strPath), file.bytes);
}

TEST_F(MappedFile, SavingOverTheMappedFileWritesTheDocument) {
    const CAnimationFile file(5);
    WriteFileBytes(m_strPath, file.bytes);
    CTavimoroDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(m_strPath).IsOk());
    ASSERT_TRUE(AllFramesBorrow(doc));
    doc.GetFrameDC(4)->SetPixel(7, 8, CR_BLACK);
    doc.SetFrameTime(1, 321);
    // Saving over the very file the frames borrow from.
    ASSERT_TRUE(doc.OnSaveDocument(m_strPath).IsOk());

    // The document's own frames are the ones it had, and the file holds them.
    CAnimationFile expected = file;
    expected.times[1] = 321;
    // 0 is the black pixel drawn above.
    SetPixel1(expected.records[4].data(), W, H, 7, 8, 0);
    ExpectDocumentIs(doc, expected);
    CTavimoroDoc reopened;
    // The reopened document borrows from the newly written file, which must already hold the
    // change.
    ASSERT_TRUE(reopened.OnOpenDocument(m_strPath).IsOk());
    ExpectDocumentIs(reopened, expected);
    // And once more over the file the reopened document now draws on.
    ASSERT_TRUE(reopened.OnSaveDocument(m_strPath).IsOk());
    CTavimoroDoc third;
    ASSERT_TRUE(third.OnOpenDocument(m_strPath).IsOk());
    ExpectDocumentIs(third, expected);
}

// Another program rewriting the file in place waits until our frames hold their own copy.
TEST_F(MappedFile, AnotherProcessRewritingTheFileLeavesTheFramesAsTheyWere) {
    const CAnimationFile file(40);
    // Same frame count and sizes as file but other bytes, so a rewrite that reached the frames
    // would show.
    const CAnimationFile other(40, 99);
    WriteFileBytes(m_strPath, file.bytes);
    CTavimoroDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(m_strPath).IsOk());
    ASSERT_TRUE(AllFramesBorrow(doc));
    // One frame drawn on, one looked at; the rest never touched.
    doc.GetFrameDC(5)->SetPixel(1, 1, CR_BLACK);
    // Frame 6 is only read through its DC; GetPixel1 gives 1 for white.
    EXPECT_EQ(doc.GetFrameDC(6)->GetPixel(0, 0),
              GetPixel1(file.records[6].data(), W, H, 0, 0) ? CR_WHITE : CR_BLACK);

    // The child truncates and rewrites the file in place with other's bytes, then leaves through
    // _exit so no test teardown or destructor runs in the child; status 0 means every byte was
    // written.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = ::open(m_strPath.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        const bool written = fd >= 0 && ::write(fd, other.bytes.data(), other.bytes.size()) ==
                                            static_cast<ssize_t>(other.bytes.size());
        ::_exit(written ? 0 : 1);
    }
    int status = 0;
    // Wait for the child, check its status, and confirm the file now holds other's bytes before
    // looking at the document.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(ReadFileBytes(m_strPath), other.bytes);

    CAnimationFile expected = file;
    SetPixel1(expected.records[5].data(), W, H, 1, 1, 0);
    // All 40 frames, the drawn one included, must still show the first file plus that one pixel.
    ExpectDocumentIs(doc, expected);
}

// Files read as before, never mapped: other versions, records of other lengths, a FIFO.
TEST_F(MappedFile, FilesThatCannotBeMappedAreReadAsBefore) {
    const Bytes dot = FrameBlockWithDot(W, H, 3, 4);
    // The first 100 bytes of a whole record, shorter than a record of a 200 × 100 frame.
    const Bytes shortRecord(dot.begin(), dot.begin() + 100);
    struct Case {
        const char* name;
        Bytes bytes;
        bool fifo;
    };
    const Case cases[] = {
        {"version 001", CTvmFileBuilder().Header(1, 1, W, H, 9).RawFrame(5, dot).bytes, false},
        {"version 002 compressed",
         CTvmFileBuilder().Header(2, 1, W, H, 9).LzwFrame(2, 5, dot, W, H).bytes, false},
        {"a short record after a whole one",
         CTvmFileBuilder().Header(3, 2, W, H, 9).RawFrame(5, dot).RawFrame(5, shortRecord).bytes,
         false},
        {"odd record length",
         CTvmFileBuilder().Header(3, 1, 8, 3, 9).RawFrame(5, Bytes(9, 0x7F)).bytes, false},
        {"FIFO", CTvmFileBuilder().Header(3, 1, W, H, 9).RawFrame(5, dot).bytes, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case reuses the same path, and mkfifo fails on a path that already exists.
        std::filesystem::remove(m_strPath);
        std::thread writer;
        if (c.fifo) {
            ASSERT_EQ(::mkfifo(m_strPath.c_str(), 0600), 0);
            // Opening a FIFO for writing blocks until a reader opens it, so the bytes are written
            // from a thread while OnOpenDocument reads.
            writer = std::thread([&] { WriteFileBytes(m_strPath, c.bytes); });
        } else {
            WriteFileBytes(m_strPath, c.bytes);
        }
        CTavimoroDoc doc;
        const CFileResult result = doc.OnOpenDocument(m_strPath);
        // Joined before any ASSERT can return, since destroying a joinable std::thread terminates
        // the program.
        if (writer.joinable())
            writer.join();
        ASSERT_TRUE(result.IsOk()) << result.m_strMessage;
        // None of these files may be mapped, so the first frame must own its bits.
        EXPECT_FALSE(doc.GetFrameBitmap(0)->IsBorrowing());
        EXPECT_EQ(doc.GetFrameTime(0), 5);
        if (doc.GetAnimSize() == CSize(W, H)) {
            for (int f = 0; f < doc.GetFrameCount(); ++f) {
                EXPECT_EQ(doc.GetFrameDC(f)->GetPixel(3, 4), CR_BLACK);
                EXPECT_EQ(doc.GetFrameDC(f)->GetPixel(4, 4), CR_WHITE);
            }
        } else {
            EXPECT_EQ(doc.GetFrameDC(0)->GetPixel(0, 2), CR_BLACK);
            EXPECT_EQ(doc.GetFrameDC(0)->GetPixel(1, 2), CR_WHITE);
        }
    }
}
