#pragma once

// The settings section in which the user picks the web search provider of
// the dock's search field: a picker of the providers, in their order, bound
// to the user-defaults key the search service reads at each search, and two
// notes on what the choice means. The Search page of the settings window
// shows it on its own; the Connections page shows it too, since the search
// failures send the user there.

#include "widgets/kit/SettingsSection.h"

#include <QPointer>
#include <QScrollArea>

class QComboBox;
class QLabel;

namespace pierlane {

class SettingsPageRegistry;
class UserDefaults;

class WebSearchSettings : public SettingsSection {
    Q_OBJECT

public:
    static inline const QString sectionTitle = QStringLiteral("Web search");
    static inline const QString pickerLabel = QStringLiteral("Search provider");

    // Contributes the Search page to the settings window.
    static void registerPage(SettingsPageRegistry& pages);

    // `defaults` holds the choice; must outlive the section.
    explicit WebSearchSettings(UserDefaults* defaults, QWidget* parent = nullptr);

    QComboBox* picker() const { return m_picker; }
    QLabel* note() const { return m_note; }
    QLabel* privacyNote() const { return m_privacyNote; }

private:
    // Shows the stored choice (absent or unknown: "Browser default").
    void reload();

    QPointer<UserDefaults> m_defaults;
    QComboBox* m_picker = nullptr;
    QLabel* m_note = nullptr;
    QLabel* m_privacyNote = nullptr;
    bool m_reloading = false;
};

// The Search page: the section in a scroll view with 14 points of padding.
class WebSearchSettingsPage : public QScrollArea {
    Q_OBJECT

public:
    explicit WebSearchSettingsPage(UserDefaults* defaults, QWidget* parent = nullptr);

    WebSearchSettings* section() const { return m_section; }

private:
    WebSearchSettings* m_section = nullptr;
};

} // namespace pierlane
