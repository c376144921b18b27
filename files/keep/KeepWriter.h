#pragma once

#include "files/keep/KeptFile.h"
#include "files/keep/Mirror.h"
#include "files/keep/Slots.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// The window's kept copy and the thread that writes it: the copy of the canvas that the window
// brings up to date, the window's own slot, made with its first copy, and the slots whose
// drawings the window brought back, which go once its own copy holds them. The thread does one
// job at a time, so that writing never holds up the window; at most one job waits, and a newer
// one takes its place. While a job runs, the window leaves the copy alone.
class KeepWriter final : public QObject {
    Q_OBJECT

public:
    KeepWriter() = default;
    // Asks the job running to stop, drops the one waiting, and waits for the thread.
    ~KeepWriter() override;

    // Room for a canvas of the size in the copy, with its pages touched, ready for the window.
    void Reserve(QSize size);
    // The copy into the window's slot, as the drawing at `revision`.
    void Write(const KeptInfo& info, std::uint64_t revision);
    // The canvas is in a file: the window's copy goes, and the slots brought back.
    void Remove();

    // Waits until no job runs or waits; with `abandon`, the one waiting is dropped and the one
    // running asked to stop.
    void Wait(bool abandon = false);
    bool Idle() const;

    // What follows is the window's only while the writer is idle.
    Mirror& Copy() { return mirror_; }
    void Adopt(Slot slot) { adopted_.push_back(std::move(slot)); }
    // Writes the canvas's pixels into the window's slot now, as Write does with the copy.
    int WriteNow(const QImage& pixels, const KeptInfo& info, std::uint64_t revision);
    // Everything of the window's slot goes, and the slots brought back.
    void RemoveAll();
    // The revision the window's slot holds, once written.
    std::optional<std::uint64_t> Written() const;

signals:
    // After each job, from the writer's thread, under its lock: 0, or the system's reason it failed.
    // Received through a queued connection only.
    void Done(int error);

private:
    struct Job {
        enum Kind { Reserve, Write, Remove } kind;
        QSize size;
        KeptInfo info;
        std::uint64_t revision = 0;
    };
    void Post(Job job, bool abandonRunning);
    void Run();
    int Do(const Job& job);
    int WriteFrom(const QImage& pixels, const KeptInfo& info, std::uint64_t revision,
                  const std::atomic<bool>* abandon);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Job> waiting_;
    bool running_ = false;
    bool stop_ = false;
    std::atomic<bool> abandon_{false};
    static constexpr std::uint64_t None = ~std::uint64_t(0);
    std::atomic<std::uint64_t> written_{None};

    Mirror mirror_;
    Slot slot_;
    std::vector<Slot> adopted_;
    std::thread thread_; // last, started with the first job
};
