#include "files/keep/KeepWriter.h"

#include <cerrno>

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

void KeepWriter::Reserve(QSize size) { Post({Job::Reserve, size, {}, 0}, false); }

void KeepWriter::Write(const KeptInfo& info, std::uint64_t revision)
{
    Post({Job::Write, {}, info, revision}, false);
}

void KeepWriter::Remove() { Post({Job::Remove, {}, {}, 0}, true); }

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
        const Job job = std::move(*waiting_);
        waiting_.reset();
        running_ = true;
        abandon_ = false;
        lock.unlock();
        const int error = Do(job);
        lock.lock();
        running_ = false;
        // Told once idle, so that the window finds the writer free when it hears of it, and
        // before a wait ends, so that the news is there when it does. The window hears of it
        // through its event queue only, never under this lock.
        emit Done(error);
        changed_.notify_all();
    }
}

int KeepWriter::Do(const Job& job)
{
    switch (job.kind) {
    case Job::Reserve:
        return mirror_.Reserve(job.size) ? 0 : ENOMEM;
    case Job::Write:
        return WriteFrom(mirror_.Image(), job.info, job.revision, &abandon_);
    case Job::Remove:
        slot_.RemoveCopy();
        written_ = None;
        for (Slot& slot : adopted_)
            slot.Remove();
        adopted_.clear();
        return 0;
    }
    return 0;
}

int KeepWriter::WriteFrom(const QImage& pixels, const KeptInfo& info, std::uint64_t revision,
                          const std::atomic<bool>* abandon)
{
    int error = 0;
    if (!slot_.IsHeld())
        slot_ = Slot::Create(error);
    if (!slot_.IsHeld())
        return error ? error : EIO;
    if ((error = slot_.Write(pixels, info, abandon)))
        return error;
    written_ = revision;
    // The slots brought back are in the window's own copy now.
    for (Slot& slot : adopted_)
        slot.Remove();
    adopted_.clear();
    return 0;
}

int KeepWriter::WriteNow(const QImage& pixels, const KeptInfo& info, std::uint64_t revision)
{
    return WriteFrom(pixels, info, revision, nullptr);
}

void KeepWriter::RemoveAll()
{
    slot_.Remove();
    written_ = None;
    for (Slot& slot : adopted_)
        slot.Remove();
    adopted_.clear();
}

std::optional<std::uint64_t> KeepWriter::Written() const
{
    const std::uint64_t revision = written_;
    return revision == None ? std::nullopt : std::optional(revision);
}
