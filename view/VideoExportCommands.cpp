// The video exports: OnFileExportMp4 and OnFileExportWebm, both through ExportVideoAs. The file's
// name first, then the dialog for the scale and the lossless choice; the colours are the picture
// exports' own (m_exportColours), shown there.
#include "TavimoroView.h"

namespace {

constexpr const char* FILTER_MP4 = "MP4 Video (*.mp4)|*.mp4|All Files (*.*)|*.*||";
constexpr const char* FILTER_WEBM = "WebM Video (*.webm)|*.webm|All Files (*.*)|*.*||";

} // namespace

void CTavimoroView::OnFileExportMp4() {
    ExportVideoAs(EVideoFormat::Mp4);
}

void CTavimoroView::OnFileExportWebm() {
    ExportVideoAs(EVideoFormat::Webm);
}

void CTavimoroView::ExportVideoAs(EVideoFormat format) {
    const bool bMp4 = format == EVideoFormat::Mp4;
    const auto path =
        m_host.GetSaveFileName(bMp4 ? FILTER_MP4 : FILTER_WEBM, bMp4 ? "mp4" : "webm", {});
    CVideoOptions options{format, 1, m_exportColours, false};
    if (!path || !m_host.RunVideoExportDlg(options))
        return;
    options.m_format = format;
    options.m_colours = m_exportColours;
    LandSelection();
    CFileResult result;
    {
        const auto progress = m_host.BeginProgress("Exporting video…");
        result = m_doc.ExportVideo(*path, options, progress.get());
    }
    ReportFileResult(result, *path);
}
