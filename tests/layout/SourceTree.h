#pragma once

// The source tree as the layout checks read and, in their own cases, write it.

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace pierlane::testsupport {

// The C++ sources and headers under `root`/src, relative to src/, in name
// order. Symbolic links are not followed.
inline QStringList cppSourcesUnder(const QString& root)
{
    static const QStringList sourceSuffixes{QStringLiteral("h"),   QStringLiteral("hh"),  QStringLiteral("hpp"),
                                            QStringLiteral("hxx"), QStringLiteral("c"),   QStringLiteral("cc"),
                                            QStringLiteral("cpp"), QStringLiteral("cxx"), QStringLiteral("inl"),
                                            QStringLiteral("ipp")};
    const QDir sources(root + QStringLiteral("/src"));
    QStringList files;
    QDirIterator walk(sources.path(), QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        if (sourceSuffixes.contains(QFileInfo(path).suffix()))
            files.append(sources.relativeFilePath(path));
    }
    files.sort();
    return files;
}

// Writes `text` to the file at `path`, making its folders.
inline void writeTreeFile(const QString& path, const QByteArray& text)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath())) << path.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(text), text.size());
}

} // namespace pierlane::testsupport
