// CGifPictures: the compositor over a GIF file, with the document's messages. A file that
// can be read again is walked where it lies; only a pipe is kept in memory.
#include "DocumentErrors.h"
#include "PictureSource.h"

#include "Archive.h"
#include "DocumentBudget.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <new>

namespace {

// The reader's status text gets a capital first letter and a full stop, on a line after
// MSG_UNEXPECTED_FORMAT, and is thrown as badFormat.
[[noreturn]] void RefuseGif(EGifReadStatus nStatus) {
    std::string reason = GetGifReadStatusText(nStatus);
    reason[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(reason[0])));
    throw CArchiveException(CArchiveException::badFormat,
                            std::string(MSG_UNEXPECTED_FORMAT) + "\n" + reason + ".");
}

} // namespace

// m_nBytes is taken from bytes in the initialiser list, before the body moves the vector into
// Scan.
CGifPictures::CGifPictures(std::vector<std::uint8_t> bytes) : m_nBytes(bytes.size()) {
    const EGifReadStatus status = m_compositor.Scan(std::move(bytes));
    if (status != GIF_READ_OK)
        RefuseGif(status);
}

CGifPictures::CGifPictures(GifInput input, std::function<bool()> rewind,
                           std::optional<std::uint64_t> bytes)
    : m_nBytes(bytes) {
    // When no byte count is given, the count read by the scan is used after it succeeds.
    const EGifReadStatus status = m_compositor.Scan(std::move(input), std::move(rewind));
    if (status != GIF_READ_OK)
        RefuseGif(status);
    // A stream's size is what the walk read.
    if (!m_nBytes)
        m_nBytes = m_compositor.GetScannedBytes();
}

std::unique_ptr<CGifPictures> CGifPictures::ReadStream(std::vector<std::uint8_t> head,
                                                       GifInput rest) {
    // The kept bytes and the position are shared through a shared_ptr, so the input and rewind
    // lambdas see the same buffer.
    struct CKept {
        std::vector<std::uint8_t> m_bytes;
        std::size_t m_nPos = 0; // where the walk stands in the bytes kept
    };
    auto kept = std::make_shared<CKept>();
    kept->m_bytes = std::move(head);
    auto input = [kept, rest = std::move(rest)](std::uint8_t* data, std::size_t size) {
        std::vector<std::uint8_t>& bytes = kept->m_bytes;
        // Bytes already kept are replayed first. After that, each new read from rest is appended,
        // so a rewind replays the stream from its first byte.
        if (kept->m_nPos < bytes.size()) {
            const std::size_t n = std::min(size, bytes.size() - kept->m_nPos);
            std::memcpy(data, bytes.data() + kept->m_nPos, n);
            kept->m_nPos += n;
            return n;
        }
        const std::size_t got = rest(data, size);
        // The total about to be kept is checked before the buffer grows.
        CheckKeptStream(bytes.size() + got);
        bytes.insert(bytes.end(), data, data + got);
        kept->m_nPos += got;
        return got;
    };
    auto rewind = [kept] {
        kept->m_nPos = 0;
        return true;
    };
    return std::make_unique<CGifPictures>(std::move(input), std::move(rewind), std::nullopt);
}

std::unique_ptr<CGifPictures> CGifPictures::ReadFile(const std::string& path) {
    auto file = std::make_shared<CFileSource>(path);
    auto read = [file](std::uint8_t* data, std::size_t size) { return file->Read(data, size); };
    // A file that cannot be rewound is read as a stream with nothing kept yet.
    if (!file->Rewind())
        return ReadStream({}, std::move(read));
    return std::make_unique<CGifPictures>(
        std::move(read), [file] { return file->Rewind(); }, file->GetLength());
}

// Frames are composed in order up to i. Asking for an earlier frame restarts from frame 0; after
// frame 5, asking for 2 composes 0, 1 and 2 again. A walk that ends before i counts as truncated.
void CGifPictures::ReadPicture(int i, CRgbPicture& picture, int& time) {
    // Frames build on the ones before: going back starts again from the first.
    if (i < m_compositor.GetNextFrame())
        m_compositor.Rewind();
    while (m_compositor.GetNextFrame() <= i) {
        const EGifReadStatus status = m_compositor.ComposeNext(picture, IsTwoColour());
        if (status != GIF_READ_OK)
            RefuseGif(status == GIF_READ_END ? GIF_READ_TRUNCATED : status);
    }
    time = m_compositor.GetDelay(i);
}
