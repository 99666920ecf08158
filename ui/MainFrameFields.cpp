// The numeric fields inside the toolbars: CreateFields, their change handlers
// (OnFieldChanged) and the services through which the view shows values in them.
#include "MainFrame.h"

#include "FieldKeys.h"
#include "FrameStrip.h"
#include "MemoryViewer.h"

#include "CommandTable.h"
#include "TavimoroView.h"

#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>
#include <cstdint>

namespace {

// Spin positions travel as 16-bit values.
int Low16(int value) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}

} // namespace

void CMainFrame::CreateFields() {
    m_fontField = font();
    m_fontField.setPixelSize(12);
    auto* fieldKeys = new CFieldKeys(this);
    for (const CFieldInfo& info : GetFieldTable()) {
        auto* spin = new QSpinBox(this);
        spin->installEventFilter(fieldKeys);
        spin->setObjectName(QString::number(info.nEditId));
        spin->setAlignment(Qt::AlignRight);
        spin->setRange(info.nMin, info.nMax);
        spin->setValue(info.nStart);
        if (info.bFieldFont)
            spin->setFont(m_fontField);
        spin->setFocusPolicy(info.bTabStop ? Qt::StrongFocus : Qt::ClickFocus);
        spin->setStatusTip(PromptStatusTip(info.strPrompt));
        spin->setToolTip(PromptToolTip(info.strPrompt));
        if (info.nEditId == IDC_DURATION)
            spin->setToolTip(spin->toolTip() + QStringLiteral(", in hundredths of a second"));
        // A text that is no number emits nothing, so a half-typed field changes nothing.
        const int id = info.nEditId;
        connect(spin, &QSpinBox::valueChanged, this,
                [this, id](int value) { OnFieldChanged(id, value); });
        m_fields[id] = spin;

        if (info.nLabelId != 0) {
            auto* label = new QLabel(info.strLabel, this);
            label->setFont(m_fontField);
            label->setContentsMargins(4, 0, 4, 0);
            m_fieldLabels[info.nLabelId] = label;
        }
    }
}

void CMainFrame::OnFieldChanged(int editId, int value) {
    if (!m_pView)
        return;
    CTavimoroDoc& doc = *m_pView->GetDocument();
    switch (editId) {
    case IDC_DURATION:
        doc.SetFrameTime(m_pView->m_nFrame, value);
        break;
    case IDC_ZOOM:
        m_pView->SetZoom(value);
        break;
    case IDC_PEN_WIDTH:
        m_pView->m_nPenWidth = value;
        break;
    case IDC_ERASER:
        m_pView->m_nEraserSize = value;
        break;
    case IDC_PREV_OVERLAYS:
        doc.SetPrevOverlays(value);
        m_pView->RefreshOverlays();
        break;
    case IDC_NEXT_OVERLAYS:
        doc.SetNextOverlays(value);
        m_pView->RefreshOverlays();
        break;
    default: // the segment ends are read when the segment is previewed
        break;
    }
}

// Setting a value runs the field's change handler, as typing would.
void CMainFrame::SetFieldValue(int editId, int value) {
    if (QSpinBox* spin = GetField(editId))
        spin->setValue(value);
}

// Showing a frame only shows its time: a time the field cannot hold (a file may carry up to
// 65535) must not be clamped and written back into the frame.
void CMainFrame::SetDurationSpin(int t) {
    if (QSpinBox* spin = GetField(IDC_DURATION)) {
        const QSignalBlocker blocker(spin);
        spin->setValue(t);
    }
}

void CMainFrame::SetPenWidthSpin(int n) {
    SetFieldValue(IDC_PEN_WIDTH, Low16(n));
}

void CMainFrame::SetEraserSpin(int n) {
    SetFieldValue(IDC_ERASER, Low16(n));
}

void CMainFrame::SetZoomSpin(int n) {
    SetFieldValue(IDC_ZOOM, Low16(n));
}

void CMainFrame::SetSegmentRange(int n) {
    // Up to 65535 frames; a range never ends below its start.
    const int last = std::max(1, n);
    GetField(IDC_SEGMENT_START)->setRange(1, last);
    GetField(IDC_SEGMENT_END)->setRange(1, last);
}

void CMainFrame::SetSegmentSpins(int start, int end) {
    SetFieldValue(IDC_SEGMENT_START, Low16(start));
    SetFieldValue(IDC_SEGMENT_END, Low16(end));
}

int CMainFrame::GetSegmentStart() const {
    return GetField(IDC_SEGMENT_START)->value();
}

int CMainFrame::GetSegmentEnd() const {
    return GetField(IDC_SEGMENT_END)->value();
}

void CMainFrame::RefreshMemoryPanel() {
    m_pMemoryViewer->RefreshList();
}

// At every new or opened document: the panel shows that document's store.
void CMainFrame::AttachMemoryPanel() {
    m_pMemoryViewer->SetView(m_pView);
    m_pMemoryViewer->SetMemoryList(m_pView ? &m_pView->GetDocument()->GetMemoryList() : nullptr);
    // The frame strip starts afresh with the document too: new frames, maybe a new size.
    m_pFrameStrip->SetView(m_pView);
}
