// The canvas host's picture services: Qt decodes the files, the dialog asks about the
// conversion.
#include "CanvasWidget.h"
#include "PictureFiles.h"

#include <QFile>
#include <QFileInfo>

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
