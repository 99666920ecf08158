#include "CoverFrame.h"

#include "DC.h"
#include "DocumentErrors.h"
#include "TavimoroDoc.h"
#include "TvmFormat.h"

#include <algorithm>
#include <cerrno>
#include <new>

namespace {

void ReadFirstRecord(const std::string& path, CBitmap& cover) {
    CFileSource file(path);
    CArchive ar(file, path);
    const CTvmHeader header = ReadTvmHeader(ar);
    if (header.nVersion < 0)
        throw CArchiveException(CArchiveException::badFormat, MSG_UNEXPECTED_FORMAT);
    CTvmRecordReader reader(ar, header.nVersion, header.nWidth, header.nHeight);
    if (header.nFrames == 0) {
        cover = CFrame(header.nWidth, header.nHeight).m_bitmap;
        return;
    }
    cover = reader.ReadFrame()->m_bitmap;
}

} // namespace

CFileResult ReadCoverFrame(const std::string& path, CBitmap& cover) {
    try {
        // A GIF is read whole by the document, as opening it would.
        if (path.size() >= 3 && path.compare(path.size() - 3, 3, "gif") == 0) {
            CTavimoroDoc doc;
            const CFileResult result = doc.OnOpenDocument(path);
            if (!result.IsOk())
                return result;
            cover = *doc.GetFrameBitmap(0);
            return {};
        }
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
    target.SelectObject(static_cast<CBitmap*>(nullptr));
    source.SelectObject(static_cast<CBitmap*>(nullptr));
    return shrunk;
}
