// The screen tones: seven pages of eighteen 8 × 8 monochrome cells cut from the tone sheet,
// and one toolbar image per page. One global object, g_tonePattern, serves the whole run.
#pragma once

#include "Bitmap.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// The tone sheet's resource number.
constexpr int IDB_TONE_SHEET = 184;

// A programming or packaging error of the tone patterns; carries the program's fixed text.
class CTonePatternException : public std::runtime_error {
public:
    explicit CTonePatternException(const char* text) : std::runtime_error(text) {}
};

class CTonePattern {
public:
    CTonePattern() = default;
    CTonePattern(const CTonePattern&) = delete;
    CTonePattern& operator=(const CTonePattern&) = delete;

    // Loads the sheet and builds every cell and page image; once only.
    void Init(int resourceId);
    void NextPage();
    void PreviousPage();
    // Cell (current page, tone); stays owned by this object.
    const CBitmap& GetToneBitmap(int tone) const;
    // Toolbar image of the current page: 16 × 15 framed faces, one per tone.
    const CBitmap& GetPageBitmap() const;

    bool IsInitialized() const { return m_bInitialized; }
    int GetPage() const { return m_nPage; }
    int GetPageCount() const { return m_nPages; }
    int GetToneCount() const { return m_nTones; }

private:
    void CheckInitialized() const;

    int m_nPage = 0;
    int m_nTones = 0;
    int m_nPages = 0;
    bool m_bInitialized = false;
    std::vector<CBitmap> m_pPageBitmaps;
    std::vector<CBitmap> m_pToneBitmaps; // cell (p, t) at p × m_nTones + t
    std::unique_ptr<CBitmap> m_pSheet;
};

extern CTonePattern g_tonePattern;
