#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pierlane {

class SystemDockError;
class SystemDockOperations;

// The one owner of the request to hide or show the system Dock. It runs one
// change at a time: requests that arrive meanwhile only update the state
// asked for, and the running change converges on the last one. It publishes
// whether the Dock is hidden, whether a change is in progress and the outcome
// of the last operation (for the settings pages and the dock's edge trigger),
// restores the Dock when its watchdog helper stops, recovers a snapshot an
// earlier run left behind, and restores the Dock for good at quit. Nothing is
// thrown to callers: every failure becomes one of the messages below.
class SystemDockManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)
    Q_PROPERTY(bool changing READ changing NOTIFY changingChanged)

public:
    // Over the real runtime (SystemDockRuntime with its default options).
    explicit SystemDockManager(QObject* parent = nullptr);
    // Over `runtime`, which performs the changes.
    explicit SystemDockManager(std::unique_ptr<SystemDockOperations> runtime, QObject* parent = nullptr);
    ~SystemDockManager() override;

    // The system Dock is currently hidden by this application.
    bool enabled() const { return m_enabled; }
    // A change (hide or restore) is in progress.
    bool changing() const { return m_changing; }
    // The outcome of the last operation, for the settings pages.
    const std::optional<QString>& message() const { return m_message; }

    // Asks for the system Dock hidden (true) or restored (false). Returns at
    // once; ignored after shutdown() began.
    void setEnabled(bool on);

    // Restores a snapshot an earlier run left behind; at most once per
    // process. Changes asked for meanwhile wait for it.
    void recoverStale();

    // Restores the system Dock for good: from now on every request and every
    // watchdog notice is ignored. Waits for a change and the stale recovery in
    // progress, then restores; `done` runs on the main thread at the end.
    void shutdown(std::function<void()> done = {});

    static const QString hiddenMessage;          // "The system dock is hidden for this session."
    static const QString restoredMessage;        // "Your system dock settings have been restored."
    static const QString updateFailedPrefix;     // "Could not update the system dock: "
    static const QString helperStoppedMessage;   // "Restored the system dock because its recovery helper stopped."
    static const QString helperPendingPrefix;    // "Dock recovery is pending: "
    static const QString recoveredMessage;       // "Recovered your system dock settings."
    static const QString recoveredAfterHelperFailureMessage;
    static const QString recoveryPendingPrefix;  // "Recovery is pending: "
    static const QString shutdownRetainedMessage; // "Dock recovery snapshot retained for the helper."

signals:
    void enabledChanged(bool enabled);
    void changingChanged(bool changing);
    void messageChanged();

private:
    enum class Recovery { none, running, finished };

    void helperStopped();
    std::function<void()> helperStoppedNotice();

    void beginTask();
    void changeStep();
    void changeFinished(bool target, const std::optional<SystemDockError>& error);
    void endTask();
    void afterTask(std::function<void()> next);
    void afterRecovery(std::function<void()> next);

    void publishEnabled(bool enabled);
    void publishChanging(bool changing);
    void publishMessage(const QString& message);

    std::unique_ptr<SystemDockOperations> m_runtime;
    bool m_enabled = false;
    bool m_changing = false;
    std::optional<QString> m_message;
    bool m_desired = false;
    bool m_stopping = false;
    bool m_taskRunning = false;
    Recovery m_recovery = Recovery::none;
    std::vector<std::function<void()>> m_afterTask;
    std::vector<std::function<void()>> m_afterRecovery;
};

} // namespace pierlane
