#pragma once

// The desktop's default applications read the freedesktop way, from files
// only (no xdg-mime child):
// - a MIME type's application: the [Default Applications] of the association
//   files ($XDG_CONFIG_HOME, $XDG_CONFIG_DIRS, $XDG_DATA_HOME/applications,
//   $XDG_DATA_DIRS/applications; in each, <desktop>-mimeapps.list for the
//   current desktops, then mimeapps.list, then in the data folders the older
//   defaults.list), the first listed application that is installed; without
//   one, the first [Added Associations] or mimeinfo.cache application not
//   removed by a [Removed Associations] of the same or a more important file;
// - the terminal: the entry whose TryExec or Exec program is the program the
//   x-terminal-emulator alternative names (or, for a wrapper such as lxterm
//   or gnome-terminal.wrapper, the terminal emulator it wraps).
// An application counts only when its entry is a visible application that
// can be started here: not Hidden, not NoDisplay, shown on this desktop, its
// TryExec and Exec programs found (and a terminal for Terminal=true).
// - the startup settings: the first installed of the desktops' own programs
//   for the applications started at login (GNOME's and MATE's session
//   properties, Xfce's session settings, LXQt's session configuration, KDE's
//   autostart module, Cinnamon's startup settings, LXDE's session editor).
//   These entries are often NoDisplay (they are reached from a settings
//   window, not the menu), which here does not count against them.
// Where nothing is found a role falls back to the GNOME desktop's entry, if
// that one can be started; otherwise the role has no application.

#include "platform/DefaultApplications.h"
#include "platform/DesktopEntry.h"
#include "platform/DesktopEntryIndex.h"
#include "platform/MimeAppsList.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <future>
#include <optional>

namespace pierlane {

class XdgDefaultApplications : public DefaultApplications {
public:
    struct Environment {
        QString configHome;              // $XDG_CONFIG_HOME (default ~/.config)
        QStringList configFolders;       // $XDG_CONFIG_DIRS (default /etc/xdg)
        QStringList applicationFolders;  // $XDG_DATA_HOME/applications, then each of $XDG_DATA_DIRS
        QStringList currentDesktops;     // $XDG_CURRENT_DESKTOP, in its order
        QString terminalAlternative;     // the x-terminal-emulator alternative's link
        QStringList searchPath;          // where programs are looked for; empty: PATH
        QHash<DefaultApplicationRole, QString> fallbacks; // taken when the desktop names nothing
        // Every installed entry, for the terminal's lookup: the launch hands
        // over the reading it shares with the workspace. None: the
        // application folders above are scanned.
        std::function<DesktopEntryIndex()> installedEntries;

        // This session's: the variables above, /etc/alternatives, PATH and
        // the GNOME desktop's entries as the fallbacks.
        static Environment system();
    };

    explicit XdgDefaultApplications(Environment environment = Environment::system());

    QString entryPath(DefaultApplicationRole role) const override;

    // Starts answering every role on a thread of its own, over the same
    // environment: the scan for the terminal reads every desktop entry, and
    // a new dock asks for its shortcuts before it first shows. The first
    // question waits for those answers instead of reading the files again.
    // Call at most once, before the first question.
    void resolveAhead();

    // The application the desktop opens `mimeType` with, by the rules above
    // (without a fallback); nothing when none is installed.
    std::optional<DesktopEntry> applicationFor(const QString& mimeType) const;
    // The terminal the x-terminal-emulator alternative names.
    std::optional<DesktopEntry> terminalEmulator() const;
    // The desktop's settings of the applications started at login.
    std::optional<DesktopEntry> startupSettings() const;

private:
    struct AssociationFile {
        bool dataFolder = false; // an applications folder, which may hold a mimeinfo.cache
        QString folder;
        QString name;
    };

    QString resolve(DefaultApplicationRole role) const;
    QList<AssociationFile> associationFiles() const;
    const QList<MimeAppsList>& associationLists() const;
    std::optional<DesktopEntry> entryForId(const QString& id) const;
    // `hiddenFromMenus`: a NoDisplay entry counts too.
    bool startable(const DesktopEntry& entry, bool hiddenFromMenus = false) const;
    QString program(const QString& name) const;

    Environment m_environment;
    mutable QHash<DefaultApplicationRole, QString> m_answers;
    // Every role's answer, while resolveAhead()'s thread gives them.
    mutable std::future<QHash<DefaultApplicationRole, QString>> m_ahead;
    // The association files, read once: every role's question reads them
    // all, and a new dock asks four of them before it first shows.
    mutable std::optional<QList<MimeAppsList>> m_lists;
};

} // namespace pierlane
