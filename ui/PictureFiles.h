// Pictures the shell decodes for the core (PNG, JPEG, BMP, through Qt's image readers) and
// the questions around bringing them in: whether to take a whole numbered sequence, and how
// to convert pictures of more than two colours.
#pragma once

#include "PictureSource.h"
#include "TwoColourConversion.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace PictureFiles {

// The filter entry of the pictures the shell reads, for the program's filter texts.
inline constexpr const char* FILTER_ENTRY =
    "Pictures (*.png;*.jpg;*.jpeg;*.bmp)|*.png;*.jpg;*.jpeg;*.bmp|";

// A name ending in .png, .jpg, .jpeg or .bmp, in any case.
bool IsPictureName(const QByteArray& path);

// The picture at path, or, when it is one of a numbered run and the user wants them all,
// the whole run. Null when the user cancelled (error empty) or when the first picture
// cannot be read (error says why).
std::unique_ptr<CPictureSource> Load(QWidget* parent, const QByteArray& path, QString& error);

// The conversion dialog; false when the user cancelled. name is the file's, for the text.
bool AskConversion(QWidget* parent, CPictureSource& source, const QString& name,
                   CTwoColourSettings& settings);
// Tests answer the conversion dialog with this instead of showing it; none restores it.
void SetConversionHook(std::function<bool(CPictureSource&, CTwoColourSettings&)> hook);

} // namespace PictureFiles

// Picture files read one at a time when asked for, all of the first one's size.
class CQtPictureFiles : public CPictureSource {
public:
    // Measures the first file for the size (decodes it when it is a pipe); throws
    // CArchiveException when it cannot.
    explicit CQtPictureFiles(std::vector<QByteArray> paths);

    int GetWidth() const override { return m_nWidth; }
    int GetHeight() const override { return m_nHeight; }
    int GetFrameCount() const override { return static_cast<int>(m_paths.size()); }
    void ReadPicture(int i, CRgbPicture& picture, int& time) override;
    std::optional<std::uint64_t> GetInputBytes() const override { return m_nBytes; }

private:
    std::vector<QByteArray> m_paths;
    // The first picture, when it came from a pipe that cannot be read again.
    QImage m_first;
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::uint64_t m_nBytes = 0;
};
