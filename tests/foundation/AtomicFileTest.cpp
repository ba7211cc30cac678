#include "foundation/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <sys/stat.h>
#include <thread>

using namespace pierlane;

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

void writePlain(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(AtomicFile, WritesANewFileWithPrivateModeAndNoLeftovers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    const FileStatus status = AtomicFile::write(path, "hello");
    ASSERT_TRUE(status.ok()) << status.error.toStdString();
    EXPECT_EQ(readAll(path), QByteArray("hello"));
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("settings.json")});
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(AtomicFile, ReplacesAnExistingFileAndALinkItselfRatherThanItsTarget)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.bin"));
    writePlain(path, "old content that is longer than the new one");
    ASSERT_TRUE(AtomicFile::write(path, "new").ok());
    EXPECT_EQ(readAll(path), QByteArray("new"));

    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    writePlain(elsewhere, "not ours");
    const QString link = dir.filePath(QStringLiteral("link.bin"));
    ASSERT_TRUE(QFile::link(elsewhere, link));
    ASSERT_TRUE(AtomicFile::write(link, "ours").ok());
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readAll(link), QByteArray("ours"));
    EXPECT_EQ(readAll(elsewhere), QByteArray("not ours"));
    EXPECT_EQ(entries(dir.path()),
              (QStringList{QStringLiteral("data.bin"), QStringLiteral("elsewhere"), QStringLiteral("link.bin")}));
}

TEST(AtomicFile, FailureLeavesTheTargetUntouchedAndRemovesTheTemporaryFile)
{
    QTemporaryDir dir;
    // A non-empty folder at the target name cannot be replaced by a file.
    const QString target = dir.filePath(QStringLiteral("occupied"));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("occupied/inner")));
    const FileStatus status = AtomicFile::write(target, "bytes");
    EXPECT_FALSE(status.ok());
    EXPECT_TRUE(status.error.contains(target)) << status.error.toStdString();
    EXPECT_TRUE(QFileInfo(target).isDir());
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("occupied")});

    // A missing folder: nothing is created.
    const FileStatus missing = AtomicFile::write(dir.filePath(QStringLiteral("absent/file")), "bytes");
    EXPECT_FALSE(missing.ok());
    EXPECT_FALSE(missing.error.isEmpty());
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("occupied")});
}

TEST(AtomicFile, AReaderNeverSeesAHalfWrittenFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.bin"));
    const QByteArray first(512 * 1024, 'a');
    const QByteArray second(768 * 1024, 'b');
    ASSERT_TRUE(AtomicFile::write(path, first).ok());

    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        while (!done) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                ++torn; // the name must always exist
                continue;
            }
            const QByteArray bytes = file.readAll();
            if (bytes != first && bytes != second)
                ++torn;
            ++reads;
        }
    });
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(AtomicFile::write(path, i % 2 ? first : second).ok());
    done = true;
    reader.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("big.bin")});
}

TEST(AtomicFile, PublishNoReplaceNeverReplaces)
{
    QTemporaryDir dir;
    const QString temp = dir.filePath(QStringLiteral(".out.pierlane-1"));
    const QString final = dir.filePath(QStringLiteral("out.png"));
    writePlain(temp, "first");

    ASSERT_TRUE(AtomicFile::publishNoReplace(temp, final).ok());
    EXPECT_EQ(readAll(final), QByteArray("first"));
    EXPECT_FALSE(QFileInfo::exists(temp));

    writePlain(temp, "second");
    const FileStatus refused = AtomicFile::publishNoReplace(temp, final);
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(refused.alreadyExists);
    EXPECT_EQ(readAll(final), QByteArray("first"));
    EXPECT_EQ(readAll(temp), QByteArray("second"));

    // A dangling symbolic link occupies the name too.
    const QString dangling = dir.filePath(QStringLiteral("dangling.png"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nowhere")), dangling));
    EXPECT_TRUE(AtomicFile::publishNoReplace(temp, dangling).alreadyExists);
    EXPECT_TRUE(QFileInfo(dangling).isSymLink());
    EXPECT_EQ(readAll(temp), QByteArray("second"));

    // A missing source is an error, not "already exists".
    const FileStatus missing = AtomicFile::publishNoReplace(dir.filePath(QStringLiteral("nothing")),
                                                            dir.filePath(QStringLiteral("fresh")));
    EXPECT_FALSE(missing.ok());
    EXPECT_FALSE(missing.alreadyExists);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("fresh"))));
}

TEST(AtomicFile, MoveAsideMovesFilesAndFoldersWithoutReplacing)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Calendars"));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Calendars")));
    writePlain(folder + QStringLiteral("/a.ics"), "A");
    const QString aside = dir.filePath(QStringLiteral("Calendars.old"));

    ASSERT_TRUE(AtomicFile::moveAsideNoReplace(folder, aside).ok());
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(readAll(aside + QStringLiteral("/a.ics")), QByteArray("A"));

    const QString file = dir.filePath(QStringLiteral("config.json"));
    writePlain(file, "mine");
    const FileStatus refused = AtomicFile::moveAsideNoReplace(file, aside);
    EXPECT_TRUE(refused.alreadyExists);
    EXPECT_EQ(readAll(file), QByteArray("mine"));
    EXPECT_TRUE(QFileInfo(aside).isDir());
}
