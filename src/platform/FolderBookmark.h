#pragma once

// Where a chosen folder is found again: its path together with the device and
// inode of the folder that was there when it was chosen. A path that now
// leads to another folder (same path, other inode) is told apart from the
// folder itself, and a path that leads to no folder at all from both.

#include <QByteArray>
#include <QString>

#include <optional>

namespace pierlane {

struct FolderBookmark {
    QString path;
    quint64 device = 0;
    quint64 inode = 0;

    // Compact JSON; device and inode as decimal text.
    QByteArray toData() const;
    // None for anything but such a document with an absolute path.
    static std::optional<FolderBookmark> fromData(const QByteArray& data);
    // The bookmark of the folder at `path` now; none when it is no folder.
    static std::optional<FolderBookmark> make(const QString& path);

    enum class Resolution { gone, current, stale };
    // Whether the path still leads to the same folder.
    Resolution resolve() const;
    friend bool operator==(const FolderBookmark&, const FolderBookmark&) = default;
};

} // namespace pierlane
