#pragma once

// Keeps one live picture of the privacy permissions the application depends
// on: window access, screen recording, microphone, calendars, reminders and
// notifications. The reads go to the session's PermissionProvider off the main
// thread, at most one at a time; an equal reading changes and posts nothing.
// Every change is published as `snapshot` and posted in-process as
// "PierLane.permissionsChanged" with the new snapshot as its object.
//
// Re-read when the application becomes active, on wake, whenever one of our
// windows takes the keyboard focus, and every 2.5 s while at least one
// active-polling client (a guide or the overview card) is on screen. The
// poll's timer and its reads run on a thread of its own, so a poll that
// finds nothing new wakes that thread alone, never the main thread. Ending
// the poll never waits for a read its thread is running: the poll takes no
// read after that, and the thread goes once that read returns. A preview
// monitor observes, polls and reads nothing. Main thread only.

#include "dock/model/PermissionSnapshot.h"
#include "platform/PermissionProvider.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QThread;
class QTimer;

namespace pierlane {

class AppNotifications;
class PermissionSettingsHandoff;
class ScreenCapture;
class ScreenCapturePermission;
class SerialWorker;
class Workspace;

class PermissionMonitor : public QObject {
    Q_OBJECT
    Q_PROPERTY(PermissionSnapshot snapshot READ snapshot NOTIFY snapshotChanged)
    Q_PROPERTY(bool checking READ checking NOTIFY checkingChanged)

public:
    static constexpr int pollIntervalMilliseconds = 2500;
    static constexpr int pollToleranceMilliseconds = 500;

    // Without a provider the monitor reads an in-memory one that reports
    // nothing granted. Without a screen-capture checker it makes one that
    // finds no display to capture when it first reads. `handoff` is the trip
    // to the desktop's settings the screen-capture checker opens. The
    // workspace's wake re-reads the permissions (none: only the application's
    // own activation and focus do). Each new snapshot is posted on
    // `notifications`.
    PermissionMonitor(PermissionSettingsHandoff& handoff, AppNotifications& notifications, bool preview = false,
                      std::shared_ptr<PermissionProvider> provider = nullptr,
                      std::shared_ptr<ScreenCapturePermission> screenCapture = nullptr, Workspace* workspace = nullptr,
                      QObject* parent = nullptr);
    ~PermissionMonitor() override;

    bool isPreview() const { return m_preview; }
    const PermissionSnapshot& snapshot() const { return m_snapshot; }
    // True while a read the user asked for is in flight (or queued behind
    // the read in flight).
    bool checking() const { return m_checking; }

    // Installs the observers and takes a first reading; does nothing in a
    // preview or when already started.
    void start();
    // Tears everything down: the read in flight is dropped, `checking` is
    // cleared, polling ends and the screen-capture checker stops. The
    // snapshot keeps its last value. Returns at once, even while a read
    // blocks in the provider.
    void stop();
    // Starts one read of every access state. An automatic request while a
    // read is in flight is dropped; a user-initiated one shows `checking` and
    // runs once more when the current read ends.
    void refresh(bool userInitiated);

    // A client that shows live permission rows calls the first when it comes
    // on screen and the second when it leaves; while any is registered the
    // monitor re-reads every 2.5 s.
    void beginActivePolling();
    void endActivePolling();

    // The provider the monitor reads (never null), for the views that
    // request a permission themselves.
    const std::shared_ptr<PermissionProvider>& provider() const { return m_provider; }
    // The screen-recording checker; created on first use when none was given.
    ScreenCapturePermission* screenCapture();
    // Checks screen recording on `display` from now on, when no checker was
    // given or made yet; false (and nothing changes) otherwise.
    bool checkScreenCaptureOn(std::shared_ptr<ScreenCapture> display);

    // The time between two polling reads; tests shorten it.
    void setPollInterval(int milliseconds);
    int pollInterval() const { return m_pollInterval; }

    bool isStarted() const { return m_started; }
    bool isReading() const;
    bool isPolling() const;
    // The thread the poll's timer and reads run on while polling; null
    // otherwise. Ending the poll lets that thread finish a read it is
    // running on its own; the thread object is deleted when it ends.
    QThread* pollThread() const;
    // The poll's timer (living on pollThread()); null while not polling.
    QTimer* pollTimer() const { return m_poll; }
    int pollClients() const { return m_pollClients; }

    // The system's answers as access states.
    static AccessState deviceAccess(PermissionProvider::Status status);       // microphone
    static AccessState eventAccess(PermissionProvider::Status status);        // calendars, reminders
    static AccessState notificationAccess(PermissionProvider::Status status); // notifications

signals:
    void snapshotChanged();
    void checkingChanged();

private:
    struct Reading;
    struct ReadState;
    struct PollLink;
    // `handOver`: the result is wanted even when it equals the last one.
    void beginRead(bool handOver);
    // Hands `number`'s read to the worker; its result reaches finishRead.
    static void runRead(SerialWorker* worker, std::shared_ptr<PermissionProvider> provider,
                        std::function<bool()> preflight, std::optional<qint64> screenRevision,
                        std::shared_ptr<ReadState> state, quint64 number, QPointer<PermissionMonitor> self,
                        quint64 generation);
    // Runs that read on the calling thread; a result is delivered through
    // `worker`'s object.
    static void readNow(SerialWorker* worker, PermissionProvider& provider, const std::function<bool()>& preflight,
                        std::optional<qint64> screenRevision, const std::shared_ptr<ReadState>& state,
                        quint64 number, const QPointer<PermissionMonitor>& self, quint64 generation);
    void ensureWorker();
    void endPoll();
    // Deletes an ended poll's thread once it has run out.
    void dropEndedPoll(QThread* thread);
    void finishRead(quint64 generation, quint64 number, const Reading& reading);
    void publish(const PermissionSnapshot& snapshot);
    void setChecking(bool checking);
    void followScreenCapture();
    void takeScreenRecording(bool allowed);

    PermissionSettingsHandoff& m_handoff;
    bool m_preview = false;
    AppNotifications& m_notifications;
    std::shared_ptr<PermissionProvider> m_provider;
    std::shared_ptr<ScreenCapturePermission> m_screenCapture;
    // The session's workspace, whose wake re-reads the permissions.
    QPointer<Workspace> m_workspace;
    std::unique_ptr<SerialWorker> m_worker;
    // The read in flight, shared with its worker, and the number of the
    // latest read begun.
    std::shared_ptr<ReadState> m_readState;
    quint64 m_readNumber = 0;
    // Whether the next read is handed over whatever it finds (the first
    // one, and the first after a stop).
    bool m_handOverNext = true;
    PermissionSnapshot m_snapshot;
    bool m_checking = false;
    bool m_userReadQueued = false;
    quint64 m_generation = 0;
    bool m_started = false;
    QList<QMetaObject::Connection> m_subscriptions;
    // The poll's thread, its timer, which lives there, and what its ticks
    // share with the monitor.
    std::unique_ptr<QThread> m_pollThread;
    QTimer* m_poll = nullptr;
    std::shared_ptr<PollLink> m_pollLink;
    // Polls ended while their thread may still be finishing a read; each
    // goes when its thread ends, and the monitor's end waits for the rest.
    std::vector<std::unique_ptr<QThread>> m_endedPolls;
    int m_pollClients = 0;
    int m_pollInterval = pollIntervalMilliseconds;
};

} // namespace pierlane
