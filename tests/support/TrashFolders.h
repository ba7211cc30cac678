#pragma once

// Freedesktop Trash folders made inside a test's own temporary folder.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

namespace pierlane::testsupport {

inline void writeFile(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("data");
}

// A Trash folder `name` under `root` holding `items` trashed files with
// their info records.
inline QString makeTrash(const QString& root, const QString& name, int items)
{
    const QString trash = root + QLatin1Char('/') + name;
    QDir().mkpath(trash + "/files");
    QDir().mkpath(trash + "/info");
    for (int i = 0; i < items; ++i) {
        writeFile(trash + QStringLiteral("/files/item%1").arg(i));
        writeFile(trash + QStringLiteral("/info/item%1.trashinfo").arg(i));
    }
    return trash;
}

} // namespace pierlane::testsupport
