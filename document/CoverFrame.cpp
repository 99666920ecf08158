/*
 * Reads the first picture of an animation file, either a native record file or a GIF chosen by its
 * name ending, into a one-bit bitmap, and shrinks a picture to fit a square box. The helpers
 * throw, and ReadCoverFrame turns system errors, archive exceptions and allocation failures into a
 * file result.
 */
#include "CoverFrame.h"

#include "DC.h"
#include "DocumentErrors.h"
#include "GifCompositor.h"
#include "GifReader.h"
#include "TavimoroDoc.h"
#include "TvmFormat.h"
#include "TwoColourConversion.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <new>

namespace {

void ReadFirstRecord(const std::string& path, CBitmap& cover) {
    CFileSource file(path);
    CArchive ar(file, path);
    const CTvmHeader header = ReadTvmHeader(ar);
    // A negative version means the header was not recognised.
    if (header.nVersion < 0)
        throw CArchiveException(CArchiveException::badFormat, MSG_UNEXPECTED_FORMAT);
    CTvmRecordReader reader(ar, header.nVersion, header.nWidth, header.nHeight);
    // A file without frames gives a blank frame of the header's size; otherwise only the first
    // record is read.
    if (header.nFrames == 0) {
        cover = CFrame(header.nWidth, header.nHeight).m_bitmap;
        return;
    }
    cover = reader.ReadFrame()->m_bitmap;
}

[[noreturn]] void RefuseGif(EGifReadStatus nStatus) {
    if (nStatus == GIF_READ_TOO_MANY_COLOURS)
        throw CArchiveException(CArchiveException::refused,
                                "Cannot load or import the picture.\nTotal number of colors is "
                                "greater than 2. Warning !");
    std::string reason = GetGifReadStatusText(nStatus);
    reason[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(reason[0])));
    throw CArchiveException(CArchiveException::badFormat,
                            std::string(MSG_UNEXPECTED_FORMAT) + "\n" + reason + ".");
}

// The first image as our reader takes it; a file it does not take as it is (part images,
// more colours in a table than the pixels use) through the compositor's first frame.
// Nothing after the first image is read.
void ReadFirstGifImage(const std::string& path, CBitmap& cover) {
    CFileSource file(path);
    // The same input serves the compositor after a rewind.
    const GifInput input = [&file](std::uint8_t* data, std::size_t size) {
        return file.Read(data, size);
    };
    CGifReader reader(input);
    EGifReadStatus status = reader.ReadScreen();
    if (status == GIF_READ_OK) {
        CFrame frame(reader.GetWidth(), reader.GetHeight());
        int delay = 0;
        CBitmap& bitmap = frame.m_bitmap;
        status = reader.ReadFrame(bitmap.GetBits(), bitmap.GetByteSize(), delay);
        if (status == GIF_READ_OK) {
            cover = bitmap;
            return;
        }
        // A file without images is a blank page, as opening it gives.
        if (status == GIF_READ_END) {
            cover = CFrame(reader.GetWidth(), reader.GetHeight()).m_bitmap;
            return;
        }
    }
    // Only these three statuses are retried through the compositor, and only when the file can be
    // read again, which rules out pipes.
    const bool bComposite = status == GIF_READ_BAD_IMAGE_PLACE || status == GIF_READ_BAD_PIXEL ||
                            status == GIF_READ_TOO_MANY_COLOURS;
    if (!bComposite || !file.Rewind())
        RefuseGif(status);
    CGifCompositor compositor;
    status = compositor.Open(input);
    CRgbPicture picture;
    if (status == GIF_READ_OK)
        status = compositor.ComposeNext(picture, compositor.IsTwoColour());
    if (status == GIF_READ_END) {
        cover = CFrame(compositor.GetWidth(), compositor.GetHeight()).m_bitmap;
        return;
    }
    if (status != GIF_READ_OK)
        RefuseGif(status);
    CMonoPicture mono;
    // More than two colours in the composed picture is refused.
    if (!TakeTwoColours(picture, mono))
        RefuseGif(GIF_READ_TOO_MANY_COLOURS);
    CFrame frame(picture.m_nWidth, picture.m_nHeight);
    // Rows pack eight pixels a byte, while the mono stride may be wider, so each row is copied on
    // its own.
    const std::size_t rowBytes = (static_cast<std::size_t>(picture.m_nWidth) + 7) / 8;
    for (int y = 0; y < picture.m_nHeight; ++y)
        std::memcpy(frame.m_bitmap.GetRow(y),
                    mono.m_bits.data() +
                        static_cast<std::size_t>(y) * GetMonoStride(picture.m_nWidth),
                    rowBytes);
    cover = frame.m_bitmap;
}

} // namespace

CFileResult ReadCoverFrame(const std::string& path, CBitmap& cover) {
    try {
        // A GIF by the same name rule as opening; its first image only.
        if (path.size() >= 3 && path.compare(path.size() - 3, 3, "gif") == 0)
            ReadFirstGifImage(path, cover);
        else
            ReadFirstRecord(path, cover);
    } catch (const std::system_error& e) {
        return FileFailure(e.code().value(), DescribeReadError(e, path));
    } catch (const CArchiveException& e) {
        return FileFailure(EINVAL, e.what());
    } catch (const std::bad_alloc&) {
        return FileFailure(ENOMEM, FormatWithPath("There is not enough memory to open %1.", path));
    }
    return {};
}

// A 400 x 100 picture in a box of 64 becomes 64 x 16 (100 * 64 / 400); the long long keeps that
// product from overflowing. A picture already within the box is copied at its own size.
CBitmap ShrinkToFit(const CBitmap& picture, int size) {
    const int width = picture.GetWidth();
    const int height = picture.GetHeight();
    int newWidth = width;
    int newHeight = height;
    if (width > size || height > size) {
        // The longer side takes the box's size, the other its share, at least one pixel.
        if (width >= height) {
            newWidth = size;
            newHeight =
                std::max(1, static_cast<int>(static_cast<long long>(height) * size / width));
        } else {
            newHeight = size;
            newWidth = std::max(1, static_cast<int>(static_cast<long long>(width) * size / height));
        }
    }
    CBitmap shrunk;
    shrunk.CreateBitmap(newWidth, newHeight, 1, 1, nullptr);
    CDC source;
    CDC target;
    source.SelectObject(const_cast<CBitmap*>(&picture));
    target.SelectObject(&shrunk);
    // The default stretch mode keeps black where several pixels become one.
    target.StretchBlt(0, 0, newWidth, newHeight, &source, 0, 0, width, height, SRCCOPY);
    // Both bitmaps are deselected so that neither DC still holds one when it is destroyed.
    target.SelectObject(static_cast<CBitmap*>(nullptr));
    source.SelectObject(static_cast<CBitmap*>(nullptr));
    return shrunk;
}
