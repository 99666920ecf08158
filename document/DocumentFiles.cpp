// Opening and saving the document as whole files, with the messages the user sees, and the
// sound kept beside the file (SoundSidecar.h).
#include "DocumentErrors.h"
#include "DocumentPrefetchSlot.h"
#include "SoundSidecar.h"
#include "TavimoroDoc.h"

#include <cerrno>
#include <memory>
#include <system_error>

std::string FormatWithPath(const char* format, const std::string& path) {
    std::string text = format;
    const auto at = text.find("%1");
    if (at != std::string::npos)
        text.replace(at, 2, path);
    return text;
}

std::string DescribeReadError(const std::system_error& e, const std::string& path) {
    switch (e.code().value()) {
    case ENOENT:
    case ENOTDIR:
        return FormatWithPath("%1 was not found.", path);
    case EACCES:
    case EPERM:
        return FormatWithPath("Access to %1 was denied.", path);
    default:
        return FormatWithPath("An unexpected error occurred while reading %1.", path) + "\n" +
               e.code().message();
    }
}

CFileResult ReadDocumentFile(CTavimoroDoc& staging, const std::string& path, CProgress* progress) {
    try {
        CFileSource file(path);
        CArchive ar(file, path);
        ar.SetProgress(progress);
        staging.Serialize(ar);
    } catch (const std::system_error& e) {
        return FileFailure(e.code().value(), DescribeReadError(e, path));
    } catch (const CArchiveException& e) {
        if (e.GetCause() == CArchiveException::cancelled)
            return FileFailure(ECANCELED, e.what());
        // The bad-format message, or the GIF reader's own refusal.
        const bool bColours = e.GetCause() == CArchiveException::needsConversion;
        CFileResult result = FileFailure(bColours ? ERR_NEEDS_CONVERSION : EINVAL, e.what());
        if (e.GetCause() == CArchiveException::refused || bColours)
            result.m_strCaption = "Error";
        return result;
    } catch (const std::bad_alloc&) {
        return FileFailure(ENOMEM, FormatWithPath("There is not enough memory to open %1.", path));
    }
    return {};
}

CFileResult CTavimoroDoc::OnOpenDocument(const std::string& path, CProgress* progress) {
    // The file named at start may have been read already, while the windows were built.
    CFileResult result;
    std::unique_ptr<CTavimoroDoc> staging;
    if (!CDocumentPrefetchSlot::Get().Take(path, result, staging)) {
        staging = std::make_unique<CTavimoroDoc>();
        staging->SetAnimSize(m_nWidth, m_nHeight);
        result = ReadDocumentFile(*staging, path, progress);
    }
    if (!result.IsOk())
        return result;
    TakeContentsFrom(*staging);
    m_strPathName = path;
    // A sound beside the file that cannot be read does not keep the animation from opening:
    // the open succeeds with the reason as its message, for the shell to show as a warning.
    CFileResult opened;
    m_pSound = FindSoundSidecar(path, opened.m_strMessage);
    SetModifiedFlag(false);
    return opened;
}

CFileResult CTavimoroDoc::OnSaveDocument(const std::string& path, CProgress* progress) {
    CSafeFileWriter writer(path);
    CSafeWriterSink sink(writer);
    try {
        CArchive ar(sink, path);
        ar.SetProgress(progress);
        Serialize(ar);
    } catch (const CArchiveException& e) {
        if (e.GetCause() == CArchiveException::writeFailed)
            return writer.GetResult();
        writer.Discard();
        return FileFailure(e.GetCause() == CArchiveException::cancelled ? ECANCELED : EFBIG,
                           e.what());
    }
    CFileResult result = writer.Commit();
    if (!result.IsOk())
        return result;
    m_strPathName = path;
    // The sound goes beside the file once the file itself is safe. When it cannot, the
    // animation is saved but the document stays modified: the sound is not saved with it.
    result = WriteSoundSidecar(path, m_pSound.get());
    if (!result.IsOk()) {
        result.m_strMessage =
            FormatWithPath("%1 was saved, but not its sound.", path) + "\n" + result.m_strMessage;
        return result;
    }
    SetModifiedFlag(false);
    return result;
}
