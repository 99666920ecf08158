// The canvas widget's selection outline, read back from what it paints: red over white and
// cyan over black by inversion, following a rotate drag without the picture changing. A
// stylus draws as the mouse does, its eraser end as the right button.
#include "CanvasWidget.h"
#include "CommandIds.h"
#include "MainFrame.h"

#include <QApplication>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QTest>

#include <cstdint>
#include <vector>

namespace {

struct CCanvasFixture {
    CCanvasFixture() {
        m_doc.OnNewDocument();
        m_pCanvas = new CCanvasWidget(m_doc, m_frame, &m_frame);
        m_frame.setCentralWidget(m_pCanvas);
        m_frame.AttachView(&View());
        View().OnInitialUpdate();
        m_frame.resize(1400, 1000);
    }
    CTavimoroView& View() { return m_pCanvas->GetView(); }
    // Client point of picture pixel (x, y)'s top-left corner.
    CPoint At(int x, int y) { return View().ImageToClient(CRect(x, y, x + 1, y + 1)).TopLeft(); }
    QColor Shown(const QImage& image, CPoint p) { return image.pixelColor(p.x, p.y); }
    QImage Grab() { return m_pCanvas->viewport()->grab().toImage(); }

    // A stylus event handed to the window as the window system hands it, at picture pixel
    // `at`. True when the canvas took it: only then does Qt not also make mouse events of it.
    bool Tablet(const QPointingDevice& device, QEvent::Type type, CPoint at, double pressure,
                Qt::MouseButton button, Qt::MouseButtons buttons) {
        const CPoint p = At(at.x, at.y);
        const QPointF local = m_pCanvas->viewport()->mapTo(&m_frame, QPointF(p.x, p.y));
        QTabletEvent event(type, &device, local, m_frame.mapToGlobal(local), pressure, 0, 0, 0, 0,
                           0, Qt::NoModifier, button, buttons);
        // Far apart, so no two presses pair into a double-click unless asked.
        m_nTime += m_nTimeStep;
        event.setTimestamp(m_nTime);
        QApplication::sendEvent(m_frame.windowHandle(), &event);
        return event.isAccepted();
    }
    void Mouse(QEvent::Type type, CPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        const CPoint p = At(at.x, at.y);
        QWidget* viewport = m_pCanvas->viewport();
        QMouseEvent event(type, QPointF(p.x, p.y), viewport->mapToGlobal(QPointF(p.x, p.y)), button,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }
    // A press at the first point, moves through the others with their pressures, a release.
    void StylusStroke(const QPointingDevice& device, const std::vector<CPoint>& path,
                      const std::vector<double>& pressure,
                      Qt::MouseButton button = Qt::LeftButton) {
        QVERIFY(Tablet(device, QEvent::TabletPress, path[0], pressure[0], button, button));
        for (std::size_t i = 1; i < path.size(); ++i)
            QVERIFY(Tablet(device, QEvent::TabletMove, path[i], pressure[i], Qt::NoButton, button));
        QVERIFY(Tablet(device, QEvent::TabletRelease, path.back(), 0.0, button, Qt::NoButton));
    }
    void MouseStroke(const std::vector<CPoint>& path, Qt::MouseButton button) {
        Mouse(QEvent::MouseButtonPress, path[0], button, button);
        for (std::size_t i = 1; i < path.size(); ++i)
            Mouse(QEvent::MouseMove, path[i], Qt::NoButton, button);
        Mouse(QEvent::MouseButtonRelease, path.back(), button, Qt::NoButton);
    }
    // Frame 0's pixels, then the frame filled with `blank` for the next gesture.
    std::vector<std::uint8_t> TakeFrame(COLORREF blank = CR_WHITE) {
        const CBitmap& bitmap = *m_doc.GetFrameBitmap(0);
        std::vector<std::uint8_t> bits(bitmap.GetBits(), bitmap.GetBits() + bitmap.GetByteSize());
        m_doc.GetFrameDC(0)->FillSolidRect({0, 0, 160, 120}, blank);
        return bits;
    }
    int CountFrame(COLORREF colour) {
        int n = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x)
                n += m_doc.GetFrameDC(0)->GetPixel(x, y) == colour ? 1 : 0;
        return n;
    }

    CTavimoroDoc m_doc;
    CMainFrame m_frame;
    CCanvasWidget* m_pCanvas = nullptr;
    quint64 m_nTime = 0;
    quint64 m_nTimeStep = 10000;
    const QPointingDevice m_stylus{"stylus",
                                   1001,
                                   QInputDevice::DeviceType::Stylus,
                                   QPointingDevice::PointerType::Pen,
                                   QInputDevice::Capability::Position |
                                       QInputDevice::Capability::Pressure,
                                   1,
                                   3};
    const QPointingDevice m_eraser{"eraser",
                                   1002,
                                   QInputDevice::DeviceType::Stylus,
                                   QPointingDevice::PointerType::Eraser,
                                   QInputDevice::Capability::Position |
                                       QInputDevice::Capability::Pressure,
                                   1,
                                   3};
};

const std::vector<CPoint> STROKE = {{20, 30}, {50, 45}, {90, 40}, {120, 80}};
const std::vector<double> PRESSURES = {0.2, 0.6, 0.1, 0.9};

} // namespace

class CCanvasWidgetTest : public QObject {
    Q_OBJECT

private slots:
    void outlineInvertsAndFollowsARotateDrag() {
        CCanvasFixture f;
        f.m_frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.m_frame));
        CTavimoroView& v = f.View();
        // Black below row 60, white above.
        f.m_doc.GetFrameDC(0)->FillSolidRect({0, 60, 160, 120}, CR_BLACK);
        v.OnCommand(ID_SELMODE_SCALE + SELMODE_ROTATE);
        v.OnCommand(ID_TOOL_SELECTION);
        v.OnButtonDown(f.At(40, 40), 0);
        v.OnMouseMove(f.At(120, 80), MK_LBUTTON);
        v.OnButtonUp(f.At(120, 80), 0);
        QCOMPARE(v.m_nTool, TOOL_FLOATING);

        QImage shown = f.Grab();
        // The top edge over white, the bottom edge over black; the middles of both, away
        // from the handles.
        QCOMPARE(f.Shown(shown, f.At(80, 40)), QColor(255, 0, 0));
        QCOMPARE(f.Shown(shown, f.At(80, 80)), QColor(0, 255, 255));
        QCOMPARE(f.Shown(shown, f.At(80, 50)), QColor(Qt::white));

        // A turn: the old outline is gone, the new one shows, the picture is as it was.
        v.OnButtonDown(f.At(120, 80), 0);
        v.OnMouseMove(f.At(110, 95), MK_LBUTTON);
        shown = f.Grab();
        QCOMPARE(f.Shown(shown, f.At(80, 40)), QColor(Qt::white));
        QCOMPARE(f.Shown(shown, f.At(80, 80)), QColor(Qt::black));
        CSelOutline outline;
        QVERIFY(v.GetSelOutline(outline));
        // Up and left of the top-left corner: inside its handle, off both edges.
        const CPoint handle(outline.ptCorner[0].x - 3, outline.ptCorner[0].y - 3);
        QCOMPARE(f.Shown(shown, handle), QColor(255, 0, 0));
        v.OnButtonUp(f.At(110, 95), 0);
    }

    // In the scale modes every step presents the picture again with the outline over it.
    void outlineFollowsAScaleDrag() {
        CCanvasFixture f;
        f.m_frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.m_frame));
        CTavimoroView& v = f.View();
        v.OnCommand(ID_TOOL_SELECTION);
        v.OnButtonDown(f.At(40, 40), 0);
        v.OnMouseMove(f.At(120, 80), MK_LBUTTON);
        v.OnButtonUp(f.At(120, 80), 0);
        v.OnButtonDown(f.At(80, 80), 0); // the bottom edge's handle
        v.OnMouseMove(f.At(80, 100), MK_LBUTTON);
        const QImage shown = f.Grab();
        QCOMPARE(f.Shown(shown, f.At(60, 80)), QColor(Qt::white));
        // A rectangle's border runs along its own outermost pixels.
        const CPoint bottom(f.At(60, 100).x, f.At(60, 100).y - 1);
        QCOMPARE(f.Shown(shown, bottom), QColor(255, 0, 0));
        QCOMPARE(f.Shown(shown, f.At(60, 40)), QColor(255, 0, 0));
        v.OnButtonUp(f.At(80, 100), 0);
    }

    // The option off, the stylus's pressure changes nothing: the same points give the mouse's
    // pixels, for the pen and a shape alike.
    void stylusDrawsTheMousesPixels() {
        CCanvasFixture f;
        f.m_frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.m_frame));
        f.View().m_nPenWidth = 6;
        for (const int tool : {ID_TOOL_SELECTION + TOOL_PEN, ID_TOOL_SELECTION + TOOL_LINE}) {
            f.View().OnCommand(tool);
            f.MouseStroke(STROKE, Qt::LeftButton);
            QVERIFY(f.CountFrame(CR_BLACK) > 0);
            const auto mouse = f.TakeFrame();
            f.StylusStroke(f.m_stylus, STROKE, PRESSURES);
            QVERIFY(!f.m_pCanvas->HasCapture());
            QCOMPARE(f.TakeFrame(), mouse);
        }
    }

    // The eraser end draws as the right button: the secondary colour at the eraser size.
    void eraserEndPaintsWithTheRightButtonsInk() {
        CCanvasFixture f;
        f.m_frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.m_frame));
        f.TakeFrame(CR_BLACK);
        f.MouseStroke(STROKE, Qt::RightButton);
        QVERIFY(f.CountFrame(CR_WHITE) > 0);
        const auto mouse = f.TakeFrame(CR_BLACK);
        f.StylusStroke(f.m_eraser, STROKE, PRESSURES);
        QCOMPARE(f.TakeFrame(CR_BLACK), mouse);
    }

    // With the option on the stylus's pressure narrows the pen; the mouse's next click and
    // stroke are at full width again.
    void pressureReachesThePenAndTheMouseRestoresIt() {
        CCanvasFixture f;
        f.m_frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.m_frame));
        f.View().m_nPenWidth = 8;
        f.View().m_bPressureWidth = true;
        const auto mouseGestures = [&] {
            f.MouseStroke({{140, 20}}, Qt::LeftButton);
            f.MouseStroke(STROKE, Qt::LeftButton);
        };
        mouseGestures();
        const int full = f.CountFrame(CR_BLACK);
        const auto mouse = f.TakeFrame();
        f.StylusStroke(f.m_stylus, STROKE, {0.25, 0.25, 0.25, 0.25});
        QVERIFY(f.CountFrame(CR_BLACK) > 0);
        QVERIFY(f.CountFrame(CR_BLACK) < full / 2);
        f.TakeFrame();
        mouseGestures();
        QCOMPARE(f.TakeFrame(), mouse);
    }

    // No mouse double-click follows an accepted stylus press: the canvas pairs the presses
    // itself, so a polyline ends as the mouse ends it.
    void stylusDoubleClickEndsAPolyline() {
        CCanvasFixture f;
        f.m_frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.m_frame));
        f.View().OnCommand(ID_TOOL_SELECTION + TOOL_POLYLINE);
        const CPoint a(20, 30), b(100, 70), c(60, 100);
        f.MouseStroke({a}, Qt::LeftButton);
        f.MouseStroke({b}, Qt::LeftButton);
        f.Mouse(QEvent::MouseButtonPress, c, Qt::LeftButton, Qt::LeftButton);
        f.Mouse(QEvent::MouseButtonRelease, c, Qt::LeftButton, Qt::NoButton);
        f.Mouse(QEvent::MouseButtonPress, c, Qt::LeftButton, Qt::LeftButton);
        f.Mouse(QEvent::MouseButtonDblClick, c, Qt::LeftButton, Qt::LeftButton);
        f.Mouse(QEvent::MouseButtonRelease, c, Qt::LeftButton, Qt::NoButton);
        QVERIFY(!f.View().m_bPolyActive);
        QVERIFY(f.CountFrame(CR_BLACK) > 0);
        const auto mouse = f.TakeFrame();

        const std::vector<double> light = {0.5};
        f.StylusStroke(f.m_stylus, {a}, light);
        f.StylusStroke(f.m_stylus, {b}, light);
        // Quick presses from here on: the third is too far from the second to pair.
        f.m_nTimeStep = 100;
        f.StylusStroke(f.m_stylus, {c}, light);
        QVERIFY(f.View().m_bPolyActive);
        f.StylusStroke(f.m_stylus, {c}, light);
        QVERIFY(!f.View().m_bPolyActive);
        QVERIFY(!f.m_pCanvas->HasCapture());
        QCOMPARE(f.TakeFrame(), mouse);
    }
};

QTEST_MAIN(CCanvasWidgetTest)
#include "CanvasWidgetTest.moc"
