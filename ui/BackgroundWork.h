// Work that may take a while and must not hold the window: it runs on a thread of its own
// while this one keeps the window painted, and after a moment a window-modal progress display
// with Cancel shows how far it has come.
#pragma once

#include <QString>

#include <atomic>
#include <functional>

class QWidget;

// Runs work and waits for it, asking progress (0 to 1000) now and then. false when the user
// cancelled: cancel was then set, and work has ended all the same (it must watch cancel to
// end soon). An exception work throws is thrown here.
bool RunInBackground(QWidget* parent, const QString& text, std::atomic<bool>& cancel,
                     const std::function<int()>& progress, const std::function<void()>& work);
