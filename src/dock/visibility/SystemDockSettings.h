#pragma once

// The "Replace the system dock" section of the behaviour page: hides the system
// Dock while the application runs, through the shared system Dock manager,
// and offers to restore it at once.

#include "widgets/kit/SettingsSection.h"

class QLabel;
class QPushButton;

namespace pierlane {

class SettingsToggle;
class SystemDockManager;
class UserDefaults;

class SystemDockSettings : public SettingsSection {
    Q_OBJECT

public:
    static inline const QString replaceSystemDockKey = QStringLiteral("replaceSystemDock");

    // `defaults` (not owned, not null) keeps the switch.
    SystemDockSettings(SystemDockManager* manager, UserDefaults* defaults, QWidget* parent = nullptr);

    SettingsToggle* hideSwitch() const { return m_switch; }
    QPushButton* restoreButton() const { return m_restore; }
    QLabel* messageLabel() const { return m_message; }

private:
    void update();
    void request(bool on);

    SystemDockManager* m_manager = nullptr;
    UserDefaults* m_defaults = nullptr;
    SettingsToggle* m_switch = nullptr;
    QLabel* m_message = nullptr;
    QPushButton* m_restore = nullptr;
};

} // namespace pierlane
