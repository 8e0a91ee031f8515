#include "ComputePool.h"

#include <algorithm>
#include <chrono>

namespace {
constexpr std::chrono::microseconds kSpin{50};
} // namespace

TComputePool::TComputePool(std::size_t threads)
{
    for (std::size_t i = 0; i < std::max<std::size_t>(threads, 1); ++i)
        threads_.emplace_back([this] { Work(); });
}

TComputePool::~TComputePool() { Shutdown(); }

void TComputePool::Post(std::function<void()> task)
{
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        queued_.store(tasks_.size(), std::memory_order_release);
        wake = sleeping_ > 0;
    }
    if (wake)
        wake_.notify_one();
}

void TComputePool::Shutdown()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_)
        if (t.joinable())
            t.join();
}

void TComputePool::Work()
{
    while (true) {
        std::function<void()> task;
        // A thread that just finished looks a little longer for the next
        // task before it sleeps: on a kept-alive connection the next request
        // follows within tens of microseconds, and a sleeping thread costs a
        // wake-up each time.
        const auto until = std::chrono::steady_clock::now() + kSpin;
        while (queued_.load(std::memory_order_acquire) == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        {
            std::unique_lock lock(mutex_);
            ++sleeping_;
            wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            --sleeping_;
            if (tasks_.empty())
                return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
            queued_.store(tasks_.size(), std::memory_order_release);
        }
        task();
    }
}
