#pragma once

// The "App shortcuts" page: the pinned applications of the configuration the
// page edits (list, add, remove), the icon style and size, how many pinned
// and running apps show, whether recently closed apps show, and for the
// Default profile whether it mirrors the system dock's apps, order and icon
// size. Every write goes to the page's target through the store.

#include "settings/DockContentBinding.h"

#include <QScrollArea>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace pierlane {

class DockStore;
class SettingsSliderRow;
class SettingsToggle;

// A stepper: "Pinned apps: 5" with a step down and a step up, from 0 to 32.
// It shows the count its owner gives (which may lie outside the range) and
// reports the stepped value.
class SettingsStepper : public QWidget {
    Q_OBJECT
public:
    SettingsStepper(const QString& prefix, int lower, int upper, QWidget* parent = nullptr);

    void setCount(int count);
    int count() const { return m_count; }
    QLabel* label() const { return m_label; }
    QToolButton* down() const { return m_down; }
    QToolButton* up() const { return m_up; }

signals:
    void stepped(int value);

private:
    QString m_prefix;
    int m_lower;
    int m_upper;
    int m_count = 0;
    QLabel* m_label = nullptr;
    QToolButton* m_down = nullptr;
    QToolButton* m_up = nullptr;
};

class AppShortcutsSettings : public QScrollArea {
    Q_OBJECT
public:
    // `target`: the profile the page edits; absent: the active one.
    AppShortcutsSettings(DockStore& store, std::optional<DockContentTarget> target, QWidget* parent = nullptr);

    // Whether the page offers mirroring: its target is the Default starter
    // profile.
    bool offersMirroring() const;

    QWidget* mirrorBlock() const { return m_mirrorBlock; }
    SettingsToggle* mirrorToggle() const { return m_mirror; }
    QComboBox* iconStyle() const { return m_iconStyle; }
    QPushButton* addApps() const { return m_addApps; }
    SettingsSliderRow* iconSize() const { return m_iconSize; }
    SettingsStepper* pinnedApps() const { return m_pinned; }
    SettingsStepper* runningApps() const { return m_running; }
    SettingsToggle* recentApps() const { return m_recent; }
    // One row per shortcut, in order.
    QList<QWidget*> shortcutRows() const { return m_rows; }
    // A row's name and its "Remove" button.
    static QString rowName(const QWidget* row);
    static QPushButton* rowRemove(const QWidget* row);

private:
    void refresh();
    void rebuildRows(const DockConfiguration& configuration, bool mirroring);
    void setMirroring(bool on);

    DockContentBinding m_binding;
    QWidget* m_mirrorBlock = nullptr;
    SettingsToggle* m_mirror = nullptr;
    QComboBox* m_iconStyle = nullptr;
    QPushButton* m_addApps = nullptr;
    SettingsSliderRow* m_iconSize = nullptr;
    SettingsStepper* m_pinned = nullptr;
    SettingsStepper* m_running = nullptr;
    SettingsToggle* m_recent = nullptr;
    QVBoxLayout* m_list = nullptr;
    QList<QWidget*> m_rows;
    QList<AppShortcut> m_shownShortcuts;
    std::optional<bool> m_shownMirroring;
};

} // namespace pierlane
