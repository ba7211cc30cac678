#pragma once

// All project file input and output, at the level of file descriptors: every
// folder on the way is opened one component at a time without following
// symbolic links, files are opened only when they are regular files and still
// the file inspected first, reads are capped at the document size limit, and
// a project is published through a hidden staging folder and an atomic rename
// that never replaces anything but the very project file inspected before. A
// save therefore can neither overwrite a media file, nor follow a link planted
// in the destination folder, nor lose the previous project when it fails
// halfway.
//
// Failures are thrown as RecorderProjectError: a symbolic link or a
// non-folder on the way (ELOOP, ENOTDIR) is unsafeURL, any other failed call
// io(errno); io(EBUSY) says a file changed between its inspection and its use.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <exception>
#include <functional>
#include <optional>
#include <stop_token>

#include <sys/stat.h>

namespace pierlane {

// Thrown by a write whose stop token was asked to stop before its final
// rename: nothing was published.
class RecorderProjectCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "The recorder project write was cancelled."; }
};

namespace RecorderProjectFiles {

// The largest project document read or written, in bytes (2 MiB).
inline constexpr qint64 maximumDocumentBytes = 2 * 1024 * 1024;

// Throws when `bytes` read from `documentURL` are not a valid project: the
// proof that a save may replace a file, or a removal delete it.
using ProjectCheck = std::function<void(const QByteArray& bytes, const QUrl& documentURL)>;

// The path as the descriptor walk sees it. Here no system folder is a
// symbolic link that needs spelling out, so the URL is returned unchanged.
QUrl normalized(const QUrl& url);

// Opens `folder` from "/" one component at a time without following links,
// creating missing folders (mode 0700) when `create` is true, and runs `body`
// with the folder's descriptor, which is closed afterwards in every case.
void withDirectory(const QUrl& folder, bool create, const std::function<void(int directory)>& body);

// The bytes of the regular file at `url` (at most 2 MiB; a larger file is
// limit("file size") before any byte is read).
QByteArray read(const QUrl& url);

// The status of the regular file at `url`: the proof that a medium exists and
// can be opened.
struct stat inspect(const QUrl& url);

// Whether two status records describe the same unchanged file: device,
// inode, mode, link count, size and modification time.
bool sameFile(const struct stat& a, const struct stat& b);

// Writes the document `data` to `url` through a staging folder beside it. A
// file already at `url` is replaced (atomically exchanged, then deleted) only
// when it is a single-link regular file that `isProject` accepts; the project's
// own media `sources` are never a destination. The folder's abandoned staging
// and removal folders are swept first (sweepAbandoned). A stop asked of `stop` before
// the final rename ends the write with RecorderProjectCancelled.
// `beforeCommit`, when given, runs right before the final rename: the moment
// at which another writer racing the save can change the destination.
void publish(const QByteArray& data, const QUrl& url, const QList<QUrl>& sources, const ProjectCheck& isProject,
             std::stop_token stop = {}, const std::function<void()>& beforeCommit = {});

// Deletes the project document at `url` when `isProject` accepts it; does
// nothing when there is no file; throws otherwise.
void removeProject(const QUrl& url, const ProjectCheck& isProject);

// Takes a damaged document out of the way of the next save: when the file at
// `url` is a single-link regular file that `isProject` refuses (unreadable,
// too large, of a newer version), it is made readable by its owner only and
// renamed beside itself to `url`'s name with `suffix` and, when that is
// taken, a number, never replacing anything. Returns the new name; nothing
// when there is no file or it is a project. Anything else at `url` (a link,
// a folder, a hard-linked file) is refused as publish refuses it.
std::optional<QString> moveAsideUnreadable(const QUrl& url, const QString& suffix, const ProjectCheck& isProject);

// The name of a fresh staging (".pierlane-project-") or removal
// (".pierlane-recovery-") folder: the prefix and a random UUID in upper case.
QByteArray stagingName();
QByteArray removalName();

// How long a staging or removal folder must have stood untouched before a
// sweep takes it for what a save or removal killed midway left behind: far
// longer than any save takes.
inline constexpr qint64 abandonedFolderSeconds = 15 * 60;

// Removes from `folder` (reached as withDirectory reaches it, never created)
// the staging and removal folders that saves and removals killed midway left
// behind: entries named exactly as stagingName() and removalName() make
// them, that are folders (a link is never followed) of this user with the
// mode they are made with (0700; a folder a save or removal kept aside
// because of what it holds is made read-only, 0500, and stays), untouched
// for `minimumAgeSeconds`, and that hold nothing or only
// the file "project": a single-link regular file of this user, as old, that
// is empty or a project `isProject` accepts (the document being staged, or
// the earlier project it replaced or that was being removed). Anything else
// stays as it is: such a folder may keep a file that is not provably ours.
// Every removal works relative to the folders' descriptors. Returns how many
// folders went; a folder that cannot be walked counts none. Never throws.
int sweepAbandoned(const QUrl& folder, const ProjectCheck& isProject,
                   qint64 minimumAgeSeconds = abandonedFolderSeconds);

} // namespace RecorderProjectFiles
} // namespace pierlane
