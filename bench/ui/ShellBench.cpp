// The shell as a user meets it: start-up to the first painted canvas, and one pen drag step
// through the canvas widget — the mouse event in, the changed rectangle painted and flushed.
// Runs offscreen; the figures include Qt's painting, not the window system's.
#include "CanvasWidget.h"
#include "MainFrame.h"
#include "ShellDialogs.h"
#include "TavimoroApp.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void SendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

void BM_StartUpToFirstPaint(benchmark::State& state) {
    for (auto _ : state) {
        auto app = std::make_unique<CTavimoroApp>();
        app->InitInstance(QList<QByteArray>{});
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(app->GetCanvas().viewport()->grab().size());
        state.PauseTiming();
        app.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartUpToFirstPaint)->Unit(benchmark::kMillisecond);

// Storing the active frame into a memory of `entries` pictures of 1024 × 1024: the store and
// the panel's refresh of every thumbnail.
void BM_MemoryStoreRefresh(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    CTavimoroApp app;
    app.m_fnNewOptionDlg = [](int& w, int& h) {
        w = h = 1024;
        return true;
    };
    app.InitInstance(QList<QByteArray>{});
    app.OnFileNew();
    CTavimoroDoc& doc = app.GetDocument();
    doc.GetFrameDC(0)->Ellipse(100, 100, 900, 700);
    for (int i = 0; i < entries; ++i)
        doc.StoreInMemory(0);
    for (auto _ : state) {
        app.GetView().MemoryOperation(true, 0);
        state.PauseTiming();
        doc.RemoveMemory(entries);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MemoryStoreRefresh)->Arg(100)->Unit(benchmark::kMillisecond);

// A width-1 pen moved one picture pixel per step along a row; each step is the move event
// and the event-loop pass that paints and flushes the changed rectangle.
void BM_PenDragStep(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const int zoom = static_cast<int>(state.range(1));
    CTavimoroApp app;
    app.m_fnNewOptionDlg = [side](int& w, int& h) {
        w = h = side;
        return true;
    };
    app.InitInstance(QList<QByteArray>{});
    app.OnFileNew();
    app.GetMainFrame().resize(1600, 1200);
    app.GetMainFrame().show();
    (void)QTest::qWaitForWindowExposed(&app.GetMainFrame());
    CTavimoroView& view = app.GetView();
    view.SetZoom(zoom);
    QCoreApplication::processEvents();
    QWidget* viewport = app.GetCanvas().viewport();
    const auto client = [&](int x, int y) {
        const CRect r = view.ImageToClient({x, y, x + 1, y + 1});
        return QPoint(r.left, r.top);
    };
    // Somewhere in the middle of what the window shows.
    const CPoint origin = view.ClientToImage({viewport->width() / 4, viewport->height() / 2}, true);
    SendMouse(viewport, QEvent::MouseButtonPress, client(origin.x, origin.y), Qt::LeftButton,
              Qt::LeftButton);
    QCoreApplication::processEvents();
    int step = 0;
    for (auto _ : state) {
        const int x = origin.x + (step++ % 64);
        SendMouse(viewport, QEvent::MouseMove, client(x, origin.y), Qt::NoButton, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    SendMouse(viewport, QEvent::MouseButtonRelease, client(origin.x, origin.y), Qt::LeftButton,
              Qt::NoButton);
    app.GetDocument().SetModifiedFlag(false);
}
BENCHMARK(BM_PenDragStep)->Args({160, 2})->Args({1024, 4})->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    // Recovery copies too, so none left by a real session is offered here.
    qputenv("XDG_STATE_HOME", (config.path() + "/state").toUtf8());
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
