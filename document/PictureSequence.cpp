/*
 * Builds the sequence file names and writes every frame as its own encoded file. Each frame is
 * checked against the animation's size and encoded into one reused buffer. The result is then
 * added to a batch of safe files, which is committed at the end, on a stop, or on a failure that
 * keeps the earlier files.
 */
#include "PictureSequence.h"

#include "DocumentErrors.h"
#include "Progress.h"
#include "SafeFileBatch.h"
#include "TavimoroDoc.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

// replace_extension strips only the file name's extension, so "/a.b/walk.png" gives "/a.b/walk".
std::string GetSequenceBaseName(const std::string& path) {
    std::filesystem::path base(path);
    base.replace_extension();
    return base.string();
}

std::string GetSequenceFileName(const std::string& base, int index, const char* extension) {
    char number[16];
    // Writes at least four digits: index 7 gives "0007" and 12345 stays "12345"; 16 bytes hold any
    // int.
    std::snprintf(number, sizeof number, "%04d", index);
    return base + number + extension;
}

CFileResult ExportPictureSequence(CTavimoroDoc& doc, const std::string& path, const char* extension,
                                  const CFrameEncoder& encode, CProgress* progress,
                                  ESequenceFailure onFailure) {
    const std::string base = GetSequenceBaseName(path);
    const CSize size = doc.GetAnimSize();
    const int count = doc.GetFrameCount();
    // One file's bytes, reused for every frame.
    std::vector<std::uint8_t> file;
    CSafeFileBatch batch;
    // On failure the batch is committed or, when nothing may be left, dropped: its
    // temporaries go with it.
    const auto finishFailed = [&] {
        if (onFailure == SEQUENCE_KEEP_EARLIER)
            batch.Commit();
    };
    for (int i = 0; i < count; ++i) {
        const CBitmap& bitmap = *doc.GetFrameBitmap(i);
        const bool bFits = bitmap.IsMonochrome() && bitmap.GetSize() == size;
        // A bitmap that is not monochrome, or not of the animation's size, is refused just like a
        // frame the encoder cannot encode.
        if (!bFits || !encode(bitmap, file)) {
            finishFailed();
            return FileFailure(EINVAL, "Frame " + std::to_string(i + 1) + " has no picture of " +
                                           std::to_string(size.cx) + " x " +
                                           std::to_string(size.cy));
        }
        CFileResult result =
            batch.Add(GetSequenceFileName(base, i, extension), file.data(), file.size());
        if (!result.IsOk()) {
            finishFailed();
            return result;
        }
        // A stop still puts the finished files in place; ECANCELED is reported unless that commit
        // failed.
        if (progress && !progress->Step(i + 1, count)) {
            result = batch.Commit();
            return result.IsOk() ? FileFailure(ECANCELED, MSG_CANCELLED) : result;
        }
    }
    return batch.Commit();
}
