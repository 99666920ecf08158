/*
 * Backs an FFmpeg write context with a growable byte vector. The muxer writes through a 64 KiB
 * buffer into WritePacket, and Seek moves a position within the vector. GetBytes flushes that
 * buffer before handing the bytes back.
 */
#include "MemoryOutput.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <cstring>
#include <new>

namespace {

constexpr int BUFFER_SIZE = 64 * 1024;

} // namespace

CMemoryOutput::CMemoryOutput() {
    auto* buffer = static_cast<unsigned char*>(av_malloc(BUFFER_SIZE));
    if (buffer == nullptr)
        throw std::bad_alloc();
    // The context is write-only with no read callback, and it passes this object as the opaque
    // pointer to both callbacks.
    m_pContext = avio_alloc_context(buffer, BUFFER_SIZE, 1, this, nullptr, &WritePacket, &Seek);
    if (m_pContext == nullptr) {
        av_free(buffer);
        throw std::bad_alloc();
    }
}

CMemoryOutput::~CMemoryOutput() {
    // The buffer is freed through the context, which holds the pointer to it.
    if (m_pContext != nullptr)
        av_freep(&m_pContext->buffer);
    avio_context_free(&m_pContext);
}

const std::vector<std::uint8_t>& CMemoryOutput::GetBytes() {
    // Without the flush, up to a buffer's worth of written bytes would still sit in the context.
    avio_flush(m_pContext);
    return m_bytes;
}

int CMemoryOutput::WritePacket(void* opaque, std::uint8_t* data, int size) {
    auto& self = *static_cast<CMemoryOutput*>(opaque);
    if (size <= 0)
        return 0;
    // This writes at the position, not at the end. With 100 bytes held and a seek back to 40,
    // writing 20 bytes overwrites 40..59 without growing the vector.
    const std::size_t end = self.m_nPosition + static_cast<std::size_t>(size);
    try {
        if (end > self.m_bytes.size())
            self.m_bytes.resize(end);
    } catch (const std::bad_alloc&) {
        return AVERROR(ENOMEM);
    }
    std::memcpy(self.m_bytes.data() + self.m_nPosition, data, static_cast<std::size_t>(size));
    self.m_nPosition = end;
    return size;
}

std::int64_t CMemoryOutput::Seek(void* opaque, std::int64_t offset, int whence) {
    auto& self = *static_cast<CMemoryOutput*>(opaque);
    const auto size = static_cast<std::int64_t>(self.m_bytes.size());
    std::int64_t position = 0;
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
        // Reports the current size without moving the position.
        return size;
    case SEEK_SET:
        position = offset;
        break;
    case SEEK_CUR:
        position = static_cast<std::int64_t>(self.m_nPosition) + offset;
        break;
    case SEEK_END:
        position = size + offset;
        break;
    default:
        return AVERROR(EINVAL);
    }
    // A seek past the end is allowed; the gap fills with zeros on the next write.
    if (position < 0)
        return AVERROR(EINVAL);
    self.m_nPosition = static_cast<std::size_t>(position);
    return position;
}
