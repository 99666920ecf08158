// Pieces of the animation file format shared by loading and the merge import.
#pragma once

#include "Archive.h"
#include "Bitmap.h"
#include "Frame.h"

#include <memory>

#include <cstdint>
#include <string>
#include <vector>

class CLzwDecoder;

constexpr const char* TVM_MAGIC[4] = {"TAVIMORO000", "TAVIMORO001", "TAVIMORO002", "TAVIMORO003"};
constexpr int TVM_MAX_SIDE = 1024;
// Bytes at the head of every version-002 frame record that carry nothing we use.
constexpr std::size_t TVM_V2_RECORD_PAD = 28;

// 0..3 for a known magic, -1 otherwise.
int TvmVersionOfMagic(const std::string& magic);

struct CTvmHeader {
    int nVersion = -1;
    int nFrames = 0;
    int nWidth = 0;
    int nHeight = 0;
    int nDefaultTime = 0;
    int nMemory = 0; // version 003 only
};

// Reads the counted magic and the four 16-bit values, then the memory count for version 003.
// The magic is checked before the memory count, as the format dictates. A counted string
// longer than a magic is refused (CArchiveException(badFormat)) before it is read.
CTvmHeader ReadTvmHeader(CArchive& ar);

// Reads frame and memory records into one frame-sized buffer, decoding compressed records.
// Every count is checked against the buffers before anything is read into them; a record
// the buffers cannot hold, or a code stream that does not decode, throws
// CArchiveException(badFormat).
class CTvmRecordReader {
public:
    CTvmRecordReader(CArchive& ar, int version, int width, int height);
    ~CTvmRecordReader();
    CTvmRecordReader(const CTvmRecordReader&) = delete;
    CTvmRecordReader& operator=(const CTvmRecordReader&) = delete;

    // The next frame record as a frame of the animation's size.
    std::unique_ptr<CFrame> ReadFrame();
    // The next memory record as a 1-bit bitmap carrying its size as bitmap dimension.
    std::unique_ptr<CBitmap> ReadMemoryBitmap();

    // The frames, then the memory entries the header announces, appended to the lists and
    // stepping the archive's progress once a frame. The whole document's size is checked
    // (DocumentBudget.h) before the first frame is allocated; what was read before a failure
    // stays in the lists.
    void ReadRecords(const CTvmHeader& header, std::vector<std::unique_ptr<CFrame>>& frames,
                     std::vector<std::unique_ptr<CBitmap>>& memory);

private:
    void ReadBlock(std::uint32_t count);
    // Raw frame records that the file's length shows to be whole, many to one read, each
    // straight into its frame.
    bool AreAllRecordsWhole(const CTvmHeader& header) const;
    void ReadWholeFrames(int count, std::vector<std::unique_ptr<CFrame>>& frames);
    // A raw record of exactly the frame's block size is read straight into its bitmap; the
    // buffer then takes the record back only when a shorter record needs its tail.
    bool IsWholeRawRecord(std::uint32_t count) const;
    void ReadWholeRecord(CBitmap& bitmap);
    void RestoreLastRecord();

    CArchive& m_ar;
    int m_nVersion;
    int m_nWidth;
    int m_nHeight;
    std::vector<std::uint8_t> m_frame;
    std::vector<std::uint8_t> m_code;
    CLzwDecoder* m_pDecoder = nullptr;
    const CBitmap* m_pLastRecord = nullptr; // the record read straight into a bitmap
};
