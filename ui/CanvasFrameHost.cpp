// The canvas's host services for frame ranges: the time dialog for several frames, the
// frames' own clipboard format, and the sound beside the frames.
#include "CanvasWidget.h"

#include "ClipboardBridge.h"
#include "ExportColoursDlg.h"
#include "FrameStrip.h"
#include "FrameTimeDlg.h"
#include "MainFrame.h"
#include "SoundImportDlg.h"
#include "SoundPlayer.h"
#include "VideoExportDlg.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QStatusBar>

// Runs the time dialog for count frames, seeded with time; time is written back only on Accept,
// and false means cancelled.
bool CCanvasWidget::RunFrameTimeDlg(int& time, int count) {
    CFrameTimeDlg dialog(window(), count);
    dialog.m_nTime = time;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    time = dialog.m_nTime;
    return true;
}

// The colours change only when the dialog is accepted.
bool CCanvasWidget::RunExportColoursDlg(CExportColours& colours) {
    CExportColoursDlg dialog(window(), colours);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    colours = dialog.GetColours();
    return true;
}

bool CCanvasWidget::RunVideoExportDlg(CVideoOptions& options) {
    // The stored video choice is loaded into options before the dialog and saved again only on
    // Accept, so cancelling leaves it as it was.
    LoadVideoChoice(options);
    CVideoExportDlg dialog(window(), options);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    options = dialog.GetOptions();
    SaveVideoChoice(options);
    return true;
}

bool CCanvasWidget::SetClipboardFrames(const std::vector<std::uint8_t>& bytes) {
    return PublishFrames(QGuiApplication::clipboard(), bytes);
}

bool CCanvasWidget::GetClipboardFrames(std::vector<std::uint8_t>& bytes) {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    // Without a clipboard this returns false and reads nothing.
    return clipboard && ReadClipboardFrames(clipboard->mimeData(), bytes);
}

bool CCanvasWidget::RunSoundImportDlg(int& startFrame, int& volume, int frameCount) {
    CSoundImportDlg dialog(window(), frameCount, startFrame, volume);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    startFrame = dialog.GetStartFrame();
    volume = dialog.GetVolume();
    return true;
}

void CCanvasWidget::SoundChanged() {
    // With no frame strip there is nothing to show; otherwise the list is brought in line with the
    // document, then its viewport repainted so the frames show the sound's change.
    if (CFrameStrip* strip = m_frame.GetFrameStrip()) {
        strip->GetList()->Sync();
        strip->GetList()->viewport()->update();
    }
}

void CCanvasWidget::PlaySoundStretch(int startHundredths, int lengthHundredths) {
    const CSoundTrack* sound = m_doc.GetSound();
    // No sound, or a sound without samples: nothing plays.
    if (!sound || !sound->m_pPcm)
        return;
    // One player for the canvas's scrubs: each stretch cuts off the one before.
    auto* player = findChild<CSoundPlayer*>(QString(), Qt::FindDirectChildrenOnly);
    // Created on the first scrub as a child of the canvas, then found again on every later one.
    if (!player)
        player = new CSoundPlayer(this);
    // The problem before this stretch is kept for the comparison below.
    const QString before = player->GetProblem();
    // The start is made relative to the sound's own start: a stretch at 500 hundredths with the
    // sound placed at 200 plays from 300 into it.
    player->Play(sound->m_pPcm, startHundredths - m_doc.GetSoundStartHundredths(), lengthHundredths,
                 sound->m_nVolume, false);
    // Said once, not at every frame of the scrub.
    const QString problem = player->GetProblem();
    if (!problem.isEmpty() && problem != before)
        m_frame.statusBar()->showMessage(problem);
}
