/*
 * Tests reading and writing the animation format through CArchive over an in-memory sink or source
 * and, in one test, through a real file. New files come out as version 003 with a fixed byte
 * layout; older versions 0 to 2, built by CTvmFileBuilder apart from the writer, must still load,
 * and each malformed input must fail with the one format message. The record tests pin down how
 * record lengths that differ from the frame block size are treated.
 */
#include "DocumentErrors.h"
#include "PixelHelpers.h"
#include "TavimoroDoc.h"
#include "TvmFileBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

namespace {

std::vector<std::uint8_t> Save(CTavimoroDoc& doc) {
    CMemorySink sink;
    CArchive ar(sink, "anim.tvm");
    doc.Serialize(ar);
    return sink.m_bytes;
}

void Load(CTavimoroDoc& doc, const std::vector<std::uint8_t>& bytes) {
    CMemorySource source(bytes);
    CArchive ar(source, "anim.tvm");
    // Emptying the document first leaves only the file's frames and memory after the load.
    doc.DeleteContents();
    doc.Serialize(ar);
}

} // namespace

TEST(TvmFormat, NewAnimationSavesToTheKnownBytes) {
    CTavimoroDoc doc;
    doc.OnNewDocument();
    const std::vector<std::uint8_t> bytes = Save(doc);
    // 2428 is a 22-byte header, then 2 bytes of time, 4 of length and the 2400-byte block of one
    // 160 × 120 frame at 20 bytes a row.
    ASSERT_EQ(bytes.size(), 2428u);
    // Length byte 11 and the magic, then little-endian words: 1 frame, width 0xA0 (160), height
    // 0x78 (120), default time 10, memory count 0; then frame time 0 and the length 0x960 (2400).
    const std::vector<std::uint8_t> head = {11,  'T', 'A', 'V', 'I',  'M', 'O',  'R', 'O', '0',
                                            '0', '3', 1,   0,   0xA0, 0,   0x78, 0,   10,  0,
                                            0,   0,   0,   0,   0x60, 9,   0,    0};
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 28), head);
    // A blank frame is all 0xFF, since 1 bits are white.
    for (std::size_t i = 28; i < bytes.size(); ++i)
        ASSERT_EQ(bytes[i], 0xFF) << i;
}

TEST(TvmFormat, SaveLoadSaveIsByteIdenticalWithMemoryAndTimes) {
    CTavimoroDoc doc;
    doc.SetAnimSize(168, 10); // frame block 23 bytes a row, bitmap stride 22
    doc.OnNewDocument();
    doc.AppendFrame();
    doc.GetFrameDC(1)->SetPixel(167, 9, CR_BLACK);
    doc.SetFrameTime(1, 32767);
    doc.StoreInMemory(1);
    // 65535 is the largest a 16-bit word holds, and 32767 is set above; both must come back
    // unchanged.
    doc.SetDefaultTime(65535);
    const auto first = Save(doc);
    // 22 header bytes, each frame 6 bytes of time and length plus a 230-byte block, and the memory
    // record 4 bytes of length plus 230: 728 in all.
    EXPECT_EQ(first.size(), 22u + 2 * (6 + 230) + (4 + 230));

    CTavimoroDoc loaded;
    Load(loaded, first);
    EXPECT_EQ(loaded.GetAnimSize(), CSize(168, 10));
    EXPECT_EQ(loaded.GetFrameCount(), 2);
    EXPECT_EQ(loaded.GetFrameTime(1), 32767);
    EXPECT_EQ(loaded.GetDefaultTime(), 65535);
    EXPECT_EQ(loaded.GetFrameDC(1)->GetPixel(167, 9), CR_BLACK);
    EXPECT_EQ(loaded.GetFrameDC(1)->GetPixel(166, 9), CR_WHITE);
    ASSERT_NE(loaded.GetMemoryBitmap(0), nullptr);
    EXPECT_EQ(loaded.GetMemoryBitmap(0)->GetBitmapDimension(), CSize(168, 10));
    // The reloaded document must save to exactly the same bytes.
    EXPECT_EQ(Save(loaded), first);
}

// Files of whole records, as the editor writes them, are read many records at a time: every
// frame, its time and the memory after them come back, from memory and from a file, across
// the reads' boundaries; counts that add up but differ are refused as one at a time.
TEST(TvmFormat, WholeRecordsReadManyAtATime) {
    constexpr int W = 168, H = 10, FRAMES = 45;
    const std::size_t recordSize = FrameByteSize(W, H);
    std::mt19937 rng(11);
    auto randomRecord = [&] {
        std::vector<std::uint8_t> record(recordSize);
        for (auto& b : record)
            b = static_cast<std::uint8_t>(rng());
        return record;
    };
    std::vector<std::vector<std::uint8_t>> records;
    CTvmFileBuilder file;
    file.Header(3, FRAMES, W, H, 10, 1);
    for (int i = 0; i < FRAMES; ++i) {
        records.push_back(randomRecord());
        file.RawFrame(1000 + i, records.back());
    }
    records.push_back(randomRecord());
    file.MemoryRecord(records.back());

    // The same bytes are also opened through OnOpenDocument from this file, which is removed once
    // both passes are done.
    const std::string path = (std::filesystem::temp_directory_path() / "tvm-whole.tvm").string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.bytes.data()),
               static_cast<std::streamsize>(file.bytes.size()));
    for (const bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile ? "file" : "memory");
        CTavimoroDoc doc;
        if (fromFile)
            ASSERT_TRUE(doc.OnOpenDocument(path).IsOk());
        else
            Load(doc, file.bytes);
        ASSERT_EQ(doc.GetFrameCount(), FRAMES);
        for (std::size_t i = 0; i < records.size(); ++i) {
            // Indexes from FRAMES on are the one memory record.
            const CBitmap& bitmap = static_cast<int>(i) < FRAMES
                                        ? *doc.GetFrameBitmap(static_cast<int>(i))
                                        : *doc.GetMemoryBitmap(0);
            std::vector<std::uint8_t> bits(bitmap.GetByteSize());
            bitmap.GetBitmapBits(bits.size(), bits.data());
            // Only the bitmap's GetByteSize bytes are compared, 220 of each 230-byte record, taken
            // from the record's start.
            EXPECT_TRUE(std::equal(bits.begin(), bits.end(), records[i].begin())) << "record " << i;
            if (static_cast<int>(i) < FRAMES) {
                EXPECT_EQ(doc.GetFrameTime(static_cast<int>(i)), 1000 + static_cast<int>(i));
            }
        }
    }
    std::filesystem::remove(path);

    // One count a byte too long and the next a byte too short: the file's length is that of
    // whole records, but it is none of ours.
    CTvmFileBuilder uneven;
    uneven.Header(3, 2, W, H, 10, 0);
    uneven.RawFrame(1, std::vector<std::uint8_t>(recordSize - 1, 0xFF));
    uneven.RawFrame(1, std::vector<std::uint8_t>(recordSize + 1, 0xFF));
    CTavimoroDoc doc;
    EXPECT_THROW(Load(doc, uneven.bytes), CArchiveException);
    CTvmFileBuilder swapped;
    swapped.Header(3, 2, W, H, 10, 0);
    swapped.RawFrame(1, std::vector<std::uint8_t>(recordSize + 1, 0xFF));
    swapped.RawFrame(1, std::vector<std::uint8_t>(recordSize - 1, 0xFF));
    EXPECT_THROW(Load(doc, swapped.bytes), CArchiveException);
}

TEST(TvmFormat, ReadsRawVersionOneWithoutMemory) {
    CTvmFileBuilder file;
    // Version 1 has no memory count in its header and stores frames raw.
    file.Header(1, 2, 17, 3, 8)
        .RawFrame(0, FrameBlockWithDot(17, 3, 16, 2))
        .RawFrame(5, FrameBlockWithDot(17, 3, 0, 0));
    CTavimoroDoc doc;
    Load(doc, file.bytes);
    ASSERT_EQ(doc.GetFrameCount(), 2);
    EXPECT_EQ(doc.GetDefaultTime(), 8);
    EXPECT_EQ(doc.GetFrameTime(1), 5);
    EXPECT_EQ(doc.GetFrameDC(0)->GetPixel(16, 2), CR_BLACK);
    EXPECT_EQ(doc.GetFrameDC(1)->GetPixel(0, 0), CR_BLACK);
    EXPECT_EQ(doc.GetMemoryList().size(), 0u);
    // Saved again it becomes version 003 with an empty memory store.
    const auto saved = Save(doc);
    EXPECT_EQ(saved[11], '3');
    EXPECT_EQ(saved[20] | saved[21] << 8, 0);
}

TEST(TvmFormat, ReadsCompressedVersionsZeroAndTwo) {
    // Version 2 records begin with 28 ignored bytes, which the builder fills with 0xEE; version 0
    // records have none.
    for (int version : {0, 2}) {
        CTvmFileBuilder file;
        file.Header(version, 2, 25, 3, 4)
            .LzwFrame(version, 3, FrameBlockWithDot(25, 3, 24, 2), 25, 3)
            .LzwFrame(version, 0, FrameBlockWithDot(25, 3, 8, 1), 25, 3);
        CTavimoroDoc doc;
        Load(doc, file.bytes);
        ASSERT_EQ(doc.GetFrameCount(), 2) << version;
        EXPECT_EQ(doc.GetFrameTime(0), 3);
        EXPECT_EQ(doc.GetFrameDC(0)->GetPixel(24, 2), CR_BLACK);
        EXPECT_EQ(doc.GetFrameDC(0)->GetPixel(23, 2), CR_WHITE);
        EXPECT_EQ(doc.GetFrameDC(1)->GetPixel(8, 1), CR_BLACK);
    }
}

TEST(TvmFormat, MalformedFilesAreRefusedWithTheFormatMessage) {
    // A 16 × 4 frame has an 8-byte block, 2 bytes a row, which most cases measure against.
    const auto good = FrameBlockWithDot(16, 4, 1, 1);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty file", {}});
    cases.push_back(
        {"unknown magic", CTvmFileBuilder().Header(4, 1, 16, 4, 10).RawFrame(0, good).bytes});
    cases.push_back({"ends inside the header", CTvmFileBuilder().Header(3, 1, 16, 4, 10).bytes});
    {
        auto b = CTvmFileBuilder().Header(3, 1, 16, 4, 10).RawFrame(0, good).bytes;
        b.pop_back();
        cases.push_back({"ends inside a frame", b});
    }
    {
        CTvmFileBuilder b;
        // A length one byte past the block, with that byte present, so only the size check can
        // refuse it.
        b.Header(3, 1, 16, 4, 10).Word(0).Dword(static_cast<std::uint32_t>(good.size() + 1));
        b.Bytes(good).Byte(0);
        cases.push_back({"record larger than a frame", b.bytes});
    }
    {
        CTvmFileBuilder b;
        // A length of 0xFFFFFFFF with no bytes after it.
        b.Header(3, 1, 16, 4, 10).Word(0).Dword(0xFFFFFFFF);
        cases.push_back({"record claiming 4 GB", b.bytes});
    }
    cases.push_back(
        {"width past 1024", CTvmFileBuilder().Header(3, 1, 1025, 1, 10).RawFrame(0, {}).bytes});
    cases.push_back({"zero width", CTvmFileBuilder().Header(3, 1, 0, 4, 10).RawFrame(0, {}).bytes});
    // 999 bytes claimed for a memory record whose block is 8.
    cases.push_back(
        {"memory record too large",
         CTvmFileBuilder().Header(3, 1, 16, 4, 10, 1).RawFrame(0, good).Dword(999).bytes});
    {
        // A counted string in its long form with a length the file cannot back.
        CTvmFileBuilder b;
        b.Byte(0xFF).Word(0xFFFF).Dword(0x7FFFFFFF).Byte('T');
        cases.push_back({"long string form", b.bytes});
    }
    {
        // A code stream that stops short of the frame's pixels.
        CTvmFileBuilder b;
        b.Header(0, 1, 16, 4, 10).Word(0).Dword(2).Byte(0x8C).Byte(0x53);
        cases.push_back({"short code stream", b.bytes});
    }
    {
        CTvmFileBuilder b;
        // 33 bytes, one more than four times the 8-byte block, all present in the file.
        b.Header(0, 1, 16, 4, 10).Word(0).Dword(8 * 4 + 1);
        b.Bytes(std::vector<std::uint8_t>(33, 0));
        cases.push_back({"code record larger than its buffer", b.bytes});
    }
    // Being accepted, or throwing anything other than CArchiveException, fails the case; every
    // refusal must carry the same text.
    for (const Case& c : cases) {
        CTavimoroDoc doc;
        try {
            Load(doc, c.bytes);
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const CArchiveException& e) {
            EXPECT_STREQ(e.what(), "Unexpected file format.") << c.what;
        }
    }
}

TEST(TvmFormat, AHeaderClaimingMoreThanTheFileHoldsFailsFast) {
    // 65535 frames of 1024 × 1024 promised by a file of a hundred bytes.
    CTvmFileBuilder file;
    // The first record claims 131072 bytes, but only 70 follow, so the load throws inside that
    // record.
    file.Header(3, 65535, 1024, 1024, 10).Word(0).Dword(131072);
    file.Bytes(std::vector<std::uint8_t>(70, 0xFF));
    CTavimoroDoc doc;
    EXPECT_THROW(Load(doc, file.bytes), CArchiveException);
    // A failed load leaves no frames, not part of an animation.
    EXPECT_EQ(doc.GetFrameCount(), 0);
}

TEST(TvmFormat, AShorterRecordKeepsThePreviousRecordsTail) {
    // Second record carries only its first row; the rest comes from the first record.
    auto first = FrameBlockWithDot(16, 2, 3, 1);
    std::vector<std::uint8_t> firstRowOnly(2, 0x00);
    CTvmFileBuilder file;
    file.Header(3, 2, 16, 2, 10).RawFrame(0, first).RawFrame(0, firstRowOnly);
    CTavimoroDoc doc;
    Load(doc, file.bytes);
    // Row 0 comes from the zero bytes and is black; row 1 still holds the first record's dot at
    // (3, 1) and white at (4, 1).
    EXPECT_EQ(doc.GetFrameDC(1)->GetPixel(0, 0), CR_BLACK);
    EXPECT_EQ(doc.GetFrameDC(1)->GetPixel(3, 1), CR_BLACK);
    EXPECT_EQ(doc.GetFrameDC(1)->GetPixel(4, 1), CR_WHITE);
}

// Whole records are read straight into their frames; a shorter record after one must still
// find that record's bytes under its own tail, in frame and memory records alike. Width 168
// has records of 230 bytes for bitmaps of 220.
TEST(TvmFormat, ShortRecordsTakeTheirTailFromWholeRecordsReadIntoFrames) {
    constexpr int W = 168, H = 10;
    const std::size_t recordSize = FrameByteSize(W, H);
    const std::size_t bitmapSize = 22 * H;
    // Record lengths: frames first, then memory records.
    const std::vector<std::vector<std::size_t>> sequences = {
        {recordSize, 7, recordSize, recordSize - 1, 0},
        {5, recordSize, 225, recordSize, 3},
        {recordSize, recordSize, 100, 221},
    };
    std::mt19937 rng(3);
    for (const auto& lengths : sequences) {
        const int memory = 2;
        // The last two lengths of each sequence are memory records, the rest frames; 225 and 221
        // lie between the bitmap's 220 bytes and the record's 230.
        const int frames = static_cast<int>(lengths.size()) - memory;
        CTvmFileBuilder file;
        file.Header(3, frames, W, H, 10, memory);
        // buffer models what the reader should hold: each record is copied over its start, and the
        // bytes it does not reach stay from earlier records.
        std::vector<std::uint8_t> buffer(recordSize, 0);
        std::vector<std::vector<std::uint8_t>> expected;
        for (std::size_t i = 0; i < lengths.size(); ++i) {
            std::vector<std::uint8_t> record(lengths[i]);
            for (auto& b : record)
                b = static_cast<std::uint8_t>(rng());
            std::copy(record.begin(), record.end(), buffer.begin());
            // Only the bitmap's 220 bytes are expected; after a whole record, a 7-byte one expects
            // its own 7 bytes followed by bytes 7 to 219 of that record.
            expected.emplace_back(buffer.begin(), buffer.begin() + bitmapSize);
            if (static_cast<int>(i) < frames)
                file.RawFrame(static_cast<int>(i), record);
            else
                file.MemoryRecord(record);
        }
        CTavimoroDoc doc;
        Load(doc, file.bytes);
        for (std::size_t i = 0; i < lengths.size(); ++i) {
            SCOPED_TRACE("record " + std::to_string(i) + " of " + std::to_string(lengths[i]) +
                         " bytes");
            const CBitmap& bitmap = static_cast<int>(i) < frames
                                        ? *doc.GetFrameBitmap(static_cast<int>(i))
                                        : *doc.GetMemoryBitmap(static_cast<int>(i) - frames);
            std::vector<std::uint8_t> bits(bitmap.GetByteSize());
            bitmap.GetBitmapBits(bits.size(), bits.data());
            EXPECT_EQ(bits, expected[i]);
        }
    }
}

TEST(TvmFormat, AFileWithoutFramesOpensWithOneBlankFrame) {
    CTavimoroDoc doc;
    // A header with zero frames and nothing after it.
    Load(doc, CTvmFileBuilder().Header(3, 0, 32, 8, 6).bytes);
    EXPECT_EQ(doc.GetFrameCount(), 1);
    EXPECT_EQ(doc.GetAnimSize(), CSize(32, 8));
}

TEST(TvmFormat, RefusesToWriteWhatSixteenBitFieldsCannotHold) {
    CTavimoroDoc doc;
    doc.OnNewDocument();
    // 70000 does not fit the 16-bit time field, so the save throws.
    doc.SetFrameTime(0, 70000);
    EXPECT_THROW(Save(doc), CArchiveException);
}
