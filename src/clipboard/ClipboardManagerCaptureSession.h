#pragma once

// The watching snapshot child as the history runs it: this program started
// once in its watch mode (ClipboardManagerCaptureHelper::watchFlag), which
// reads each copy the moment it is announced, and a reader thread that
// decodes the frames it prints. Each snapshot that decodes and passes the
// policy is handed, in the order of the copies, to `snapshot` on the reader
// thread, the first one marked `initial` when it is what the child found on
// the pasteboard as it started (a copy made before that, or the content the
// parent has already seen: the parent tells); when the child ends by itself (or prints a frame over the limit)
// `ended` runs there once. The pasteboard's contents are never read in this
// process.

#include "clipboard/ClipboardManagerSnapshot.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace pierlane {

class ChildProcess;

class ClipboardManagerCaptureSession {
public:
    using Snapshot = std::function<void(const ClipboardManagerSnapshot&, bool initial)>;
    using Ended = std::function<void()>;

    // Starts `executable` in its watch mode; nothing when it cannot be
    // started.
    static std::unique_ptr<ClipboardManagerCaptureSession> start(const QString& executable, Snapshot snapshot,
                                                                  Ended ended);

    // Kills the child's process group and waits for the reader thread: no
    // callback runs once this returns.
    ~ClipboardManagerCaptureSession();
    ClipboardManagerCaptureSession(const ClipboardManagerCaptureSession&) = delete;
    ClipboardManagerCaptureSession& operator=(const ClipboardManagerCaptureSession&) = delete;

    qint64 pid() const;
    // Whether the child follows the pasteboard yet: copies made before then
    // are not seen.
    bool ready() const { return m_ready; }
    // How many times the child has caught up with the changes announced to
    // it: each time it has read them all and no further one waits.
    int caughtUp() const { return m_caughtUp; }

private:
    ClipboardManagerCaptureSession(std::unique_ptr<ChildProcess> child, Snapshot snapshot, Ended ended);
    void readLoop();

    std::unique_ptr<ChildProcess> m_child;
    Snapshot m_snapshot;
    Ended m_ended;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_ready{false};
    std::atomic<int> m_caughtUp{0};
    std::thread m_reader;
};

} // namespace pierlane
