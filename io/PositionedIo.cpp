/*
 * Whole-buffer reads and writes at an offset, built on pread and pwrite through one retry loop, so
 * the file's own position is never moved.
 */
#include "PositionedIo.h"

#include <cerrno>
#include <unistd.h>

namespace {

// Calls transfer (pread or pwrite) until all size bytes have moved, a signal aside.
template <typename CBytes, typename CTransfer>
bool TransferAt(int fd, CBytes* data, std::size_t size, std::uint64_t offset, CTransfer transfer) {
    auto* at = data;
    while (size > 0) {
        const ssize_t n = transfer(fd, at, size, static_cast<off_t>(offset));
        // An interrupted call moved nothing, so it is tried again at the same offset.
        if (n < 0 && errno == EINTR)
            continue;
        // 0 from pread means the file ended before size bytes; any other negative result is a
        // refusal.
        if (n <= 0)
            return false;
        at += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

} // namespace

bool ReadFileAt(int fd, void* data, std::size_t size, std::uint64_t offset) {
    return TransferAt(fd, static_cast<std::uint8_t*>(data), size, offset, ::pread);
}

bool WriteFileAt(int fd, const void* data, std::size_t size, std::uint64_t offset) {
    return TransferAt(fd, static_cast<const std::uint8_t*>(data), size, offset, ::pwrite);
}
