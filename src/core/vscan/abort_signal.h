#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace bc::vscan {

// The user's Stop as a job sees it. It reaches the job wherever it waits: between blocks
// of a file (the flag), inside a transfer (the waker the transfer leaves), and in a pause
// between polls (the condition variable).
class AbortSignal
{
public:
    // From any thread; every wait ends at once.
    void abort();
    bool isAborted() const { return m_aborted.load(); }
    const std::atomic<bool> *flag() const { return &m_aborted; }

    // Waits `ms`; false when aborted before or meanwhile.
    bool pause(int ms);

    // A running transfer leaves how to wake it (an empty function when it ends); abort()
    // calls it under the lock, so it never runs after the transfer has cleared it.
    void setWaker(std::function<void()> waker);

private:
    std::atomic<bool> m_aborted{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::function<void()> m_waker;
};

} // namespace bc::vscan
