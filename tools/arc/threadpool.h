// A fixed set of worker threads running queued jobs; compression and
// decompression of independent blocks keep every core busy.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace arc {

class ThreadPool
{
public:
    explicit ThreadPool(unsigned threads)
    {
        // Zero threads means one worker.
        if (threads == 0)
            threads = 1;
        for (unsigned i = 0; i < threads; ++i)
            workers_.emplace_back([this] { run(); });
    }
    // Workers leave only once the queue is empty, so jobs still queued run before the destructor
    // returns.
    ~ThreadPool()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread &t : workers_)
            t.join();
    }
    ThreadPool(const ThreadPool &) = delete;
    ThreadPool &operator=(const ThreadPool &) = delete;

    unsigned size() const { return static_cast<unsigned>(workers_.size()); }

    template <class F> auto submit(F job) -> std::future<decltype(job())>
    {
        // packaged_task is move-only, while std::function needs a copyable callable, so the task
        // is held through a shared_ptr; a job's exception reaches its future.
        auto task = std::make_shared<std::packaged_task<decltype(job())()>>(std::move(job));
        auto result = task->get_future();
        {
            std::lock_guard lock(mutex_);
            queue_.emplace_back([task] { (*task)(); });
        }
        wake_.notify_one();
        return result;
    }

    static unsigned defaultThreads()
    {
        const unsigned n = std::thread::hardware_concurrency();
        // hardware_concurrency gives 0 when it cannot tell; two threads are used then.
        return n == 0 ? 2 : n;
    }

private:
    void run()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                // The queue can be empty here only when stopping.
                if (queue_.empty())
                    return;
                job = std::move(queue_.front());
                queue_.pop_front();
            }
            // The job runs outside the lock, so other workers can take jobs meanwhile.
            job();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    std::vector<std::thread> workers_;
    bool stopping_ = false;
};

} // namespace arc
