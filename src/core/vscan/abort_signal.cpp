#include "core/vscan/abort_signal.h"

#include <algorithm>
#include <chrono>

namespace bc::vscan {

void AbortSignal::abort()
{
    std::lock_guard lock(m_mutex);
    m_aborted = true;
    if (m_waker)
        m_waker();
    m_wake.notify_all();
}

bool AbortSignal::pause(int ms)
{
    std::unique_lock lock(m_mutex);
    return !m_wake.wait_for(lock, std::chrono::milliseconds(std::max(ms, 0)),
                            [this] { return m_aborted.load(); });
}

void AbortSignal::setWaker(std::function<void()> waker)
{
    std::lock_guard lock(m_mutex);
    m_waker = std::move(waker);
    // Aborted before the transfer started: wake it on its first wait.
    if (m_waker && m_aborted)
        m_waker();
}

} // namespace bc::vscan
