// Exporting the animation as a numbered sequence of 24-bit BMP files, one a frame.
#include "TavimoroDoc.h"

#include "BmpCodec.h"
#include "DocumentErrors.h"
#include "PictureSequence.h"

#include <cerrno>

// A size for which GetBmpFileSize returns 0 cannot be encoded, and the export fails before any
// file is made. Every frame's file has that same fixed length, and an encoder result other than
// BMP_OK makes the lambda report that picture as failed.
CFileResult CTavimoroDoc::ExportBitmaps(const std::string& path, CProgress* progress) {
    const std::size_t fileSize = GetBmpFileSize(m_nWidth, m_nHeight);
    if (fileSize == 0)
        return FileFailure(EINVAL, "Cannot export pictures of " + std::to_string(m_nWidth) + " x " +
                                       std::to_string(m_nHeight) + " pixels as BMP files");
    return ExportPictureSequence(
        *this, path, ".bmp",
        [&](const CBitmap& bitmap, std::vector<std::uint8_t>& file) {
            file.resize(fileSize);
            return EncodeBmp(bitmap.GetBits(), bitmap.GetByteSize(), m_nWidth, m_nHeight,
                             file.data(), file.size()) == BMP_OK;
        },
        progress);
}
