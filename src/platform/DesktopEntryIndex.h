#pragma once

// The installed applications: every desktop entry in the applications folders
// of the XDG data directories, one per desktop-file id, with the lookups that
// tie a running program's window or process to its entry.

#include "platform/DesktopEntry.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace pierlane {

class DesktopEntryIndex {
public:
    DesktopEntryIndex() = default;

    // $XDG_DATA_HOME/applications (default ~/.local/share/applications), then
    // <dir>/applications for each of $XDG_DATA_DIRS (default
    // /usr/local/share:/usr/share), most important first.
    static QStringList applicationFolders();
    // The folders a colon-separated XDG variable names; relative entries are
    // ignored, as the base directory rules ask.
    static QStringList absoluteFolders(const QString& list);

    // Scans `folders` (most important first) recursively. The first folder
    // holding an id decides it: a valid entry there is the id's entry, a file
    // there with Hidden=true deletes the id; a file that is no valid entry is
    // passed over. Files are read for `locale`.
    static DesktopEntryIndex scan(const QStringList& folders = applicationFolders(),
                                  const QString& locale = DesktopEntry::messagesLocale());

    // The desktop-file id of the file at `filePath` below the applications
    // folder `folder`: the relative path with '/' turned into '-'; empty when
    // the file is not below the folder.
    static QString desktopFileId(const QString& folder, const QString& filePath);

    // A visible application: Type=Application, neither NoDisplay nor Hidden.
    static bool isRegularApplication(const DesktopEntry& entry);

    // Every entry, in scan order (folder importance, then path within it).
    const std::vector<DesktopEntry>& entries() const { return m_entries; }

    std::optional<DesktopEntry> entryForId(const QString& id) const;
    // StartupWMClass equal to `windowClass`, ignoring case.
    std::optional<DesktopEntry> entryForStartupWMClass(const QString& windowClass) const;
    // The id without ".desktop" equal to the WM_CLASS class or else its
    // instance, ignoring case.
    std::optional<DesktopEntry> entryForWindowClass(const QString& instance, const QString& className) const;
    // The entry whose Exec program (its first argument's file name) is the
    // file name of `executable`.
    std::optional<DesktopEntry> entryForExecutable(const QString& executable) const;

private:
    std::vector<DesktopEntry> m_entries;
    std::vector<QString> m_programs; // file name of each entry's Exec program
};

} // namespace pierlane
