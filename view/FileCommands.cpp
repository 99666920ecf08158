// Importing into and exporting from the animation: OnFileImportTvm, OnFileImportGif,
// OnFileExportGif, OnFileExportBmp, OnFileExportPng, and ReportFileResult, which tells the user
// what failed. Each runs its file work under a progress display the user can stop.
#include "TavimoroView.h"

#include <cerrno>

namespace {

constexpr const char* FILTER_TVM = "ext Files (*.tvm)|*.tvm|All Files (*.*)|*.*||";
constexpr const char* FILTER_GIF = "GIF Files (*.gif)|*.gif|All Files (*.*)|*.*||";
constexpr const char* FILTER_BMP = "BMP Files (*.bmp)|*.bmp|All Files (*.*)|*.*||";
constexpr const char* FILTER_PNG = "PNG Files (*.png)|*.png|All Files (*.*)|*.*||";

} // namespace

void CTavimoroView::ReportFileResult(const CFileResult& result) {
    if (result.IsOk() || result.m_nError == ECANCELED)
        return;
    m_host.MessageBox(result.m_strMessage, "Error", MB_OK | MB_ICONERROR);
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
        ReportFileResult(result);
        m_host.SetSegmentRange(m_doc.GetFrameCount());
        ResetUndo();
    }
    m_host.Invalidate(false);
}

void CTavimoroView::OnFileImportGif() {
    if (const auto path = m_host.GetOpenFileName(FILTER_GIF, "gif")) {
        BeginFrameCommand();
        CFileResult result;
        {
            const auto progress = m_host.BeginProgress("Importing GIF…");
            result = m_doc.ImportGif(*path, m_nFrame, progress.get());
        }
        ReportFileResult(result);
        m_host.SetSegmentRange(m_doc.GetFrameCount());
        ResetUndo();
    }
    m_host.Invalidate(false);
}

void CTavimoroView::OnFileExportGif() {
    const auto path = m_host.GetSaveFileName(FILTER_GIF, "gif", {});
    if (!path)
        return;
    CFileResult result;
    {
        const auto progress = m_host.BeginProgress("Exporting GIF…");
        result = m_doc.ExportGif(*path, progress.get());
    }
    ReportFileResult(result);
}

void CTavimoroView::OnFileExportBmp() {
    const auto path = m_host.GetSaveFileName(FILTER_BMP, "bmp", {});
    if (!path)
        return;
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
    CFileResult result;
    {
        const auto progress = m_host.BeginProgress("Exporting PNG files…");
        result = m_doc.ExportPngs(*path, progress.get());
    }
    ReportFileResult(result);
}
