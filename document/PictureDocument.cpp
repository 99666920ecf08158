// Outside pictures as frames: ReadPictures, with OpenPictures and ImportPictures around it.
// The frames are made aside and enter the document only when every picture has come in.
#include "DocumentBudget.h"
#include "DocumentErrors.h"
#include "PictureSource.h"
#include "PixelHelpers.h"
#include "TavimoroDoc.h"
#include "TwoColourConversion.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <system_error>

namespace {

constexpr const char* MSG_TOO_MANY_COLOURS =
    "Cannot load or import the picture.\nTotal number of colors is greater than 2. Warning !";
constexpr const char* MSG_CANNOT_IMPORT = "Cannot load or import the picture.";
// The largest width and height accepted, checked by CheckPictures both when opening and when
// importing.
constexpr int MAX_SIDE = 1024;
constexpr int MAX_FRAMES = 0xFFFF;

std::string SizeText(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

// Throws badFormat, which ToResult turns into an EINVAL failure that carries the text.
[[noreturn]] void Refuse(const std::string& text) {
    throw CArchiveException(CArchiveException::badFormat, text);
}

// The document's file result for what ReadPictures threw.
CFileResult ToResult(const CArchiveException& e) {
    // A stop through progress becomes ECANCELED, and too many colours becomes ERR_NEEDS_CONVERSION
    // with the caption "Error"; every other cause becomes EINVAL.
    switch (e.GetCause()) {
    case CArchiveException::cancelled:
        return FileFailure(ECANCELED, e.what());
    case CArchiveException::needsConversion: {
        CFileResult result = FileFailure(ERR_NEEDS_CONVERSION, e.what());
        result.m_strCaption = "Error";
        return result;
    }
    default:
        return FileFailure(EINVAL, e.what());
    }
}

} // namespace

// Throws through Refuse at the first rule broken: a side outside 1 to 1024, an import whose size
// differs from the document's, or more than 65535 pictures.
void CTavimoroDoc::CheckPictures(const CPictureSource& source, int newDocument) const {
    const int width = source.GetWidth();
    const int height = source.GetHeight();
    // On import the message starts with "Cannot load or import the picture." on a line of its own;
    // for a new document the reason stands alone.
    const std::string prefix = newDocument ? "" : std::string(MSG_CANNOT_IMPORT) + "\n";
    if (width < 1 || height < 1 || width > MAX_SIDE || height > MAX_SIDE)
        Refuse(prefix + "The picture is " + SizeText(width, height) +
               " pixels; an animation is 1 to 1024 pixels on each side.");
    if (!newDocument && (width != m_nWidth || height != m_nHeight))
        Refuse(prefix + "The picture is " + SizeText(width, height) +
               " pixels and this animation " + SizeText(m_nWidth, m_nHeight) + ".");
    if (source.GetFrameCount() > MAX_FRAMES)
        Refuse(prefix + "There are more than 65535 pictures.");
}

// Runs the same checks as CheckPictures without reading any picture, and returns the result
// instead of throwing it.
CFileResult CTavimoroDoc::CanTakePictures(const CPictureSource& source, int newDocument) const {
    try {
        CheckPictures(source, newDocument);
    } catch (const CArchiveException& e) {
        return ToResult(e);
    }
    return {};
}

void CTavimoroDoc::ReadPictures(CPictureSource& source, const CTwoColourSettings* settings,
                                int newDocument, int insertAt, CProgress* progress) {
    CheckPictures(source, newDocument);
    const int width = source.GetWidth();
    const int height = source.GetHeight();
    const int count = source.GetFrameCount();
    const std::string prefix = newDocument ? "" : std::string(MSG_CANNOT_IMPORT) + "\n";

    // Every frame, and the picture and its two-colour copy on the way.
    const std::uint64_t frameBytes = FrameByteSize(width, height);
    // The colour picture is counted at three bytes a pixel, and the last frameBytes is the
    // two-colour copy. For 1024 × 1024 and 10 pictures this gives 10 × 131072 + 3145728 + 131072;
    // max counts one frame even when the source has none.
    const std::uint64_t pictureBytes = static_cast<std::uint64_t>(width) * height * 3;
    CheckDocumentNeed(std::max(count, 1) * frameBytes + pictureBytes + frameBytes,
                      source.GetInputBytes());

    std::vector<std::unique_ptr<CFrame>> frames;
    CRgbPicture picture;
    CMonoPicture mono;
    // Only the bytes that hold pixels are copied into each frame row, for example 3 for a width of
    // 20.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
    for (int i = 0; i < count; ++i) {
        int time = 0;
        source.ReadPicture(i, picture, time);
        // Each picture is checked against the size read before the loop, and a different size ends
        // the whole read.
        if (picture.m_nWidth != width || picture.m_nHeight != height)
            Refuse(prefix + "Picture " + std::to_string(i + 1) + " is " +
                   SizeText(picture.m_nWidth, picture.m_nHeight) + " pixels and the first " +
                   SizeText(width, height) + ".");
        // With settings, the picture is reduced to two colours. Without them, it must already hold
        // at most two, or the read ends with needsConversion.
        if (settings)
            ConvertToTwoColours(picture, *settings, mono);
        else if (!TakeTwoColours(picture, mono))
            throw CArchiveException(CArchiveException::needsConversion, MSG_TOO_MANY_COLOURS);
        // Row by row: the frame's pad bytes stay white, as in a new frame.
        auto frame = std::make_unique<CFrame>(width, height);
        for (int y = 0; y < height; ++y)
            std::memcpy(frame->m_bitmap.GetRow(y),
                        mono.m_bits.data() + static_cast<std::size_t>(y) * GetMonoStride(width),
                        rowBytes);
        // Times outside 0 to 65535 are clamped, so 70000 becomes 65535.
        frame->m_timeExposure = std::clamp(time, 0, 0xFFFF);
        frames.push_back(std::move(frame));
        // Progress is reported after each frame, from 1 of count up to count of count; a refusal
        // throws cancelled.
        if (progress && !progress->Step(i + 1, count))
            throw CArchiveException(CArchiveException::cancelled, MSG_CANCELLED);
    }

    // Only here do the frames reach the document, so a throw anywhere above leaves it unchanged.
    TakeReadFrames(std::move(frames), width, height, newDocument, insertAt);
}

CFileResult CTavimoroDoc::OpenPictures(CPictureSource& source, const CTwoColourSettings* settings,
                                       const std::string& path, CProgress* progress) {
    // A fresh document receives the pictures, so a failed open leaves this one as it was.
    CTavimoroDoc staging;
    try {
        staging.ReadPictures(source, settings, 1, 0, progress);
    } catch (const CArchiveException& e) {
        return ToResult(e);
    } catch (const std::system_error& e) {
        return FileFailure(e.code().value(), DescribeReadError(e, path));
    } catch (const std::bad_alloc&) {
        return FileFailure(ENOMEM, FormatWithPath("There is not enough memory to open %1.", path));
    }
    // The contents move over only after the whole read has succeeded; the path then becomes this
    // document's name, and the document starts unmodified.
    TakeContentsFrom(staging);
    m_nFileVersion = -1;
    m_strPathName = path;
    SetModifiedFlag(false);
    return {};
}

CFileResult CTavimoroDoc::ImportPictures(CPictureSource& source, const CTwoColourSettings* settings,
                                         int insertAt, CProgress* progress) {
    try {
        // Reads straight into this document, because ReadPictures builds its frames aside and adds
        // them at insertAt only at its end.
        ReadPictures(source, settings, 0, insertAt, progress);
    } catch (const CArchiveException& e) {
        return ToResult(e);
    } catch (const std::system_error& e) {
        return FileFailure(e.code().value(), e.what());
    } catch (const std::bad_alloc&) {
        return FileFailure(ENOMEM, "There is not enough memory to import the pictures.");
    }
    return {};
}
