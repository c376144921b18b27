#include "files/keep/KeepWriter.h"

KeepWriter::~KeepWriter()
{
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
        waiting_.reset();
        abandon_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void KeepWriter::Post(Job job, bool abandonRunning)
{
    {
        const std::lock_guard lock(mutex_);
        waiting_ = std::move(job);
        if (abandonRunning && running_)
            abandon_ = true;
        if (!thread_.joinable())
            thread_ = std::thread([this] { Run(); });
    }
    changed_.notify_all();
}

void KeepWriter::Wait(bool abandon)
{
    std::unique_lock lock(mutex_);
    if (abandon) {
        waiting_.reset();
        abandon_ = running_;
    }
    changed_.wait(lock, [this] { return !running_ && !waiting_; });
}

bool KeepWriter::Idle() const
{
    const std::lock_guard lock(mutex_);
    return !running_ && !waiting_;
}

void KeepWriter::Run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stop_ || waiting_; });
        if (stop_)
            return;
        Job job = std::move(*waiting_);
        waiting_.reset();
        running_ = true;
        abandon_ = false;
        lock.unlock();
        const int error = job(abandon_);
        lock.lock();
        running_ = false;
        changed_.notify_all();
        // Told once idle, so that the window finds the writer free when it hears of it.
        lock.unlock();
        emit Done(error);
        lock.lock();
    }
}
