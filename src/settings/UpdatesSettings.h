#pragma once

// The "Updates" settings page: the installed version, the update service's
// status line and a button that asks it to check, with a note that checks
// are manual. The page only shows the service; it never checks by itself.

#include <QPointer>
#include <QScrollArea>

class QLabel;
class QPushButton;

namespace pierlane {

class SettingsPageRegistry;
class UpdateService;

class UpdatesSettings : public QScrollArea {
    Q_OBJECT
public:
    static inline const QString developmentBuild = QStringLiteral("Development build");

    // Shows the Updates page over `service` (which outlives the registry's use).
    static void registerPage(SettingsPageRegistry& pages, UpdateService& service);

    // `preview`: drawn for a preview store; the button stays disabled.
    UpdatesSettings(UpdateService& service, bool preview, QWidget* parent = nullptr);

    // The application's version, or "Development build" without one.
    static QString installedVersion();

    QLabel* version() const { return m_version; }
    QLabel* status() const { return m_status; }
    QPushButton* checkButton() const { return m_check; }

private:
    void follow();

    QPointer<UpdateService> m_service;
    bool m_preview = false;
    QLabel* m_version = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_check = nullptr;
};

} // namespace pierlane
