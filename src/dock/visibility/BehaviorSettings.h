#pragma once

// The content of the "Behavior" settings page: whether the dock hides
// itself, how it reveals, the motion note, then the dock's timing section and
// the system Dock section.

#include <QScrollArea>

class QLabel;

namespace pierlane {

class SettingsPageRegistry;

class DockTimingSettings;
class SettingsToggle;
class SystemAppearance;
class SystemDockManager;
class SystemDockSettings;
class UserDefaults;

class BehaviorSettings : public QScrollArea {
    Q_OBJECT
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion)

public:
    // Contributes the Behavior page to the settings window, over the
    // application's system Dock `manager` (which must outlive the registry's
    // use).
    static void registerPage(SettingsPageRegistry& pages, SystemDockManager& manager);

    static inline const QString autoHideKey = QStringLiteral("autoHideDock");

    // `defaults` (not owned, not null) keeps the page's values. `manager` is
    // the application's system Dock manager and `appearance` the system's
    // appearance the dock's views follow; both must outlive the page.
    BehaviorSettings(UserDefaults* defaults, SystemDockManager& manager, SystemAppearance& appearance,
                     QWidget* parent = nullptr);

    // The "autoHideDock" default (absent reads false).
    bool autoHide() const;
    // The system's Reduce Motion setting, which the motion line reports: read
    // from the system appearance the dock's views follow, and
    // followed as it changes. A host may also set it directly.
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool on);

    SettingsToggle* autoHideSwitch() const { return m_autoHide; }
    QLabel* motionLine() const { return m_motionLine; }
    DockTimingSettings* timingSettings() const { return m_timing; }
    SystemDockSettings* systemDockSettings() const { return m_systemDock; }

private:
    void updateAutoHide();

    UserDefaults* m_defaults = nullptr;
    bool m_reduceMotion = false;
    SettingsToggle* m_autoHide = nullptr;
    QLabel* m_motionLine = nullptr;
    DockTimingSettings* m_timing = nullptr;
    SystemDockSettings* m_systemDock = nullptr;
};

} // namespace pierlane
