#pragma once

// Deletes what the user asked to throw away: the entries of the per-user cache
// folder and the contents of the freedesktop Trash. Every function here blocks
// while the file system works, touches no shared state (VolumeTops keeps its
// own, under a lock) and may run on any thread. None of them ever follows a symbolic link: a link is removed as a
// link, and what it points to stays where it is. Nothing is deleted across a
// mount point.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace pierlane {

struct CleanupOutcome {
    enum class Folder {
        ok,         // the folder was opened and listed
        missing,    // there is no such folder
        refused,    // the path is not a folder that may be cleared (a link, the home folder, someone else's)
        unreadable, // the folder exists but could not be opened or listed
    };

    Folder folder = Folder::ok;
    int removed = 0; // direct entries that are gone completely
    int failed = 0;  // direct entries that are still there, wholly or in part

    bool operator==(const CleanupOutcome&) const = default;

    // Adds another location's outcome: counts add up, and the worst folder
    // state wins (unreadable over refused over ok over missing).
    void merge(const CleanupOutcome& other);
};

namespace fileCleanup {

// Removes every direct entry of the per-user cache folder whose name does not
// begin with "." (each entry as a whole). The folder is refused unless it is
// an absolute path, a real directory (not a symbolic link) owned by the
// current user, and neither the home folder `home` nor the root folder.
CleanupOutcome emptyCacheFolder(const QString& cacheFolder, const QString& home);

// As above, and entries named in `keepNames` stay too (the program's own
// cache folder, which it is using while it clears the others).
CleanupOutcome emptyCacheFolder(const QString& cacheFolder, const QString& home, const QStringList& keepNames);

// Whether a name is that of a download still being written by a browser
// ("*.part", "*.crdownload", "*.download"; any case).
bool isPartialDownload(const QString& name);

// Moves every direct entry of the Downloads folder into the freedesktop Trash
// folder `homeTrash` (files/ and info/, with a .trashinfo record written
// first, never replacing an item already there), each entry as a whole.
// Hidden entries and partial downloads stay. The folder is refused on the
// same terms as the cache folder. An entry on another file system than the
// Trash is not copied: it stays and counts as failed. `removed` counts the
// entries moved, `failed` those that stay for any other reason than the
// two skips. A symbolic link is moved as the link itself.
CleanupOutcome trashFolderEntries(const QString& folder, const QString& home, const QString& homeTrash);

// Empties one freedesktop Trash folder (the one holding "files" and "info"):
// every entry of files/ is removed, hidden names included, together with its
// .trashinfo; orphaned .trashinfo files and the "directorysizes" cache go too.
// The Trash folder must be a real directory owned by the current user.
// `removed` and `failed` count the trashed items (the entries of files/).
CleanupOutcome emptyTrashFolder(const QString& trashFolder);

// The Trash folders of the current user that exist: the home Trash
// `homeTrash` (normally $XDG_DATA_HOME/Trash) first, then every mounted
// volume's $top/.Trash/$uid and $top/.Trash-$uid.
QStringList trashFolders(const QString& homeTrash);

// The top folders of the mounted volumes that can be read, kept from one
// look to the next for as long as the mount table stays the same: listing
// the volumes costs far more than the few checks of a Trash count, which a
// visible Trash repeats every few seconds. The kernel tells when the table
// changed (a mount, an unmount); only then is it listed again. One object
// may be used from several threads. The reader of the volumes and the test
// for a change can be replaced (tests); the defaults are the system's.
class VolumeTops {
public:
    using Reader = std::function<QStringList()>;
    using ChangeTest = std::function<bool()>;

    explicit VolumeTops(Reader reader = {}, ChangeTest changed = {});
    ~VolumeTops();
    VolumeTops(const VolumeTops&) = delete;
    VolumeTops& operator=(const VolumeTops&) = delete;

    QStringList tops();
    // How often the volumes were listed.
    int readings() const;

    // The system's: every mounted volume that is valid and ready.
    static QStringList readMountedTops();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// As above, with the volumes' top folders from `volumes`.
QStringList trashFolders(const QString& homeTrash, VolumeTops& volumes);

} // namespace fileCleanup

} // namespace pierlane
