#pragma once

// The "Size & spacing" page: the live dock's height, spacing, inner padding,
// corner radius, whether it resizes around its contents, its width and
// whether widgets get separate surfaces. It always edits the live
// configuration (the active profile), writing on every step of a drag; the
// store's own quiet period saves.

#include <QScrollArea>

#include <functional>

class QLabel;

namespace pierlane {

class DockStore;
class SettingsConfigurationObservation;
class SettingsSliderRow;
class SettingsToggle;

class DockLayoutSettings : public QScrollArea {
    Q_OBJECT
public:
    explicit DockLayoutSettings(DockStore& store, QWidget* parent = nullptr);

    // The labelled slider row of the dock pages: title, a slider of whole
    // points over [lower, upper] and the value as "64 pt".
    static SettingsSliderRow* control(const QString& title, std::function<double()> read,
                                      std::function<void(double)> write, double lower, double upper,
                                      QWidget* parent = nullptr);

    // The upper end of "Inner padding" for a dock height: half of what the
    // height leaves over 36 points, within 4...16.
    static double paddingBound(double height);

    static inline const QString autoWidthNote = QStringLiteral(
        "Dock width is the actual bar width, limited by your display. Extra space stays empty after widgets and app "
        "icons.");
    static inline const QString fixedWidthNote = QStringLiteral(
        "The dock keeps this width, limited by your display. Widget sizes remain individually adjustable.");

    SettingsSliderRow* heightRow() const { return m_height; }
    SettingsSliderRow* spacingRow() const { return m_spacing; }
    SettingsSliderRow* paddingRow() const { return m_padding; }
    SettingsSliderRow* radiusRow() const { return m_radius; }
    SettingsSliderRow* widthRow() const { return m_width; }
    SettingsToggle* autoWidthToggle() const { return m_autoWidth; }
    SettingsToggle* segmentedToggle() const { return m_segmented; }
    QLabel* widthNote() const { return m_widthNote; }

private:
    void refresh();

    SettingsConfigurationObservation* m_observation = nullptr;
    SettingsSliderRow* m_height = nullptr;
    SettingsSliderRow* m_spacing = nullptr;
    SettingsSliderRow* m_padding = nullptr;
    SettingsSliderRow* m_radius = nullptr;
    SettingsToggle* m_autoWidth = nullptr;
    SettingsSliderRow* m_width = nullptr;
    QLabel* m_widthNote = nullptr;
    SettingsToggle* m_segmented = nullptr;
};

} // namespace pierlane
