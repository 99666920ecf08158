// The video exports: OnFileExportMp4 and OnFileExportWebm. The file's name first, then the
// dialog for the scale and the lossless choice; the colours are the picture exports' own
// (m_exportColours), shown there.
#include "TavimoroView.h"

namespace {

constexpr const char* FILTER_MP4 = "MP4 Video (*.mp4)|*.mp4|All Files (*.*)|*.*||";
constexpr const char* FILTER_WEBM = "WebM Video (*.webm)|*.webm|All Files (*.*)|*.*||";

} // namespace

void CTavimoroView::OnFileExportMp4() {
    const auto path = m_host.GetSaveFileName(FILTER_MP4, "mp4", {});
    CVideoOptions options{EVideoFormat::Mp4, 1, m_exportColours, false};
    if (!path || !m_host.RunVideoExportDlg(options))
        return;
    options.m_format = EVideoFormat::Mp4;
    options.m_colours = m_exportColours;
    LandSelection();
    CFileResult result;
    {
        const auto progress = m_host.BeginProgress("Exporting video…");
        result = m_doc.ExportVideo(*path, options, progress.get());
    }
    ReportFileResult(result, *path);
}

void CTavimoroView::OnFileExportWebm() {
    const auto path = m_host.GetSaveFileName(FILTER_WEBM, "webm", {});
    CVideoOptions options{EVideoFormat::Webm, 1, m_exportColours, false};
    if (!path || !m_host.RunVideoExportDlg(options))
        return;
    options.m_format = EVideoFormat::Webm;
    options.m_colours = m_exportColours;
    LandSelection();
    CFileResult result;
    {
        const auto progress = m_host.BeginProgress("Exporting video…");
        result = m_doc.ExportVideo(*path, options, progress.get());
    }
    ReportFileResult(result, *path);
}
