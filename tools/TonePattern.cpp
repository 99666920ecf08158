// CTonePattern: Init, NextPage, PreviousPage, GetToneBitmap, GetPageBitmap and the global
// g_tonePattern.
#include "TonePattern.h"

#include "DC.h"
#include "ToneSheet.h"

// The one tone set shared by the whole program. It starts uninitialised, and every method that
// calls CheckInitialized throws until Init has succeeded once.
CTonePattern g_tonePattern;

namespace {

constexpr const char* MSG_TWICE = "Pattern cannot be initialized twice !";
constexpr const char* MSG_NO_RESOURCE = "Cannot load resource !";
constexpr const char* MSG_NO_BITMAP = "Unable to get the bitmap associated to the resource !";
constexpr const char* MSG_NOT_READY = "Pattern has not been initialized !";
constexpr const char* MSG_BAD_TONE =
    "Numbers of rows or numbers of columns provided are incorrect !";

// Each tone's face on a page image is 16 wide and 15 high, so a page of 18 tones gives a page
// bitmap of 288 × 15.
constexpr int FACE_WIDTH = 16;
constexpr int FACE_HEIGHT = 15;

} // namespace

void CTonePattern::Init(int resourceId) {
    // All three checks throw before any member changes, so a failed Init leaves the object
    // uninitialised.
    if (m_bInitialized)
        throw CTonePatternException(MSG_TWICE);
    auto sheet = std::make_unique<CBitmap>(LoadToneSheet(resourceId));
    if (sheet->IsNull())
        throw CTonePatternException(MSG_NO_RESOURCE);
    const CSize size = sheet->GetSize();
    if (size.cx <= 0 || size.cy <= 0)
        throw CTonePatternException(MSG_NO_BITMAP);
    m_pSheet = std::move(sheet);

    m_nPage = 0;
    // Only whole 8-pixel cells are counted. A 144 × 56 sheet gives 7 pages of 18 tones, and any
    // remainder under 8 pixels is ignored.
    m_nPages = size.cy / 8;
    m_nTones = size.cx / 8;
    m_pPageBitmaps.assign(static_cast<std::size_t>(m_nPages), CBitmap());
    m_pToneBitmaps.assign(static_cast<std::size_t>(m_nPages * m_nTones), CBitmap());

    CDC dcSheet;
    CDC dcTarget;
    dcSheet.SelectObject(m_pSheet.get());
    for (int p = 0; p < m_nPages; ++p) {
        CBitmap& page = m_pPageBitmaps[static_cast<std::size_t>(p)];
        page.CreateBitmap(m_nTones * FACE_WIDTH, FACE_HEIGHT, 1, 1, nullptr);
        for (int t = 0; t < m_nTones; ++t) {
            // Cell (p, t) is stored at p × m_nTones + t, the order that GetToneBitmap reads.
            CBitmap& cell = m_pToneBitmaps[static_cast<std::size_t>(p * m_nTones + t)];
            cell.CreateBitmap(8, 8, 1, 1, nullptr);
            dcTarget.SelectObject(&cell);
            // Copies the cell from column t and row p of the sheet, at pixel (8t, 8p).
            dcTarget.BitBlt(0, 0, 8, 8, &dcSheet, 8 * t, 8 * p, SRCCOPY);

            // The face: a black frame around the cell tiled from the image's corner.
            dcTarget.SelectObject(&page);
            CBrush brush;
            brush.CreatePatternBrush(cell);
            // Saving the DC and restoring it afterwards deselects the local pen and brush again
            // before they are destroyed at the end of this pass.
            const int saved = dcTarget.SaveDC();
            // A monochrome pattern brush paints its 0 bits in the text colour and its 1 bits in
            // the background colour, so the sheet's 1 bits stay white.
            dcTarget.SetTextColor(CR_BLACK);
            dcTarget.SetBkColor(CR_WHITE);
            dcTarget.SelectObject(CPen(PS_SOLID, 1, CR_BLACK));
            dcTarget.SelectObject(brush);
            dcTarget.Rectangle(FACE_WIDTH * t, 0, FACE_WIDTH * (t + 1), FACE_HEIGHT);
            dcTarget.RestoreDC(saved);
        }
    }
    // Deselects the cell, page and sheet bitmaps so that no DC still holds them once Init returns.
    dcTarget.SelectObject(static_cast<CBitmap*>(nullptr));
    dcSheet.SelectObject(static_cast<CBitmap*>(nullptr));
    m_bInitialized = true;
}

void CTonePattern::CheckInitialized() const {
    if (!m_bInitialized)
        throw CTonePatternException(MSG_NOT_READY);
}

void CTonePattern::NextPage() {
    CheckInitialized();
    // Wraps forward: with 7 pages, page 6 goes to page 0.
    if (++m_nPage >= m_nPages)
        m_nPage = 0;
}

void CTonePattern::PreviousPage() {
    CheckInitialized();
    // Wraps backward: page 0 goes to the last page.
    if (--m_nPage < 0)
        m_nPage = m_nPages - 1;
}

const CBitmap& CTonePattern::GetToneBitmap(int tone) const {
    CheckInitialized();
    if (tone < 0 || tone >= m_nTones)
        throw CTonePatternException(MSG_BAD_TONE);
    // For example, page 2 and tone 5 with 18 tones gives index 2 × 18 + 5 = 41.
    return m_pToneBitmaps[static_cast<std::size_t>(m_nPage * m_nTones + tone)];
}

const CBitmap& CTonePattern::GetPageBitmap() const {
    CheckInitialized();
    return m_pPageBitmaps[static_cast<std::size_t>(m_nPage)];
}
