// The canvas host's picture services: Qt decodes the files, the dialog asks about the
// conversion, and a pasted picture is decoded off the window's thread.
#include "BackgroundWork.h"
#include "CanvasWidget.h"
#include "ClipboardBridge.h"
#include "ImportSizeDlg.h"
#include "MainFrame.h"
#include "PictureFiles.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>

std::unique_ptr<CPictureSource> CCanvasWidget::OpenPictureFiles(const std::string& path,
                                                                std::string& error) {
    QString text;
    auto source = PictureFiles::Load(window(), QByteArray::fromStdString(path), text);
    error = text.toStdString();
    return source;
}

bool CCanvasWidget::RunConvertPictureDlg(CPictureSource& source, const std::string& path,
                                         CTwoColourSettings& settings) {
    return PictureFiles::AskConversion(
        window(), source, QFileInfo(QFile::decodeName(path.c_str())).fileName(), settings);
}

CViewHost::EImportFit CCanvasWidget::RunImportSizeDlg(CSize pictures, CSize animation) {
    return AskImportFit(window(), pictures, animation);
}

void CCanvasWidget::OpenAsNewAnimation(const std::string& path) {
    m_frame.OpenDocumentLater(QByteArray::fromStdString(path));
}

bool CCanvasWidget::PreparePaste() {
    m_preparedPaste.reset();
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        m_preparedPaste.emplace(DIB_OPEN_FAILED, std::vector<std::uint8_t>());
        return true;
    }
    // The clipboard is read here, on its own thread; only the decoding moves.
    const QMimeData* mime = clipboard->mimeData();
    const CClipboardPicture picture =
        TakeClipboardPicture(mime, clipboard->ownsClipboard() || IsOwnClipboardData(mime));
    const auto bytes = std::max<std::int64_t>(1, picture.m_bytes.size());
    CDecodeWatch watch;
    EDibStatus nStatus = DIB_NO_DATA;
    std::vector<std::uint8_t> dib;
    // Reading the bytes is most of the work; turning the rows into the DIB the rest.
    const auto progress = [&] {
        const int rows = std::max(1, watch.m_nRowCount.load());
        return static_cast<int>(700 * std::min(watch.m_nBytesRead.load(), bytes) / bytes +
                                300 * std::min(watch.m_nRowsDone.load(), rows) / rows);
    };
    if (!RunInBackground(window(), tr("Pasting the picture…"), watch.m_bCancel, progress,
                         [&] { nStatus = DecodeClipboardPicture(picture, dib, &watch); }))
        return false;
    m_preparedPaste.emplace(nStatus, std::move(dib));
    return true;
}

EDibStatus CCanvasWidget::GetClipboardDib(std::vector<std::uint8_t>& dib) {
    // A paste that did not come through the main frame's command decodes now; cancelled, it
    // has nothing.
    if (!m_preparedPaste && !PreparePaste())
        return DIB_NO_DATA;
    const EDibStatus nStatus = m_preparedPaste->first;
    dib = std::move(m_preparedPaste->second);
    m_preparedPaste.reset();
    return nStatus;
}
