/*
 * Checks two directory watchers through the Qt signals they raise and the state they report. The
 * inotify watcher is tried on real folders: most of its tests start a watch, put signal spies on
 * it, change the disk and wait until a spy has counted something, or check that it has not. The
 * in-memory watcher needs no disk, as its events are sent by hand from the test. Both are held to
 * the same rule: once a watch is cancelled or its folder is gone, isWatching() is false and no
 * entry change is reported.
 */
#include "platform/linux/InotifyDirectoryWatcher.h"
#include "platform/memory/MemoryDirectoryWatcher.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace pierlane;
using pierlane::testsupport::spinFor;
using pierlane::testsupport::waitUntil;

namespace {

// A folder to watch inside a fresh temporary folder: every file the tests
// make or remove lives below it.
class InotifyWatcherFixture : public ::testing::Test {
protected:
    // The watched folder sits one level below the temporary root, so a test can rename it, or keep
    // files outside it, without leaving the temporary folder. A failed assertion here makes
    // GoogleTest skip the test body.
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(QDir(m_root.path()).mkdir(QStringLiteral("watched")));
        m_folder = m_root.filePath(QStringLiteral("watched"));
    }

    QString inFolder(const QString& name) const { return m_folder + QLatin1Char('/') + name; }

    // Returns false instead of asserting, so that it can also serve as a step's action in a table.
    // The file is closed, and its content written out, when the QFile goes out of scope.
    static bool writeWatcherTestFile(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write("x");
        return true;
    }

    QTemporaryDir m_root;
    QString m_folder;
};

} // namespace

TEST_F(InotifyWatcherFixture, ReportsEntriesCreatedRenamedAndDeleted)
{
    ASSERT_TRUE(writeWatcherTestFile(inFolder(QStringLiteral("old.txt"))));
    InotifyDirectoryWatcher watcher;
    ASSERT_TRUE(watcher.watch(m_folder));
    EXPECT_TRUE(watcher.isWatching());
    EXPECT_EQ(watcher.path(), m_folder);

    // The result of act tells whether the disk was changed at all, so a failed action is not
    // mistaken for a signal that never came.
    struct Step {
        const char* what;
        std::function<bool()> act;
    };
    const QString a = inFolder(QStringLiteral("a.pdf"));
    const QString b = inFolder(QStringLiteral("b.pdf"));
    // The order matters: "renamed" needs the a.pdf left by "created", and "deleted" needs the
    // b.pdf left by "renamed".
    const std::vector<Step> steps = {
        {"created", [&] { return writeWatcherTestFile(a); }},
        {"renamed", [&] { return QFile::rename(a, b); }},
        {"deleted", [&] { return QFile::remove(b); }},
        {"folder made inside", [&] { return QDir(m_folder).mkdir(QStringLiteral("sub")); }},
        {"moved in from outside", [&] {
             // The file is made beside the watched folder and then renamed into it, so the folder
             // sees an arrival without a matching departure.
             const QString outside = m_root.filePath(QStringLiteral("outside.txt"));
             return writeWatcherTestFile(outside) && QFile::rename(outside, inFolder(QStringLiteral("in.txt")));
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // New spies for each step start again from zero. The entry count is compared with > 0,
        // since one action, such as creating and writing a file, may raise several events.
        QSignalSpy entries(&watcher, &DirectoryWatcher::entriesChanged);
        QSignalSpy moved(&watcher, &DirectoryWatcher::folderMoved);
        QSignalSpy deleted(&watcher, &DirectoryWatcher::folderDeleted);
        ASSERT_TRUE(step.act());
        EXPECT_TRUE(waitUntil([&] { return entries.count() > 0; }));
        EXPECT_EQ(moved.count(), 0);
        EXPECT_EQ(deleted.count(), 0);
        EXPECT_TRUE(watcher.isWatching());
    }
}

TEST_F(InotifyWatcherFixture, ReportsTheFolderMovedAndThenDeleted)
{
    InotifyDirectoryWatcher watcher;
    ASSERT_TRUE(watcher.watch(m_folder));
    QSignalSpy moved(&watcher, &DirectoryWatcher::folderMoved);
    QSignalSpy deleted(&watcher, &DirectoryWatcher::folderDeleted);

    const QString elsewhere = m_root.filePath(QStringLiteral("renamed"));
    ASSERT_TRUE(QDir(m_root.path()).rename(QStringLiteral("watched"), QStringLiteral("renamed")));
    // The move has to be reported before the folder is removed below; the check after it shows
    // that a move is not also taken for a deletion.
    ASSERT_TRUE(waitUntil([&] { return moved.count() > 0; }));
    EXPECT_EQ(deleted.count(), 0);
    EXPECT_TRUE(watcher.isWatching()); // it stays on the moved folder

    // The removal uses the new path, because nothing is left under the old name.
    ASSERT_TRUE(QDir(elsewhere).removeRecursively());
    ASSERT_TRUE(waitUntil([&] { return deleted.count() > 0; }));
    // Nobody called cancel(): the deletion alone ends the watch and clears the path.
    EXPECT_FALSE(watcher.isWatching());
    EXPECT_TRUE(watcher.path().isEmpty());
}

TEST_F(InotifyWatcherFixture, RefusesWhatIsNoFolder)
{
    ASSERT_TRUE(writeWatcherTestFile(inFolder(QStringLiteral("plain.txt"))));
    const struct {
        const char* what;
        QString path;
    } cases[] = {
        {"missing", inFolder(QStringLiteral("missing"))},
        {"a file", inFolder(QStringLiteral("plain.txt"))},
        {"empty path", QString()},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        // A new watcher per case, so that no state is carried over from the previous refusal.
        InotifyDirectoryWatcher watcher;
        EXPECT_FALSE(watcher.watch(entry.path));
        EXPECT_FALSE(watcher.isWatching());
    }
}

TEST_F(InotifyWatcherFixture, NothingComesAfterCancel)
{
    InotifyDirectoryWatcher watcher;
    ASSERT_TRUE(watcher.watch(m_folder));
    QSignalSpy entries(&watcher, &DirectoryWatcher::entriesChanged);
    watcher.cancel();
    EXPECT_FALSE(watcher.isWatching());
    ASSERT_TRUE(writeWatcherTestFile(inFolder(QStringLiteral("late.txt"))));
    spinFor(50); // give a wrongly kept descriptor the chance to report
    EXPECT_EQ(entries.count(), 0);

    // Watching again follows the folder anew.
    ASSERT_TRUE(watcher.watch(m_folder));
    ASSERT_TRUE(QFile::remove(inFolder(QStringLiteral("late.txt"))));
    EXPECT_TRUE(waitUntil([&] { return entries.count() > 0; }));
}

TEST(MemoryDirectoryWatcherTest, EventsGoOutOnlyWhileWatching)
{
    // The factory's product is owned by made; last is a plain pointer to the same object, filled
    // in when the factory is called, and gives access to the send methods.
    MemoryDirectoryWatcher* last = nullptr;
    std::unique_ptr<DirectoryWatcher> made = MemoryDirectoryWatcher::factory(&last)();
    ASSERT_EQ(made.get(), last);
    QSignalSpy entries(last, &DirectoryWatcher::entriesChanged);
    QSignalSpy deleted(last, &DirectoryWatcher::folderDeleted);
    // The send methods return whether the event went out. Of the three entry changes sent in this
    // test, the first comes before watch() and the last after the folder's deletion, so the spy
    // counts 1.
    EXPECT_FALSE(last->sendEntriesChanged());
    ASSERT_TRUE(last->watch(QStringLiteral("/downloads")));
    EXPECT_TRUE(last->sendEntriesChanged());
    EXPECT_TRUE(last->sendFolderDeleted());
    EXPECT_FALSE(last->isWatching());
    EXPECT_FALSE(last->sendEntriesChanged());
    EXPECT_EQ(entries.count(), 1);
    EXPECT_EQ(deleted.count(), 1);

    MemoryDirectoryWatcher refusing;
    refusing.setWatchSucceeds(false);
    EXPECT_FALSE(refusing.watch(QStringLiteral("/downloads")));
    // A path is recorded even when the watch on it is refused.
    EXPECT_EQ(refusing.requestedPaths(), QStringList{QStringLiteral("/downloads")});
}
