#include "widgets/utility/UtilityKit.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace pierlane;
using pierlane::testsupport::ScopedEnvironment;

namespace {

void writeKitFile(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("data");
}


bool finished(const UtilityKit& kit)
{
    return pierlane::testsupport::waitUntil([&] { return !kit.cleanupRunning(); });
}

} // namespace

TEST(UtilityKitCleanupTest, cachesAreClearedOffTheMainThreadWithoutFollowingLinks)
{
    QTemporaryDir root;
    const QString home = root.path() + "/home";
    const QString cache = home + "/.cache";
    writeKitFile(root.path() + "/outside/keep.txt");
    writeKitFile(cache + "/app/blob");
    writeKitFile(cache + "/thumb.png");
    writeKitFile(cache + "/.lock");
    ASSERT_TRUE(QFile::link(root.path() + "/outside", cache + "/escape"));
    ScopedEnvironment homeVariable("HOME", QFile::encodeName(home));
    ScopedEnvironment cacheVariable("XDG_CACHE_HOME", QFile::encodeName(cache));

    UtilityKit kit;
    kit.emptyUserCaches();
    EXPECT_TRUE(kit.cleanupRunning());
    EXPECT_EQ(kit.cacheStatus(), QStringLiteral("User caches"));
    ASSERT_TRUE(finished(kit));

    EXPECT_EQ(kit.cacheStatus(), QStringLiteral("Cleared 3"));
    EXPECT_TRUE(QFileInfo::exists(root.path() + "/outside/keep.txt"));
    EXPECT_TRUE(QFileInfo::exists(cache + "/.lock"));
    EXPECT_FALSE(QFileInfo::exists(cache + "/thumb.png"));

    kit.emptyUserCaches();
    ASSERT_TRUE(finished(kit));
    EXPECT_EQ(kit.cacheStatus(), QStringLiteral("Already empty"));
}

TEST(UtilityKitCleanupTest, cacheLocationsThatAreNotACacheAreRefused)
{
    QTemporaryDir root;
    const QString home = root.path() + "/home";
    writeKitFile(home + "/document.txt");
    writeKitFile(root.path() + "/elsewhere/file.txt");
    ASSERT_TRUE(QFile::link(root.path() + "/elsewhere", home + "/linked-cache"));

    struct Case {
        const char* name;
        QString cache;
    };
    const std::vector<Case> cases {
        { "the home folder", home },
        { "a symbolic link", home + "/linked-cache" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnvironment homeVariable("HOME", QFile::encodeName(home));
        ScopedEnvironment cacheVariable("XDG_CACHE_HOME", QFile::encodeName(c.cache));
        UtilityKit kit;
        kit.emptyUserCaches();
        ASSERT_TRUE(finished(kit));
        EXPECT_EQ(kit.cacheStatus(), QStringLiteral("No cache folder"));
    }
    EXPECT_TRUE(QFileInfo::exists(home + "/document.txt"));
    EXPECT_TRUE(QFileInfo::exists(root.path() + "/elsewhere/file.txt"));
}

TEST(UtilityKitCleanupTest, trashIsEmptiedAndReported)
{
    QTemporaryDir root;
    const QString data = root.path() + "/data";
    const QString volumeTrash = root.path() + "/volume/.Trash-1000";
    writeKitFile(root.path() + "/outside/keep.txt");
    writeKitFile(data + "/Trash/files/a.txt");
    writeKitFile(data + "/Trash/info/a.txt.trashinfo");
    ASSERT_TRUE(QFile::link(root.path() + "/outside", data + "/Trash/files/link"));
    writeKitFile(volumeTrash + "/files/b/c.txt");
    ScopedEnvironment dataVariable("XDG_DATA_HOME", QFile::encodeName(data));

    UtilityKit kit;
    QString askedFor;
    kit.trashFoldersReader = [&askedFor, volumeTrash](const QString& homeTrash) {
        askedFor = homeTrash;
        return QStringList { homeTrash, volumeTrash };
    };
    kit.emptyTrash();
    ASSERT_TRUE(finished(kit));

    EXPECT_EQ(askedFor, data + "/Trash");
    EXPECT_EQ(kit.trashStatus(), QStringLiteral("Emptied 3"));
    EXPECT_TRUE(QFileInfo::exists(root.path() + "/outside/keep.txt"));
    EXPECT_TRUE(QDir(data + "/Trash/files").isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    EXPECT_FALSE(QFileInfo::exists(data + "/Trash/info/a.txt.trashinfo"));

    kit.emptyTrash();
    ASSERT_TRUE(finished(kit));
    EXPECT_EQ(kit.trashStatus(), QStringLiteral("Trash empty"));
}

TEST(UtilityKitCleanupTest, previewKitDeletesNothing)
{
    // A cache, a home Trash and a volume Trash, all full, in a private folder.
    QTemporaryDir root;
    const QString cache = root.path() + "/cache";
    const QString data = root.path() + "/data";
    const QString volumeTrash = root.path() + "/volume/.Trash-1000";
    const QStringList kept {
        cache + "/entry",
        data + "/Trash/files/a.txt",
        data + "/Trash/info/a.txt.trashinfo",
        volumeTrash + "/files/b/c.txt",
    };
    for (const QString& path : kept)
        writeKitFile(path);
    ScopedEnvironment cacheVariable("XDG_CACHE_HOME", QFile::encodeName(cache));
    ScopedEnvironment dataVariable("XDG_DATA_HOME", QFile::encodeName(data));

    UtilityKit kit(true);
    int trashReads = 0;
    kit.trashFoldersReader = [&trashReads, volumeTrash](const QString& homeTrash) {
        ++trashReads;
        return QStringList { homeTrash, volumeTrash };
    };
    const QString trashBefore = kit.trashStatus();
    kit.emptyUserCaches();
    kit.emptyTrash();
    EXPECT_FALSE(kit.cleanupRunning());
    // Nothing was handed to the worker, so there is nothing to wait for; one
    // turn of the loop lets any reply that was queued arrive.
    ASSERT_TRUE(finished(kit));
    pierlane::testsupport::spinFor(50);
    EXPECT_EQ(trashReads, 0) << "the Trash folders are never even looked up";
    for (const QString& path : kept)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_EQ(kit.cacheStatus(), QStringLiteral("Ready"));
    EXPECT_EQ(kit.trashStatus(), trashBefore);
}
