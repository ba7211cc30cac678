#pragma once

// The desktop entries that stand in for the few applications the dock names
// by default (the default pinned apps, the system Dock mirror, starter
// profiles): Finder is the file manager, Safari the web browser, Notes the
// text editor, Terminal the terminal, Calendar and Reminders the calendar
// application (it keeps the tasks too). The desktop answers for each; an
// empty answer means no such application is installed.

#include <QString>

namespace pierlane {

class DefaultApplications;

class PlatformApps {
public:
    // Over the desktop's answers; without them, the GNOME desktop's entries.
    explicit PlatformApps(const DefaultApplications* desktop = nullptr);

    QString finder() const;
    QString safari() const;
    QString notes() const;
    QString terminal() const;
    QString calendar() const;
    QString reminders() const;

private:
    const DefaultApplications* m_desktop;
};

} // namespace pierlane
