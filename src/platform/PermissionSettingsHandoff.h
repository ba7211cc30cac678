#pragma once

// The trip to the desktop's settings for a permission. open() asks the
// session's provider to show a settings pane and then follows the trip by
// watching which application comes to the front: `opening` until the settings
// application is in front (given up after 3 s), `inSettings` while it is, and
// back to `idle` when any other application, or ours after the settings, comes
// to the front. Our dock panel takes clicks without activating the
// application, so a mouse or key press on any of our windows also ends the
// trip: the user is back with us. While the trip lasts (`isActive`) the notch,
// the companion panels and the desktop window presentations hold back, and a
// permission focus session moves no focus. The hand-off also counts the
// permission focus sessions open on it (openPermissionRequests): while any is
// open the same windows hold back as during a trip.
//
// This desktop has no privacy panes: the provider the shell installs opens
// nothing, so open() answers false and the caller shows failedText. The
// application root keeps the one hand-off and hands it to whatever opens the
// settings or holds back during the trip; main thread only.

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QTimer;

namespace pierlane {

class AppNotifications;
class PermissionProvider;
class Workspace;

class PermissionSettingsHandoff : public QObject {
    Q_OBJECT
public:
    enum class Phase { idle, opening, inSettings };
    struct State {
        Phase phase = Phase::idle;
        int revision = 0; // bumped by every open request
    };

    static constexpr int timeoutMilliseconds = 3000;
    static inline const QString scheme = QStringLiteral("x-apple.systempreferences:");
    static inline const QString settingsApplicationIdentifier = QStringLiteral("com.apple.systempreferences");
    // What a caller shows when open() answered false.
    static inline const QString failedText = QStringLiteral("System Settings could not open. Try again.");

    // Follows the trip from the start when the application object exists.
    explicit PermissionSettingsHandoff(QObject* parent = nullptr);

    // Opens "x-apple.systempreferences:" + destination; true when the
    // settings accepted the address.
    bool open(const QString& destination);

    // How panes open, which application is in front and where the start of
    // a trip is announced; installed once by the composition root (tests
    // install in-memory ones). Without a provider nothing opens; without a
    // workspace no application's activation is followed; without a
    // notification centre the start of a trip is not announced.
    void install(std::shared_ptr<PermissionProvider> provider, Workspace* workspace,
                 AppNotifications* notifications = nullptr);
    // The workspace whose front application the trip follows; none until
    // one is installed.
    Workspace* workspace() const;

    bool isActive() const { return m_state.phase != Phase::idle; }
    // How many permission focus sessions on this hand-off are open now.
    int openPermissionRequests() const { return m_openPermissionRequests; }
    const State& state() const { return m_state; }
    // For the in-memory picture in tests.
    void setPhase(Phase phase);

    // Whether presses on our windows are watched now (from the turn of the
    // event loop after the trip began until it ends).
    bool watchesInput() const { return m_filtering; }

    // How long an open waits for the settings to come to the front; tests
    // shorten it. Applies to the next open.
    void setTimeout(int milliseconds) { m_timeoutMilliseconds = milliseconds; }
    int timeout() const { return m_timeoutMilliseconds; }

signals:
    void activeChanged(bool active);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A session counts itself in and out; nothing else moves the count.
    friend class PermissionFocusSession;

    void applicationActivated(const QString& identifier, qint64 processIdentifier);
    void followActivations();

    State m_state;
    std::shared_ptr<PermissionProvider> m_provider;
    QPointer<Workspace> m_workspace;
    QPointer<AppNotifications> m_notifications;
    QMetaObject::Connection m_activation;
    QTimer* m_timeout = nullptr;
    int m_timeoutMilliseconds = timeoutMilliseconds;
    bool m_filtering = false;     // the application's events pass by eventFilter()
    bool m_filterPending = false; // the filter comes in on the next turn of the event loop
    int m_openPermissionRequests = 0;
};

} // namespace pierlane
