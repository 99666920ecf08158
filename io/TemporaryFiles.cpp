// The signal side of the safe writer: a fixed table of names, read by a handler that may run
// at any instruction, so it only calls unlink, sigaction and raise.
#include "TemporaryFiles.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace {

constexpr int SLOTS = 16;
constexpr int SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

struct CSlot {
    std::atomic<bool> m_bUsed{false};
    char m_szPath[PATH_MAX];
};

CSlot g_slots[SLOTS];
std::mutex g_mutex; // between threads that register; the handler takes no lock
struct sigaction g_previous[sizeof SIGNALS / sizeof SIGNALS[0]];

void OnSignal(int signal) {
    for (CSlot& slot : g_slots)
        if (slot.m_bUsed.load(std::memory_order_acquire))
            ::unlink(slot.m_szPath);
    // Then whatever the signal did before: by default end the program.
    for (std::size_t i = 0; i < sizeof SIGNALS / sizeof SIGNALS[0]; ++i)
        if (SIGNALS[i] == signal)
            ::sigaction(signal, &g_previous[i], nullptr);
    ::raise(signal);
}

void InstallHandlers() {
    for (std::size_t i = 0; i < sizeof SIGNALS / sizeof SIGNALS[0]; ++i) {
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        for (int other : SIGNALS)
            sigaddset(&action.sa_mask, other);
        ::sigaction(SIGNALS[i], nullptr, &g_previous[i]);
        // A signal the program ignores (nohup) stays ignored.
        if (g_previous[i].sa_handler != SIG_IGN)
            ::sigaction(SIGNALS[i], &action, nullptr);
    }
}

} // namespace

int RegisterTemporaryFile(const char* path) {
    static std::once_flag installed;
    std::call_once(installed, InstallHandlers);
    const std::size_t length = std::strlen(path);
    if (length >= PATH_MAX)
        return -1;
    const std::lock_guard<std::mutex> lock(g_mutex);
    for (int i = 0; i < SLOTS; ++i)
        if (!g_slots[i].m_bUsed.load(std::memory_order_relaxed)) {
            std::memcpy(g_slots[i].m_szPath, path, length + 1);
            g_slots[i].m_bUsed.store(true, std::memory_order_release);
            return i;
        }
    return -1;
}

void ForgetTemporaryFile(int slot) {
    if (slot < 0 || slot >= SLOTS)
        return;
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_slots[slot].m_bUsed.store(false, std::memory_order_release);
}
