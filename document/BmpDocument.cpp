// Exporting the animation as a numbered sequence of 24-bit BMP files, one a frame.
#include "TavimoroDoc.h"

#include "BmpCodec.h"
#include "DocumentErrors.h"
#include "SafeFileBatch.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

// The chosen path without its file name's extension. Only the file name counts: a "." in a
// folder name is no extension, and a name without one keeps the whole path.
std::string GetBitmapBaseName(const std::string& path) {
    std::filesystem::path base(path);
    base.replace_extension();
    return base.string();
}

CFileResult Failure(std::string text) {
    CFileResult result;
    result.m_nError = EINVAL;
    result.m_strMessage = std::move(text);
    return result;
}

} // namespace

CFileResult CTavimoroDoc::ExportBitmaps(const std::string& path, CProgress* progress) {
    const std::size_t fileSize = GetBmpFileSize(m_nWidth, m_nHeight);
    const std::string size = std::to_string(m_nWidth) + " x " + std::to_string(m_nHeight);
    if (fileSize == 0)
        return Failure("Cannot export pictures of " + size + " pixels as BMP files");
    const std::string base = GetBitmapBaseName(path);
    // One file's bytes, reused for every frame. The files are synced and put in place
    // together; a failure or a cancel still puts the files before it in place.
    std::vector<std::uint8_t> file(fileSize);
    CSafeFileBatch batch;
    for (int i = 0; i < GetFrameCount(); ++i) {
        const CBitmap& bitmap = *GetFrameBitmap(i);
        const bool bFits = bitmap.IsMonochrome() && bitmap.GetSize() == GetAnimSize();
        if (!bFits || EncodeBmp(bitmap.GetBits(), bitmap.GetByteSize(), m_nWidth, m_nHeight,
                                file.data(), file.size()) != BMP_OK) {
            batch.Commit();
            return Failure("Frame " + std::to_string(i + 1) + " has no picture of " + size);
        }
        char number[16];
        std::snprintf(number, sizeof number, "%04d", i);
        CFileResult result = batch.Add(base + number + ".bmp", file.data(), file.size());
        if (!result.IsOk()) {
            batch.Commit();
            return result;
        }
        if (progress && !progress->Step(i + 1, GetFrameCount())) {
            result = batch.Commit();
            if (!result.IsOk())
                return result;
            result.m_nError = ECANCELED;
            result.m_strMessage = MSG_CANCELLED;
            return result;
        }
    }
    return batch.Commit();
}
