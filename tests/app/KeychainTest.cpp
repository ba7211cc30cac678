/*
 * Checks how an access entry is built for an executable, and how the in-memory keychain stores
 * items with and without one. The access tests hold the entry's path and digest against the
 * running program's own path and against SHA-256 values obtained outside the class. The keychain
 * tests pass a fresh store to the shared contract functions, which delete what they add, so both
 * end by expecting an empty store.
 */
#include "app/KeychainItemAccess.h"
#include "platform/memory/MemoryKeychain.h"
#include "app/KeychainContract.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// The digest as the system's own tool computes it.
QString sha256sum(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("sha256sum"), {QStringLiteral("--"), path});
    // A tool that cannot be started, runs over 30 seconds or fails gives an empty string, which
    // the caller's length check turns into a failed test.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    // The tool prints the digest, spaces and then the path, so the first field is the digest.
    return QString::fromLatin1(process.readAllStandardOutput()).section(QLatin1Char(' '), 0, 0);
}

} // namespace

TEST(KeychainItemAccess, TrustsTheRunningExecutableAlone)
{
    const std::optional<KeychainAccess> access = KeychainItemAccess::trusted(QStringLiteral("PierLane GitHub"));
    ASSERT_TRUE(access.has_value());
    EXPECT_EQ(access->descriptor, QStringLiteral("PierLane GitHub"));
    EXPECT_EQ(access->trustedApplicationPath, QCoreApplication::applicationFilePath());
    const QString expected = sha256sum(QCoreApplication::applicationFilePath());
    ASSERT_EQ(expected.size(), 64);
    EXPECT_EQ(access->trustedApplicationSha256, expected);
}

TEST(KeychainItemAccess, NothingWhenTheApplicationCannotBeIdentified)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString unreadable = dir.filePath(QStringLiteral("unreadable"));
    QFile file(unreadable);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("binary");
    file.close();
    ASSERT_TRUE(file.setPermissions(QFileDevice::Permissions()));
    // Root opens a file whatever its permission bits say, so a trial open decides whether the
    // unreadable case can be tested at all.
    const bool rootReadsAnyway = QFile(unreadable).open(QIODevice::ReadOnly);

    // An empty path, a file that does not exist and a folder: none of them has content to digest.
    const QStringList paths = {QString(), dir.filePath(QStringLiteral("missing")), dir.path()};
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(KeychainItemAccess::trusted(QStringLiteral("x"), path), std::nullopt);
    }
    if (!rootReadsAnyway) {
        EXPECT_EQ(KeychainItemAccess::trusted(QStringLiteral("x"), unreadable), std::nullopt);
    }

    // A readable file is identified by its own digest.
    const QString program = dir.filePath(QStringLiteral("program"));
    QFile other(program);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("abc");
    other.close();
    const auto access = KeychainItemAccess::trusted(QStringLiteral("x"), program);
    ASSERT_TRUE(access.has_value());
    // The SHA-256 of the three bytes written above, so the digest covers the content and not the
    // path.
    EXPECT_EQ(access->trustedApplicationSha256,
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
}

TEST(MemoryKeychain, AddFindUpdateDelete)
{
    MemoryKeychain keychain;
    EXPECT_FALSE(keychain.persistent());
    pierlane::testsupport::expectKeychainAddFindUpdateDelete(keychain, QStringLiteral("PierLane GitHub"));
    EXPECT_TRUE(keychain.items().isEmpty());
}

TEST(MemoryKeychain, AnItemWithoutAccessIsStillAdded)
{
    // When no access list can be made, the item is added without one.
    const auto access = KeychainItemAccess::trusted(QStringLiteral("PierLane GitHub"), QString());
    ASSERT_EQ(access, std::nullopt);
    MemoryKeychain keychain;
    pierlane::testsupport::expectKeychainItemWithoutAccess(keychain, QStringLiteral("PierLane GitHub"));
    EXPECT_TRUE(keychain.items().isEmpty());
}
