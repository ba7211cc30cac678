#pragma once

// The "Browser Automation" section of the Permissions page: pick one of the
// browsers whose tabs can be checked for music and connect it. Connecting
// asks for access off the main thread, shows the outcome and, when access is
// granted, restarts the now-playing service so that music in that browser is
// recognised from the next line of the new stream.
//
// Here the tab check reads the browser's window titles, which asks no one:
// access reads as granted unless a different request is installed (tests
// install ones that refuse or wait).

#include "widgets/kit/SettingsSection.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

namespace pierlane {

class AppNotifications;
class NowPlayingService;
class PermissionFocusSession;
class PermissionSettingsHandoff;
class SerialWorker;

class BrowserMusicSettings : public SettingsSection {
    Q_OBJECT
public:
    static inline const QString introText = QStringLiteral(
        "Optional for YouTube Music and other music sites. PierLane checks matching music tabs in this browser, "
        "including background tabs. URLs stay on your computer. Firefox is not supported.");
    static inline const QString connectText = QStringLiteral("Connect browser…");
    static inline const QString requestingText = QStringLiteral("Requesting…");
    static inline const QString grantedText = QStringLiteral("Connected. Play music in the selected tab.");
    static inline const QString refusedText =
        QStringLiteral("PierLane could not read this browser. Play music in it, then try again.");

    // Asks whether the browser with this identity may be read; may block
    // until the user answers, so it runs off the main thread.
    using AccessRequest = std::function<bool(const QString& browser)>;
    // The request on this system: window titles need no one's leave.
    static bool accessGranted(const QString& browser);

    // `handoff` is the trip to the desktop's settings that brackets a
    // request for access; the request's permission focus session is
    // announced on `notifications`.
    BrowserMusicSettings(PermissionSettingsHandoff& handoff, NowPlayingService* service,
                         AppNotifications& notifications, bool preview, QWidget* parent = nullptr);
    ~BrowserMusicSettings() override;

    // Replaces how access is asked for (before a request starts).
    void setAccessRequest(AccessRequest request);

    NowPlayingService* service() const;
    bool isPreview() const { return m_preview; }
    // The chosen browser's identity.
    QString browser() const;
    // The browsers offered, in order: their identities sorted ascending.
    static QStringList browserChoices();
    // What a choice shows: the browser's name, with its identity beside it
    // where two identities share a name.
    static QString choiceText(const QString& browser);
    std::optional<QString> permissionStatus() const { return m_permissionStatus; }
    bool checking() const { return m_checking; }

    QLabel* introLabel() const { return m_intro; }
    QComboBox* browserPicker() const { return m_picker; }
    QPushButton* connectButton() const { return m_connect; }
    QLabel* statusLabel() const { return m_status; }

    // The connect button's action.
    void connectBrowser();

signals:
    // A request ended and its outcome is shown.
    void requestFinished(bool granted);

private:
    void finishRequest(bool granted);
    void refresh();

    PermissionSettingsHandoff& m_handoff;
    QPointer<NowPlayingService> m_service;
    AppNotifications& m_notifications;
    bool m_preview = false;
    AccessRequest m_request;
    std::optional<QString> m_permissionStatus;
    bool m_checking = false;
    std::unique_ptr<PermissionFocusSession> m_focus;
    SerialWorker* m_worker = nullptr;

    QLabel* m_intro = nullptr;
    QComboBox* m_picker = nullptr;
    QPushButton* m_connect = nullptr;
    QLabel* m_status = nullptr;
};

} // namespace pierlane
