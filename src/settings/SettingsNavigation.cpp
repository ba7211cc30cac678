/*
 * Decides which pages each settings surface lists and which surface a page belongs to, and keeps
 * the current selection. The other ways to select all end in the two-argument select(), which
 * remembers the page for its surface before it publishes the selection.
 */
#include "settings/SettingsNavigation.h"

#include <QThread>

namespace pierlane {

QString rawValue(SettingsSurface surface)
{
    switch (surface) {
    case SettingsSurface::dock: return QStringLiteral("dock");
    case SettingsSurface::notch: return QStringLiteral("notch");
    }
    return {};
}

template <> const std::vector<SettingsSurface>& allCases<SettingsSurface>()
{
    static const std::vector<SettingsSurface> surfaces{SettingsSurface::dock, SettingsSurface::notch};
    return surfaces;
}

template <> std::optional<SettingsSurface> fromRawValue<SettingsSurface>(const QString& raw)
{
    // Compares against rawValue(), so each name is spelled in one place; the match is exact, and
    // "Dock" gives no surface.
    for (SettingsSurface surface : allCases<SettingsSurface>()) {
        if (rawValue(surface) == raw)
            return surface;
    }
    return std::nullopt;
}

const std::vector<SettingsPage>& settingsPages(SettingsSurface surface)
{
    static const std::vector<SettingsPage> dock = [] {
        std::vector<SettingsPage> pages;
        for (SettingsGroup group : allCases<SettingsGroup>()) {
            const std::vector<SettingsPage>& grouped = settingsPages(group);
            pages.insert(pages.end(), grouped.begin(), grouped.end());
        }
        return pages;
    }();
    static const std::vector<SettingsPage> notch = [] {
        std::vector<SettingsPage> pages = notchPages();
        pages.insert(pages.end(), {SettingsPage::tools, SettingsPage::connections, SettingsPage::permissions,
                                   SettingsPage::updates, SettingsPage::feedback});
        return pages;
    }();
    return surface == SettingsSurface::notch ? notch : dock;
}

SettingsSurface surfaceFor(SettingsPage page, SettingsSurface current)
{
    // With the notch showing, a shared page stays on the notch, while a page that is neither the
    // notch's own nor shared moves to the dock.
    if (isNotchPage(page))
        return SettingsSurface::notch;
    if (isSharedPage(page))
        return current;
    return SettingsSurface::dock;
}

SettingsNavigation::SettingsNavigation(QObject* parent)
    : QObject(parent)
{
}

void SettingsNavigation::select(SettingsPage page, SettingsSurface surface)
{
    // The windows follow the selection as it is published: main thread only.
    Q_ASSERT(QThread::currentThread() == thread());
    const Selection selection{surface, page};
    if (selection == m_selection)
        return;
    if (surface == SettingsSurface::dock) {
        // The remembered page changes first, so during dockPageChanged or notchPageChanged
        // selection() still returns the previous selection.
        if (m_dockPage != page) {
            m_dockPage = page;
            emit dockPageChanged(page);
        }
    } else if (m_notchPage != page) {
        m_notchPage = page;
        emit notchPageChanged(page);
    }
    m_selection = selection;
    emit selectionChanged(selection);
}

void SettingsNavigation::select(SettingsPage page)
{
    select(page, surfaceFor(page, m_selection.surface));
}

void SettingsNavigation::selectSurface(SettingsSurface surface)
{
    if (surface == m_selection.surface)
        return;
    // The surface is passed explicitly: select(page) would resolve a remembered shared page to the
    // surface showing now and never switch.
    select(surface == SettingsSurface::dock ? m_dockPage : m_notchPage, surface);
}

} // namespace pierlane
