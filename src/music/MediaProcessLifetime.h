#pragma once

// Owns one media helper process at a time and ends it safely from any
// thread: gently (a termination request, then the process group killed and
// the child reaped when it is still there after the grace period) when the
// service replaces or stops it, at once when the application quits. Every
// signal goes through the process handle, which knows whether its child was
// reaped, so a process that has already ended is never signalled.

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

namespace pierlane {

class ChildProcess;

class MediaProcessLifetime {
public:
    static constexpr std::chrono::milliseconds defaultGrace{350};

    explicit MediaProcessLifetime(std::chrono::milliseconds grace = defaultGrace);
    // Kills whatever still runs (cancel with `immediately`).
    ~MediaProcessLifetime();
    MediaProcessLifetime(const MediaProcessLifetime&) = delete;
    MediaProcessLifetime& operator=(const MediaProcessLifetime&) = delete;

    // Records a just-launched process as the owned one, ending the previous
    // one gently.
    void adopt(std::shared_ptr<ChildProcess> process);
    // Ends the owned process and forgets it. At once: every process still
    // ending is killed too.
    void cancel(bool immediately);
    // Forgets a process that has exited.
    void released(const ChildProcess* process);

    std::shared_ptr<ChildProcess> process() const;
    // The processes asked to end that may still run.
    std::size_t terminatingCount() const;

private:
    const std::chrono::milliseconds m_grace;
    // Held only for list and field updates, never while signalling.
    mutable std::mutex m_lock;
    std::shared_ptr<ChildProcess> m_process;
    std::vector<std::shared_ptr<ChildProcess>> m_terminating;
};

} // namespace pierlane
