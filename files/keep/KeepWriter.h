#pragma once

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// Runs the window's file jobs in a thread of its own, one at a time, so that writing a kept
// copy never holds up the window. At most one job waits: a newer one takes its place.
class KeepWriter final : public QObject {
    Q_OBJECT

public:
    // A job returns 0, or the system's reason it failed; it is to stop soon once `abandon` is
    // set, and return ECANCELED.
    using Job = std::function<int(const std::atomic<bool>& abandon)>;

    KeepWriter() = default;
    // Asks the job running to stop, drops the one waiting, and waits for the thread.
    ~KeepWriter() override;

    // Runs the job after the one running, in place of any waiting; with `abandonRunning`, the
    // one running is asked to stop.
    void Post(Job job, bool abandonRunning = false);
    // Waits until no job runs or waits; with `abandon`, the one waiting is dropped and the one
    // running asked to stop.
    void Wait(bool abandon = false);
    bool Idle() const;

signals:
    // After each job, from the writer's thread: its result.
    void Done(int error);

private:
    void Run();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Job> waiting_;
    bool running_ = false;
    bool stop_ = false;
    std::atomic<bool> abandon_{false};
    std::thread thread_; // started with the first job
};
