/*
 * Ties each settings page to one fixed text, finds the page again from that text, and sorts pages
 * into a notch group and a shared group. The way back has no table of its own: it walks the page
 * list and compares each page's text, so the texts stand in one place. A new page therefore needs
 * both a case in the switch and an entry in the list.
 */
#include "widgets/SettingsPage.h"

namespace pierlane {

// Texts and enumerators need not match: `widgets` gives "My dock" and `companion` gives "Notch".
// Each text must stay unique, because the lookup returns the first page that fits.
QString rawValue(SettingsPage page)
{
    switch (page) {
    case SettingsPage::widgets: return QStringLiteral("My dock");
    case SettingsPage::library: return QStringLiteral("Widget library");
    case SettingsPage::appearance: return QStringLiteral("Appearance");
    case SettingsPage::behavior: return QStringLiteral("Behavior");
    case SettingsPage::shortcuts: return QStringLiteral("App shortcuts");
    case SettingsPage::connections: return QStringLiteral("Connections");
    case SettingsPage::presets: return QStringLiteral("Presets");
    case SettingsPage::layout: return QStringLiteral("Size & spacing");
    case SettingsPage::music: return QStringLiteral("Music");
    case SettingsPage::permissions: return QStringLiteral("Permissions");
    case SettingsPage::search: return QStringLiteral("Search");
    case SettingsPage::updates: return QStringLiteral("Updates");
    case SettingsPage::tools: return QStringLiteral("Tools");
    case SettingsPage::companion: return QStringLiteral("Notch");
    case SettingsPage::feedback: return QStringLiteral("Feedback");
    case SettingsPage::notchLayout: return QStringLiteral("Notch shape");
    case SettingsPage::notchInteractions: return QStringLiteral("Notch interactions");
    case SettingsPage::notchWidgets: return QStringLiteral("Notch tools");
    }
    // Reached only by a value outside the cases above. With no default label, a compiler that
    // checks switches can point out a page left out.
    return {};
}

template <> const std::vector<SettingsPage>& allCases<SettingsPage>()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<SettingsPage> pages{
        SettingsPage::widgets, SettingsPage::library, SettingsPage::appearance, SettingsPage::behavior,
        SettingsPage::shortcuts, SettingsPage::connections, SettingsPage::presets, SettingsPage::layout,
        SettingsPage::music, SettingsPage::permissions, SettingsPage::search, SettingsPage::updates,
        SettingsPage::tools, SettingsPage::companion, SettingsPage::feedback, SettingsPage::notchLayout,
        SettingsPage::notchInteractions, SettingsPage::notchWidgets,
    };
    return pages;
}

template <> std::optional<SettingsPage> fromRawValue<SettingsPage>(const QString& raw)
{
    for (SettingsPage page : allCases<SettingsPage>()) {
        // The match is exact and case-sensitive: "Notch" gives `companion`, "notch" gives nothing.
        if (rawValue(page) == raw)
            return page;
    }
    return std::nullopt;
}

bool isNotchPage(SettingsPage page)
{
    switch (page) {
    case SettingsPage::companion:
    case SettingsPage::notchLayout:
    case SettingsPage::notchInteractions:
    case SettingsPage::notchWidgets:
        return true;
    default:
        return false;
    }
}

// No page is in both groups, and some, such as `music`, are in neither.
bool isSharedPage(SettingsPage page)
{
    switch (page) {
    case SettingsPage::tools:
    case SettingsPage::connections:
    case SettingsPage::permissions:
    case SettingsPage::updates:
    case SettingsPage::feedback:
        return true;
    default:
        return false;
    }
}

} // namespace pierlane
