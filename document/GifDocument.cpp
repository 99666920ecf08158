// The document's GIF operations: ExportGif writes the animation through the GIF writer and
// the safe file writer; ReadGif turns a GIF into the whole document or into frames inserted
// before a given one. Both leave the document as it was when they fail.
#include "DocumentBudget.h"
#include "DocumentErrors.h"
#include "GifReader.h"
#include "GifWriter.h"
#include "ParallelFrames.h"
#include "ParallelGif.h"
#include "PictureSource.h"
#include "PixelHelpers.h"
#include "TavimoroDoc.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <iterator>
#include <new>
#include <optional>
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

[[noreturn]] void Refuse(const std::string& text) {
    throw CArchiveException(CArchiveException::badFormat, text);
}

// The reader's reason as a sentence of its own.
std::string GetReason(EGifReadStatus nStatus) {
    std::string reason = GetGifReadStatusText(nStatus);
    reason[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(reason[0])));
    return reason + ".";
}

// A file the reader will not take: File Open reports the bad format with the reader's
// reason, an import that the picture cannot be imported; more than two colours has its own
// message either way.
[[noreturn]] void RefuseGif(EGifReadStatus nStatus, bool newDocument) {
    if (nStatus == GIF_READ_TOO_MANY_COLOURS)
        throw CArchiveException(CArchiveException::refused, MSG_TOO_MANY_COLOURS);
    // The count is its own reason, whichever walk found it.
    if (nStatus == GIF_READ_TOO_MANY_IMAGES)
        Refuse(newDocument ? MSG_TOO_MANY_FRAMES
                           : std::string(MSG_CANNOT_IMPORT) + "\n" + MSG_TOO_MANY_FRAMES);
    Refuse(newDocument ? std::string(MSG_UNEXPECTED_FORMAT) + "\n" + GetReason(nStatus)
                       : MSG_CANNOT_IMPORT);
}

// Files that our reader does not take as they are but the compositor can: images that cover
// part of the screen (optimised files), tables of more colours than the pixels use.
bool NeedsCompositor(EGifReadStatus nStatus) {
    return nStatus == GIF_READ_BAD_IMAGE_PLACE || nStatus == GIF_READ_BAD_PIXEL ||
           nStatus == GIF_READ_TOO_MANY_COLOURS;
}

} // namespace

CFileResult CTavimoroDoc::ExportGif(const std::string& path, CProgress* progress) {
    return ExportGif(path, CGifExportOptions{}, progress);
}

CFileResult CTavimoroDoc::ExportGif(const std::string& path, const CGifExportOptions& options,
                                    CProgress* progress) {
    // What a GIF cannot hold is refused before the file is touched.
    for (int i = 0; i < GetFrameCount(); ++i) {
        const int time = GetFrameTime(i);
        const int delay = time != 0 ? time : m_nDefaultTime;
        if (delay < 0 || delay > MAX_DELAY)
            return FileFailure(EOVERFLOW, "Frame " + std::to_string(i + 1) + " shows for " +
                                              std::to_string(delay) +
                                              " hundredths of a second; a GIF frame can show for "
                                              "at most 65535.");
        const CBitmap& bitmap = *GetFrameBitmap(i);
        if (!bitmap.IsMonochrome() || bitmap.GetSize() != GetAnimSize())
            return FileFailure(EINVAL, "Frame " + std::to_string(i + 1) + " has no picture of " +
                                           SizeText(m_nWidth, m_nHeight) + ".");
    }

    CSafeFileWriter writer(path);
    EGifWriteStatus status = GIF_WRITE_OK;
    try {
        CGifWriter gif(
            m_nWidth, m_nHeight,
            [&writer](const std::uint8_t* data, std::size_t size) {
                return writer.Write(data, size);
            },
            options.m_colours);
        // Frames are encoded on every core and written in order, as one at a time would.
        const auto frame = [this](std::size_t i) {
            const CBitmap& bitmap = *GetFrameBitmap(static_cast<int>(i));
            const int time = GetFrameTime(static_cast<int>(i));
            return CGifFrameBits{bitmap.GetBits(), bitmap.GetByteSize(),
                                 time != 0 ? time : m_nDefaultTime};
        };
        const auto written = [this, progress](std::size_t i) {
            return !progress || progress->Step(static_cast<int>(i) + 1, GetFrameCount());
        };
        const auto add = options.m_bOptimised ? AddOptimisedGifFrames : AddGifFrames;
        if (!add(gif, static_cast<std::size_t>(GetFrameCount()), GetFrameWorkerCount(), frame,
                 written)) {
            writer.Discard();
            return FileFailure(ECANCELED, MSG_CANCELLED);
        }
        status = gif.Finish();
    } catch (const std::bad_alloc&) {
        writer.Discard();
        return FileFailure(ENOMEM, "There is not enough memory to export " + path + ".");
    }
    if (status == GIF_WRITE_FAILED)
        return writer.GetResult();
    if (status != GIF_WRITE_OK) {
        writer.Discard();
        return FileFailure(EINVAL, std::string("Cannot export the animation as a GIF file: ") +
                                       GetGifWriteStatusText(status) + ".");
    }
    return writer.Commit();
}

void CTavimoroDoc::ReadGif(CArchive& ar, int newDocument, int insertAt) {
    // The images are found first, so that the frames' memory is known before any is
    // allocated, and then decoded straight into their frames on every core. The file is
    // pulled block by block, so the header is checked before the rest is read, and kept as
    // it comes, so that the images are decoded from the bytes the walk went over. Data that
    // cannot be read again (a pipe) is kept up to 1 GiB; a file too large to keep is walked
    // twice instead, the second time decoding.
    const bool bRewinds = ar.GetPosition() == 0 && ar.Rewind();
    const std::optional<std::uint64_t> length = bRewinds ? ar.GetLength() : std::nullopt;
    const bool bKeep =
        !bRewinds || (length && *length <= DOCUMENT_PLAIN_LIMIT && *length <= GetAvailableMemory());
    std::uint64_t nKept = 0;
    auto input = [&ar, &nKept, &length, bRewinds, bKeep](std::uint8_t* data, std::size_t size) {
        if (bKeep && length) {
            // A file of known length goes straight into the room it is kept in; one that
            // has shrunk since ends where it ends now.
            const auto want =
                static_cast<std::size_t>(std::min<std::uint64_t>(size, *length - nKept));
            try {
                ar.Read(data, want);
            } catch (const CArchiveException& e) {
                if (e.GetCause() != CArchiveException::endOfFile)
                    throw;
                return std::size_t{0};
            }
            nKept += want;
            return want;
        }
        const std::size_t got = ar.ReadSome(data, size);
        if (!bRewinds)
            CheckKeptStream(nKept += got);
        return got;
    };
    CGifReader walker(input, bKeep, bKeep && length ? static_cast<std::size_t>(*length) : 0);
    // Files the reader does not take as they are go to the compositor, from the first byte:
    // a pipe from what was kept of it and the rest.
    auto composite = [&](EGifReadStatus nStatus) {
        std::vector<std::uint8_t> seen;
        if (bRewinds)
            ar.Rewind();
        else
            seen.assign(walker.GetKept(), walker.GetKept() + walker.GetKeptSize());
        ReadCompositedGif(ar, seen, newDocument, insertAt, nStatus);
    };
    EGifReadStatus status = walker.ReadScreen();
    // A table of more colours: the colours the pixels use decide, so the compositor reads
    // the file and a conversion is asked for only when more than two are used.
    if (NeedsCompositor(status))
        return composite(status);
    if (status != GIF_READ_OK)
        RefuseGif(status, newDocument);
    const int width = walker.GetWidth();
    const int height = walker.GetHeight();
    if (!newDocument && (width != m_nWidth || height != m_nHeight))
        Refuse(std::string(MSG_CANNOT_IMPORT) + "\nThe GIF animation is " +
               SizeText(width, height) + " pixels and this animation " +
               SizeText(m_nWidth, m_nHeight) + ".");

    std::vector<CGifImageExtent> images;
    CGifImageExtent image;
    int count = 0;
    while ((status = walker.FindImage(image)) != GIF_READ_END) {
        if (NeedsCompositor(status))
            return composite(status);
        if (status != GIF_READ_OK)
            RefuseGif(status, newDocument);
        if (static_cast<std::size_t>(count) == MAX_FRAMES)
            RefuseGif(GIF_READ_TOO_MANY_IMAGES, newDocument);
        if (bKeep)
            images.push_back(image);
        ar.StepProgress(++count, 0);
    }
    const std::size_t frameBytes = FrameByteSize(width, height);
    CheckDocumentNeed(std::max<std::uint64_t>(count, 1) * frameBytes, walker.GetBytesRead());

    // The frames gather aside, so a file refused half-way changes nothing.
    // The decoder writes every byte of a row but the pad byte that rows of some widths have:
    // that one is white, as in a new frame.
    std::vector<std::unique_ptr<CFrame>> frames;
    frames.reserve(static_cast<std::size_t>(count));
    const bool bPadded = (width + 7) / 8 < CBitmap::MonoStride(width);
    // The first failure in the file's order is the one reported, as when images are read
    // one at a time.
    const auto place = [&](std::size_t) {
        auto frame = std::make_unique<CFrame>(width, height, CFrame::CToFill{});
        CBitmap& bitmap = frame->m_bitmap;
        for (int y = 0; bPadded && y < height; ++y)
            bitmap.GetRow(y)[bitmap.GetStride() - 1] = 0xFF;
        frames.push_back(std::move(frame));
        return CGifFrameBuffer{bitmap.GetBits(), bitmap.GetByteSize()};
    };
    const auto read = [&](std::size_t i, int delay) {
        frames[i]->m_timeExposure = delay;
        ar.StepProgress(static_cast<int>(i) + 1, count);
    };
    if (bKeep) {
        status = DecodeGifImages(walker.GetKept(), walker.GetKeptSize(), images, width, height,
                                 GetFrameWorkerCount(), place, read);
    } else {
        if (!ar.Rewind())
            RefuseGif(GIF_READ_TRUNCATED, newDocument);
        CGifReader reader(input);
        reader.ReadScreen();
        status = ReadGifFrames(reader, static_cast<std::size_t>(count), GetFrameWorkerCount(),
                               place, read);
    }
    if (NeedsCompositor(status))
        return composite(status);
    // The file changed between the two walks when it ends early here.
    if (status != GIF_READ_OK)
        RefuseGif(status == GIF_READ_END ? GIF_READ_TRUNCATED : status, newDocument);

    TakeReadFrames(std::move(frames), width, height, newDocument, insertAt);
}

// A two-colour file comes in composited, without asking; one of more colours is left to a
// conversion the user accepts. A file the compositor cannot read either is refused with
// what the reader found first.
void CTavimoroDoc::ReadCompositedGif(CArchive& ar, std::vector<std::uint8_t>& seen, int newDocument,
                                     int insertAt, int nStatus) {
    std::unique_ptr<CGifPictures> pictures;
    try {
        // A file is walked where it lies, a pipe from what was kept of it and the rest.
        auto read = [&ar](std::uint8_t* data, std::size_t size) { return ar.ReadSome(data, size); };
        if (seen.empty() && ar.Rewind())
            pictures = std::make_unique<CGifPictures>(
                read, [&ar] { return ar.Rewind(); }, ar.GetLength());
        else
            pictures = CGifPictures::ReadStream(std::move(seen), read);
    } catch (const CArchiveException& e) {
        // A screen of more colours than it can hold is what it was refused for; otherwise
        // the compositor reads more than our reader, so its reason is the one that holds (a
        // count past 65535, damage): the bad-format text and that reason.
        if (nStatus == GIF_READ_TOO_MANY_COLOURS)
            RefuseGif(GIF_READ_TOO_MANY_COLOURS, newDocument);
        if (newDocument)
            throw;
        const std::string text = e.what();
        const auto reason = text.find('\n');
        Refuse(std::string(MSG_CANNOT_IMPORT) +
               (reason == std::string::npos ? std::string() : text.substr(reason)));
    }
    // Pictures that use more than two colours stop the reading with needsConversion.
    try {
        ReadPictures(*pictures, nullptr, newDocument, insertAt, ar.GetProgress());
    } catch (const CArchiveException& e) {
        // An import says only that it cannot, as for the files our reader refuses.
        if (!newDocument && e.GetCause() == CArchiveException::badFormat &&
            std::string(e.what()).rfind(MSG_UNEXPECTED_FORMAT, 0) == 0)
            Refuse(MSG_CANNOT_IMPORT);
        throw;
    }
}

CFileResult CTavimoroDoc::ImportGif(const std::string& path, int insertAt, CProgress* progress) {
    try {
        CFileSource file(path);
        CArchive ar(file, path);
        ar.SetProgress(progress);
        ReadGif(ar, 0, insertAt);
    } catch (const std::system_error& e) {
        return FileFailure(e.code().value(), DescribeReadError(e, path));
    } catch (const CArchiveException& e) {
        if (e.GetCause() == CArchiveException::needsConversion) {
            CFileResult result = FileFailure(ERR_NEEDS_CONVERSION, e.what());
            result.m_strCaption = "Error";
            return result;
        }
        return FileFailure(e.GetCause() == CArchiveException::cancelled ? ECANCELED : EINVAL,
                           e.what());
    } catch (const std::bad_alloc&) {
        return FileFailure(ENOMEM,
                           FormatWithPath("There is not enough memory to import %1.", path));
    }
    return {};
}
