// The exports beside the documented ones: OnFileExportGifOptimised, OnFileExportWebp and
// OnFileExportColours, which sets m_exportColours, the ink and paper every picture export
// paints frames in.
#include "TavimoroView.h"

namespace {

constexpr const char* FILTER_GIF = "GIF Files (*.gif)|*.gif|All Files (*.*)|*.*||";
constexpr const char* FILTER_WEBP = "WebP Files (*.webp)|*.webp|All Files (*.*)|*.*||";

} // namespace

void CTavimoroView::OnFileExportGifOptimised() {
    // A cancelled save dialog gives no path, and nothing changes.
    const auto path = m_host.GetSaveFileName(FILTER_GIF, "gif", {});
    if (!path)
        return;
    LandSelection();
    CGifExportOptions options;
    options.m_colours = m_exportColours;
    options.m_bOptimised = true;
    CFileResult result;
    {
        // The progress display lives only in this block, so it is gone before any error message is
        // shown.
        const auto progress = m_host.BeginProgress("Exporting GIF…");
        result = m_doc.ExportGif(*path, options, progress.get());
    }
    // No path is passed here, unlike the WebP export, so a message that leaves out the file name
    // is shown as it stands.
    ReportFileResult(result);
}

void CTavimoroView::OnFileExportWebp() {
    const auto path = m_host.GetSaveFileName(FILTER_WEBP, "webp", {});
    if (!path)
        return;
    LandSelection();
    CFileResult result;
    {
        const auto progress = m_host.BeginProgress("Exporting WebP…");
        result = m_doc.ExportWebp(*path, m_exportColours, 1, progress.get());
    }
    ReportFileResult(result, *path);
}

// Works on a copy so that a cancelled dialog leaves m_exportColours as it was; the GIF and WebP
// exports above read it.
void CTavimoroView::OnFileExportColours() {
    CExportColours colours = m_exportColours;
    if (m_host.RunExportColoursDlg(colours))
        m_exportColours = colours;
}
