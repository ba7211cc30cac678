#pragma once

// The "Spaces & displays" section of the behaviour page: the dock's Space and
// display policies, its two stepping-aside switches and its three durations,
// each written to the user defaults as soon as its control changes. The
// visibility controller notices the change through the defaults.

#include "widgets/kit/SettingsSection.h"

class QComboBox;
class QLabel;
class QSlider;

namespace pierlane {

class SettingsToggle;
class UserDefaults;

class DockTimingSettings : public SettingsSection {
    Q_OBJECT

public:
    static inline const QString spaceKey = QStringLiteral("dockSpacePolicy");
    static inline const QString displayKey = QStringLiteral("dockDisplayPolicy");
    static inline const QString hideDelayKey = QStringLiteral("dockHideDelay");
    static inline const QString revealDelayKey = QStringLiteral("dockRevealDelay");
    static inline const QString durationKey = QStringLiteral("dockAnimationDuration");
    static inline const QString fullscreenKey = QStringLiteral("dockHideFullscreen");
    static inline const QString overlapKey = QStringLiteral("dockHideOverlap");

    // `defaults` (not owned, not null) is where the values are kept.
    explicit DockTimingSettings(UserDefaults* defaults, QWidget* parent = nullptr);

    // One duration row: title, slider and the value text ("0.50 s").
    struct DurationRow {
        QString key;
        double fallback = 0;
        double lower = 0;
        double upper = 0;
        QSlider* slider = nullptr;
        QLabel* value = nullptr;
    };

    QComboBox* spacePicker() const { return m_space; }
    QComboBox* displayPicker() const { return m_display; }
    SettingsToggle* fullscreenSwitch() const { return m_fullscreen; }
    SettingsToggle* overlapSwitch() const { return m_overlap; }
    const DurationRow& hideDelayRow() const { return m_rows[0]; }
    const DurationRow& revealDelayRow() const { return m_rows[1]; }
    const DurationRow& durationRow() const { return m_rows[2]; }

private:
    void reload();
    void addDurationRow(int index, const QString& title);

    UserDefaults* m_defaults = nullptr;
    QComboBox* m_space = nullptr;
    QComboBox* m_display = nullptr;
    SettingsToggle* m_fullscreen = nullptr;
    SettingsToggle* m_overlap = nullptr;
    DurationRow m_rows[3];
    bool m_reloading = false;
};

} // namespace pierlane
