// The frame workers: one queue, the range of prepared items not yet taken, under one lock;
// items are whole frames, so a lock per frame costs nothing worth counting. The calling
// thread works too, so it seldom sleeps and the threads started are one fewer than the cores.
#include "ParallelFrames.h"

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

int GetFrameWorkerCount() {
    int count = static_cast<int>(std::thread::hardware_concurrency());
    // A process held to fewer cores (taskset, a container's cpuset) gains nothing from
    // threads it cannot run at once.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        count = count > 0 ? std::min(count, CPU_COUNT(&set)) : CPU_COUNT(&set);
    return std::max(count, 1);
}

namespace {

class CFrameWorkers {
public:
    CFrameWorkers(std::size_t window, const CFrameSteps& steps)
        : m_steps(steps), m_window(window), m_done(window), m_errors(window) {}
    // Stops and joins the workers however the caller leaves, a throw included.
    ~CFrameWorkers() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bStop = true;
        }
        m_wake.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
    }
    CFrameWorkers(const CFrameWorkers&) = delete;
    CFrameWorkers& operator=(const CFrameWorkers&) = delete;

    // Threads for workers 1 to workers - 1; the calling thread is worker 0. A thread the
    // system will not start (a process limit) is done without: the calling thread works
    // through whatever the others do not take, alone if need be.
    void Start(int workers) {
        m_threads.reserve(static_cast<std::size_t>(workers));
        for (int worker = 1; worker < workers; ++worker) {
            try {
                m_threads.emplace_back([this, worker] { Serve(worker); });
            } catch (const std::system_error&) {
                break;
            }
        }
    }

    void Queue(std::size_t slot) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done[slot] = false;
            m_errors[slot] = nullptr;
            ++m_nQueued;
        }
        m_wake.notify_one();
    }

    // Waits for the slot's work, doing queued work meanwhile; its exception, if any, comes
    // out here.
    void Wait(std::size_t slot) {
        std::exception_ptr error;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            while (m_done[slot] == 0) {
                if (m_nTaken < m_nQueued)
                    Work(lock, 0);
                else
                    m_finished.wait(lock);
            }
            error = m_errors[slot];
        }
        if (error)
            std::rethrow_exception(error);
    }

private:
    void Serve(int worker) {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_bStop || m_nTaken < m_nQueued; });
            if (m_bStop)
                return;
            Work(lock, worker);
            lock.unlock();
            m_finished.notify_one();
            lock.lock();
        }
    }

    // The oldest item not yet taken, worked outside the lock.
    void Work(std::unique_lock<std::mutex>& lock, int worker) {
        const std::size_t slot = m_nTaken++ % m_window;
        lock.unlock();
        std::exception_ptr error;
        try {
            m_steps.m_work(slot, worker);
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        m_errors[slot] = error;
        m_done[slot] = 1;
    }

    const CFrameSteps& m_steps;
    const std::size_t m_window;
    std::mutex m_mutex;
    std::condition_variable m_wake;     // workers: an item is queued, or stop
    std::condition_variable m_finished; // the calling thread: an item is worked
    std::size_t m_nQueued = 0;          // items queued so far, in order
    std::size_t m_nTaken = 0;           // of those, items a worker has taken
    bool m_bStop = false;
    std::vector<char> m_done; // by slot: its work is over
    std::vector<std::exception_ptr> m_errors;
    std::vector<std::thread> m_threads;
};

bool RunSerially(std::size_t count, const CFrameSteps& steps) {
    for (std::size_t i = 0; i < count; ++i) {
        if (!steps.m_prepare(i, 0))
            break;
        steps.m_work(0, 0);
        if (!steps.m_finish(i, 0))
            return false;
    }
    return true;
}

} // namespace

bool RunFramesInOrder(std::size_t count, int workers, std::size_t window,
                      const CFrameSteps& steps) {
    if (workers <= 1 || window <= 1 || count <= 1)
        return RunSerially(count, steps);

    CFrameWorkers pool(window, steps);
    pool.Start(workers);
    std::size_t prepared = 0;
    std::size_t finished = 0;
    bool bInputEnded = false;
    for (;;) {
        // A slot is free again once the item window places before it is finished.
        while (!bInputEnded && prepared < count && prepared - finished < window) {
            const std::size_t slot = prepared % window;
            if (!steps.m_prepare(prepared, slot)) {
                bInputEnded = true;
                break;
            }
            pool.Queue(slot);
            ++prepared;
        }
        if (finished == prepared)
            return true;
        const std::size_t slot = finished % window;
        pool.Wait(slot);
        if (!steps.m_finish(finished, slot))
            return false;
        ++finished;
    }
}
