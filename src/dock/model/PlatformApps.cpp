#include "dock/model/PlatformApps.h"

namespace pierlane::PlatformApps {

// Debian's desktop entries for the GNOME desktop's own choices; the pinned
// shortcut keeps pointing at the entry even when the user later picks
// another default application.

QString finder()
{
    return QStringLiteral("/usr/share/applications/org.gnome.Nautilus.desktop");
}

QString safari()
{
    return QStringLiteral("/usr/share/applications/firefox-esr.desktop");
}

QString notes()
{
    return QStringLiteral("/usr/share/applications/org.gnome.TextEditor.desktop");
}

QString terminal()
{
    return QStringLiteral("/usr/share/applications/org.gnome.Terminal.desktop");
}

QString calendar()
{
    return QStringLiteral("/usr/share/applications/org.gnome.Calendar.desktop");
}

QString reminders()
{
    return calendar();
}

} // namespace pierlane::PlatformApps
