// The tool engine's entry points: OnToolDown, OnToolDrag, OnToolUp and CancelTool, which
// hand each mouse event to the active tool, and InkColour and InkWidth, the ink of a button.
//
// The routing calls them in a fixed order the tools rely on:
//   1. press without the capture: OnToolDown, OnToolDrag at the same point, capture taken;
//   2. press with the capture: the polyline's next vertex, or CancelTool for any other tool;
//   3. move with the capture: OnToolDrag;
//   4. release with the capture: OnToolUp, except for the polyline, which goes on;
//   5. double-click with the capture: OnToolUp, and a polyline ends.
// The rectangular selection and the floating selection (tools 0 and 10) are one tool here,
// in SelectionMouse.cpp.
#include "PenPressure.h"
#include "TavimoroView.h"

COLORREF CTavimoroView::InkColour(int button) const {
    return button == 0 ? m_crPrimary : m_crSecondary;
}

int CTavimoroView::InkWidth(int button) const {
    return button == 0 ? m_nPenWidth : m_nEraserSize;
}

void CTavimoroView::OnToolDown(CPoint point, int button) {
    const CPoint p = ClientToImage(point, false);
    const COLORREF colour = InkColour(button);
    const int width = InkWidth(button);
    switch (m_nTool) {
    case TOOL_SELECTION:
    case TOOL_FLOATING:
        SelectionDown(point);
        break;
    case TOOL_PEN:
        // Only the left button's freehand stroke follows the stylus; the eraser keeps its
        // size, and so do the shapes.
        PenDown(p, colour,
                m_bPressureWidth && button == 0 ? PressureWidth(width, m_dPressure) : width);
        break;
    case TOOL_FILL:
        FillDown(p, colour);
        break;
    case TOOL_LINE:
    case TOOL_RECTANGLE:
    case TOOL_FILLED_RECTANGLE:
    case TOOL_ELLIPSE:
    case TOOL_FILLED_ELLIPSE:
    case TOOL_PARALLEL_LINES:
        ShapeDown(point, colour, width);
        break;
    case TOOL_POLYLINE:
        if (m_bPolyActive) {
            CommitPolySegment();
        } else {
            ShapeDown(point, colour, width);
            m_bPolyActive = true;
        }
        break;
    default:
        break;
    }
}

void CTavimoroView::OnToolDrag(CPoint point, int button) {
    const CPoint p = ClientToImage(point, false);
    switch (m_nTool) {
    case TOOL_SELECTION:
    case TOOL_FLOATING:
        SelectionDrag(point);
        break;
    case TOOL_PEN:
        PenDrag(p, button);
        break;
    case TOOL_LINE:
    case TOOL_RECTANGLE:
    case TOOL_FILLED_RECTANGLE:
    case TOOL_PARALLEL_LINES:
        ShapeDrag(p);
        break;
    case TOOL_ELLIPSE:
    case TOOL_FILLED_ELLIPSE:
        EllipseDrag(p);
        break;
    case TOOL_POLYLINE:
        PolylineDrag(point);
        break;
    default:
        break;
    }
}

void CTavimoroView::OnToolUp(CPoint /*point*/, int button) {
    switch (m_nTool) {
    case TOOL_SELECTION:
    case TOOL_FLOATING:
        SelectionUp();
        break;
    case TOOL_PEN:
        PenUp();
        break;
    case TOOL_FILL:
        m_nUndoTop = m_nUndoPos;
        break;
    case TOOL_LINE:
    case TOOL_POLYLINE:
    case TOOL_PARALLEL_LINES:
        LineUp(button);
        break;
    case TOOL_RECTANGLE:
    case TOOL_FILLED_RECTANGLE:
    case TOOL_ELLIPSE:
    case TOOL_FILLED_ELLIPSE:
        BoxShapeUp();
        break;
    default:
        break;
    }
}

// What the pen drew so far stays, and so do a polyline's finished segments; a pending shape
// is dropped with its preview. Nothing is recorded: the picture kept in the undo slot at the
// press is simply overwritten by the next action.
void CTavimoroView::CancelTool() {
    switch (m_nTool) {
    case TOOL_PEN:
        if (m_nStrokeSaved != 0) {
            if (CDC* pFrame = GetActiveFrameDC())
                pFrame->RestoreDC(m_nStrokeSaved);
            m_nStrokeSaved = 0;
            NoteFrameChanged();
        }
        m_penStroke.DeleteObject();
        break;
    case TOOL_FLOATING:
        m_ptEnd = CPoint(0, 0);
        break;
    case TOOL_LINE:
    case TOOL_POLYLINE:
    case TOOL_RECTANGLE:
    case TOOL_FILLED_RECTANGLE:
    case TOOL_ELLIPSE:
    case TOOL_FILLED_ELLIPSE:
    case TOOL_PARALLEL_LINES:
        m_nPreviewWidth = -1;
        m_bPolyActive = false;
        // The next parallel line must pass through its own press point, not this one's.
        m_dIntercept = 0.0;
        break;
    default:
        break;
    }
    ComposeCanvas();
    PresentCanvas();
}
