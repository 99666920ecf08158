// The view's life: construction, OnInitialUpdate (every editing setting back to its start
// value, the surfaces rebuilt at the document's size, the main frame's fields filled) and
// destruction.
#include "TavimoroView.h"

#include <algorithm>
#include <vector>

namespace {

// A colour surface of the animation's size, white so that nothing composed from it before
// the first frame lands shows black.
std::unique_ptr<CBitmap> MakeColourSurface(int width, int height) {
    auto bitmap = std::make_unique<CBitmap>();
    if (bitmap->CreateCompatibleBitmap(width, height))
        std::fill_n(bitmap->GetPixelRow(0), static_cast<std::size_t>(width) * height,
                    PixelFromColor(CR_WHITE));
    return bitmap;
}

} // namespace

CTavimoroView::CTavimoroView(CTavimoroDoc& doc, CViewHost& host) : m_doc(doc), m_host(host) {
    // The initial states are what destruction goes back to, leaving no bitmap selected.
    m_dcCompose.SaveDC();
    m_dcUndo.SaveDC();
    m_dcOnion.SaveDC();
    m_dcOnionMask.SaveDC();
    m_dcWork.SaveDC();
    m_dcSel.SaveDC();
}

CTavimoroView::~CTavimoroView() {
    m_dcCompose.RestoreDC(1);
    m_dcUndo.RestoreDC(1);
    m_dcOnion.RestoreDC(1);
    m_dcOnionMask.RestoreDC(1);
    m_dcWork.RestoreDC(1);
    m_dcSel.RestoreDC(1);
}

void CTavimoroView::OnInitialUpdate() {
    m_host.AttachMemoryPanel();

    const CSize size = m_doc.GetAnimSize();
    m_nWidth = size.cx;
    m_nHeight = size.cy;

    m_nZoom = 2;
    m_dOnionFade = 0.2;
    m_crPrimary = CR_BLACK;
    m_crSecondary = CR_WHITE;
    m_nPenWidth = 1;
    m_nEraserSize = 10;
    m_nMarginY = 20;
    // The documents centre on the screen's height; a picture taller than the screen would
    // give a negative margin and start out of reach left of the scroll area.
    m_nMarginX = std::max(0, (m_host.GetScreenSize().cy - m_nHeight) / 2);
    m_nUndoTop = 0;
    m_nUndoPos = 0;
    m_bCanUndo = false;
    m_bCanRedo = false;
    m_nFrame = 0;
    m_frameSelection.assign(1, 0);
    m_nScrubStart = -1;
    m_nTimeDragFrame = -1;
    m_nTool = TOOL_PEN;
    m_nSelMode = SELMODE_SCALE;
    m_bTransparent = true;
    m_bPrevOverlay = true;
    m_bNextOverlay = true;
    m_bPolyActive = false;
    m_nPreviewWidth = -1;
    // A stroke's saved state belonged to the previous document's frame.
    m_nStrokeSaved = 0;
    m_bStrokeFirstPixel = false;
    m_penStroke.DeleteObject();
    m_dSlope = 0.0;
    m_dIntercept = 0.0;
    m_bParallelSet = false;
    m_rcSel.SetRectEmpty();
    m_rcSelOrig.SetRectEmpty();
    for (CPoint& corner : m_ptQuad)
        corner = CPoint();

    m_host.SetPenWidthSpin(1);
    m_host.SetEraserSpin(10);
    m_host.SetDurationSpin(m_doc.GetFrameTime(0));
    m_host.SetZoomSpin(2);
    m_host.SetSegmentSpins(1, 1);
    m_host.SetSegmentRange(m_doc.GetFrameCount());

    // Release the previous document's surfaces before making the new ones.
    m_dcCompose.SelectObject(static_cast<CBitmap*>(nullptr));
    m_dcUndo.SelectObject(static_cast<CBitmap*>(nullptr));
    m_dcOnion.SelectObject(static_cast<CBitmap*>(nullptr));
    m_dcOnionMask.SelectObject(static_cast<CBitmap*>(nullptr));
    m_dcWork.SelectObject(static_cast<CBitmap*>(nullptr));
    m_pComposeBitmap.reset();
    m_pOnionBitmap.reset();
    m_pOnionMaskBitmap.reset();
    m_pWorkBitmap.reset();
    m_pUndoBitmaps.reset();

    m_pComposeBitmap = MakeColourSurface(m_nWidth, m_nHeight);
    m_pOnionBitmap = MakeColourSurface(m_nWidth, m_nHeight);
    m_pOnionMaskBitmap = std::make_unique<CBitmap>();
    m_pOnionMaskBitmap->CreateBitmap(m_nWidth, m_nHeight, 1, 1, nullptr);
    m_pWorkBitmap = MakeColourSurface(m_nWidth, m_nHeight);
    m_pUndoBitmaps = std::make_unique<CBitmap[]>(UNDO_SLOTS);
    const std::vector<std::uint8_t> white(
        static_cast<std::size_t>(CBitmap::MonoStride(std::max(m_nWidth, 1))) *
            static_cast<std::size_t>(std::max(m_nHeight, 0)),
        0xFF);
    for (int i = 0; i < UNDO_SLOTS; ++i)
        m_pUndoBitmaps[i].CreateBitmap(m_nWidth, m_nHeight, 1, 1, white.data());

    m_dcCompose.SelectObject(m_pComposeBitmap.get());
    m_dcUndo.SelectObject(&m_pUndoBitmaps[0]);
    m_dcOnion.SelectObject(m_pOnionBitmap.get());
    m_dcOnionMask.SelectObject(m_pOnionMaskBitmap.get());
    m_dcWork.SelectObject(m_pWorkBitmap.get());

    m_host.SetScrollSizes(
        {m_nZoom * m_nWidth + 2 * m_nMarginX, m_nZoom * m_nHeight + 2 * m_nMarginY}, {}, {});

    UpdateOnionLayer();
    m_nTone = 0;
    // The history was emptied with the old document; edits of the first frame count from
    // its picture as it is now.
    if (m_doc.IsHistoryEnabled() && m_doc.GetFrameCount() > 0)
        m_doc.GetHistory().WatchFrame(0);
}
