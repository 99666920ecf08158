/*
 * Brings picture files in for the core: Load offers to take a whole numbered run, then builds a
 * CQtPictureFiles from the chosen paths. The constructor only measures the first file from its
 * header, except for a pipe, whose picture is decoded at once and kept. ReadPicture decodes each
 * frame when asked for, as 3-byte RGB, through DecodePicture. Every refusal is thrown as a
 * CArchiveException by RefuseFile, and Load turns it into error text. AskConversion answers
 * through the test hook when one is set, and otherwise shows the dialog.
 */
#include "PictureFiles.h"

#include "ConvertPictureDlg.h"
#include "DocumentErrors.h"
#include "NumberedSequence.h"
#include "PictureDecoder.h"
#include "ShellDialogs.h"
#include "ViewHost.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <cstring>

namespace {

// A function-local static that stays empty until SetConversionHook gives it a function; while it
// is empty, AskConversion shows the real dialog.
std::function<bool(CPictureSource&, CTwoColourSettings&)>& ConversionHook() {
    static std::function<bool(CPictureSource&, CTwoColourSettings&)> hook;
    return hook;
}

QString ShownName(const QByteArray& path) {
    return QFileInfo(QFile::decodeName(path)).fileName();
}

// An animation's largest side: no larger picture can become a frame, so none is decoded.
constexpr int MAX_PICTURE_SIDE = 1024;

// Marked noreturn, so each switch case in ReadImage that calls it needs no break.
[[noreturn]] void RefuseFile(const QByteArray& path, const QString& reason) {
    throw CArchiveException(CArchiveException::badFormat,
                            QObject::tr("Cannot read the picture %1:\n%2.")
                                .arg(QFile::decodeName(path), reason)
                                .toStdString());
}

void OpenFile(QFile& file, const QByteArray& path) {
    if (!file.open(QIODevice::ReadOnly))
        RefuseFile(path, file.errorString());
}

// The picture's size from its header alone.
QSize MeasureFile(const QByteArray& path) {
    QFile file(QFile::decodeName(path));
    OpenFile(file, path);
    const QSize size = MeasurePicture(file);
    if (!size.isValid())
        RefuseFile(path, QObject::tr("Unsupported image format"));
    return size;
}

// The file decoded, with anything transparent laid on white paper. Measured first: a picture
// no animation can hold is refused before anything is decoded.
QImage ReadImage(const QByteArray& path) {
    QFile file(QFile::decodeName(path));
    OpenFile(file, path);
    CDecodeLimits limits;
    limits.m_nMaxSide = MAX_PICTURE_SIDE;
    // For a 100 x 100 picture this adds 100 * 100 * 48 / 8 = 60000 bytes to the memory the decoder
    // checks for.
    limits.m_nExtraBitsPerPixel = 48; // the RGB copy and the picture handed on
    QImage image;
    QString error;
    // Only DECODE_OK leaves the switch. The default case takes the remaining statuses and gives
    // the reader's own words when it has them, or a generic text when it has none.
    switch (DecodePicture(file, {}, limits, image, error)) {
    case DECODE_OK:
        break;
    case DECODE_TOO_MUCH_MEMORY:
        RefuseFile(path, QObject::tr("There is not enough memory to decode it"));
    case DECODE_TOO_LARGE:
        RefuseFile(path, QObject::tr("%1; an animation is 1 to %2 pixels on each side")
                             .arg(error)
                             .arg(MAX_PICTURE_SIDE));
    case DECODE_DAMAGED:
        RefuseFile(path, QObject::tr("The picture is damaged or cut short (%1)").arg(error));
    default:
        RefuseFile(path, error.isEmpty() ? QObject::tr("Unsupported image format") : error);
    }
    // A plain conversion to RGB888 would drop the alpha channel, so the picture is painted over
    // white and its transparent pixels come out white.
    if (image.hasAlphaChannel()) {
        QImage paper(image.size(), QImage::Format_RGB888);
        paper.fill(Qt::white);
        QPainter painter(&paper);
        painter.drawImage(0, 0, image);
        painter.end();
        return paper;
    }
    // RGB888 makes every pixel exactly 3 bytes, which ReadPicture's row copy depends on.
    return image.convertToFormat(QImage::Format_RGB888);
}

} // namespace

CQtPictureFiles::CQtPictureFiles(std::vector<QByteArray> paths) : m_paths(std::move(paths)) {
    // A pipe can be read once: its picture is decoded now and kept. A file is only measured,
    // so that the document's size rules speak before anything is decoded.
    const QByteArray& path = m_paths.at(0);
    const QFileInfo info(QFile::decodeName(path));
    QSize size;
    if (info.isFile()) {
        size = MeasureFile(path);
    } else {
        m_first = ReadImage(path);
        size = m_first.size();
    }
    m_nWidth = size.width();
    m_nHeight = size.height();
    // Every file in the run is counted for GetInputBytes; a size below 0 is clamped, so it adds
    // nothing.
    for (const QByteArray& each : m_paths)
        m_nBytes += static_cast<std::uint64_t>(
            std::max<qint64>(0, QFileInfo(QFile::decodeName(each)).size()));
}

void CQtPictureFiles::ReadPicture(int i, CRgbPicture& picture, int& time) {
    // Only frame 0 of a pipe is kept in m_first; every other call decodes its file afresh, and
    // nothing is cached.
    const QImage image =
        i == 0 && !m_first.isNull() ? m_first : ReadImage(m_paths.at(static_cast<std::size_t>(i)));
    picture.Create(image.width(), image.height());
    // Rows are copied one at a time because QImage pads each row to 4 bytes: with a width of 5, 15
    // bytes are copied from a 16-byte scanline.
    const std::size_t rowBytes = static_cast<std::size_t>(image.width()) * 3;
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(picture.GetPixel(0, y), image.constScanLine(y), rowBytes);
    time = 0;
}

namespace PictureFiles {

bool IsPictureName(const QByteArray& path) {
    const QByteArray lower = path.toLower();
    for (const char* extension : {".png", ".jpg", ".jpeg", ".bmp"})
        if (lower.endsWith(extension))
            return true;
    return false;
}

std::unique_ptr<CPictureSource> Load(QWidget* parent, const QByteArray& path, QString& error) {
    error.clear();
    std::vector<QByteArray> paths{path};
    const std::vector<std::string> run = FindNumberedSequence(path.toStdString());
    // A run of one is just this file, so the question is asked only when other numbered files
    // exist.
    if (run.size() > 1) {
        const QString text =
            QObject::tr("%1 is one of %2 numbered pictures, %3 to %4.\nTake them all, in order, "
                        "as the frames of an animation?\n(No takes this picture alone.)")
                .arg(ShownName(path))
                .arg(run.size())
                .arg(ShownName(QByteArray::fromStdString(run.front())),
                     ShownName(QByteArray::fromStdString(run.back())));
        switch (ShellDialogs::MessageBox(parent, text, {}, MB_YESNOCANCEL)) {
        case IDYES:
            paths.clear();
            for (const std::string& name : run)
                paths.push_back(QByteArray::fromStdString(name));
            break;
        case IDNO:
            break;
        // Cancel, or closing the box, returns null with error left empty, which is how callers
        // tell it from a failure.
        default:
            return nullptr;
        }
    }
    // The constructor throws through RefuseFile when the first file cannot be opened or measured;
    // that message becomes error.
    try {
        return std::make_unique<CQtPictureFiles>(std::move(paths));
    } catch (const CArchiveException& e) {
        error = QString::fromStdString(e.what());
    }
    return nullptr;
}

bool AskConversion(QWidget* parent, CPictureSource& source, const QString& name,
                   CTwoColourSettings& settings) {
    // The hook is checked on every call, so a test can set it or clear it at any time.
    if (ConversionHook())
        return ConversionHook()(source, settings);
    CConvertPictureDlg dialog(source, name, parent);
    dialog.SetSettings(settings);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    settings = dialog.GetSettings();
    return true;
}

void SetConversionHook(std::function<bool(CPictureSource&, CTwoColourSettings&)> hook) {
    ConversionHook() = std::move(hook);
}

} // namespace PictureFiles
