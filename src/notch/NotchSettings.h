#pragma once

// The notch's pages of the settings window: "Your notch", "Shape & motion",
// "Interactions" and "Widgets", one per notch page, optionally headed by the
// "Enable Notch" switch. Every control writes straight to the notch
// preferences (which store it at once) and shows what they hold after every
// change; the page keeps nothing of its own.

#include "dock/model/NotchActivity.h"
#include "dock/model/NotchPreferences.h"
#include "widgets/kit/SettingsPage.h"

#include <QHash>
#include <QPointer>
#include "widgets/kit/SettingsPressStyle.h"

#include <QScrollArea>

#include <map>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;

namespace pierlane {

class SettingsPageRegistry;

class DockStore;

class SettingsSection;
class SettingsToggle;
class SystemAppearance;

class NotchSettings : public QScrollArea {
    Q_OBJECT

public:
    // Contributes the notch's four pages to the settings window, over
    // `preferences` (not owned; it must outlive the registry's use).
    static void registerPages(SettingsPageRegistry& pages, NotchPreferences& preferences);

    // The page's buttons follow `appearance`, which outlives the page.
    NotchSettings(DockStore& store, NotchPreferences& preferences, SystemAppearance& appearance, SettingsPage page,
                  bool showsEnabledToggle, QWidget* parent = nullptr);

    DockStore& store() const;
    NotchPreferences& preferences() const { return *m_preferences; }
    SettingsPage page() const { return m_page; }
    bool showsEnabledToggle() const { return m_showsEnabledToggle; }

    // The column of the page and its card (none for a page that is not a
    // notch page).
    QWidget* column() const { return m_column; }
    SettingsSection* card() const { return m_card; }

    // The controls; each is null on the pages that do not show it.
    SettingsToggle* enabledToggle() const { return m_enabled; }
    SettingsToggle* pinnedToggle() const { return m_pinned; }
    QComboBox* homePicker() const { return m_home; }
    SettingsToggle* navigationToggle() const { return m_navigation; }
    QAbstractButton* openButton() const { return m_open; }
    QSlider* widthSlider() const { return m_widthSlider; }
    QLabel* widthValue() const { return m_widthValue; }
    QSlider* heightSlider() const { return m_heightSlider; }
    QLabel* heightValue() const { return m_heightValue; }
    QSlider* speedSlider() const { return m_speedSlider; }
    QLabel* speedValue() const { return m_speedValue; }
    QAbstractButton* resetButton() const { return m_reset; }
    SettingsToggle* fileDropToggle() const { return m_fileDrop; }
    SettingsToggle* actionItemsToggle() const { return m_actionItems; }
    SettingsToggle* audioFeedbackToggle() const { return m_audioFeedback; }
    // The segmented side picker of an action item: its "Left" and "Right".
    QAbstractButton* sideButton(NotchActionItem item, NotchActionSide side) const;
    // The switch of a tab on the Widgets page.
    SettingsToggle* widgetToggle(NotchActivity activity) const { return m_widgetToggles.value(activity); }

    // The texts of an adjustment value ("+12 pt", "-40 pt", "+0 pt") and of
    // the speed ("1.2×").
    static QString adjustmentText(double value, const QString& unit);
    static QString speedText(double speed);
    // How a tab is titled in the "Open on hover" menu.
    static QString homeTitle(NotchActivity activity);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildCompanion();
    void buildLayout();
    void buildInteractions();
    void buildWidgets();
    QSlider* addAdjustment(const QString& title, double lower, double upper, QLabel*& value,
                           void (NotchPreferences::*setter)(double));
    SettingsToggle* addToggle(const QString& title, void (NotchPreferences::*setter)(bool));
    QLabel* note(const QString& text, int pixelSize);
    void refresh();

    QPointer<DockStore> m_store;
    QPointer<NotchPreferences> m_preferences;
    SystemAppearance& m_appearance;
    SettingsPage m_page;
    bool m_showsEnabledToggle = false;
    bool m_refreshing = false;

    QWidget* m_column = nullptr;
    SettingsSection* m_card = nullptr;
    SettingsToggle* m_enabled = nullptr;
    SettingsToggle* m_pinned = nullptr;
    QComboBox* m_home = nullptr;
    SettingsToggle* m_navigation = nullptr;
    SettingsPressButton* m_open = nullptr;
    QSlider* m_widthSlider = nullptr;
    QLabel* m_widthValue = nullptr;
    QSlider* m_heightSlider = nullptr;
    QLabel* m_heightValue = nullptr;
    QSlider* m_speedSlider = nullptr;
    QLabel* m_speedValue = nullptr;
    SettingsPressButton* m_reset = nullptr;
    SettingsToggle* m_fileDrop = nullptr;
    SettingsToggle* m_actionItems = nullptr;
    SettingsToggle* m_audioFeedback = nullptr;
    std::map<NotchActionItem, QButtonGroup*> m_sides;
    QHash<NotchActivity, SettingsToggle*> m_widgetToggles;
};

} // namespace pierlane
