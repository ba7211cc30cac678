#pragma once

// The glass half of the dock's Appearance page: in the light theme the
// surface, clarity, brightness, a reset and the soft shadow (with a note
// while the system reduces transparency); in the dark theme only what the
// glass preferences are kept for. Then the white backing drawn behind each
// widget, in both themes. Every control edits the live configuration.

#include "dock/model/DockConfiguration.h"

#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace pierlane {

class DockStore;
class DockThemeObserver;
class SettingsChoices;
class SettingsSection;
class SettingsSlider;
class SettingsSliderRow;
class SettingsToggle;
class SystemAppearance;

class GlassAppearanceSettings : public QWidget {
    Q_OBJECT
public:
    // `theme` says whether the system is dark (the store's observer); both
    // outlive the view.
    // The controls follow `appearance`, which outlives the page.
    GlassAppearanceSettings(DockStore& store, DockThemeObserver& theme, SystemAppearance& appearance,
                            QWidget* parent = nullptr);

    // The dock's theme: dark for a dark appearance, or the system's while it
    // is dark.
    static bool darkTheme(DockAppearance appearance, bool systemIsDark);
    // The backing the slider and the badge show: the standard backing shows
    // as 4 % in the light theme until the user sets one.
    static double displayedBacking(const DockConfiguration& configuration, bool dark);
    // The backing as a percentage with at most one fraction digit ("4%",
    // "4.5%") in the current locale.
    static QString backingLabel(double backing);
    // The material the surface choice shows for the stored one.
    static DockMaterial shownSurface(DockMaterial material);
    static QString materialDescription(DockMaterial material);

    static inline const double standardBacking = 0.15;
    static inline const double lightStandardBacking = 0.04;

    SettingsSection* themeSection() const { return m_themeSection; }
    SettingsChoices* surfaceChoice() const { return m_surface; }
    SettingsChoices* clarityChoice() const { return m_clarity; }
    SettingsSliderRow* brightnessRow() const { return m_brightness; }
    QPushButton* resetButton() const { return m_reset; }
    SettingsToggle* shadowToggle() const { return m_shadow; }
    QLabel* transparencyWarning() const { return m_warning; }
    SettingsSlider* backingSlider() const { return m_backing; }
    QLabel* backingBadge() const { return m_badge; }
    QLabel* backingCaption() const { return m_caption; }
    QPushButton* useDefaultButton() const { return m_useDefault; }

private:
    bool dark() const;
    DockConfiguration live() const;
    void write(const DockConfiguration& configuration);
    void editGlass(const std::function<void(DockGlassSettings&)>& change);
    void buildThemeSection();
    void refresh();
    void resetGlass();

    QPointer<DockStore> m_store;
    DockThemeObserver& m_theme;
    SystemAppearance& m_systemAppearance;
    QVBoxLayout* m_stack = nullptr;
    std::optional<bool> m_builtDark;
    SettingsSection* m_themeSection = nullptr;
    SettingsChoices* m_surface = nullptr;
    SettingsChoices* m_clarity = nullptr;
    SettingsSliderRow* m_brightness = nullptr;
    QLabel* m_description = nullptr;
    QPushButton* m_reset = nullptr;
    SettingsToggle* m_shadow = nullptr;
    QLabel* m_warning = nullptr;
    SettingsSlider* m_backing = nullptr;
    QLabel* m_badge = nullptr;
    QLabel* m_caption = nullptr;
    QPushButton* m_useDefault = nullptr;
};

// The dock's Appearance page: the theme choice over the live configuration,
// then the glass settings.
class DockAppearanceSettings : public QScrollArea {
    Q_OBJECT
public:
    DockAppearanceSettings(DockStore& store, SystemAppearance& appearance, QWidget* parent = nullptr);

    SettingsChoices* appearanceChoice() const { return m_appearance; }
    GlassAppearanceSettings* glass() const { return m_glass; }

private:
    SettingsChoices* m_appearance = nullptr;
    GlassAppearanceSettings* m_glass = nullptr;
};

} // namespace pierlane
