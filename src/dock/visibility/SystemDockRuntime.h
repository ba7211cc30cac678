#pragma once

// The hiding and restoring of the system Dock for this process: the recovery
// snapshot it wrote, the watchdog helper guarding it, and the recovery of a
// snapshot an earlier run left behind. The operations run one at a time on a
// thread of their own (the watchdog's start waits up to three seconds for
// READY, which must never block the main thread); each result is handed to
// its callback on the main thread.

#include "platform/SystemDockRecovery.h"

#include "foundation/SerialWorker.h"

#include <QObject>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace pierlane {

class ChildProcess;

// What the stale recovery found.
struct StaleRecoveryResult {
    std::optional<SystemDockError> error; // the recovery failed; the file is kept
    bool restored = false;                // a snapshot of an earlier run was restored
    // The line the watchdog of that run logged when it could not restore;
    // taken (and the log removed) together with a successful restore.
    std::optional<QString> helperFailure;
};

// What SystemDockManager asks of a runtime: the real one below, or a scripted
// one in tests. Every callback runs on the main thread.
class SystemDockOperations {
public:
    using Done = std::function<void(std::optional<SystemDockError> error)>;
    using StaleDone = std::function<void(StaleRecoveryResult result)>;

    virtual ~SystemDockOperations() = default;

    // Hides the system Dock; on failure everything done so far is undone.
    // `helperStopped` runs (on any thread) when the watchdog ends while the
    // Dock is hidden.
    virtual void enable(std::function<void()> helperStopped, Done done) = 0;
    // Restores this process's snapshot (if any) and stops the watchdog. On
    // failure the state is kept for a later attempt or for the watchdog.
    virtual void restore(Done done) = 0;
    // Restores a snapshot whose owner no longer runs.
    virtual void recoverStale(StaleDone done) = 0;
};

class SystemDockRuntime : public QObject, public SystemDockOperations {
    Q_OBJECT
public:
    struct Options {
        // The recovery file; nothing without a data folder.
        std::optional<QString> recoveryFile;
        // This application's executable: started as the watchdog, and the
        // owner check of a stale snapshot compares against it.
        std::optional<QString> executable;
        SystemDockRecovery::DomainFactory domains;
        int readyTimeoutMs = 3000;

        // The data folder's recovery file, QCoreApplication's executable and
        // the default domains.
        static Options defaults();
    };

    explicit SystemDockRuntime(QObject* parent = nullptr);
    explicit SystemDockRuntime(Options options, QObject* parent = nullptr);
    // Waits for the running operation. A watchdog that still runs is left
    // running: while the Dock is hidden it is the only guard of the snapshot.
    ~SystemDockRuntime() override;

    void enable(std::function<void()> helperStopped, Done done) override;
    void restore(Done done) override;
    void recoverStale(StaleDone done) override;

    // The watchdog's process id while the Dock is hidden (for diagnostics
    // and tests; safe from any thread).
    std::optional<qint64> watchdogProcessId() const;

private:
    struct Session {
        QString token;
        QVariantMap snapshot; // the values written to the file, kept in case the file is lost
    };

    void enableNow(const std::function<void()>& helperStopped);
    void restoreNow();
    StaleRecoveryResult recoverStaleNow();
    bool ownerRuns(const QVariantMap& file) const;
    const QString& path() const;

    const Options m_options;
    // Touched only on the worker's thread.
    std::unique_ptr<ChildProcess> m_watchdog;
    std::optional<Session> m_session;
    std::atomic<qint64> m_watchdogPid{0};
    // Last, so that it is destroyed first: it waits for a running operation
    // that still uses the members above.
    SerialWorker m_worker;
};

} // namespace pierlane
