// The archive animation files are read and written through: little-endian integers,
// counted strings and blocks over a byte stream. Reading past the end throws
// CArchiveException(endOfFile); a failing sink throws CArchiveException(writeFailed).
#pragma once

#include "Progress.h"
#include "SafeFileWriter.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CByteSource {
public:
    virtual ~CByteSource() = default;
    // Up to size bytes; fewer only at the end of the data. Throws on an I/O error.
    virtual std::size_t Read(void* data, std::size_t size) = 0;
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

// Reads a whole file through a buffer; the file closes with the source.
class CFileSource : public CByteSource {
public:
    // Throws std::system_error when the file cannot be opened.
    explicit CFileSource(const std::string& path);
    ~CFileSource() override;
    CFileSource(const CFileSource&) = delete;
    CFileSource& operator=(const CFileSource&) = delete;
    std::size_t Read(void* data, std::size_t size) override;
    // The file's size when opened.
    std::uint64_t GetLength() const { return m_nLength; }

private:
    int m_fd = -1;
    std::uint64_t m_nLength = 0;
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
    // Up to size bytes; fewer only at the end of the data, where it does not throw. For
    // readers that take the rest of a file as one block.
    std::size_t ReadSome(void* data, std::size_t size);
    void Skip(std::size_t size);
    // Counted string: one length byte below 255, else 0xFF and a 16-bit length, else
    // 0xFF 0xFFFF and a 32-bit length; 0xFF 0xFFFE first marks 16-bit characters, which are
    // read and narrowed to their low bytes. The length is checked against the data actually
    // there before anything is allocated.
    std::string ReadString();

    void WriteByte(std::uint8_t value);
    void WriteWord(std::uint16_t value);
    void WriteDword(std::uint32_t value);
    void Write(const void* data, std::size_t size);
    void WriteString(const std::string& text);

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

    CByteSource* m_pSource = nullptr;
    CByteSink* m_pSink = nullptr;
    std::string m_strFileName;
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_nPos = 0;
    std::size_t m_nEnd = 0;
    bool m_bSourceDone = false;
    CProgress* m_pProgress = nullptr;
};
