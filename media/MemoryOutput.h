// A muxer's output held in memory: the MP4 muxer seeks back to finish its index, and the
// bytes reach the file only once the video is complete, so a failure or a stop leaves no
// partial file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct AVIOContext;

class CMemoryOutput {
public:
    // Throws std::bad_alloc when the context cannot be made.
    CMemoryOutput();
    ~CMemoryOutput();
    CMemoryOutput(const CMemoryOutput&) = delete;
    CMemoryOutput& operator=(const CMemoryOutput&) = delete;

    AVIOContext* GetContext() const { return m_pContext; }
    // What was written so far, after the context's buffer is flushed.
    const std::vector<std::uint8_t>& GetBytes();

private:
    static int WritePacket(void* opaque, std::uint8_t* data, int size);
    static std::int64_t Seek(void* opaque, std::int64_t offset, int whence);

    AVIOContext* m_pContext = nullptr;
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_nPosition = 0;
};
