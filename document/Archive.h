// The archive animation files are read and written through: little-endian integers,
// counted strings and blocks over a byte stream. Reading past the end throws
// CArchiveException(endOfFile); a failing sink throws CArchiveException(writeFailed).
#pragma once

#include "Progress.h"
#include "SafeFileWriter.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A place for bytes: size bytes at data.
struct CByteBlock {
    void* data;
    std::size_t size;
};

class CByteSource {
public:
    virtual ~CByteSource() = default;
    // Up to size bytes; fewer only at the end of the data. Throws on an I/O error.
    virtual std::size_t Read(void* data, std::size_t size) = 0;
    // The blocks filled in order, as few reads as the source can: the bytes read, short only
    // at the end of the data.
    virtual std::size_t ReadBlocks(const CByteBlock* blocks, std::size_t count);
    // The whole data's length when it is known before reading (a regular file, a buffer);
    // empty for pipes, FIFOs and devices.
    virtual std::optional<std::uint64_t> GetLength() const { return std::nullopt; }
    // Back to the first byte, for a reader that walks the data twice; false where the data
    // cannot be read again (pipes, FIFOs, devices).
    virtual bool Rewind() { return false; }
};

class CByteSink {
public:
    virtual ~CByteSink() = default;
    // All of the bytes, or an exception.
    virtual void Write(const void* data, std::size_t size) = 0;
};

// Output into the safe file writer; a failed write throws CArchiveException(writeFailed) and
// the writer keeps the reason.
class CSafeWriterSink : public CByteSink {
public:
    explicit CSafeWriterSink(CSafeFileWriter& writer) : m_writer(writer) {}
    void Write(const void* data, std::size_t size) override;

private:
    CSafeFileWriter& m_writer;
};

class CMemorySource : public CByteSource {
public:
    CMemorySource(const std::uint8_t* data, std::size_t size) : m_pData(data), m_nSize(size) {}
    explicit CMemorySource(const std::vector<std::uint8_t>& bytes)
        : CMemorySource(bytes.data(), bytes.size()) {}
    std::size_t Read(void* data, std::size_t size) override;
    std::optional<std::uint64_t> GetLength() const override { return m_nSize; }
    bool Rewind() override {
        m_nPos = 0;
        return true;
    }

private:
    const std::uint8_t* m_pData;
    std::size_t m_nSize;
    std::size_t m_nPos = 0;
};

class CMemorySink : public CByteSink {
public:
    void Write(const void* data, std::size_t size) override;
    std::vector<std::uint8_t> m_bytes;
};

// Reads a file through a buffer, once from start to end, so pipes and FIFOs work as files
// do; the file closes with the source.
class CFileSource : public CByteSource {
public:
    // Throws std::system_error when the file cannot be opened.
    explicit CFileSource(const std::string& path);
    ~CFileSource() override;
    CFileSource(const CFileSource&) = delete;
    CFileSource& operator=(const CFileSource&) = delete;
    std::size_t Read(void* data, std::size_t size) override;
    // One readv for up to IOV_MAX blocks.
    std::size_t ReadBlocks(const CByteBlock* blocks, std::size_t count) override;
    // A regular file's size when opened; nothing for anything else.
    std::optional<std::uint64_t> GetLength() const override { return m_nLength; }
    // A regular file only.
    bool Rewind() override;

private:
    int m_fd = -1;
    std::optional<std::uint64_t> m_nLength;
};

class CArchive {
public:
    enum Mode { load, store };
    CArchive(CByteSource& source, std::string fileName = {});
    CArchive(CByteSink& sink, std::string fileName = {});
    ~CArchive() = default;
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return m_pSource != nullptr; }
    bool IsStoring() const { return m_pSink != nullptr; }
    // Name of the underlying file, as the readers that go by extension see it.
    const std::string& GetFileName() const { return m_strFileName; }

    std::uint8_t ReadByte();
    std::uint16_t ReadWord();
    std::uint32_t ReadDword();
    void Read(void* data, std::size_t size); // exactly size bytes
    // Exactly each block's bytes, in order, as Read on each would; what the buffer does not
    // hold goes straight into the blocks.
    void ReadBlocks(const CByteBlock* blocks, std::size_t count);
    // Up to size bytes; fewer only at the end of the data, where it does not throw. For
    // readers that take the rest of a file as one block.
    std::size_t ReadSome(void* data, std::size_t size);
    void Skip(std::size_t size);
    // Counted string: one length byte below 255, else 0xFF and a 16-bit length, else
    // 0xFF 0xFFFF and a 32-bit length; 0xFF 0xFFFE first marks 16-bit characters, which are
    // read and narrowed to their low bytes. A length above maxLength throws
    // CArchiveException(badFormat) before any character is read.
    std::string ReadString(std::size_t maxLength);

    void WriteByte(std::uint8_t value);
    void WriteWord(std::uint16_t value);
    void WriteDword(std::uint32_t value);
    void Write(const void* data, std::size_t size);
    void WriteString(const std::string& text);

    // Bytes taken from the source so far.
    std::uint64_t GetPosition() const { return m_nConsumed + m_nPos; }
    // The source's whole length, when it is known before reading.
    std::optional<std::uint64_t> GetLength() const {
        return m_pSource ? m_pSource->GetLength() : std::nullopt;
    }

    // Reading starts again from the source's first byte; false, with nothing changed, when
    // the source cannot do that.
    bool Rewind();
    // Hands buffered output to the sink.
    void Flush();

    // The progress display the file work reports to, if any; the archive carries it so that
    // Serialize and the GIF reader can reach it.
    void SetProgress(CProgress* progress) { m_pProgress = progress; }
    CProgress* GetProgress() const { return m_pProgress; }
    // done of total frames are finished (total 0: not known). Throws
    // CArchiveException(cancelled) when the user asked to stop.
    void StepProgress(int done, int total);

private:
    void Fill();
    void ReadStraight(const CByteBlock* blocks, std::size_t count);

    CByteSource* m_pSource = nullptr;
    CByteSink* m_pSink = nullptr;
    std::string m_strFileName;
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_nPos = 0;
    std::size_t m_nEnd = 0;
    std::uint64_t m_nConsumed = 0; // bytes before the buffer's start
    bool m_bSourceDone = false;
    CProgress* m_pProgress = nullptr;
};
