// The view driven through its mouse handlers, with points given in picture pixels.
#pragma once

#include "CommandIds.h"
#include "ViewFixture.h"

#include <initializer_list>

class CMouseTest : public CViewTest {
public:
    // The client point that lands on picture pixel (x, y).
    CPoint At(int x, int y) { return m_view.ImageToClient(CRect(x, y, x + 1, y + 1)).TopLeft(); }

    void Down(int x, int y, int button = 0) { m_view.OnButtonDown(At(x, y), button); }
    void Up(int x, int y, int button = 0) { m_view.OnButtonUp(At(x, y), button); }
    void Move(int x, int y, int button = 0) {
        m_view.OnMouseMove(At(x, y), button == 0 ? MK_LBUTTON : MK_RBUTTON);
    }
    void DblClk(int x, int y, int button = 0) { m_view.OnButtonDblClk(At(x, y), button); }
    // Press at the first point, move through the others, release at the last.
    void Drag(std::initializer_list<CPoint> path, int button = 0) {
        const CPoint* p = path.begin();
        Down(p->x, p->y, button);
        for (++p; p != path.end(); ++p)
            Move(p->x, p->y, button);
        const CPoint last = *(path.end() - 1);
        Up(last.x, last.y, button);
    }
    void Click(int x, int y, int button = 0) { Drag({{x, y}}, button); }

    void Tool(int tool) { m_view.OnCommand(ID_TOOL_SELECTION + tool); }
    bool CanUndo() { return m_view.IsCommandEnabled(ID_EDIT_UNDO); }

    // The picture drawn on a white surface of the frame's size by `draw`, as rows.
    template <class Draw>
    Grid Reference(Draw draw, bool bBlack = false) {
        CBitmap bitmap = WhiteMono(m_view.m_nWidth, m_view.m_nHeight);
        CDC dc;
        dc.SelectObject(&bitmap);
        if (bBlack)
            dc.FillSolidRect({0, 0, m_view.m_nWidth, m_view.m_nHeight}, CR_BLACK);
        draw(dc);
        dc.SelectObject(static_cast<CBitmap*>(nullptr));
        return GridFrom(bitmap);
    }
    void PaintBlack(int frame = 0) {
        FrameDC(frame).FillSolidRect({0, 0, m_view.m_nWidth, m_view.m_nHeight}, CR_BLACK);
    }
    static int CountBlack(const Grid& rows) {
        int n = 0;
        for (const auto& row : rows)
            for (char c : row)
                n += c == '#' ? 1 : 0;
        return n;
    }
    // The smallest rectangle holding every black pixel (right and bottom exclusive).
    static CRect BlackBounds(const Grid& rows) {
        CRect r(1 << 20, 1 << 20, -1, -1);
        for (int y = 0; y < static_cast<int>(rows.size()); ++y)
            for (int x = 0; x < static_cast<int>(rows[static_cast<std::size_t>(y)].size()); ++x)
                if (rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#')
                    r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1),
                         std::max(r.bottom, y + 1)};
        return r;
    }
};
