#pragma once

// One of the files that tie MIME types to applications: a mimeapps.list (or
// a desktop's own <desktop>-mimeapps.list), the older defaults.list, or the
// mimeinfo.cache that update-desktop-database writes. All share one shape:
// groups of "type=id;id;" lines. Only the groups that name applications are
// kept; everything else in the file is passed over.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace pierlane {

struct MimeAppsList {
    // MIME type -> desktop-file ids, in the file's order, each id once.
    QHash<QString, QStringList> defaultApplications; // [Default Applications]
    QHash<QString, QStringList> addedAssociations;   // [Added Associations]
    QHash<QString, QStringList> removedAssociations; // [Removed Associations]
    QHash<QString, QStringList> cachedAssociations;  // [MIME Cache]

    bool operator==(const MimeAppsList&) const = default;

    // Never fails: a line that is no "type=ids" line, a group not listed
    // above and an id that is no plain desktop-file name ("x.desktop", no
    // folder, no control character) are left out.
    static MimeAppsList parse(const QByteArray& content);

    // The file at `path` (a regular file of at most a mebibyte, read through
    // a symbolic link); empty when there is none or it cannot be read.
    static MimeAppsList read(const QString& path);
};

} // namespace pierlane
