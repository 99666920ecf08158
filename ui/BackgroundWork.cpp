#include "BackgroundWork.h"

#include "ProgressDisplay.h"

#include <QEventLoop>
#include <QTimer>

#include <exception>
#include <thread>

namespace {

// How often the window is brought up to date while the work runs.
constexpr int POLL_MS = 20;

} // namespace

bool RunInBackground(QWidget* parent, const QString& text, std::atomic<bool>& cancel,
                     const std::function<int()>& progress, const std::function<void()>& work) {
    std::atomic<bool> bDone{false};
    std::exception_ptr failure;
    std::thread thread([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        bDone.store(true);
    });
    bool bCancelled = false;
    {
        CProgressDisplay display(parent, text);
        while (!bDone.load()) {
            if (!display.Step(progress(), 1000)) {
                cancel.store(true);
                bCancelled = true;
                break;
            }
            // Until the display shows, what the user types or clicks waits; once it shows,
            // it keeps the window from them.
            QEventLoop wait;
            QTimer::singleShot(POLL_MS, &wait, &QEventLoop::quit);
            wait.exec(display.IsShown() ? QEventLoop::AllEvents
                                        : QEventLoop::ExcludeUserInputEvents);
        }
    }
    thread.join();
    if (failure)
        std::rethrow_exception(failure);
    return !bCancelled;
}
