/*
 * Builds the dialog that sets one time exposure for several frames: an integer field from 0 up to
 * the Duration field's own maximum, bound to m_nTime, with a label that names how many frames it
 * sets. The range is read from the shared field table, so the two limits stay alike.
 */
#include "FrameTimeDlg.h"

#include "CommandTable.h"

#include <QGridLayout>
#include <QLineEdit>

#include <algorithm>

namespace {

// The Duration field's range, so the dialog accepts what the field accepts.
int DurationMax() {
    const auto& fields = GetFieldTable();
    const auto it = std::find_if(fields.begin(), fields.end(),
                                 [](const CFieldInfo& f) { return f.nEditId == IDC_DURATION; });
    // When the table has no Duration entry, 32767 is used, the same as MAX_FRAME_TIME in the
    // strip's metrics.
    return it != fields.end() ? it->nMax : 32767;
}

} // namespace

CFrameTimeDlg::CFrameTimeDlg(QWidget* parent, int frameCount)
    : CIntegerDlg(parent, QStringLiteral("Set time exposure"),
                  frameCount == 1 ? QStringLiteral("Time exposure for 1 frame:")
                                  : QStringLiteral("Time exposure for %1 frames:").arg(frameCount),
                  IDC_DURATION, 0, DurationMax(), QStringLiteral("000000")) {
    BindValue(m_nTime);
    GetEdit()->setToolTip(
        QStringLiteral("In hundredths of a second; 0 uses the animation's default time"));
    GetGrid()->setRowStretch(2, 1);
}
