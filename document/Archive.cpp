/*
 * Turns a byte source or sink into the little-endian integers, counted strings and blocks the
 * animation files use. A loading archive reads through a 64 KiB buffer that Fill refills, while
 * large requests bypass it through ReadStraight, which fills the caller's blocks from the source
 * and tops up the buffer in the same call. The position is m_nConsumed plus m_nPos, and
 * m_bSourceDone records that the source came back short, so no further read is tried. A storing
 * archive gathers writes in the buffer and hands them to the sink when a write would overflow it
 * or on Flush, so buffered bytes reach the sink only through Flush.
 */
#include "Archive.h"

#include "DocumentErrors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <system_error>
#include <unistd.h>

namespace {
constexpr std::size_t BUFFER_SIZE = 64 * 1024;
// What a block read straight through takes beyond it; more would only be copied again.
constexpr std::size_t READ_AHEAD = 4 * 1024;

[[noreturn]] void ThrowEndOfFile() {
    throw CArchiveException(CArchiveException::endOfFile, MSG_UNEXPECTED_FORMAT);
}
} // namespace

// The default reads block by block and stops at the first short read, since a short read means the
// data has ended; the result is the total of bytes placed.
std::size_t CByteSource::ReadBlocks(const CByteBlock* blocks, std::size_t count) {
    std::size_t done = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t n = Read(blocks[i].data, blocks[i].size);
        done += n;
        if (n < blocks[i].size)
            break;
    }
    return done;
}

std::size_t CMemorySource::Read(void* data, std::size_t size) {
    // m_nPos never passes m_nSize, so the subtraction cannot wrap; at the end n is 0 and nothing
    // is copied.
    const std::size_t n = std::min(size, m_nSize - m_nPos);
    if (n)
        std::memcpy(data, m_pData + m_nPos, n);
    m_nPos += n;
    return n;
}

void CMemorySink::Write(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), bytes, bytes + size);
}

void CSafeWriterSink::Write(const void* data, std::size_t size) {
    if (!m_writer.Write(data, size))
        throw CArchiveException(CArchiveException::writeFailed, m_writer.GetResult().m_strMessage);
}

CFileSource::CFileSource(const std::string& path) {
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
        throw std::system_error(errno, std::generic_category(), path);
    struct stat info {};
    // If fstat fails, info stays zeroed, so S_ISDIR is false and fstat's errno is reported.
    if (::fstat(m_fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
        ::close(m_fd);
        throw std::system_error(error, std::generic_category(), path);
    }
    // Only a regular file's size says how much there is to read.
    if (S_ISREG(info.st_mode))
        m_nLength = static_cast<std::uint64_t>(info.st_size);
}

CFileSource::~CFileSource() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool CFileSource::Rewind() {
    // This tests whether a length is known, not its value, so an empty regular file still rewinds.
    return m_nLength && ::lseek(m_fd, 0, SEEK_SET) == 0;
}

std::size_t CFileSource::Read(void* data, std::size_t size) {
    const CByteBlock block{data, size};
    return ReadBlocks(&block, 1);
}

// Loops until every block is full or readv reports the end, resuming inside a block after a
// partial read. With blocks of 10 and 20 bytes and a readv of 15, the first block is stepped over
// with 5 left, so into becomes 5 and the next readv starts 5 bytes into the second block.
std::size_t CFileSource::ReadBlocks(const CByteBlock* blocks, std::size_t count) {
    constexpr std::size_t MAX_PARTS = 64;
    std::size_t done = 0;
    std::size_t first = 0; // the block being filled
    std::size_t into = 0;  // bytes of it already there
    while (first < count) {
        iovec parts[MAX_PARTS];
        std::size_t used = 0;
        // At most 64 parts per call; later blocks are taken on later rounds.
        for (std::size_t i = first; i < count && used < MAX_PARTS; ++i) {
            const std::size_t skip = i == first ? into : 0;
            parts[used++] = {static_cast<char*>(blocks[i].data) + skip, blocks[i].size - skip};
        }
        const ssize_t n = ::readv(m_fd, parts, static_cast<int>(used));
        if (n < 0) {
            // A read interrupted by a signal is simply tried again.
            if (errno == EINTR)
                continue;
            throw std::system_error(errno, std::generic_category(), "read");
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
        // Step over the blocks the read filled.
        std::size_t got = static_cast<std::size_t>(n);
        while (first < count && got >= blocks[first].size - into) {
            got -= blocks[first].size - into;
            into = 0;
            ++first;
        }
        into += got;
    }
    return done;
}

CArchive::CArchive(CByteSource& source, std::string fileName)
    : m_pSource(&source), m_strFileName(std::move(fileName)), m_buffer(BUFFER_SIZE) {}

CArchive::CArchive(CByteSink& sink, std::string fileName)
    : m_pSink(&sink), m_strFileName(std::move(fileName)) {
    m_buffer.reserve(BUFFER_SIZE);
}

bool CArchive::Rewind() {
    if (!m_pSource || !m_pSource->Rewind())
        return false;
    m_nPos = m_nEnd = 0;
    m_nConsumed = 0;
    m_bSourceDone = false;
    return true;
}

void CArchive::Fill() {
    if (m_bSourceDone)
        return;
    // Fill runs only once the buffer is used up, so all of it counts as consumed before it is
    // overwritten.
    m_nConsumed += m_nEnd;
    m_nEnd = m_pSource->Read(m_buffer.data(), m_buffer.size());
    m_nPos = 0;
    // A short fill marks the end, so the next empty buffer makes Read throw instead of asking the
    // source again.
    if (m_nEnd < m_buffer.size())
        m_bSourceDone = true;
}

void CArchive::Read(void* data, std::size_t size) {
    auto* out = static_cast<std::uint8_t*>(data);
    while (size > 0) {
        if (m_nPos == m_nEnd) {
            if (m_bSourceDone)
                ThrowEndOfFile();
            // A request at least a buffer long, met with an empty buffer, skips the copy through
            // the buffer.
            if (size >= m_buffer.size()) {
                const CByteBlock block{out, size};
                ReadStraight(&block, 1);
                return;
            }
            Fill();
            continue;
        }
        const std::size_t n = std::min(size, m_nEnd - m_nPos);
        std::memcpy(out, m_buffer.data() + m_nPos, n);
        m_nPos += n;
        out += n;
        size -= n;
    }
}

void CArchive::ReadBlocks(const CByteBlock* blocks, std::size_t count) {
    // What the buffer holds goes first.
    std::size_t total = 0;
    // Blocks wholly held by the buffer are copied out; the first that is not stops the loop, and
    // total sums it and every block after it.
    for (; count > 0; ++blocks, --count) {
        const std::size_t buffered = m_nEnd - m_nPos;
        if (blocks->size > buffered) {
            for (std::size_t i = 0; i < count; ++i)
                total += blocks[i].size;
            break;
        }
        Read(blocks->data, blocks->size);
    }
    if (count == 0)
        return;
    // Part of a block may still come from the buffer; the rest goes straight through when
    // there is enough of it, else through the buffer.
    const std::size_t buffered = m_nEnd - m_nPos;
    // If the unbuffered remainder is under a buffer's size, or the source has ended, plain Read
    // serves it and throws at the end. With 100 bytes buffered and blocks of 300 and 70000, the
    // remainder of 70200 goes the straight way: 100 bytes into the first block, then 200 and 70000
    // from the source.
    if (m_bSourceDone || total - buffered < m_buffer.size()) {
        for (std::size_t i = 0; i < count; ++i)
            Read(blocks[i].data, blocks[i].size);
        return;
    }
    std::vector<CByteBlock> rest(blocks, blocks + count);
    Read(rest[0].data, buffered);
    rest[0].data = static_cast<std::uint8_t*>(rest[0].data) + buffered;
    rest[0].size -= buffered;
    ReadStraight(rest.data(), rest.size());
}

// With the buffer used up: the blocks straight from the source, and in the same read the
// start of what follows into the buffer, so a record's header needs no read of its own.
void CArchive::ReadStraight(const CByteBlock* blocks, std::size_t count) {
    std::vector<CByteBlock> all(blocks, blocks + count);
    std::size_t wanted = 0;
    for (const CByteBlock& block : all)
        wanted += block.size;
    all.push_back({m_buffer.data(), READ_AHEAD});
    const std::size_t n = m_pSource->ReadBlocks(all.data(), all.size());
    // The old buffer was fully used; only bytes that landed in the caller's blocks count as
    // consumed, and any extra lies at the start of the buffer.
    m_nConsumed += m_nEnd + std::min(n, wanted);
    m_nPos = 0;
    m_nEnd = n > wanted ? n - wanted : 0;
    // With 70000 wanted and 71000 read, 1000 bytes are buffered and, being fewer than READ_AHEAD,
    // they mark the source as ended.
    if (n < wanted + READ_AHEAD)
        m_bSourceDone = true;
    if (n < wanted)
        ThrowEndOfFile();
}

std::size_t CArchive::ReadSome(void* data, std::size_t size) {
    auto* out = static_cast<std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < size) {
        if (m_nPos == m_nEnd) {
            if (m_bSourceDone)
                break;
            Fill();
            continue;
        }
        const std::size_t n = std::min(size - done, m_nEnd - m_nPos);
        std::memcpy(out + done, m_buffer.data() + m_nPos, n);
        m_nPos += n;
        done += n;
    }
    return done;
}

void CArchive::Skip(std::size_t size) {
    // Reading into scratch lets Skip work on sources that cannot seek; skipping past the end
    // throws as Read does.
    std::uint8_t scratch[256];
    while (size > 0) {
        const std::size_t n = std::min(size, sizeof scratch);
        Read(scratch, n);
        size -= n;
    }
}

std::uint8_t CArchive::ReadByte() {
    std::uint8_t b;
    Read(&b, 1);
    return b;
}

std::uint16_t CArchive::ReadWord() {
    std::uint8_t b[2];
    Read(b, 2);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::uint32_t CArchive::ReadDword() {
    std::uint8_t b[4];
    Read(b, 4);
    // The top byte is widened before shifting, since shifting an int by 24 would overflow for
    // bytes of 128 and above.
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

// Bytes FF FE FF 03 give a wide string of length 3: six bytes are read and bytes 0, 2 and 4 are
// kept.
std::string CArchive::ReadString(std::size_t maxLength) {
    bool wide = false;
    std::uint32_t length = ReadByte();
    if (length == 0xFF) {
        length = ReadWord();
        if (length == 0xFFFE) {
            wide = true;
            length = ReadByte();
            if (length == 0xFF) {
                length = ReadWord();
                if (length == 0xFFFF)
                    length = ReadDword();
            }
        } else if (length == 0xFFFF) {
            length = ReadDword();
        }
    }
    // A string longer than any the reader expects is refused unread, whatever it claims.
    if (length > maxLength)
        throw CArchiveException(CArchiveException::badFormat, MSG_UNEXPECTED_FORMAT);
    const std::size_t unit = wide ? 2 : 1;
    // length is already bounded by maxLength, which bounds this allocation.
    std::vector<std::uint8_t> bytes(length * unit);
    Read(bytes.data(), bytes.size());
    std::string text(length, '\0');
    for (std::size_t i = 0; i < length; ++i)
        text[i] = static_cast<char>(bytes[i * unit]);
    return text;
}

void CArchive::Write(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // Buffered bytes are flushed before a large write goes straight to the sink, so the output
    // keeps its order.
    if (m_buffer.size() + size > BUFFER_SIZE)
        Flush();
    if (size >= BUFFER_SIZE) {
        m_pSink->Write(bytes, size);
        return;
    }
    m_buffer.insert(m_buffer.end(), bytes, bytes + size);
}

void CArchive::WriteByte(std::uint8_t value) {
    Write(&value, 1);
}

void CArchive::WriteWord(std::uint16_t value) {
    const std::uint8_t b[2] = {static_cast<std::uint8_t>(value),
                               static_cast<std::uint8_t>(value >> 8)};
    Write(b, 2);
}

void CArchive::WriteDword(std::uint32_t value) {
    const std::uint8_t b[4] = {
        static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
        static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    Write(b, 4);
}

void CArchive::WriteString(const std::string& text) {
    const std::size_t length = text.size();
    // 0xFF and 0xFFFE are markers and so cannot be lengths in the short forms: a length of 255 is
    // written FF FF 00, and one of 0xFFFE takes the 32-bit form. The wide form is never written.
    if (length < 0xFF) {
        WriteByte(static_cast<std::uint8_t>(length));
    } else if (length < 0xFFFE) {
        WriteByte(0xFF);
        WriteWord(static_cast<std::uint16_t>(length));
    } else {
        WriteByte(0xFF);
        WriteWord(0xFFFF);
        WriteDword(static_cast<std::uint32_t>(length));
    }
    Write(text.data(), length);
}

void CArchive::StepProgress(int done, int total) {
    // Throwing lets a cancel unwind out of any depth of reading or writing.
    if (m_pProgress && !m_pProgress->Step(done, total))
        throw CArchiveException(CArchiveException::cancelled, MSG_CANCELLED);
}

void CArchive::Flush() {
    // On a loading archive there is no sink, so this does nothing.
    if (m_pSink && !m_buffer.empty()) {
        m_pSink->Write(m_buffer.data(), m_buffer.size());
        m_buffer.clear();
    }
}
