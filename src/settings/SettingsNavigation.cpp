#include "settings/SettingsNavigation.h"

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
    for (SettingsSurface surface : allCases<SettingsSurface>()) {
        if (rawValue(surface) == raw)
            return surface;
    }
    return std::nullopt;
}

std::vector<SettingsPage> settingsPages(SettingsSurface surface)
{
    std::vector<SettingsPage> pages;
    for (SettingsPage page : allCases<SettingsPage>()) {
        const bool listed = surface == SettingsSurface::dock ? !isNotchPage(page) : isNotchPage(page) || isSharedPage(page);
        if (listed)
            pages.push_back(page);
    }
    return pages;
}

SettingsNavigation::SettingsNavigation(QObject* parent)
    : QObject(parent)
{
}

void SettingsNavigation::select(SettingsPage page, SettingsSurface surface)
{
    const Selection selection{surface, page};
    if (selection == m_selection)
        return;
    if (surface == SettingsSurface::dock) {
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

} // namespace pierlane
