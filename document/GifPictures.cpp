// CGifPictures: the compositor over a GIF file's bytes, with the document's messages.
#include "DocumentErrors.h"
#include "PictureSource.h"

#include "Archive.h"
#include "DocumentBudget.h"

#include <cctype>
#include <memory>
#include <new>

namespace {

[[noreturn]] void RefuseGif(EGifReadStatus nStatus) {
    std::string reason = GetGifReadStatusText(nStatus);
    reason[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(reason[0])));
    throw CArchiveException(CArchiveException::badFormat,
                            std::string(MSG_UNEXPECTED_FORMAT) + "\n" + reason + ".");
}

} // namespace

CGifPictures::CGifPictures(std::vector<std::uint8_t> bytes) : m_nBytes(bytes.size()) {
    const EGifReadStatus status = m_compositor.Scan(bytes.data(), bytes.size());
    if (status != GIF_READ_OK)
        RefuseGif(status);
}

std::unique_ptr<CGifPictures> CGifPictures::ReadFile(const std::string& path) {
    CFileSource file(path);
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> buffer(64 * 1024);
    while (const std::size_t got = file.Read(buffer.data(), buffer.size())) {
        // A stream that never ends must not take all memory.
        if (bytes.size() + got > GetAvailableMemory())
            throw std::bad_alloc();
        bytes.insert(bytes.end(), buffer.begin(),
                     buffer.begin() + static_cast<std::ptrdiff_t>(got));
    }
    return std::make_unique<CGifPictures>(std::move(bytes));
}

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
