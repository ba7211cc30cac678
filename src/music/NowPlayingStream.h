#pragma once

// One run of the media helper's stream as the now-playing service sees it:
// chunks of standard output in order, then one end notice. The program's
// run is a child process whose pipe is read on a thread of its own; tests
// hand the service runs that they feed by hand.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace pierlane {

class ChildProcess;

class NowPlayingStreamRun : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The helper process behind the run, for the service's process holder;
    // none for a run without a process of its own.
    virtual std::shared_ptr<ChildProcess> process() const { return {}; }

    // Starts delivering. The receiver connects to the signals first and then
    // calls this once: a run that delivered from its creation could emit the
    // helper's first chunk before anyone listened, and that chunk would be
    // lost.
    virtual void start() {}

signals:
    // Bytes of standard output, in the order they were written.
    void output(const QByteArray& chunk);
    // The output ended (the helper closed it or exited). Emitted once.
    void ended();
};

// Starts one stream run of `program` with `arguments`; nothing when it
// cannot be launched.
using NowPlayingStreamLauncher
    = std::function<std::unique_ptr<NowPlayingStreamRun>(const QString& program, const QStringList& arguments)>;

// The run of a real child process. Its standard output is read off the main
// thread; the chunks and the end arrive as queued signals.
class NowPlayingProcessStream final : public NowPlayingStreamRun {
    Q_OBJECT
public:
    // Most bytes taken from the pipe in one read.
    static constexpr qsizetype readChunkBytes = 1 << 20;

    // Launches `program` (never through a shell; the helper environment
    // with its blocked variables removed, standard error discarded).
    static std::unique_ptr<NowPlayingStreamRun> launch(const QString& program, const QStringList& arguments);

    // Stops reading: wakes the reader thread and waits for it. The process
    // itself is ended by whoever holds it.
    ~NowPlayingProcessStream() override;

    std::shared_ptr<ChildProcess> process() const override { return m_process; }
    // Starts the reader thread; later calls do nothing.
    void start() override;

    // How many times the reader thread has woken so far: once per chunk
    // and once for the end, never while the helper is quiet.
    int readerWakeCount() const { return m_wakes.load(); }

private:
    NowPlayingProcessStream(std::shared_ptr<ChildProcess> process, int wakeFd);
    void readLoop();

    std::shared_ptr<ChildProcess> m_process;
    std::atomic<bool> m_cancelled{false};
    std::atomic<int> m_wakes{0};
    // Written once by the destructor to wake the reader from its wait.
    const int m_wakeFd;
    std::thread m_reader;
};

} // namespace pierlane
