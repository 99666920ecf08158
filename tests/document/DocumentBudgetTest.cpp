// What reading may cost: headers are checked before anything else is read, a document this
// program never writes is refused before its frames exist, and one the machine cannot hold
// is refused as such. A byte source that counts what is taken shows how far a read got.
#include "DocumentBudget.h"
#include "DocumentErrors.h"
#include "TavimoroDoc.h"
#include "TvmFileBuilder.h"
#include "TvmFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint64_t GiB = std::uint64_t{1} << 30;
constexpr std::uint64_t MiB = std::uint64_t{1} << 20;

// Serves head, then (when endless) zeros for ever; counts every byte handed out.
class CCountingSource : public CByteSource {
public:
    CCountingSource(Bytes head, bool endless, std::optional<std::uint64_t> length)
        : m_head(std::move(head)), m_bEndless(endless), m_nLength(length) {}
    std::size_t Read(void* data, std::size_t size) override {
        auto* out = static_cast<std::uint8_t*>(data);
        std::size_t done = 0;
        if (m_nRead < m_head.size()) {
            done = std::min(size, m_head.size() - static_cast<std::size_t>(m_nRead));
            std::memcpy(out, m_head.data() + m_nRead, done);
        }
        if (m_bEndless) {
            std::memset(out + done, 0, size - done);
            done = size;
        }
        m_nRead += done;
        return done;
    }
    std::optional<std::uint64_t> GetLength() const override { return m_nLength; }
    std::uint64_t m_nRead = 0;

private:
    Bytes m_head;
    bool m_bEndless;
    std::optional<std::uint64_t> m_nLength;
};

// A file of 1024 × 1024 whose records carry no bytes: 6 bytes a frame, 4 a memory entry.
Bytes EmptyRecords(int frames, int memory) {
    CTvmFileBuilder file;
    file.Header(3, frames, 1024, 1024, 10, memory);
    for (int i = 0; i < frames; ++i)
        file.Word(0).Dword(0);
    for (int i = 0; i < memory; ++i)
        file.Dword(0);
    return file.bytes;
}

// Replaces the machine's available memory for one test.
class CMemoryOverride {
public:
    explicit CMemoryOverride(std::uint64_t (*query)()) : m_pfnOld(SetAvailableMemoryQuery(query)) {}
    ~CMemoryOverride() { SetAvailableMemoryQuery(m_pfnOld); }

private:
    AvailableMemoryQuery m_pfnOld;
};

std::uint64_t AlmostNoMemory() {
    return 8; // one frame of 16 × 4; the files below hold two
}

} // namespace

TEST(DocumentBudget, HostileHeadersAreRefusedAfterReadingLittle) {
    struct Case {
        const char* name;
        const char* fileName;
        Bytes head;
        bool endless;
        bool lengthKnown;
    };
    CTvmFileBuilder longMagic;
    longMagic.Byte(0xFF).Word(0xFFFF).Dword(3'000'000'000u); // a 3 GB counted string
    CTvmFileBuilder wideMagic;
    wideMagic.Byte(0xFF).Word(0xFFFE).Byte(0xFF).Word(0xFFFF).Dword(2'000'000'000u);
    const Case cases[] = {
        {"65535 frame records of 6 bytes", "n0.tvm", EmptyRecords(65535, 0), false, true},
        {"65535 memory records of 4 bytes", "m0.tvm", EmptyRecords(0, 65535), false, true},
        {"a magic counted as 3 GB", "long.tvm", longMagic.bytes, true, false},
        {"a wide magic counted as 2 G characters", "wide.tvm", wideMagic.bytes, true, false},
        {"a GIF name on endless zeros", "zero.gif", {}, true, false},
        {"a GIF of four colours on endless zeros", "four.gif",
         Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 4, 0, 4, 0x81, 0, 0}, true, false},
        {"a two-colour GIF screen on endless zeros", "two.gif",
         Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 4, 0, 4, 0x80, 0, 0, 0, 0, 0, 255, 255, 255}, true,
         false},
        // Partial: the compositor takes the file over and meets the zeros.
        {"a partial image, then endless zeros", "partial.gif",
         Bytes{'G', 'I', 'F',  '8', '9', 'a', 0, 4, 0, 4, 0x80, 0, 0, 0, 0,    0,    255,
               255, 255, 0x2C, 0,   0,   0,   0, 1, 0, 1, 0,    0, 2, 2, 0x44, 0x01, 0},
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCountingSource source(c.head, c.endless,
                               c.lengthKnown ? std::optional<std::uint64_t>(c.head.size())
                                             : std::nullopt);
        CArchive ar(source, c.fileName);
        CTavimoroDoc doc;
        std::string message;
        try {
            doc.Serialize(ar);
        } catch (const CArchiveException& e) {
            message = e.what();
        }
        EXPECT_FALSE(message.empty());
        if (!std::string(c.fileName).ends_with("four.gif")) {
            EXPECT_EQ(message.substr(0, std::strlen(MSG_UNEXPECTED_FORMAT)), MSG_UNEXPECTED_FORMAT);
        }
        // One buffer of the archive, no more.
        EXPECT_LE(source.m_nRead, 64u * 1024);
    }
}

// The limits themselves: past 1 GiB and past 256 times the file is no file of ours; a
// stream of unknown length is held to what it has delivered so far.
TEST(DocumentBudget, TheLimitsFollowTheFileSize) {
    struct Case {
        std::uint64_t need;
        std::optional<std::uint64_t> fileBytes;
        bool refused;
    };
    for (const Case& c :
         {Case{GiB, 1, false}, Case{GiB + 1, 4 * MiB, true}, Case{GiB + 1, 4 * MiB + 1, false},
          Case{64 * GiB, 256 * MiB, false}, Case{64 * GiB, 256 * MiB - 1, true},
          Case{GiB + 1, std::nullopt, false}}) {
        SCOPED_TRACE(std::to_string(c.need) + " from " +
                     (c.fileBytes ? std::to_string(*c.fileBytes) : "a stream"));
        const CMemoryOverride plenty([] { return UINT64_MAX; });
        bool refused = false;
        try {
            CheckDocumentNeed(c.need, c.fileBytes);
        } catch (const CArchiveException& e) {
            refused = true;
            EXPECT_STREQ(e.what(), MSG_UNEXPECTED_FORMAT);
        }
        EXPECT_EQ(refused, c.refused);
    }

    // A pipe: 4 MiB delivered so far account for 1 GiB, not a byte more.
    CCountingSource stream(Bytes(4 * MiB, 0), false, std::nullopt);
    CArchive ar(stream, "pipe");
    ar.Skip(4 * MiB);
    EXPECT_NO_THROW(CheckStreamNeed(ar, GiB));
    EXPECT_THROW(CheckStreamNeed(ar, GiB + 1), CArchiveException);
    // A header that claims more than 1 GiB: from then on each step is held to 256 times
    // what has arrived, well before a gigabyte is spent.
    CCountingSource small(Bytes(1024, 0), false, std::nullopt);
    CArchive smallAr(small, "pipe");
    smallAr.Skip(1024);
    EXPECT_NO_THROW(CheckStreamNeed(smallAr, 256 * 1024, 2 * GiB));
    EXPECT_THROW(CheckStreamNeed(smallAr, 256 * 1024 + 1, 2 * GiB), CArchiveException);
    EXPECT_NO_THROW(CheckStreamNeed(smallAr, 256 * 1024 + 1, GiB));
    // With the length known the whole check was made up front.
    CCountingSource file(Bytes(16, 0), false, 16);
    CArchive known(file, "file");
    EXPECT_NO_THROW(CheckStreamNeed(known, 64 * GiB));
}

TEST(DocumentBudget, ADocumentTheMachineCannotHoldIsRefusedAndChangesNothing) {
    const auto dir = std::filesystem::temp_directory_path() / "tvm-budget";
    std::filesystem::create_directories(dir);
    CTavimoroDoc source;
    source.SetAnimSize(16, 4);
    source.OnNewDocument();
    source.AppendFrame();
    const std::string tvm = (dir / "two.tvm").string();
    const std::string gif = (dir / "two.gif").string();
    ASSERT_TRUE(source.OnSaveDocument(tvm).IsOk());
    ASSERT_TRUE(source.ExportGif(gif).IsOk());

    const CMemoryOverride scarce(AlmostNoMemory);
    CTavimoroDoc doc;
    doc.SetAnimSize(16, 4);
    doc.OnNewDocument();
    doc.GetFrameDC(0)->SetPixel(1, 1, CR_BLACK);
    for (const std::string& path : {tvm, gif}) {
        SCOPED_TRACE(path);
        CFileResult result = doc.OnOpenDocument(path);
        EXPECT_EQ(result.m_nError, ENOMEM);
        EXPECT_EQ(result.m_strMessage, "There is not enough memory to open " + path + ".");
        result = path == tvm ? doc.ImportAnimation(path, 0) : doc.ImportGif(path, 0);
        EXPECT_EQ(result.m_nError, ENOMEM);
        EXPECT_EQ(result.m_strMessage, "There is not enough memory to import " + path + ".");
        EXPECT_EQ(doc.GetFrameCount(), 1);
        EXPECT_EQ(doc.GetFrameDC(0)->GetPixel(1, 1), CR_BLACK);
    }
    std::filesystem::remove_all(dir);
}

// 65535 empty records of 1024 x 1024 through a pipe: each record's frame is counted against
// the bytes read so far as it is made, so the file is refused after its first frame, not
// after a gigabyte of them.
TEST(DocumentBudget, EmptyRecordsOnAPipeAreRefusedAfterOneFrame) {
    const CMemoryOverride plenty([] { return UINT64_MAX; });
    for (const bool memory : {false, true}) {
        SCOPED_TRACE(memory ? "memory records" : "frame records");
        CCountingSource stream(memory ? EmptyRecords(0, 65535) : EmptyRecords(65535, 0), false,
                               std::nullopt);
        CArchive ar(stream, "pipe.tvm");
        const CTvmHeader header = ReadTvmHeader(ar);
        CTvmRecordReader reader(ar, header.nVersion, header.nWidth, header.nHeight);
        std::vector<std::unique_ptr<CFrame>> frames;
        std::vector<std::unique_ptr<CBitmap>> bitmaps;
        EXPECT_THROW(reader.ReadRecords(header, frames, bitmaps), CArchiveException);
        EXPECT_LE(frames.size() + bitmaps.size(), 1u);
    }
}
