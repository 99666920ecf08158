// One background thread that runs jobs in the order they were posted: file work that must
// not hold up the window (the recovery copies).
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class CWorkQueue {
public:
    CWorkQueue();
    // Runs the jobs still waiting, then ends the thread.
    ~CWorkQueue();
    CWorkQueue(const CWorkQueue&) = delete;
    CWorkQueue& operator=(const CWorkQueue&) = delete;

    void Post(std::function<void()> job);
    // Returns once every job posted before it has run.
    void Drain();

private:
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_jobs;
    bool m_bRunning = false; // a job is running
    bool m_bStop = false;
    std::thread m_thread;
};
