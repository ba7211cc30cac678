#pragma once

// The applications the desktop itself uses for a few roles: the file
// manager, the web browser, the text editor, the terminal, the calendar and
// the desktop's settings of the applications started at login.
// Each answer is the path of an installed desktop entry that can be started,
// so a pin made from it is never a dead end.

#include <QString>

#include <vector>

namespace pierlane {

enum class DefaultApplicationRole { fileManager, webBrowser, textEditor, terminal, calendar, startupSettings };

const std::vector<DefaultApplicationRole>& allDefaultApplicationRoles();

// Debian's entries for the GNOME desktop's own choices (Files, Firefox ESR,
// Text Editor, Terminal, Calendar): the entries pinned before the desktop's
// answers were read, still taken where the desktop answers nothing. None for
// the startup settings, which are offered only where they are installed.
QString gnomeDesktopEntry(DefaultApplicationRole role);

class DefaultApplications {
public:
    virtual ~DefaultApplications() = default;

    // The desktop entry for `role`; empty when no application for it is
    // installed. A backend may read the desktop's files the first time a
    // role is asked for (the terminal takes a scan of the installed
    // entries), so ask only when the answer is needed.
    virtual QString entryPath(DefaultApplicationRole role) const = 0;
};

} // namespace pierlane
