// The stylus's pressure and the freehand pen's width: nothing changes unless the option is
// on; then the left button's stroke narrows with the pressure, segment by segment.
#include "MouseFixture.h"

#include <vector>

namespace {

struct CStylusPoint {
    int x;
    int y;
    double pressure;
};

class PenPressure : public CMouseTest {
protected:
    PenPressure() {
        Open(80, 40);
        m_view.m_nPenWidth = 9;
        m_view.m_nEraserSize = 7;
    }

    // The frame after a press, moves and release along `path` on a blank frame (black for
    // the eraser), each event after its point's pressure, as the canvas routes a stylus.
    Grid Stroke(const std::vector<CStylusPoint>& path, int button = 0) {
        FrameDC(0).FillSolidRect({0, 0, m_view.m_nWidth, m_view.m_nHeight},
                                 button == 0 ? CR_WHITE : CR_BLACK);
        for (std::size_t i = 0; i < path.size(); ++i) {
            m_view.SetPenPressure(path[i].pressure);
            if (i == 0)
                Down(path[i].x, path[i].y, button);
            else
                Move(path[i].x, path[i].y, button);
        }
        Up(path.back().x, path.back().y, button);
        m_view.SetPenPressure(1.0);
        return FrameGrid(0);
    }
    // The same points at the mouse's pressure.
    Grid MouseStroke(std::vector<CStylusPoint> path, int button = 0) {
        for (CStylusPoint& p : path)
            p.pressure = 1.0;
        return Stroke(path, button);
    }
    static int Thickness(const Grid& rows, int x, char ink = '#') {
        int n = 0;
        for (const auto& row : rows)
            n += row[static_cast<std::size_t>(x)] == ink ? 1 : 0;
        return n;
    }
};

const std::vector<CStylusPoint> WAVY = {
    {10, 20, 0.1}, {25, 12, 0.5}, {40, 28, 0.9}, {55, 15, 0.3}, {70, 20, 0.05}};

} // namespace

TEST_F(PenPressure, OffByDefaultAStylusStrokeIsTheMouseStroke) {
    ASSERT_FALSE(m_view.m_bPressureWidth);
    for (const int tool : {TOOL_PEN, TOOL_LINE, TOOL_RECTANGLE}) {
        Tool(tool);
        for (const int button : {0, 1})
            EXPECT_EQ(Stroke(WAVY, button), MouseStroke(WAVY, button))
                << "tool " << tool << ", button " << button;
    }
}

TEST_F(PenPressure, WithTheOptionALightStrokeIsThinnerThanAFirmOne) {
    const std::vector<CStylusPoint> line = {{10, 20, 0}, {70, 20, 0}};
    const Grid mouse = MouseStroke(line);
    m_view.m_bPressureWidth = true;

    auto at = [&](double pressure) {
        std::vector<CStylusPoint> path = line;
        for (CStylusPoint& p : path)
            p.pressure = pressure;
        return Stroke(path);
    };
    // Full pressure is the pen width; then round(pressure × width), never below one.
    EXPECT_EQ(at(1.0), mouse);
    EXPECT_EQ(Thickness(at(1.0), 40), 9);
    EXPECT_EQ(Thickness(at(0.5), 40), 5); // 4.5 rounds up
    EXPECT_EQ(Thickness(at(0.3), 40), 3);
    EXPECT_LT(CountBlack(at(0.3)), CountBlack(at(1.0)));

    // At a low pressure it is the pen of width one, first pixel included.
    const Grid light = at(0.04);
    m_view.m_bPressureWidth = false;
    m_view.m_nPenWidth = 1;
    EXPECT_EQ(light, MouseStroke(line));
    m_view.m_bPressureWidth = true;
    m_view.m_nPenWidth = 9;
    const Grid dot = Stroke({{30, 10, 0.01}});
    EXPECT_EQ(CountBlack(dot), 1);
    EXPECT_EQ(dot[10][30], '#');
}

TEST_F(PenPressure, EachSegmentTakesTheWidthOfItsEndPoint) {
    m_view.m_bPressureWidth = true;
    const Grid rows = Stroke({{10, 20, 0.1}, {40, 20, 0.1}, {70, 20, 1.0}, {70, 35, 0.3}});
    EXPECT_EQ(Thickness(rows, 25), 1);
    EXPECT_EQ(Thickness(rows, 55), 9);
    // The last segment, down from (70, 20), is three wide: nothing past x = 71 but the
    // round end of the wide one before it.
    EXPECT_EQ(rows[30][68], '.');
    EXPECT_EQ(rows[30][69], '#');
    EXPECT_EQ(rows[30][71], '#');
    EXPECT_EQ(rows[30][72], '.');
    // The thin start keeps its first pixel.
    EXPECT_EQ(rows[20][10], '#');
}

TEST_F(PenPressure, OnlyTheLeftButtonsFreehandStrokeFollowsPressure) {
    m_view.m_bPressureWidth = true;
    // The eraser keeps its size.
    EXPECT_EQ(Stroke(WAVY, 1), MouseStroke(WAVY, 1));
    EXPECT_EQ(Thickness(Stroke({{10, 20, 0.2}, {70, 20, 0.2}}, 1), 40, '.'), 7);
    // So do the shapes.
    for (const int tool : {TOOL_LINE, TOOL_RECTANGLE, TOOL_ELLIPSE}) {
        Tool(tool);
        EXPECT_EQ(Stroke(WAVY), MouseStroke(WAVY)) << "tool " << tool;
    }
}
