#pragma once

// Writing files without ever leaving a half-written one behind, and publishing
// or moving files without replacing anything that is already there.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>

namespace pierlane {

// The outcome of a file operation: success, or the reason it failed.
struct FileStatus {
    QString error;              // empty on success
    bool alreadyExists = false; // the target name was taken (no-replace operations)

    bool ok() const { return error.isEmpty(); }
    explicit operator bool() const { return ok(); }

    static FileStatus success() { return {}; }
    static FileStatus failure(const QString& reason, bool exists = false) { return {reason, exists}; }
};

namespace AtomicFile {

// Replaces the file at `path` (or creates it) with `bytes`: the bytes go to a
// private temporary file (mode 0600) in the same folder, which is flushed to
// disk and renamed over the target; the folder is then flushed too. Readers
// see either the old content or the new one. On failure the temporary file is
// removed and the target is untouched. The folder must exist.
// The temporary file is named ".<name>.pierlane-XXXXXX" (six letters or
// digits) and stays under an exclusive lock (flock) of its writer until it
// has its final name.
FileStatus write(const QString& path, const QByteArray& bytes);
// The same for a file that must not exist yet: an existing `path` (a link
// included) fails with alreadyExists set and is left as it is.
FileStatus writeNew(const QString& path, const QByteArray& bytes);

// Whether `fileName` (a name without folder) has the form of write()'s
// temporary files: ".<name>.pierlane-" followed by six letters or digits.
bool isTemporaryName(const QString& fileName);

// Clears what write() leaves behind when its process is killed mid-write:
// the entries of `folder` (not of its subfolders) with a temporary file's
// name that no live writer holds: a regular file of this user whose lock is
// free. Symbolic links (never followed), folders, other kinds of entries and
// every other name are left alone. Answers how many files were removed.
int removeStaleTemporaries(const QString& folder);
// The same in `folder` and in each of its subfolders named in `subfolders`
// (one name each, no path): a subfolder that is a symbolic link is never
// entered.
int removeStaleTemporaries(const QString& folder, const QStringList& subfolders);

// Makes a private staging file from `path`, a full path whose last six bytes
// are "XXXXXX" (replaced by the name made): created exclusively with mode
// 0600, never through an existing entry, and under an exclusive lock (flock)
// for as long as the descriptor it answers stays open, so that the clearings
// below leave it alone. The descriptor (closed on exec), or -1 with errno set.
int createLockedTemporary(QByteArray& path);

// How long nothing must have written to a staging file before a clearing
// takes it: a writer that takes no lock, such as an older build of the
// program, may still be writing to its file.
inline constexpr std::chrono::seconds stagingQuietTime{60};

// Clears what a writer of staging files named `prefix` followed by the six
// letters or digits of createLockedTemporary() leaves in `folder` when its
// process is killed mid-write: such entries of `folder` (not of subfolders)
// that are regular files of this user, whose lock is free and that nothing
// has written to for at least `quiet`. Symbolic links (never followed),
// folders, other kinds of entries and every other name are left alone.
// Answers how many files were removed.
int removeStaleStaging(const QString& folder, QByteArrayView prefix,
                       std::chrono::seconds quiet = stagingQuietTime);

// Gives the finished file `tempPath` its final name `finalPath`, never
// replacing a file that already exists there (alreadyExists is set then).
// Uses renameat2(RENAME_NOREPLACE), and where the filesystem lacks it, a hard
// link followed by removing the temporary name. On failure `tempPath` is left
// in place for the caller to retry under another name or remove.
FileStatus publishNoReplace(const QString& tempPath, const QString& finalPath);

// Copies the regular file `source` (a symbolic link there is refused) into a
// new file `target` (mode 0644), created exclusively and never through a
// link: an existing `target` fails with alreadyExists set and stays as it
// is. The copy streams through one buffer of 1 MiB and is flushed to disk
// before it counts as done; a copy that fails midway removes the partial
// target.
FileStatus copyExclusively(const QString& source, const QString& target);

// Flushes a folder's entries, so that a name just created, renamed or linked
// in it survives a crash. A filesystem that cannot flush folders is not an
// error.
FileStatus syncFolder(const QString& folder);

// Moves `path` (a file, link or folder) to `newPath` without replacing
// anything at `newPath`. Where the filesystem cannot rename without replacing,
// regular files and links fall back to link-then-unlink; a folder then fails.
FileStatus moveAsideNoReplace(const QString& path, const QString& newPath);

} // namespace AtomicFile
} // namespace pierlane
