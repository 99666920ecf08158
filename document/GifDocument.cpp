// The document's GIF operations: ExportGif writes the animation through the GIF writer and
// the safe file writer; ReadGif turns a GIF into the whole document or into frames inserted
// before a given one. Both leave the document as it was when they fail.
#include "DocumentErrors.h"
#include "GifReader.h"
#include "GifWriter.h"
#include "PixelHelpers.h"
#include "TavimoroDoc.h"

#include <cerrno>
#include <iterator>
#include <new>
#include <system_error>
#include <vector>

namespace {

constexpr const char* MSG_TOO_MANY_COLOURS =
    "Cannot load or import the picture.\nTotal number of colors is greater than 2. Warning !";
constexpr const char* MSG_CANNOT_IMPORT = "Cannot load or import the picture.";
constexpr const char* MSG_TOO_MANY_FRAMES = "The GIF animation has more than 65535 frames.";
constexpr int MAX_DELAY = 0xFFFF;
// An animation file counts its frames in 16 bits: a GIF with more could never be saved.
constexpr std::size_t MAX_FRAMES = 0xFFFF;

std::string SizeText(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

CFileResult Failure(int error, std::string text) {
    CFileResult result;
    result.m_nError = error;
    result.m_strMessage = std::move(text);
    return result;
}

[[noreturn]] void Refuse(const std::string& text) {
    throw CArchiveException(CArchiveException::badFormat, text);
}

// A file the reader will not take: File Open reports the bad format, an import that the
// picture cannot be imported; more than two colours has its own message either way.
[[noreturn]] void RefuseGif(EGifReadStatus nStatus, bool newDocument) {
    if (nStatus == GIF_READ_TOO_MANY_COLOURS)
        throw CArchiveException(CArchiveException::refused, MSG_TOO_MANY_COLOURS);
    Refuse(newDocument ? MSG_UNEXPECTED_FORMAT : MSG_CANNOT_IMPORT);
}

std::vector<std::uint8_t> ReadToEnd(CArchive& ar) {
    constexpr std::size_t CHUNK = 64 * 1024;
    std::vector<std::uint8_t> bytes;
    for (;;) {
        const std::size_t old = bytes.size();
        bytes.resize(old + CHUNK);
        const std::size_t got = ar.ReadSome(bytes.data() + old, CHUNK);
        bytes.resize(old + got);
        if (got < CHUNK)
            return bytes;
    }
}

} // namespace

CFileResult CTavimoroDoc::ExportGif(const std::string& path, CProgress* progress) {
    // What a GIF cannot hold is refused before the file is touched.
    for (int i = 0; i < GetFrameCount(); ++i) {
        const int time = GetFrameTime(i);
        const int delay = time != 0 ? time : m_nDefaultTime;
        if (delay < 0 || delay > MAX_DELAY)
            return Failure(EOVERFLOW, "Frame " + std::to_string(i + 1) + " shows for " +
                                          std::to_string(delay) +
                                          " hundredths of a second; a GIF frame can show for "
                                          "at most 65535.");
        const CBitmap& bitmap = *GetFrameBitmap(i);
        if (!bitmap.IsMonochrome() || bitmap.GetSize() != GetAnimSize())
            return Failure(EINVAL, "Frame " + std::to_string(i + 1) + " has no picture of " +
                                       SizeText(m_nWidth, m_nHeight) + ".");
    }

    CSafeFileWriter writer(path);
    EGifWriteStatus status = GIF_WRITE_OK;
    try {
        CGifWriter gif(m_nWidth, m_nHeight, [&writer](const std::uint8_t* data, std::size_t size) {
            return writer.Write(data, size);
        });
        for (int i = 0; i < GetFrameCount() && gif.GetStatus() == GIF_WRITE_OK; ++i) {
            const CBitmap& bitmap = *GetFrameBitmap(i);
            const int time = GetFrameTime(i);
            gif.AddFrame(bitmap.GetBits(), bitmap.GetByteSize(), time != 0 ? time : m_nDefaultTime);
            if (progress && !progress->Step(i + 1, GetFrameCount())) {
                writer.Discard();
                return Failure(ECANCELED, MSG_CANCELLED);
            }
        }
        status = gif.Finish();
    } catch (const std::bad_alloc&) {
        writer.Discard();
        return Failure(ENOMEM, "There is not enough memory to export " + path + ".");
    }
    if (status == GIF_WRITE_FAILED)
        return writer.GetResult();
    if (status != GIF_WRITE_OK) {
        writer.Discard();
        return Failure(EINVAL, std::string("Cannot export the animation as a GIF file: ") +
                                   GetGifWriteStatusText(status) + ".");
    }
    return writer.Commit();
}

void CTavimoroDoc::ReadGif(CArchive& ar, int newDocument, int insertAt) {
    const std::vector<std::uint8_t> bytes = ReadToEnd(ar);
    CGifReader reader(bytes.data(), bytes.size());
    EGifReadStatus status = reader.ReadScreen();
    if (status != GIF_READ_OK)
        RefuseGif(status, newDocument);
    const int width = reader.GetWidth();
    const int height = reader.GetHeight();
    if (!newDocument && (width != m_nWidth || height != m_nHeight))
        Refuse(std::string(MSG_CANNOT_IMPORT) + "\nThe GIF animation is " +
               SizeText(width, height) + " pixels and this animation " +
               SizeText(m_nWidth, m_nHeight) + ".");

    // The frames gather aside, so a file refused half-way changes nothing.
    std::vector<std::unique_ptr<CFrame>> frames;
    std::vector<std::uint8_t> bits(FrameByteSize(width, height), 0xFF);
    for (;;) {
        int delay = 0;
        status = reader.ReadFrame(bits.data(), bits.size(), delay);
        if (status == GIF_READ_END)
            break;
        if (status != GIF_READ_OK)
            RefuseGif(status, newDocument);
        if (frames.size() == MAX_FRAMES)
            Refuse(newDocument ? MSG_TOO_MANY_FRAMES
                               : std::string(MSG_CANNOT_IMPORT) + "\n" + MSG_TOO_MANY_FRAMES);
        auto frame = std::make_unique<CFrame>(width, height);
        frame->m_bitmap.SetBitmapBits(bits.size(), bits.data());
        frame->m_timeExposure = delay;
        frames.push_back(std::move(frame));
        ar.StepProgress(static_cast<int>(frames.size()), 0);
    }

    if (newDocument) {
        DeleteContents();
        SetAnimSize(width, height);
        m_frameList = std::move(frames);
        // A GIF may hold no image at all; the editor always needs a frame to draw on.
        if (m_frameList.empty())
            m_frameList.push_back(std::make_unique<CFrame>(width, height));
        return;
    }
    // Outside the frame list the frames go first, where InsertFrame puts a frame.
    const int at = insertAt >= 0 && insertAt < GetFrameCount() ? insertAt : 0;
    m_frameList.insert(m_frameList.begin() + at, std::make_move_iterator(frames.begin()),
                       std::make_move_iterator(frames.end()));
}

CFileResult CTavimoroDoc::ImportGif(const std::string& path, int insertAt, CProgress* progress) {
    try {
        CFileSource file(path);
        CArchive ar(file, path);
        ar.SetProgress(progress);
        ReadGif(ar, 0, insertAt);
    } catch (const std::system_error& e) {
        return Failure(e.code().value(), DescribeReadError(e, path));
    } catch (const CArchiveException& e) {
        return Failure(e.GetCause() == CArchiveException::cancelled ? ECANCELED : EINVAL, e.what());
    } catch (const std::bad_alloc&) {
        return Failure(ENOMEM, FormatWithPath("There is not enough memory to import %1.", path));
    }
    return {};
}
