// A document, the fake host and a view on them, with pictures written as text rows.
#pragma once

#include "FakeViewHost.h"
#include "PixelGrid.h"
#include "TavimoroView.h"
#include "TonePattern.h"

#include <gtest/gtest.h>

// The onion tints for the default fade, and where both overlap.
constexpr COLORREF CR_PREV_TINT = RGB(154, 154, 205);
constexpr COLORREF CR_NEXT_TINT = RGB(205, 154, 154);
constexpr COLORREF CR_BOTH_TINTS = RGB(136, 154, 136);
inline const std::map<COLORREF, char> TINTS = {
    {CR_PREV_TINT, 'p'}, {CR_NEXT_TINT, 'n'}, {CR_BOTH_TINTS, 'b'}};

// The main frame initialises the tones once at start-up; the tests share that object.
inline void EnsureTonesReady() {
    if (!g_tonePattern.IsInitialized())
        g_tonePattern.Init(IDB_TONE_SHEET);
}

class CViewTest : public ::testing::Test {
protected:
    CViewTest() { EnsureTonesReady(); }

    // A new document of `frames` white frames, shown by the view.
    void Open(int width, int height, int frames = 1) {
        m_doc.SetAnimSize(width, height);
        m_doc.OnNewDocument();
        for (int i = 1; i < frames; ++i)
            m_doc.AppendFrame();
        m_view.OnInitialUpdate();
    }

    CDC& FrameDC(int i) { return *m_doc.GetFrameDC(i); }
    void PaintFrame(int i, const Grid& rows) {
        const CBitmap picture = MonoFromGrid(rows);
        m_doc.GetFrameBitmap(i)->SetBitmapBits(picture.GetByteSize(), picture.GetBits());
    }
    Grid FrameGrid(int i) { return GridFrom(*m_doc.GetFrameBitmap(i)); }
    Grid ComposeGrid() { return GridFrom(*m_view.m_pComposeBitmap, TINTS); }
    Grid WorkGrid() { return GridFrom(*m_view.m_pWorkBitmap); }

    CTavimoroDoc m_doc;
    CFakeViewHost m_host;
    CTavimoroView m_view{m_doc, m_host};
};
