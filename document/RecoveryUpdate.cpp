// Writing a rebuilt recovery copy from the old one and the snapshot.
#include "RecoveryUpdate.h"

#include "RecoveryHash.h"
#include "SafeFileWriter.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace {

bool ReadAt(int fd, std::uint8_t* data, std::size_t size, std::uint64_t offset) {
    while (size > 0) {
        const ssize_t n = ::pread(fd, data, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

} // namespace

bool WriteRebuiltCopy(const CRecoveryUpdate& update, int oldCopy, CSafeFileWriter& writer) {
    const auto pictureSize = static_cast<std::size_t>(update.m_new.PictureSize());
    const std::size_t hashed = std::min(update.m_nHashedSize, pictureSize);
    // One record's picture at a time: the old copy's records pass through this buffer only.
    std::vector<std::uint8_t> picture(pictureSize, 0);
    if (!writer.Write(update.m_header.data(), update.m_header.size()))
        return false;
    for (const CRecoveryRecord& record : update.m_records) {
        const std::uint8_t* bytes = picture.data();
        if (record.bFromCopy) {
            if (!ReadAt(oldCopy, picture.data(), pictureSize, record.nFrom) ||
                HashRecoveryPicture(picture.data(), hashed) != record.nHash)
                return false;
        } else {
            // Zeros after the picture, as a save leaves them.
            const std::vector<std::uint8_t>& taken = update.m_pictures.at(record.nPicture);
            std::copy(taken.begin(), taken.begin() + static_cast<std::ptrdiff_t>(hashed),
                      picture.begin());
            std::fill(picture.begin() + static_cast<std::ptrdiff_t>(hashed), picture.end(), 0);
        }
        std::uint8_t head[6];
        std::size_t headSize = 0;
        if (record.nTime != CRecoveryRecord::MEMORY) {
            head[headSize++] = static_cast<std::uint8_t>(record.nTime);
            head[headSize++] = static_cast<std::uint8_t>(record.nTime >> 8);
        }
        for (int i = 0; i < 4; ++i)
            head[headSize++] = static_cast<std::uint8_t>(pictureSize >> (8 * i));
        if (!writer.Write(head, headSize) || !writer.Write(bytes, pictureSize))
            return false;
        NoteRecordWritten();
    }
    return true;
}
