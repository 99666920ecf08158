// Opening pictures of any colours: PNG, JPEG and BMP pictures and numbered sequences of
// them through Qt's readers, GIFs of more than two colours through the compositor. Two
// colours come in as they are; anything else only through the conversion the user accepts.
#include "TavimoroApp.h"

#include "DocumentErrors.h"
#include "PictureFiles.h"
#include "ProgressDisplay.h"
#include "ShellDialogs.h"
#include "ViewHost.h"

#include <QFileInfo>

#include <cerrno>
#include <new>
#include <system_error>

bool CTavimoroApp::ReadPictureFile(const QByteArray& path, bool bColourGif) {
    const QString name = QFileInfo(QFile::decodeName(path)).fileName();
    const std::string file = path.toStdString();
    auto report = [this, &path](const std::string& text, const std::string& caption) {
        ReportFileError(path, text, caption);
        return false;
    };

    std::unique_ptr<CPictureSource> source;
    // Whether the pictures need the conversion; a GIF read from a pipe may have two colours.
    bool bConvert = bColourGif;
    if (bColourGif) {
        try {
            auto gif = CGifPictures::ReadFile(file);
            bConvert = !gif->IsTwoColour();
            source = std::move(gif);
        } catch (const CArchiveException& e) {
            return report(e.what(), {});
        } catch (const std::system_error& e) {
            return report(DescribeReadError(e, file), {});
        } catch (const std::bad_alloc&) {
            return report(FormatWithPath("There is not enough memory to open %1.", file), {});
        }
    } else {
        QString error;
        source = PictureFiles::Load(m_pMainFrame.get(), path, error);
        if (!source) {
            if (!error.isEmpty())
                report(error.toStdString(), {});
            return false;
        }
    }
    CFileResult result = m_doc.CanTakePictures(*source, 1);
    if (!result.IsOk())
        return report(result.m_strMessage, result.m_strCaption);

    // Pictures of two colours need no question.
    if (!bConvert) {
        CProgressDisplay progress(m_pMainFrame.get(), tr("Opening %1…").arg(name));
        result = m_doc.OpenPictures(*source, nullptr, file, &progress);
    }
    if (bConvert || result.m_nError == ERR_NEEDS_CONVERSION) {
        CTwoColourSettings settings;
        if (!PictureFiles::AskConversion(m_pMainFrame.get(), *source, name, settings))
            return false;
        CProgressDisplay progress(m_pMainFrame.get(), tr("Converting %1…").arg(name));
        result = m_doc.OpenPictures(*source, &settings, file, &progress);
    }
    if (result.m_nError == ECANCELED)
        return false;
    if (!result.IsOk())
        return report(result.m_strMessage, result.m_strCaption);
    AddToRecentFiles(path);
    InitialUpdate();
    return true;
}
