#pragma once

// May this running copy capture the screen? The answer combines the quick
// preflight query, a real capture attempt that proves access, and the outcome
// of real captures reported by the features that make them. Each owner keeps
// its own instance: it calls refresh() when its windows appear or the
// application becomes active, verify() from a button, ensureAccess() right
// before a capture, recordCaptureAccess() with a capture's outcome and stop()
// when it closes.
//
// The probes are asynchronous: each gets a completion to call exactly once, on
// the main thread. The default probes ask a ScreenCapture backend on a serial
// worker thread. A revision number, not a lock, decides which answer counts:
// every operation that supersedes a running check moves it on, and an answer
// of an older revision changes nothing.

#include "platform/ScreenCapture.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace pierlane {

class AppNotifications;
class PermissionSettingsHandoff;
class SerialWorker;

// What a capture attempt's outcome turns into.
struct ScreenCaptureResult {
    bool allowed = false; // the permission itself is granted
    QString message;      // the text for the user; empty when access is fine

    // A capture error, given whether the permission is believed granted.
    static ScreenCaptureResult classify(const ScreenCaptureError& error, bool preflight);

    friend bool operator==(const ScreenCaptureResult&, const ScreenCaptureResult&) = default;
};

class ScreenCapturePermission : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool allowed READ allowed NOTIFY allowedChanged)
    Q_PROPERTY(bool checking READ checking NOTIFY checkingChanged)
    Q_PROPERTY(QString detail READ detail NOTIFY detailChanged)

public:
    static inline const QString verifiedText = QStringLiteral("Access verified for this running copy of PierLane.");
    static inline const QString declinedAfterCaptureText =
        QStringLiteral("Screen Recording was declined. Enable PierLane in System Settings, then try again.");
    static inline const QString declinedText = QStringLiteral(
        "Screen Recording was declined. Enable this copy of PierLane in System Settings, then quit and reopen it if the system asks.");
    static inline const QString notAvailableText = QStringLiteral(
        "Access is not available to this running copy. Enable PierLane in System Settings, then reopen it. A rebuilt local app may need its entry removed and added again.");
    static inline const QString serviceFailedText = QStringLiteral(
        "Permission is allowed, but the system could not start its capture service. Try again after unlocking the computer or restarting PierLane. This is not a denied permission.");
    // X11 lets any client read the screen: there are no settings to open.
    static inline const QString settingsFailedText =
        QStringLiteral("Nothing needs allowing here: X11 lets PierLane read the screen.");

    // The quick permission query: answers true or false.
    using Preflight = std::function<void(std::function<void(bool allowed)> answer)>;
    // The real access test: answers nothing on success, the error otherwise.
    using Verifier = std::function<void(std::function<void(std::optional<ScreenCaptureError> error)> done)>;

    // The default probes, against the display (X11ScreenCapture).
    // The default probes against `capture`: preflight() and grabRootPixel()
    // run on a worker thread and answer on this object's thread. `handoff`
    // opens the settings and brackets the check's request, whose permission
    // focus session is announced on `notifications`.
    ScreenCapturePermission(PermissionSettingsHandoff& handoff, AppNotifications& notifications,
                            std::shared_ptr<ScreenCapture> capture, QObject* parent = nullptr);
    // Probes of the caller's own.
    ScreenCapturePermission(PermissionSettingsHandoff& handoff, AppNotifications& notifications, Preflight preflight,
                            Verifier verifier, QObject* parent = nullptr);
    ~ScreenCapturePermission() override;

    bool allowed() const { return m_allowed; }
    bool checking() const { return m_checking; }
    // The last status text for the user; empty when there is none.
    QString detail() const { return m_detail; }
    // A verification or a real capture succeeded in this process.
    bool verifiedInProcess() const { return m_verifiedInProcess; }
    // A refresh() or verify() check is running.
    bool hasCheck() const { return m_hasCheck; }

    // Quietly re-reads the preflight; never shows `checking`, never changes
    // `detail`. Does nothing while a check runs.
    void refresh();
    // The same quiet re-read for an owner that reads on a worker of its own,
    // so that one thread wakes for both: the blocking preflight to run there
    // and the revision its answer belongs to. It holds nothing up (an owner
    // may drop the answer when it changes nothing). Nothing while the user
    // watches a check or with probes of the caller's own (refresh() is the
    // way then).
    struct QuietRead {
        std::function<bool()> preflight;
        qint64 revision = 0;
    };
    std::optional<QuietRead> beginQuietRead();
    // The preflight a quiet read runs, whether or not a check is running;
    // empty with probes of the caller's own.
    const std::function<bool()>& quietPreflight() const { return m_blockingPreflight; }
    // That read's answer, on this object's thread: taken as refresh()'s
    // would be, unless something superseded the read meanwhile.
    void finishQuietRead(qint64 revision, bool preflight);
    // The full check with the user watching; does nothing while checking.
    void verify();
    // Right before a capture: answers whether to go ahead and the text to
    // show if not. Supersedes nothing. Nothing is answered once this object
    // is gone.
    void ensureAccess(std::function<void(ScreenCaptureResult)> done);
    // A real capture succeeded (true) or was refused for lack of permission
    // (false); overrides everything else.
    void recordCaptureAccess(bool granted);
    // Cancels the running check and clears `checking`; keeps the answer.
    void stop();
    // Asked for the screen-recording settings: there are none on X11, so it
    // sets the settings-failed text, which says so.
    void openSettings();

signals:
    // `allowed` is announced only when it changes; `checking` and `detail`
    // each time a step sets them.
    void allowedChanged(bool allowed);
    void checkingChanged(bool checking);
    void detailChanged(const QString& detail);

private:
    void supersede();
    void takePreflight(bool preflight);
    void setAllowed(bool allowed);
    void setChecking(bool checking);
    void setDetail(const QString& detail);

    PermissionSettingsHandoff& m_handoff;
    AppNotifications& m_notifications;
    std::unique_ptr<SerialWorker> m_worker; // only for the default probes
    Preflight m_preflight;
    Verifier m_verifier;
    // The default probes' preflight itself, for a quiet read on another
    // worker; empty with probes of the caller's own.
    std::function<bool()> m_blockingPreflight;

    bool m_allowed = false;
    bool m_checking = false;
    QString m_detail;
    bool m_hasCheck = false;
    qint64 m_revision = 0;
    bool m_verifiedInProcess = false;
};

} // namespace pierlane
