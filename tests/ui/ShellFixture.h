// A main frame with a real canvas and view on a fresh animation, put together the way the
// application does it, offscreen.
#pragma once

#include "CanvasWidget.h"
#include "FrameStrip.h"
#include "MainFrame.h"
#include "TavimoroView.h"

#include <QTest>

struct CShellFixture {
    explicit CShellFixture(int frames = 1, CSize size = {160, 120}) {
        m_doc.SetAnimSize(size.cx, size.cy);
        m_doc.OnNewDocument();
        for (int i = 1; i < frames; ++i)
            m_doc.AppendFrame();
        m_doc.SetModifiedFlag(false);
        m_pCanvas = new CCanvasWidget(m_doc, m_frame, &m_frame);
        m_frame.setCentralWidget(m_pCanvas);
        m_frame.AttachView(&View());
        View().OnInitialUpdate();
        m_frame.resize(1000, 800);
    }

    // Keys need an active window with the focus on the canvas.
    bool Show() {
        m_frame.show();
        m_frame.activateWindow();
        m_pCanvas->setFocus();
        return QTest::qWaitForWindowActive(&m_frame);
    }

    CTavimoroView& View() { return m_pCanvas->GetView(); }
    CFrameStripList& Strip() { return *m_frame.GetFrameStrip()->GetList(); }

    CTavimoroDoc m_doc;
    CMainFrame m_frame;
    CCanvasWidget* m_pCanvas = nullptr;
};
