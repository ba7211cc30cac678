/*
 * Lists the application roles in a fixed order and maps a role to the path of its GNOME desktop
 * entry, without checking that the file exists.
 */
#include "platform/DefaultApplications.h"

namespace pierlane {

const std::vector<DefaultApplicationRole>& allDefaultApplicationRoles()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. A new role must be added here by hand.
    static const std::vector<DefaultApplicationRole> roles{
        DefaultApplicationRole::fileManager, DefaultApplicationRole::webBrowser, DefaultApplicationRole::textEditor,
        DefaultApplicationRole::terminal, DefaultApplicationRole::calendar,
        DefaultApplicationRole::startupSettings};
    return roles;
}

QString gnomeDesktopEntry(DefaultApplicationRole role)
{
    switch (role) {
    case DefaultApplicationRole::fileManager:
        return QStringLiteral("/usr/share/applications/org.gnome.Nautilus.desktop");
    case DefaultApplicationRole::webBrowser:
        return QStringLiteral("/usr/share/applications/firefox-esr.desktop");
    case DefaultApplicationRole::textEditor:
        return QStringLiteral("/usr/share/applications/org.gnome.TextEditor.desktop");
    case DefaultApplicationRole::terminal:
        return QStringLiteral("/usr/share/applications/org.gnome.Terminal.desktop");
    case DefaultApplicationRole::calendar:
        return QStringLiteral("/usr/share/applications/org.gnome.Calendar.desktop");
    case DefaultApplicationRole::startupSettings:
        // This role has no desktop entry; callers get an empty string.
        return {};
    }
    // Reached only by a value no case names.
    return {};
}

} // namespace pierlane
