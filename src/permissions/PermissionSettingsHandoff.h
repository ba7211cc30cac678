#pragma once

// The trip to the desktop's settings for a permission. open() asks the
// session's provider to show a settings pane and then follows the trip by
// watching which application comes to the front: `opening` until the settings
// application is in front (given up after 3 s), `inSettings` while it is, and
// back to `idle` when any other application, or ours after the settings, comes
// to the front. While the trip lasts (`isActive`) the notch, the companion
// panels and the desktop window presentations hold back, and a permission
// focus session moves no focus.
//
// This desktop has no privacy panes: the provider the shell installs opens
// nothing, so open() answers false and the caller shows failedText. One
// hand-off per process; main thread only.

#include <QMetaObject>
#include <QObject>
#include <QString>

#include <memory>

class QTimer;

namespace pierlane {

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

    static PermissionSettingsHandoff& shared();
    // Opens "x-apple.systempreferences:" + destination through the shared
    // hand-off; true when the settings accepted the address.
    static bool open(const QString& destination);

    // How panes open and which application is in front; installed once by
    // the composition root (tests install in-memory ones). Without a
    // provider nothing opens.
    void install(std::shared_ptr<PermissionProvider> provider, Workspace* workspace);

    bool isActive() const { return m_state.phase != Phase::idle; }
    const State& state() const { return m_state; }
    // For the in-memory picture in tests.
    void setPhase(Phase phase);

signals:
    void activeChanged(bool active);

private:
    PermissionSettingsHandoff() = default;
    bool openDestination(const QString& destination);
    void applicationActivated(const QString& identifier, qint64 processIdentifier);

    State m_state;
    std::shared_ptr<PermissionProvider> m_provider;
    Workspace* m_workspace = nullptr;
    QMetaObject::Connection m_activation;
    QTimer* m_timeout = nullptr;
};

} // namespace pierlane
