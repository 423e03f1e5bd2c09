#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace bc::vscan {

class ScanTaskList;

// Drives every task of a list through its states: each pass recounts the states and
// starts the most urgent work the post quota allows, then sleeps. Rescans are polled on
// every fifth pass whatever the quota says.
class ScanScheduler
{
public:
    explicit ScanScheduler(ScanTaskList *list);
    // Ends the thread (see stop()).
    ~ScanScheduler();
    ScanScheduler(const ScanScheduler &) = delete;
    ScanScheduler &operator=(const ScanScheduler &) = delete;

    // Runs passes on an own thread until stop().
    void start();
    // Wakes the thread and waits for it to end; running jobs are the list's to end.
    void stop();
    bool isRunning() const { return m_thread.joinable(); }

    // One pass; tests drive passes themselves.
    void runPass();
    int passCounter() const { return m_pass; }

private:
    void loop();
    // The pass of API v3: every request waits for the quota, a missing or refused key
    // sends nothing.
    void runV3Pass();

    ScanTaskList *m_list;
    int m_pass = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
};

} // namespace bc::vscan
