#include "WorkQueue.h"

CWorkQueue::CWorkQueue() : m_thread([this] { Run(); }) {}

CWorkQueue::~CWorkQueue() {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void CWorkQueue::Post(std::function<void()> job) {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void CWorkQueue::Drain() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_idle.wait(lock, [this] { return m_jobs.empty() && !m_bRunning; });
}

void CWorkQueue::Run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_bStop || !m_jobs.empty(); });
        if (m_jobs.empty())
            return; // stopping, nothing left
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_bRunning = true;
        lock.unlock();
        job();
        job = nullptr; // what the job held goes here, off the window's thread
        lock.lock();
        m_bRunning = false;
        if (m_jobs.empty())
            m_idle.notify_all();
    }
}
