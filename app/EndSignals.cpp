/*
 * Turns SIGTERM, SIGINT and SIGHUP into the EndAsked signal on the event loop. The handler writes
 * one byte into a socket pair, and a notifier on the other end emits EndAsked. The constructor
 * creates the pair and installs the handler. The destructor puts back the default course and
 * closes the pair.
 */
#include "EndSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int END_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};
// [0] is written by the handler, [1] read by the event loop.
int g_fds[2] = {-1, -1};
volatile std::sig_atomic_t g_nReceived = 0;

// Runs at any instruction: only write, signal and raise.
void OnEndSignal(int signal) {
    // A second signal takes the default action and re-raises it, so the program ends at once.
    if (g_nReceived != 0) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    g_nReceived = 1;
    // The interrupted code may read errno, which write can change.
    const int saved = errno;
    const char byte = 1;
    (void)!::write(g_fds[0], &byte, 1);
    errno = saved;
}

} // namespace

CEndSignals::CEndSignals(QObject* parent) : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_fds) != 0)
        return; // the signals keep their default course
    m_pNotifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        // The socket is non-blocking, so this loop stops once it is empty. Several signals give
        // one EndAsked.
        while (::read(g_fds[1], bytes, sizeof bytes) > 0) {
        }
        emit EndAsked();
    });
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signal : END_SIGNALS) {
        struct sigaction previous {};
        ::sigaction(signal, nullptr, &previous);
        // A signal the program ignores (nohup) stays ignored.
        if (previous.sa_handler != SIG_IGN)
            ::sigaction(signal, &action, nullptr);
    }
}

CEndSignals::~CEndSignals() {
    if (!m_pNotifier)
        return;
    for (const int signal : END_SIGNALS) {
        struct sigaction current {};
        ::sigaction(signal, nullptr, &current);
        // Only our own handler is reset; a handler installed since then stays.
        if (current.sa_handler == OnEndSignal)
            std::signal(signal, SIG_DFL);
    }
    delete m_pNotifier;
    m_pNotifier = nullptr;
    ::close(g_fds[0]);
    ::close(g_fds[1]);
    g_fds[0] = g_fds[1] = -1;
}
