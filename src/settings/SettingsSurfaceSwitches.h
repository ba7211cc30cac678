#pragma once

// The two small views the settings window puts around every page: the
// switch that turns the surface shown on or off ("Enable Dock" on the dock's
// pages, "Enable Notch" on the notch's), and the card with the store's
// one-line message and a button that dismisses it. Each surface keeps its
// own setting: flipping one switch never touches the other's.

#include "settings/SettingsNavigation.h"

#include <QPointer>
#include <QWidget>

class QLabel;

namespace pierlane {

class DockStore;
class NotchPreferences;
class SettingsPressButton;
class SettingsToggle;
class SystemAppearance;

class SettingsSurfaceToggle : public QWidget {
    Q_OBJECT
public:
    static inline const QString dockLabel = QStringLiteral("Enable Dock");
    static inline const QString notchLabel = QStringLiteral("Enable Notch");
    static inline const QString dockHelp =
        QStringLiteral("Turn off PierLane to restore the system dock. The notch keeps its own setting.");
    static inline const QString notchHelp = QStringLiteral("Show or hide the notch. Dock keeps its own setting.");

    // The notch's switch turns `notchPreferences` on or off.
    SettingsSurfaceToggle(DockStore& store, NotchPreferences& notchPreferences, SettingsSurface surface,
                          QWidget* parent = nullptr);

    SettingsSurface surface() const { return m_surface; }
    // Shows the other surface's switch, bound to that surface's setting.
    void setSurface(SettingsSurface surface);
    SettingsToggle* toggle() const { return m_toggle; }

private:
    void bind();

    QPointer<DockStore> m_store;
    QPointer<NotchPreferences> m_notchPreferences;
    SettingsSurface m_surface;
    SettingsToggle* m_toggle = nullptr;
    QMetaObject::Connection m_follow;
};

class SettingsMessage : public QWidget {
    Q_OBJECT
public:
    // The dismiss button follows `appearance`, which outlives the card.
    SettingsMessage(DockStore& store, SystemAppearance& appearance, QWidget* parent = nullptr);

    QLabel* text() const { return m_text; }
    SettingsPressButton* dismissButton() const { return m_dismiss; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();
    // The card inside the row's outer margins.
    QRect card() const;

    QPointer<DockStore> m_store;
    QLabel* m_text = nullptr;
    SettingsPressButton* m_dismiss = nullptr;
};

} // namespace pierlane
