#pragma once

// Files a test writes into its own temporary folder.

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace pierlane::testsupport {

// `bytes` written to `name` in `folder`; its path.
inline QString writeTestFile(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// A sparse file of `size` bytes (all zero) at `name` in `folder`; its path.
inline QString sparseTestFile(const QTemporaryDir& folder, const QString& name, qint64 size)
{
    const QString path = writeTestFile(folder, name, {});
    EXPECT_EQ(::truncate(QFile::encodeName(path).constData(), off_t(size)), 0);
    return path;
}

} // namespace pierlane::testsupport
