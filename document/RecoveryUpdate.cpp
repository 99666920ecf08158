// Writing a rebuilt recovery copy from the old one and the snapshot.
#include "RecoveryUpdate.h"

#include "PositionedIo.h"
#include "RecoveryHash.h"
#include "SafeFileWriter.h"

#include <algorithm>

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
            if (!ReadFileAt(oldCopy, picture.data(), pictureSize, record.nFrom) ||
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
