#pragma once

// The one-shot runs of the media helper: the "get" reads (a command's
// preflight, a snapshot) and the "send"/"seek" runs of a transport command.
// Every run is a child process in a group of its own, reading end of file on
// standard input, with standard error discarded and the helper environment;
// a read is bounded in time and bytes and its group is killed and the child
// reaped however it ends. A command run's process is ended through its
// handle (MediaProcessLifetime), never through a process id that may have
// been reaped and reused.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace pierlane {

class ChildProcess;
class UtilityProcessLifetime;

struct MediaHelperRun {
    // Runs `program` with `arguments` to its end under `timeout` seconds and
    // answers its standard output when it exited with status 0 in time and
    // printed fewer than MediaHelper::replyLimit bytes; nothing otherwise
    // (launch failure, time-out, another status, too much output, a run
    // cancelled through `lifetime`). Blocks: never call it on the main thread.
    static std::optional<QByteArray> read(const QString& program, const QStringList& arguments, double timeout,
                                          UtilityProcessLifetime* lifetime = nullptr);

    // `read` bound to a registry that cancels the runs in flight when its
    // owner goes or quits. The registry is shared, so a run outliving its
    // owner's last reference stays safe.
    using Reader = std::function<std::optional<QByteArray>(const QString& program, const QStringList& arguments,
                                                           double timeout)>;
    static Reader reader(std::shared_ptr<UtilityProcessLifetime> lifetime);
};

// One "send" or "seek" run of the helper as the now-playing service sees it:
// launched, then one end notice with the exit status. Tests hand the service
// runs they end by hand.
class MediaCommandRun : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The helper process behind the run, for the service's process holder;
    // none for a run without a process of its own.
    virtual std::shared_ptr<ChildProcess> process() const { return {}; }

signals:
    // The run ended with `status` (128 plus the signal number when a signal
    // ended it). Emitted at most once, on the thread that owns the run.
    void finished(int status);
};

// Launches one command run of `program` with `arguments`; nothing when it
// cannot be launched.
using MediaCommandLauncher
    = std::function<std::unique_ptr<MediaCommandRun>(const QString& program, const QStringList& arguments)>;

// The run of a real child process. Its output goes to the null device; the
// end is noticed on a background thread and reported on the run's thread.
class MediaCommandProcess final : public MediaCommandRun {
    Q_OBJECT
public:
    static std::unique_ptr<MediaCommandRun> launch(const QString& program, const QStringList& arguments);

    // Stops listening for the end; the process itself is ended by whoever
    // holds it.
    ~MediaCommandProcess() override;

    std::shared_ptr<ChildProcess> process() const override { return m_process; }

private:
    explicit MediaCommandProcess(std::shared_ptr<ChildProcess> process);

    std::shared_ptr<ChildProcess> m_process;
};

} // namespace pierlane
