// The canvas widget's selection outline, read back from what it paints: red over white and
// cyan over black by inversion, following a rotate drag without the picture changing.
#include "CanvasWidget.h"
#include "CommandIds.h"
#include "MainFrame.h"

#include <QTest>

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

    CTavimoroDoc m_doc;
    CMainFrame m_frame;
    CCanvasWidget* m_pCanvas = nullptr;
};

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
};

QTEST_MAIN(CCanvasWidgetTest)
#include "CanvasWidgetTest.moc"
