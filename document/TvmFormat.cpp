// Reading and writing the animation file format: the header, the frame records of all four
// versions and the memory records, and the document's Serialize on top of them.
#include "TvmFormat.h"

#include "DocumentBudget.h"
#include "DocumentErrors.h"
#include "LzwCodec.h"
#include "MappedFile.h"
#include "PixelHelpers.h"
#include "TavimoroDoc.h"

#include <algorithm>
#include <limits>

namespace {

[[noreturn]] void ThrowBadFormat() {
    throw CArchiveException(CArchiveException::badFormat, MSG_UNEXPECTED_FORMAT);
}

constexpr int MAX_FIELD = 0xFFFF;

std::uint32_t LittleEndian(const std::uint8_t* p, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | p[i];
    return value;
}

bool IsSameHeader(const CTvmHeader& a, const CTvmHeader& b) {
    return a.nVersion == b.nVersion && a.nFrames == b.nFrames && a.nWidth == b.nWidth &&
           a.nHeight == b.nHeight && a.nDefaultTime == b.nDefaultTime && a.nMemory == b.nMemory;
}

// The header read again from the file about to be mapped: it must be the one the archive
// read, ending where the archive stands.
bool HasHeader(const CMappedFile& file, const CTvmHeader& header, std::uint64_t end) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(end));
    if (!file.ReadAt(0, bytes.data(), bytes.size()))
        return false;
    CMemorySource source(bytes);
    CArchive ar(source);
    try {
        return IsSameHeader(ReadTvmHeader(ar), header) && ar.GetPosition() == end;
    } catch (const CArchiveException&) {
        return false;
    }
}

// Frames and memory entries drawn in place on the file's own pages (MappedFile.h), for a
// version 003 file of whole raw records that the archive has read the header of. False,
// with nothing added and the archive untouched, where the file cannot be mapped.
bool MapWholeRecords(CArchive& ar, const CTvmHeader& header, std::size_t size,
                     std::vector<std::unique_ptr<CFrame>>& frames,
                     std::vector<std::unique_ptr<CBitmap>>& memory) {
    const auto length = ar.GetLength();
    // Records of an even length keep every row 2-byte aligned.
    if (header.nVersion != 3 || size % 2 != 0 || !length || ar.GetFileName().empty())
        return false;
    const std::shared_ptr<CMappedFile> file = CMappedFile::Open(ar.GetFileName(), *length);
    const std::uint64_t start = ar.GetPosition();
    if (!file || !HasHeader(*file, header, start))
        return false;
    std::vector<std::unique_ptr<CFrame>> mappedFrames;
    std::vector<std::unique_ptr<CBitmap>> mappedMemory;
    std::uint64_t at = start;
    std::uint8_t head[6];
    for (int i = 0; i < header.nFrames; ++i, at += 6 + size) {
        if (!file->ReadAt(at, head, 6) || LittleEndian(head + 2, 4) != size)
            return false;
        mappedFrames.push_back(std::make_unique<CFrame>(header.nWidth, header.nHeight,
                                                        file->GetBytes() + at + 6, file));
        mappedFrames.back()->m_timeExposure = static_cast<int>(LittleEndian(head, 2));
    }
    for (int i = 0; i < header.nMemory; ++i, at += 4 + size) {
        if (!file->ReadAt(at, head, 4) || LittleEndian(head, 4) != size)
            return false;
        mappedMemory.push_back(std::make_unique<CBitmap>());
        mappedMemory.back()->BorrowBits(header.nWidth, header.nHeight, file->GetBytes() + at + 4,
                                        file);
        mappedMemory.back()->SetBitmapDimension(header.nWidth, header.nHeight);
    }
    // A writer that came between the lease and the reads above may have changed the heads.
    if (!file->IsLeaseHeld())
        return false;
    for (auto& frame : mappedFrames) {
        frames.push_back(std::move(frame));
        ar.StepProgress(static_cast<int>(frames.size()), header.nFrames);
    }
    for (auto& bitmap : mappedMemory)
        memory.push_back(std::move(bitmap));
    return true;
}

} // namespace

int TvmVersionOfMagic(const std::string& magic) {
    for (int v = 0; v < 4; ++v)
        if (magic == TVM_MAGIC[v])
            return v;
    return -1;
}

CTvmHeader ReadTvmHeader(CArchive& ar) {
    CTvmHeader header;
    const std::string magic = ar.ReadString(std::char_traits<char>::length(TVM_MAGIC[0]));
    header.nFrames = ar.ReadWord();
    header.nWidth = ar.ReadWord();
    header.nHeight = ar.ReadWord();
    header.nDefaultTime = ar.ReadWord();
    header.nVersion = TvmVersionOfMagic(magic);
    if (header.nVersion == 3)
        header.nMemory = ar.ReadWord();
    return header;
}

CTvmRecordReader::CTvmRecordReader(CArchive& ar, int version, int width, int height)
    : m_ar(ar), m_nVersion(version), m_nWidth(width), m_nHeight(height) {
    // The editor never makes an animation outside 1..1024 on a side.
    if (width < 1 || height < 1 || width > TVM_MAX_SIDE || height > TVM_MAX_SIDE)
        ThrowBadFormat();
    m_frame.assign(FrameByteSize(width, height), 0);
    if (version == 0 || version == 2) {
        m_code.resize(m_frame.size() * 4);
        m_pDecoder = new CLzwDecoder;
    }
}

CTvmRecordReader::~CTvmRecordReader() {
    delete m_pDecoder;
}

void CTvmRecordReader::ReadBlock(std::uint32_t count) {
    if (m_pDecoder) {
        if (count > m_code.size())
            ThrowBadFormat();
        m_ar.Read(m_code.data(), count);
        const std::size_t pixels = static_cast<std::size_t>(m_nWidth) * m_nHeight;
        const CLzwResult result = m_pDecoder->Decode(m_code.data(), count, pixels, m_nWidth, 1,
                                                     m_frame.data(), m_frame.size());
        // Extra pixels past a complete frame are dropped; anything short of one is refused.
        if (!result.IsOk() && result.m_nStatus != LZW_TOO_MANY_PIXELS)
            ThrowBadFormat();
        return;
    }
    // A shorter record leaves the rest of the buffer as the record before left it.
    if (count > m_frame.size())
        ThrowBadFormat();
    RestoreLastRecord();
    m_ar.Read(m_frame.data(), count);
}

bool CTvmRecordReader::IsWholeRawRecord(std::uint32_t count) const {
    return !m_pDecoder && count == m_frame.size();
}

// The bitmap's bytes come first in a record; what follows them (rows wider than the bitmap's
// stride) stays in the buffer, where the next record may need it.
void CTvmRecordReader::ReadWholeRecord(CBitmap& bitmap) {
    const std::size_t bytes = bitmap.GetByteSize();
    m_ar.Read(bitmap.GetBits(), bytes);
    m_ar.Read(m_frame.data() + bytes, m_frame.size() - bytes);
    m_pLastRecord = &bitmap;
}

void CTvmRecordReader::RestoreLastRecord() {
    if (m_pLastRecord)
        m_pLastRecord->GetBitmapBits(m_pLastRecord->GetByteSize(), m_frame.data());
    m_pLastRecord = nullptr;
}

std::unique_ptr<CFrame> CTvmRecordReader::ReadFrame() {
    if (m_nVersion == 2)
        m_ar.Skip(TVM_V2_RECORD_PAD);
    const int time = m_ar.ReadWord();
    const std::uint32_t count = m_ar.ReadDword();
    std::unique_ptr<CFrame> frame;
    if (IsWholeRawRecord(count)) {
        frame = std::make_unique<CFrame>(m_nWidth, m_nHeight, CFrame::CToFill{});
        ReadWholeRecord(frame->m_bitmap);
    } else {
        ReadBlock(count);
        frame = std::make_unique<CFrame>(m_nWidth, m_nHeight, m_frame.data());
    }
    frame->m_timeExposure = time;
    return frame;
}

std::unique_ptr<CBitmap> CTvmRecordReader::ReadMemoryBitmap() {
    const std::uint32_t count = m_ar.ReadDword();
    if (count > m_frame.size())
        ThrowBadFormat();
    auto bitmap = std::make_unique<CBitmap>();
    if (count == m_frame.size()) {
        bitmap->CreateBitmapToFill(m_nWidth, m_nHeight);
        ReadWholeRecord(*bitmap);
    } else {
        RestoreLastRecord();
        m_ar.Read(m_frame.data(), count);
        bitmap->CreateBitmap(m_nWidth, m_nHeight, 1, 1, m_frame.data());
    }
    bitmap->SetBitmapDimension(m_nWidth, m_nHeight);
    return bitmap;
}

// No record is longer than the frame's block, so a file exactly as long as whole records
// would make holds nothing else.
bool CTvmRecordReader::AreAllRecordsWhole(const CTvmHeader& header) const {
    const auto length = m_ar.GetLength();
    if (m_pDecoder || !length || (m_nVersion != 1 && m_nVersion != 3))
        return false;
    const std::uint64_t size = m_frame.size();
    return *length == m_ar.GetPosition() + static_cast<std::uint64_t>(header.nFrames) * (6 + size) +
                          static_cast<std::uint64_t>(header.nMemory) * (4 + size);
}

void CTvmRecordReader::ReadWholeFrames(int count, std::vector<std::unique_ptr<CFrame>>& frames) {
    constexpr int BATCH = 20; // three blocks a record, within one read's limit
    const std::size_t size = m_frame.size();
    std::uint8_t heads[BATCH][6];
    std::vector<CByteBlock> blocks;
    for (int first = 0; first < count; first += BATCH) {
        const int n = std::min(BATCH, count - first);
        std::vector<std::unique_ptr<CFrame>> batch;
        blocks.clear();
        for (int i = 0; i < n; ++i) {
            batch.push_back(std::make_unique<CFrame>(m_nWidth, m_nHeight, CFrame::CToFill{}));
            CBitmap& bitmap = batch.back()->m_bitmap;
            const std::size_t bytes = bitmap.GetByteSize();
            blocks.push_back({heads[i], 6});
            blocks.push_back({bitmap.GetBits(), bytes});
            // What follows the bitmap's bytes stays in the buffer, as for one record.
            if (bytes < size)
                blocks.push_back({m_frame.data() + bytes, size - bytes});
        }
        m_ar.ReadBlocks(blocks.data(), blocks.size());
        for (int i = 0; i < n; ++i) {
            const std::uint32_t length = heads[i][2] | heads[i][3] << 8 | heads[i][4] << 16 |
                                         static_cast<std::uint32_t>(heads[i][5]) << 24;
            // Only a file changed while it was read gets here.
            if (length != size)
                ThrowBadFormat();
            batch[static_cast<std::size_t>(i)]->m_timeExposure = heads[i][0] | heads[i][1] << 8;
        }
        m_pLastRecord = &batch.back()->m_bitmap;
        for (auto& frame : batch) {
            frames.push_back(std::move(frame));
            m_ar.StepProgress(static_cast<int>(frames.size()), count);
        }
    }
}

void CTvmRecordReader::ReadRecords(const CTvmHeader& header,
                                   std::vector<std::unique_ptr<CFrame>>& frames,
                                   std::vector<std::unique_ptr<CBitmap>>& memory) {
    const std::uint64_t size = m_frame.size();
    const std::uint64_t whole =
        (static_cast<std::uint64_t>(header.nFrames) + header.nMemory) * size;
    CheckDocumentNeed(m_ar, whole);
    std::uint64_t count = 0;
    if (AreAllRecordsWhole(header) && MapWholeRecords(m_ar, header, size, frames, memory))
        return;
    if (AreAllRecordsWhole(header)) {
        ReadWholeFrames(header.nFrames, frames);
        count = static_cast<std::uint64_t>(header.nFrames);
    }
    // On a stream each record's cost counts once its bytes are read, against all read so
    // far: an empty record that stands for a whole frame cannot go on for long.
    for (int i = static_cast<int>(count); i < header.nFrames; ++i) {
        frames.push_back(ReadFrame());
        CheckStreamNeed(m_ar, ++count * size, whole);
        m_ar.StepProgress(i + 1, header.nFrames);
    }
    for (int i = 0; i < header.nMemory; ++i) {
        memory.push_back(ReadMemoryBitmap());
        CheckStreamNeed(m_ar, ++count * size, whole);
    }
}

void CTavimoroDoc::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        // Every count and value is a 16-bit field: refuse what would be written truncated.
        auto fits = [](long long v) { return v >= 0 && v <= MAX_FIELD; };
        bool ok = fits(GetFrameCount()) && fits(static_cast<long long>(m_memoryList.size())) &&
                  fits(m_nWidth) && fits(m_nHeight) && fits(m_nDefaultTime);
        for (const auto& frame : m_frameList)
            ok = ok && fits(frame->m_timeExposure);
        if (!ok)
            throw CArchiveException(CArchiveException::tooLarge,
                                    "The animation has more frames, memory entries or a longer "
                                    "time exposure than the file format can hold (65535).");
        ar.WriteString(TVM_MAGIC[3]);
        ar.WriteWord(static_cast<std::uint16_t>(GetFrameCount()));
        ar.WriteWord(static_cast<std::uint16_t>(m_nWidth));
        ar.WriteWord(static_cast<std::uint16_t>(m_nHeight));
        ar.WriteWord(static_cast<std::uint16_t>(m_nDefaultTime));
        ar.WriteWord(static_cast<std::uint16_t>(m_memoryList.size()));
        const std::size_t size = FrameByteSize(m_nWidth, m_nHeight);
        if (size > std::numeric_limits<std::uint32_t>::max())
            throw CArchiveException(CArchiveException::tooLarge, MSG_UNEXPECTED_FORMAT);
        std::vector<std::uint8_t> buffer(size, 0);
        int done = 0;
        for (const auto& frame : m_frameList) {
            frame->m_bitmap.GetBitmapBits(size, buffer.data());
            ar.WriteWord(static_cast<std::uint16_t>(frame->m_timeExposure));
            ar.WriteDword(static_cast<std::uint32_t>(size));
            ar.Write(buffer.data(), size);
            ar.StepProgress(++done, GetFrameCount());
        }
        for (const auto& memory : m_memoryList) {
            memory->GetBitmapBits(size, buffer.data());
            ar.WriteDword(static_cast<std::uint32_t>(size));
            ar.Write(buffer.data(), size);
        }
        ar.Flush();
        return;
    }

    // A name ending exactly in "gif" (lower case, byte for byte) is a GIF animation.
    const std::string& name = ar.GetFileName();
    if (name.size() >= 3 && name.compare(name.size() - 3, 3, "gif") == 0) {
        ReadGif(ar, 1, 0);
        return;
    }

    const CTvmHeader header = ReadTvmHeader(ar);
    // An unknown magic would leave a document without frames, which nothing downstream
    // expects: refuse the file instead.
    if (header.nVersion < 0)
        ThrowBadFormat();
    CTvmRecordReader reader(ar, header.nVersion, header.nWidth, header.nHeight);
    m_nDefaultTime = header.nDefaultTime;
    SetAnimSize(header.nWidth, header.nHeight);
    m_nFileVersion = header.nVersion;
    reader.ReadRecords(header, m_frameList, m_memoryList);
    // A valid file may hold no frames at all; the editor always needs one to draw on.
    if (m_frameList.empty())
        m_frameList.push_back(std::make_unique<CFrame>(m_nWidth, m_nHeight));
}
