// Importing into and exporting from the animation: OnFileImportTvm, OnFileImportGif,
// OnFileImportPicture, ImportGifFile, ImportPictureSource, OnFileExportGif, OnFileExportBmp,
// OnFileExportPng, and ReportFileResult, which tells the user what failed.
// Each runs its file work under a progress display the user can stop.
#include "TavimoroView.h"

#include "DocumentErrors.h"
#include "FittedPictures.h"
#include "PictureSource.h"
#include "TwoColourConversion.h"

#include <cerrno>
#include <filesystem>
#include <new>
#include <optional>
#include <system_error>

namespace {

constexpr const char* FILTER_TVM = "ext Files (*.tvm)|*.tvm|All Files (*.*)|*.*||";
constexpr const char* FILTER_GIF = "GIF Files (*.gif)|*.gif|All Files (*.*)|*.*||";
constexpr const char* FILTER_BMP = "BMP Files (*.bmp)|*.bmp|All Files (*.*)|*.*||";
constexpr const char* FILTER_PNG = "PNG Files (*.png)|*.png|All Files (*.*)|*.*||";
constexpr const char* FILTER_PICTURE =
    "Pictures (*.png;*.jpg;*.jpeg;*.bmp;*.gif)|*.png;*.jpg;*.jpeg;*.bmp;*.gif|All Files "
    "(*.*)|*.*||";

bool IsGifName(const std::string& path) {
    if (path.size() < 4)
        return false;
    std::string extension = path.substr(path.size() - 4);
    for (char& c : extension)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return extension == ".gif";
}

} // namespace

void CTavimoroView::ReportFileResult(const CFileResult& result, const std::string& path) {
    if (result.IsOk() || result.m_nError == ECANCELED)
        return;
    // A message that does not say which file it is about names it first.
    std::string text = result.m_strMessage;
    if (!path.empty() && text.find(path) == std::string::npos)
        text = path + ": " + text;
    m_host.MessageBox(text, "Error", MB_OK | MB_ICONERROR);
}

void CTavimoroView::OnFileImportTvm() {
    if (const auto path = m_host.GetOpenFileName(FILTER_TVM, "tvm")) {
        // The frames shift under the active index: a floating selection lands first, on the
        // frame it was made on.
        BeginFrameCommand();
        CFileResult result;
        {
            const auto progress = m_host.BeginProgress("Importing animation…");
            result = m_doc.ImportAnimation(*path, m_nFrame, progress.get());
        }
        ReportFileResult(result, *path);
        m_host.SetSegmentRange(m_doc.GetFrameCount());
        ResetUndo();
    }
    m_host.Invalidate(false);
}

void CTavimoroView::OnFileImportGif() {
    if (const auto path = m_host.GetOpenFileName(FILTER_GIF, "gif"))
        ImportGifFile(*path);
    m_host.Invalidate(false);
}

void CTavimoroView::OnFileImportPicture() {
    const auto path = m_host.GetOpenFileName(FILTER_PICTURE, "png");
    if (path && IsGifName(*path)) {
        ImportGifFile(*path);
    } else if (path) {
        BeginFrameCommand();
        std::string error;
        if (const auto source = m_host.OpenPictureFiles(*path, error))
            ReportFileResult(ImportPictureSource(*source, *path, true), *path);
        else if (!error.empty())
            ReportFileResult(FileFailure(EINVAL, error), *path);
        m_host.SetSegmentRange(m_doc.GetFrameCount());
        ResetUndo();
    }
    m_host.Invalidate(false);
}

void CTavimoroView::ImportGifFile(const std::string& path) {
    BeginFrameCommand();
    CFileResult result;
    {
        const auto progress = m_host.BeginProgress("Importing GIF…");
        result = m_doc.ImportGif(path, m_nFrame, progress.get());
    }
    // More than two colours: the GIF comes in again, composited, through the conversion. A
    // GIF of another size comes in the same way once the user has chosen how it fits; a
    // file that can be read again is read again for that.
    if (!result.IsOk() && result.m_nError != ERR_NEEDS_CONVERSION && result.m_nError != ECANCELED &&
        IsOtherSizeGif(path))
        result = ImportOtherSizeGif(path, result);
    else if (result.m_nError == ERR_NEEDS_CONVERSION) {
        try {
            const auto pictures = CGifPictures::ReadFile(path);
            result = ImportPictureSource(*pictures, path, false);
        } catch (const CArchiveException& e) {
            result = FileFailure(EINVAL, e.what());
        } catch (const std::system_error& e) {
            result = FileFailure(e.code().value(), DescribeReadError(e, path));
        } catch (const std::bad_alloc&) {
            result = FileFailure(ENOMEM,
                                 FormatWithPath("There is not enough memory to import %1.", path));
        }
    }
    ReportFileResult(result, path);
    m_host.SetSegmentRange(m_doc.GetFrameCount());
    ResetUndo();
}

bool CTavimoroView::IsOtherSizeGif(const std::string& path) const {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    try {
        const auto pictures = CGifPictures::ReadFile(path);
        return pictures->GetWidth() != m_nWidth || pictures->GetHeight() != m_nHeight;
    } catch (const std::exception&) {
        return false;
    }
}

CFileResult CTavimoroView::ImportOtherSizeGif(const std::string& path, const CFileResult& refusal) {
    try {
        const auto pictures = CGifPictures::ReadFile(path);
        return ImportPictureSource(*pictures, path, true);
    } catch (const std::exception&) {
        return refusal;
    }
}

CFileResult CTavimoroView::ImportPictureSource(CPictureSource& given, const std::string& path,
                                               bool bTryAsIs) {
    // Pictures of another size that could make an animation of their own: the user chooses
    // how they come in. Refused, they are refused as before.
    std::optional<CFittedPictures> fitted;
    if ((given.GetWidth() != m_nWidth || given.GetHeight() != m_nHeight) &&
        m_doc.CanTakePictures(given, 1).IsOk()) {
        switch (
            m_host.RunImportSizeDlg({given.GetWidth(), given.GetHeight()}, {m_nWidth, m_nHeight})) {
        case CViewHost::EImportFit::Refuse:
            break;
        case CViewHost::EImportFit::Cancel:
            return FileFailure(ECANCELED, MSG_CANCELLED);
        case CViewHost::EImportFit::Scale:
            fitted.emplace(given, m_nWidth, m_nHeight, EPictureFit::Scale);
            break;
        case CViewHost::EImportFit::TopLeft:
            fitted.emplace(given, m_nWidth, m_nHeight, EPictureFit::TopLeft);
            break;
        case CViewHost::EImportFit::NewAnimation:
            m_host.OpenAsNewAnimation(path);
            return FileFailure(ECANCELED, MSG_CANCELLED);
        }
    }
    CPictureSource& source = fitted ? static_cast<CPictureSource&>(*fitted) : given;
    // What no conversion can help is said before the user is asked about one.
    CFileResult result = m_doc.CanTakePictures(source, 0);
    if (!result.IsOk())
        return result;
    if (bTryAsIs) {
        const auto progress = m_host.BeginProgress("Importing pictures…");
        result = m_doc.ImportPictures(source, nullptr, m_nFrame, progress.get());
        if (result.m_nError != ERR_NEEDS_CONVERSION)
            return result;
    }
    CTwoColourSettings settings;
    if (!m_host.RunConvertPictureDlg(source, path, settings))
        return FileFailure(ECANCELED, MSG_CANCELLED);
    const auto progress = m_host.BeginProgress("Converting pictures…");
    return m_doc.ImportPictures(source, &settings, m_nFrame, progress.get());
}

void CTavimoroView::OnFileExportGif() {
    const auto path = m_host.GetSaveFileName(FILTER_GIF, "gif", {});
    if (!path)
        return;
    LandSelection();
    CFileResult result;
    {
        const auto progress = m_host.BeginProgress("Exporting GIF…");
        result = m_doc.ExportGif(*path, CGifExportOptions{m_exportColours, false}, progress.get());
    }
    ReportFileResult(result);
}

void CTavimoroView::OnFileExportBmp() {
    const auto path = m_host.GetSaveFileName(FILTER_BMP, "bmp", {});
    if (!path)
        return;
    LandSelection();
    CFileResult result;
    {
        const auto progress = m_host.BeginProgress("Exporting BMP files…");
        result = m_doc.ExportBitmaps(*path, progress.get());
    }
    ReportFileResult(result);
}

void CTavimoroView::OnFileExportPng() {
    const auto path = m_host.GetSaveFileName(FILTER_PNG, "png", {});
    if (!path)
        return;
    LandSelection();
    CFileResult result;
    {
        const auto progress = m_host.BeginProgress("Exporting PNG files…");
        result = m_doc.ExportPngs(*path, m_exportColours, progress.get());
    }
    ReportFileResult(result);
}
