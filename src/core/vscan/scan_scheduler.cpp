/*
 * Runs scheduler passes on a thread of its own: the loop runs a pass, then sleeps for the
 * configured interval or until stop() wakes it. For the v2 and site protocol, a pass acts on only
 * the first state category that has tasks. It starts one upload, rescan or report, or it starts
 * hashing or site reports for every task that waits. The v3 pass hashes every new task and then
 * starts at most one request. Tasks are claimed through transition(), so a task whose state
 * changed meanwhile, for example through Stop, is skipped.
 */
#include "core/vscan/scan_scheduler.h"

#include "core/vscan/scan_events.h"
#include "core/vscan/task_list.h"

#include <algorithm>
#include <iterator>

namespace bc::vscan {

ScanScheduler::ScanScheduler(ScanTaskList *list) : m_list(list) {}

ScanScheduler::~ScanScheduler()
{
    stop();
}

void ScanScheduler::start()
{
    // Calling start() while the thread runs does nothing. After stop() has joined, the thread is
    // no longer joinable, so start() can run again.
    if (m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = false;
    }
    m_thread = std::thread([this] { loop(); });
}

void ScanScheduler::stop()
{
    {
        std::lock_guard lock(m_mutex);
        // The flag is set under the mutex before the notify, so the loop cannot miss it between
        // checking its predicate and waiting.
        m_stopping = true;
    }
    m_wake.notify_all();
    // Calling stop() without start(), or a second time, only sets the flag. The destructor calls
    // it, so the thread never outlives the scheduler.
    if (m_thread.joinable())
        m_thread.join();
}

void ScanScheduler::loop()
{
    // The interval is read once, when the thread starts.
    const auto interval = std::chrono::milliseconds(m_list->context().timings.passIntervalMs);
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        // The lock is released during the pass so that stop() can set the flag without waiting;
        // stop() then waits in join().
        lock.unlock();
        runPass();
        lock.lock();
        // The predicate also covers a stop that arrived during the pass: the wait then returns at
        // once.
        m_wake.wait_for(lock, interval, [this] { return m_stopping; });
    }
}

void ScanScheduler::runPass()
{
    if (m_list->context().config.protocol == ServiceProtocol::ApiV3)
        return runV3Pass();
    ScanEvents *events = m_list->events();
    const StateCounts counts = m_list->countStates();
    const auto count = [&](ScanState s) { return counts[size_t(s)]; };

    // With rescanPollEvery at 5, a poll at pass 0 resets the counter and the ++ makes it 1. Passes
    // 1 to 4 skip, and pass 5 polls again.
    if (count(ScanState::ReportAfterRescan) > 0 &&
        m_pass % m_list->context().timings.rescanPollEvery == 0) {
        if (const ScanTaskPtr task = m_list->firstFor(ScanState::ReportAfterRescan)) {
            m_list->checkRescan(task);
            emit events->refresh(0);
            m_pass = 0;
        }
    }
    ++m_pass;

    if (!m_list->quotaNotExceeded())
        return;
    // While any task needs an upload, this chain starts no hashing, rescan or report.
    if (count(ScanState::ScanNeed) > 0) {
        if (const ScanTaskPtr task = m_list->firstFor(ScanState::ScanNeed);
            task && task->transition(ScanState::ScanNeed, ScanState::WebRequest)) {
            emit events->refresh(1);
            m_list->sendFile(task);
        }
    } else if (count(ScanState::RescanNeed) > 0) {
        if (const ScanTaskPtr task = m_list->firstFor(ScanState::RescanNeed);
            task && task->transition(ScanState::RescanNeed, ScanState::RescanRequest)) {
            emit events->refresh(0);
            m_list->sendFile(task);
        }
    } else if (count(ScanState::ReportAfterScan) > 0) {
        if (const ScanTaskPtr task = m_list->firstFor(ScanState::ReportAfterScan)) {
            emit events->refresh(0);
            if (task->transition(ScanState::ReportAfterScan, ScanState::Report) &&
                !m_list->sendRequest(task))
                task->setState(ScanState::Error); // no MD5 to ask by
        }
    } else if (count(ScanState::None) > 0) {
        // Every task in None starts hashing in the same pass.
        for (const ScanTaskPtr &task : m_list->allFor(ScanState::None)) {
            if (!task->transition(ScanState::None, ScanState::GettingHash))
                continue;
            emit events->refresh(0);
            m_list->startHash(task, HashChoice{});
        }
    } else if (count(ScanState::HaveHash) > 0) {
        for (const ScanTaskPtr &task : m_list->allFor(ScanState::HaveHash)) {
            if (!task->transition(ScanState::HaveHash, ScanState::ReportAsSite))
                continue;
            emit events->refresh(0);
            m_list->startSiteReport(task);
        }
    }
}

void ScanScheduler::runV3Pass()
{
    ScanEvents *events = m_list->events();
    ++m_pass;
    // Hashing sends nothing: it never waits for the quota.
    for (const ScanTaskPtr &task : m_list->allFor(ScanState::None)) {
        if (!task->transition(ScanState::None, ScanState::GettingHash))
            continue;
        emit events->refresh(0);
        m_list->startHash(task, HashChoice{});
    }
    // Waiting for a request, most urgent first; each pass starts one.
    static constexpr ScanState kWaiting[] = {ScanState::ScanNeed, ScanState::RescanNeed,
                                             ScanState::ReportAfterScan, ScanState::HaveHash};
    // Paired index by index with kWaiting.
    static constexpr ScanState kStarted[] = {ScanState::WebRequest, ScanState::RescanRequest,
                                             ScanState::Report, ScanState::ReportAsSite};
    const StateCounts counts = m_list->countStates();
    // With nothing waiting, no notice is given, so a missing key is reported only when a request
    // would be sent.
    if (std::none_of(std::begin(kWaiting), std::end(kWaiting),
                     [&](ScanState s) { return counts[size_t(s)] > 0; }))
        return;
    if (!m_list->context().config.ownKey) {
        m_list->noticeOnce(ScanNotice::NoOwnKey);
        return;
    }
    if (m_list->keyRefused()) {
        // The same key would be refused again.
        bool moved = false;
        for (const ScanState waiting : kWaiting)
            for (const ScanTaskPtr &task : m_list->allFor(waiting))
                moved = task->transition(waiting, ScanState::Error) || moved;
        if (moved)
            emit events->refresh(0);
        return;
    }
    if (!m_list->quotaNotExceeded())
        return;
    // When a task is claimed concurrently, its transition fails and the next category is tried.
    for (size_t i = 0; i < std::size(kWaiting); ++i) {
        const ScanTaskPtr task = m_list->firstFor(kWaiting[i]);
        if (!task || !task->transition(kWaiting[i], kStarted[i]))
            continue;
        // Only an upload sends 1, "an upload is about to start".
        emit events->refresh(kStarted[i] == ScanState::WebRequest ? 1 : 0);
        m_list->startV3Job(task);
        return;
    }
}

} // namespace bc::vscan
