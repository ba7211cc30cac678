#pragma once

// The pages of the settings window, in sidebar declaration order. A page's
// raw value is its title, which is also its identity.

#include <QString>

#include <optional>
#include <vector>

namespace pierlane {

template <typename E> std::optional<E> fromRawValue(const QString& raw);
template <typename E> const std::vector<E>& allCases();

enum class SettingsPage {
    widgets, library, appearance, behavior, shortcuts, connections, presets, layout, music,
    permissions, search, updates, tools, companion, feedback, notchLayout, notchInteractions, notchWidgets,
};

// The page title ("Behavior", "Connections", ...).
QString rawValue(SettingsPage page);
inline QString title(SettingsPage page) { return rawValue(page); }
// Exact, case-sensitive match against the titles.
template <> std::optional<SettingsPage> fromRawValue<SettingsPage>(const QString& raw);
template <> const std::vector<SettingsPage>& allCases<SettingsPage>();

// The line under the page title in the window's heading.
QString subtitle(SettingsPage page);
// Lower-case words the sidebar search also finds the page by, separated by
// single spaces and searched as one text; empty for most pages.
QString keywords(SettingsPage page);
// The system symbol name the sidebar draws beside the title.
QString symbol(SettingsPage page);
// The sidebar search: the query, trimmed and split at white space, matches
// when every word occurs (case-insensitively) in the title, the subtitle or
// the keywords. A blank query matches every page.
bool matches(SettingsPage page, const QString& query);

// The four pages of the notch surface.
bool isNotchPage(SettingsPage page);
// Those four, in the order the notch surface lists them.
const std::vector<SettingsPage>& notchPages();
// The app-wide pages shown on both surfaces.
bool isSharedPage(SettingsPage page);

// The groups the sidebar lists the dock surface's pages in, in order; the
// raw value is the group's title and identity.
enum class SettingsGroup { dock, widgets, access, app };

QString rawValue(SettingsGroup group);
template <> std::optional<SettingsGroup> fromRawValue<SettingsGroup>(const QString& raw);
template <> const std::vector<SettingsGroup>& allCases<SettingsGroup>();
// The group's pages in the order the sidebar lists them.
const std::vector<SettingsPage>& settingsPages(SettingsGroup group);

} // namespace pierlane
