/*
 * Runs AtomicFile on real files in temporary folders and compares contents, folder listings and
 * returned status. Writing is checked to show either the old or the new content, and the
 * no-replace calls to report alreadyExists while leaving both sides as they were. The clearing
 * calls must delete leftovers of dead writers only, which they tell from live ones by a file lock
 * and, for staging files, also by age. Links, FIFOs and folders stand at the names involved to
 * show that the name itself is judged and not what it leads to. Two tests race a writing thread
 * against continuous clearing, and one races a reader against continuous writing.
 */
#include "foundation/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <vector>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>

using namespace pierlane;

namespace {

// Returns a marker when the file cannot be opened, so that a missing file is not mistaken for an
// empty one.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

// Makes fixtures without going through AtomicFile. A failed ASSERT returns from this helper only;
// the calling test carries on with the failure recorded. The bytes are flushed when the QFile is
// destroyed at the end.
void writePlain(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Temporary names start with a dot and would be hidden, and FIFOs and dangling links count as
// system entries, so both filters are needed to see everything. Sorting by name lets callers
// compare whole lists.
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
    // Only the owner may read or write a file made by write, whereas copyExclusively leaves the
    // mode to the umask.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(AtomicFile, ReplacesAnExistingFileAndALinkItselfRatherThanItsTarget)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.bin"));
    // The old content is longer on purpose: overwriting in place without truncating would leave
    // its tail behind "new".
    writePlain(path, "old content that is longer than the new one");
    ASSERT_TRUE(AtomicFile::write(path, "new").ok());
    EXPECT_EQ(readAll(path), QByteArray("new"));

    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    writePlain(elsewhere, "not ours");
    const QString link = dir.filePath(QStringLiteral("link.bin"));
    ASSERT_TRUE(QFile::link(elsewhere, link));
    // The link's name becomes a regular file and the file it pointed to keeps its content. Opening
    // the path for writing would have followed the link instead.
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
    // The message has to name the path the caller passed, not just the temporary one.
    EXPECT_TRUE(status.error.contains(target)) << status.error.toStdString();
    EXPECT_TRUE(QFileInfo(target).isDir());
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("occupied")});

    // A missing folder: nothing is created.
    const FileStatus missing = AtomicFile::write(dir.filePath(QStringLiteral("absent/file")), "bytes");
    // The parent folder is not created on demand; a write into a missing folder is an error.
    EXPECT_FALSE(missing.ok());
    EXPECT_FALSE(missing.error.isEmpty());
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("occupied")});
}

TEST(AtomicFile, AReaderNeverSeesAHalfWrittenFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.bin"));
    // The two contents differ in both length and letter, so a cut-off file or a mixture equals
    // neither of them.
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
            // An open file stays bound to the content it was opened on, so a replacement during
            // the read does not alter these bytes.
            const QByteArray bytes = file.readAll();
            if (bytes != first && bytes != second)
                ++torn;
            ++reads;
        }
    });
    // The file starts as first and round 0 writes second, so each round changes the content.
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(AtomicFile::write(path, i % 2 ? first : second).ok());
    done = true;
    reader.join();
    // Without at least one completed read, a count of zero torn reads would prove nothing.
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("big.bin")});
}

// publishNoReplace moves a finished file to its final name. On refusal the source must survive, so
// that the caller still has the data and can try another name.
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
    // This flag separates a taken name from other failures, such as the missing source further
    // down.
    EXPECT_TRUE(refused.alreadyExists);
    EXPECT_EQ(readAll(final), QByteArray("first"));
    EXPECT_EQ(readAll(temp), QByteArray("second"));

    // A dangling symbolic link occupies the name too.
    const QString dangling = dir.filePath(QStringLiteral("dangling.png"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nowhere")), dangling));
    // QFileInfo::exists follows links and would call this name free. The call has to judge the
    // link itself, otherwise it would be replaced.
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

// writeNew takes the bytes directly and combines write with the no-replace rule: the name must be
// free, and a link counts as occupying it wherever it points.
TEST(AtomicFile, WriteNewMakesANewFileAndNeverReplacesWhatIsThere)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fresh = dir.filePath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(AtomicFile::writeNew(fresh, "first").ok());
    EXPECT_EQ(readAll(fresh), QByteArray("first"));

    const QString linkTarget = dir.filePath(QStringLiteral("target.txt"));
    writePlain(linkTarget, "behind the link");
    const QString link = dir.filePath(QStringLiteral("link.txt"));
    ASSERT_TRUE(QFile::link(linkTarget, link));
    const QString dangling = dir.filePath(QStringLiteral("dangling.txt"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nowhere")), dangling));

    struct Case {
        const char* name;
        QString path;
    };
    const Case cases[] = {
        {"an existing file", fresh},
        {"a link to a file", link},
        {"a dangling link", dangling},
    };
    // Each refusal must leave the name as it was; contents and links are compared together after
    // the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FileStatus refused = AtomicFile::writeNew(c.path, "second");
        EXPECT_FALSE(refused.ok());
        EXPECT_TRUE(refused.alreadyExists);
    }
    EXPECT_EQ(readAll(fresh), QByteArray("first"));
    // Had the refused write followed the link, the change would appear here and not at the link's
    // own name.
    EXPECT_EQ(readAll(linkTarget), QByteArray("behind the link"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo(dangling).isSymLink());
    // No temporary file is left behind by the refusals.
    EXPECT_EQ(entries(dir.path()), (QStringList{QStringLiteral("dangling.txt"), QStringLiteral("link.txt"),
                                                QStringLiteral("notes.txt"), QStringLiteral("target.txt")}));
}

TEST(AtomicFile, MoveAsideMovesFilesAndFoldersWithoutReplacing)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Calendars"));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Calendars")));
    writePlain(folder + QStringLiteral("/a.ics"), "A");
    const QString aside = dir.filePath(QStringLiteral("Calendars.old"));

    // The folder moves as a whole: its old name disappears and the file inside is found under the
    // new one.
    ASSERT_TRUE(AtomicFile::moveAsideNoReplace(folder, aside).ok());
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(readAll(aside + QStringLiteral("/a.ics")), QByteArray("A"));

    const QString file = dir.filePath(QStringLiteral("config.json"));
    writePlain(file, "mine");
    // The first move left a folder at this name. The file must be neither moved into that folder
    // nor put in its place, and the cause must be reported as a taken name.
    const FileStatus refused = AtomicFile::moveAsideNoReplace(file, aside);
    EXPECT_TRUE(refused.alreadyExists);
    EXPECT_EQ(readAll(file), QByteArray("mine"));
    EXPECT_TRUE(QFileInfo(aside).isDir());
}

// This form decides what removeStaleTemporaries may delete, so near misses matter as much as
// matches. A name needs a leading dot, at least one character, ".pierlane-" in exactly this case,
// and then six letters or digits up to the end. In "..pierlane-a1B2c3" the part between the first
// dot and the marker is empty, so it is refused.
TEST(AtomicFile, TemporaryNamesHaveOneExactForm)
{
    struct Case {
        const char* name;
        bool temporary;
    };
    const std::vector<Case> cases{
        {".configuration.json.pierlane-a1B2c3", true},
        {".SystemDock.ini.pierlane-ZZZZZZ", true},
        {".x.pierlane-000000", true},
        {".with space é.pierlane-abcDEF", true},
        {"configuration.json", false},
        {"configuration.json.pierlane-a1B2c3", false},  // no leading dot
        {"..pierlane-a1B2c3", false},                   // no name
        {".configuration.json.pierlane-a1B2c", false},  // five characters
        {".configuration.json.pierlane-a1B2c3d", false}, // seven characters
        {".configuration.json.pierlane-a1B2c!", false},
        {".configuration.json.pierlane-a1B2c3.bak", false},
        {".configuration.json.PierLane-a1B2c3", false},
        {".configuration.json.unreadable-20240101-000000", false},
    };
    // The names are decoded as UTF-8 because one of them contains a letter outside ASCII.
    for (const Case& c : cases)
        EXPECT_EQ(AtomicFile::isTemporaryName(QString::fromUtf8(c.name)), c.temporary) << c.name;
}

TEST(AtomicFile, WriteUsesATemporaryNameAndLeavesNoneBehind)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A folder of that name in the way makes the final rename fail after the
    // temporary file was written: it must be gone afterwards.
    const QString target = dir.filePath(QStringLiteral("occupied"));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("occupied/inner")));
    EXPECT_FALSE(AtomicFile::write(target, "bytes").ok());
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("occupied")});
    ASSERT_TRUE(AtomicFile::write(dir.filePath(QStringLiteral("fine.json")), "bytes").ok());
    EXPECT_EQ(entries(dir.path()), (QStringList{QStringLiteral("fine.json"), QStringLiteral("occupied")}));
    // The clearing call applies the temporary-name rule itself, so a result of 0 confirms that
    // neither the failed nor the successful write left such a file.
    EXPECT_EQ(AtomicFile::removeStaleTemporaries(dir.path()), 0);
}

// Gives each test two separate folders: m_data is the one being cleared, and m_outside holds what
// links in m_data lead to, which must survive. Both are removed when the fixture is destroyed. A
// failed ASSERT in SetUp keeps the test body from running.
class StaleTemporariesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        ASSERT_TRUE(m_outside.isValid());
    }
    QString data(const QString& name) const { return m_data.filePath(name); }
    QString outside(const QString& name) const { return m_outside.filePath(name); }

    QTemporaryDir m_data;
    QTemporaryDir m_outside;
};

TEST_F(StaleTemporariesTest, RemovesOnlyUnlockedTemporaryFilesOfItsOwnAndNoLinks)
{
    // Left by killed writers: removed.
    writePlain(data(QStringLiteral(".configuration.json.pierlane-a1B2c3")), "partial");
    // An empty file stands for a writer that died before its first byte; it counts as a leftover
    // just the same.
    writePlain(data(QStringLiteral(".SystemDock.ini.pierlane-Zz9Yy8")), "");

    // Left alone, never followed: links of that name, to a file, to nowhere
    // and to a folder holding a name of that form.
    const QString precious = outside(QStringLiteral("precious.txt"));
    writePlain(precious, "keep me");
    ASSERT_TRUE(QDir(m_outside.path()).mkpath(QStringLiteral("tree")));
    // This name has the exact temporary form, so it survives only if the clearing does not enter
    // the linked folder.
    writePlain(outside(QStringLiteral("tree/.inner.json.pierlane-abcdef")), "outside");
    const QStringList links{QStringLiteral(".evil.json.pierlane-LINK01"), QStringLiteral(".gone.json.pierlane-LINK02"),
                            QStringLiteral(".tree.pierlane-LINK03")};
    ASSERT_TRUE(QFile::link(precious, data(links[0])));
    ASSERT_TRUE(QFile::link(outside(QStringLiteral("nowhere")), data(links[1])));
    ASSERT_TRUE(QFile::link(outside(QStringLiteral("tree")), data(links[2])));

    // Left alone: a folder of that name, a FIFO, a file still being written
    // (its writer holds the lock), other names, and the subfolders.
    ASSERT_TRUE(QDir(m_data.path()).mkpath(QStringLiteral(".folder.pierlane-DIR001")));
    writePlain(data(QStringLiteral(".folder.pierlane-DIR001/.inner.json.pierlane-abcdef")), "inner");
    // Opening a FIFO for reading normally blocks until a writer appears, so a clearing that opened
    // it carelessly would hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(data(QStringLiteral(".pipe.json.pierlane-FIFO01"))).constData(), 0600), 0);
    const QString busy = data(QStringLiteral(".configuration.json.pierlane-BUSY01"));
    writePlain(busy, "being written");
    // flock belongs to the open file description and not to the process, so a lock taken here also
    // blocks a second open within this same process. A read-only descriptor is enough for an
    // exclusive lock.
    const int busyFd = ::open(QFile::encodeName(busy).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(busyFd, 0);
    ASSERT_EQ(::flock(busyFd, LOCK_EX | LOCK_NB), 0);
    QStringList others{
        QStringLiteral("configuration.json"),
        QStringLiteral("configuration.json.pierlane-a1B2c3"),
        QStringLiteral(".configuration.json.pierlane-a1B2c"),
        QStringLiteral(".configuration.json.unreadable-20240101-000000"),
        QStringLiteral("..pierlane-a1B2c3"),
    };
    for (const QString& name : others)
        writePlain(data(name), "mine");
    // A file of that form owned by another user is not one this process wrote
    // (changing its owner needs root, which the suite runs as here).
    const QString foreign = data(QStringLiteral(".configuration.json.pierlane-OTHER1"));
    writePlain(foreign, "theirs");
    // Without the right to change owners the chown fails. The file is then removed, because it
    // would still be ours and would be counted as a third leftover.
    if (::chown(QFile::encodeName(foreign).constData(), ::geteuid() + 4321, ::getegid()) == 0)
        others.append(QStringLiteral(".configuration.json.pierlane-OTHER1"));
    else
        QFile::remove(foreign);

    // Just the two files left by killed writers go. The listing and contents checked next show
    // that the count was not reached with the wrong files.
    EXPECT_EQ(AtomicFile::removeStaleTemporaries(m_data.path()), 2);

    QStringList expected = others + links;
    expected << QStringLiteral(".configuration.json.pierlane-BUSY01") << QStringLiteral(".folder.pierlane-DIR001")
             << QStringLiteral(".pipe.json.pierlane-FIFO01");
    // entries() returns names in order, so the expected list, put together group by group, has to
    // be sorted as well.
    expected.sort();
    EXPECT_EQ(entries(m_data.path()), expected);
    for (const QString& link : links)
        EXPECT_TRUE(QFileInfo(data(link)).isSymLink()) << link.toStdString();
    EXPECT_EQ(readAll(precious), QByteArray("keep me"));
    EXPECT_EQ(readAll(outside(QStringLiteral("tree/.inner.json.pierlane-abcdef"))), QByteArray("outside"));
    EXPECT_EQ(readAll(data(QStringLiteral(".folder.pierlane-DIR001/.inner.json.pierlane-abcdef"))), QByteArray("inner"));
    EXPECT_EQ(readAll(busy), QByteArray("being written"));
    for (const QString& name : std::as_const(others)) {
        // This file holds "theirs" instead of "mine"; that it still exists was already confirmed
        // by the listing.
        if (name != QLatin1String(".configuration.json.pierlane-OTHER1")) {
            EXPECT_EQ(readAll(data(name)), QByteArray("mine")) << name.toStdString();
        }
    }

    // Once its writer is gone, the file that was being written goes too.
    ::close(busyFd);
    // Closing the only descriptor released the lock, so exactly one more file qualifies now. The
    // others are still protected by their kind, name or owner.
    EXPECT_EQ(AtomicFile::removeStaleTemporaries(m_data.path()), 1);
    EXPECT_FALSE(QFileInfo::exists(busy));
}

// Staging files have a caller-given prefix followed by six letters or digits. Besides being
// unlocked, they must have been left unmodified for a while, since a writer may hold no lock: 30
// seconds is too recent here and 120 is enough.
TEST_F(StaleTemporariesTest, StagingFilesGoOnlyWhenOursUnlockedAndQuietForLongEnough)
{
    const QString precious = outside(QStringLiteral("precious.pdf"));
    writePlain(precious, "keep me");
    // Sets both the access and the modification time back. AT_SYMLINK_NOFOLLOW changes the link
    // itself; without it the dangling link would fail and the other link would age its target.
    const auto age = [&](const QString& name, int seconds) {
        const struct timespec then[2] = {{std::time(nullptr) - seconds, 0}, {std::time(nullptr) - seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(data(name)).constData(), then, AT_SYMLINK_NOFOLLOW), 0);
    };
    // Left by killed saves two minutes ago: removed.
    const QStringList stale{QStringLiteral(".pierlane-pdf-a1B2c3"), QStringLiteral(".pierlane-pdf-ZZZZZZ")};
    // The age is set after writing, because writing renews the modification time.
    for (const QString& name : stale) {
        writePlain(data(name), "partial");
        age(name, 120);
    }
    QStringList kept;
    // Written to 30 seconds ago, as a writer without a lock may still be.
    kept << QStringLiteral(".pierlane-pdf-quiet3");
    writePlain(data(kept.last()), "being written");
    // Old, but a save holds its lock.
    kept << QStringLiteral(".pierlane-pdf-LOCKED");
    writePlain(data(kept.last()), "being written");
    const int lockedFd = ::open(QFile::encodeName(data(kept.last())).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lockedFd, 0);
    ASSERT_EQ(::flock(lockedFd, LOCK_EX | LOCK_NB), 0);
    // Links of the name (to a file of ours, to nowhere), a folder, a FIFO and
    // names of another form, however old.
    kept << QStringLiteral(".pierlane-pdf-LINK01") << QStringLiteral(".pierlane-pdf-LINK02");
    ASSERT_TRUE(QFile::link(precious, data(kept[kept.size() - 2])));
    ASSERT_TRUE(QFile::link(outside(QStringLiteral("nowhere")), data(kept.last())));
    kept << QStringLiteral(".pierlane-pdf-DIR001");
    ASSERT_TRUE(QDir(m_data.path()).mkdir(kept.last()));
    kept << QStringLiteral(".pierlane-pdf-FIFO01");
    ASSERT_EQ(::mkfifo(QFile::encodeName(data(kept.last())).constData(), 0600), 0);
    // Near misses of the form: five and seven characters, a character that is no letter or digit,
    // no leading dot, another prefix, the form used by write, and a finished document.
    for (const char* other : {".pierlane-pdf-a1B2c", ".pierlane-pdf-a1B2c3d", ".pierlane-pdf-a1B2c!", "pierlane-pdf-a1B2c3",
                              ".pierlane-conversion-a1B2c3", ".Assembled.pdf.pierlane-a1B2c3", "Assembled.pdf"}) {
        kept << QString::fromLatin1(other);
        writePlain(data(kept.last()), "mine");
    }
    // Everything to be kept is aged past the limit, so that kind, name or lock has to protect it.
    // Only then is the quiet file set back to 30 seconds, the one case that age alone must save.
    for (const QString& name : kept)
        age(name, 120);
    age(QStringLiteral(".pierlane-pdf-quiet3"), 30);

    EXPECT_EQ(AtomicFile::removeStaleStaging(m_data.path(), ".pierlane-pdf-"), 2);
    kept.sort();
    EXPECT_EQ(entries(m_data.path()), kept);
    EXPECT_EQ(readAll(precious), QByteArray("keep me"));

    // Once its writer is gone, the locked one goes too.
    ::close(lockedFd);
    // This file was already 120 seconds old, so the lock was all that kept it.
    EXPECT_EQ(AtomicFile::removeStaleStaging(m_data.path(), ".pierlane-pdf-"), 1);
    EXPECT_FALSE(QFileInfo::exists(data(QStringLiteral(".pierlane-pdf-LOCKED"))));
}

// A save that made its staging file holds its lock, so a clearing at any
// moment of the save never takes the file from under it, however old.
TEST_F(StaleTemporariesTest, AStagingFileBeingWrittenIsNeverTaken)
{
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    // Each round creates a locked staging file, uses it, and removes the name before closing the
    // descriptor. In that order the file has no unlocked moment while its name exists, so the
    // clearing loop should find nothing to take.
    std::thread writer([&] {
        for (int i = 0; i < 200; ++i) {
            QByteArray path = QFile::encodeName(data(QStringLiteral(".pierlane-pdf-XXXXXX")));
            // The X characters of the template are replaced in path itself, which is why the later
            // calls can use path as the real name. A negative descriptor means failure.
            const int fd = AtomicFile::createLockedTemporary(path);
            const struct timespec then[2] = {{std::time(nullptr) - 120, 0}, {std::time(nullptr) - 120, 0}};
            // The file is aged at once so that only the lock can protect it. Writing a byte renews
            // the modification time, so it is aged a second time before checking that the name
            // still exists.
            if (fd < 0 || ::futimens(fd, then) != 0 || ::write(fd, "x", 1) != 1 || ::futimens(fd, then) != 0
                || ::access(path.constData(), F_OK) != 0)
                ++failures;
            ::unlink(path.constData());
            ::close(fd);
        }
        done = true;
    });
    // Clears without a pause on this thread, so that calls fall at many different points of the
    // writer's rounds.
    while (!done)
        AtomicFile::removeStaleStaging(m_data.path(), ".pierlane-pdf-");
    writer.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(entries(m_data.path()), QStringList());
}

TEST_F(StaleTemporariesTest, NamedSubfoldersAreClearedButNeverThroughALink)
{
    // The same matching name is placed in each folder, so that the place alone decides whether it
    // is removed.
    const QString stale = QStringLiteral(".history.plist.pierlane-a1B2c3");
    for (const char* sub : {"History", "Unnamed"})
        ASSERT_TRUE(QDir(m_data.path()).mkpath(QLatin1String(sub)));
    ASSERT_TRUE(QDir(m_outside.path()).mkpath(QStringLiteral("linked")));
    ASSERT_TRUE(QFile::link(outside(QStringLiteral("linked")), data(QStringLiteral("Linked"))));
    struct Case {
        const char* name;
        QString path;
        bool removed;
    };
    const std::vector<Case> cases{
        {"top of the folder", data(stale), true},
        {"named subfolder", data(QStringLiteral("History/") + stale), true},
        {"subfolder not named", data(QStringLiteral("Unnamed/") + stale), false},
        {"named subfolder that is a link", outside(QStringLiteral("linked/") + stale), false},
        {"other name in a named subfolder", data(QStringLiteral("History/history.plist")), false},
    };
    for (const Case& c : cases)
        writePlain(c.path, "clips");

    // The top folder is cleared as well as the named subfolders: one file there plus one in
    // History makes 2. Linked is a link, Absent does not exist, and the two entries with ".." do
    // not name a direct subfolder; they add nothing and do not make the call fail.
    EXPECT_EQ(AtomicFile::removeStaleTemporaries(
                  m_data.path(), {QStringLiteral("History"), QStringLiteral("Linked"), QStringLiteral("Absent"),
                                  QStringLiteral(".."), QStringLiteral("Unnamed/..")}),
              2);
    // Checks each place on its own, since a count of 2 could also come from two wrong files.
    for (const Case& c : cases)
        EXPECT_EQ(QFileInfo::exists(c.path), !c.removed) << c.name;
}

TEST_F(StaleTemporariesTest, AMissingFolderIsNothingToClear)
{
    EXPECT_EQ(AtomicFile::removeStaleTemporaries(data(QStringLiteral("absent"))), 0);
    writePlain(data(QStringLiteral("plain-file")), "x");
    // A path that is a regular file has no entries to clear; it gives 0 and is left as it is.
    EXPECT_EQ(AtomicFile::removeStaleTemporaries(data(QStringLiteral("plain-file"))), 0);
    EXPECT_EQ(readAll(data(QStringLiteral("plain-file"))), QByteArray("x"));
}

// A write in progress holds its temporary file's lock, so clearing at that
// moment never takes the file from under it.
TEST_F(StaleTemporariesTest, AWriteUnderwayKeepsItsTemporaryFile)
{
    const QString path = data(QStringLiteral("settings.json"));
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    // If the clearing took the temporary file before the final rename, that rename would find no
    // source and write would report an error. Zero failures over 200 rounds means that did not
    // happen.
    std::thread writer([&] {
        for (int i = 0; i < 200; ++i) {
            if (!AtomicFile::write(path, QByteArray(64 * 1024, char('a' + i % 26))).ok())
                ++failures;
        }
        done = true;
    });
    while (!done)
        AtomicFile::removeStaleTemporaries(m_data.path());
    writer.join();
    EXPECT_EQ(failures.load(), 0);
    // Clearing ran throughout, but it must have left the finished file alone, and the writer must
    // have left no temporary file of its own.
    EXPECT_EQ(entries(m_data.path()), QStringList{QStringLiteral("settings.json")});
}

namespace {

TEST(AtomicFile, CopyExclusivelyMakesANewFileOrLeavesWhatIsThere)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString source = folder.filePath(QStringLiteral("source.bin"));
    // Larger than the copy's buffer, with an uneven tail.
    QByteArray bytes;
    // The length is 2.5 MiB plus 7 bytes. The pattern repeats every 251 bytes, a prime, so it does
    // not line up with blocks of a power of two: a block that was skipped, repeated or swapped
    // would change the result.
    for (int i = 0; i < 2'621'447; ++i)
        bytes.append(char(i * 7 % 251));
    writePlain(source, bytes);
    const QString fifo = folder.filePath(QStringLiteral("pipe"));
    // The FIFO has no writer, so a copy that opened it in the ordinary way would wait forever
    // instead of refusing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString linkToSource = folder.filePath(QStringLiteral("link-to-source"));
    ASSERT_TRUE(QFile::link(source, linkToSource));

    // One row is one copy. When ok and alreadyExists are both false, the source is at fault, and
    // nothing may appear at the destination.
    struct Case {
        const char* name;
        QString source;
        QString existing;     // made before the copy: a file with "theirs", or a link when `linkTo` is set
        QString linkTo;
        bool ok;
        bool alreadyExists;
    };
    const QString fresh = folder.filePath(QStringLiteral("fresh.bin"));
    const QString taken = folder.filePath(QStringLiteral("taken.bin"));
    const QString dangling = folder.filePath(QStringLiteral("dangling.bin"));
    const QString danglingTarget = folder.filePath(QStringLiteral("nowhere.bin"));
    const QString fromFifo = folder.filePath(QStringLiteral("from-fifo.bin"));
    const QString fromLink = folder.filePath(QStringLiteral("from-link.bin"));
    const QString fromMissing = folder.filePath(QStringLiteral("from-missing.bin"));
    const Case cases[] = {
        {"a new name", source, fresh, {}, true, false},
        {"a taken name", source, taken, {}, false, true},
        {"a link at the name, pointing nowhere", source, dangling, danglingTarget, false, true},
        {"a FIFO as the source", fifo, fromFifo, {}, false, false},
        {"a link as the source", linkToSource, fromLink, {}, false, false},
        {"no source", folder.filePath(QStringLiteral("missing")), fromMissing, {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The field existing is the destination in every row, but it is made beforehand only where
        // the refusal should come from the taken name.
        const bool makeExisting = !c.ok && c.alreadyExists;
        if (makeExisting && c.linkTo.isEmpty())
            writePlain(c.existing, "theirs");
        if (makeExisting && !c.linkTo.isEmpty()) {
            ASSERT_TRUE(QFile::link(c.linkTo, c.existing));
        }
        const FileStatus status = AtomicFile::copyExclusively(c.source, c.existing);
        EXPECT_EQ(status.ok(), c.ok) << status.error.toStdString();
        EXPECT_EQ(status.alreadyExists, c.alreadyExists);
        if (c.ok) {
            EXPECT_EQ(readAll(c.existing), bytes);
            struct stat info {};
            // lstat looks at the new entry itself, so a link at this name would not pass for the
            // file it leads to.
            ASSERT_EQ(::lstat(QFile::encodeName(c.existing).constData(), &info), 0);
            // The umask can be read only by setting it, so it is set to 0 and put back at once. It
            // applies to the whole process.
            const mode_t mask = ::umask(0);
            ::umask(mask);
            // The mode follows the umask: 022 gives 0644 and 077 gives 0600.
            EXPECT_EQ(info.st_mode & 0777, 0644u & ~mask);
        } else if (makeExisting && c.linkTo.isEmpty()) {
            EXPECT_EQ(readAll(c.existing), QByteArray("theirs"));
        } else if (makeExisting) {
            EXPECT_TRUE(QFileInfo(c.existing).isSymLink());
            // A copy that followed the link would have created the file it points to.
            EXPECT_FALSE(QFileInfo::exists(c.linkTo));
        } else {
            // exists() follows links and is false for a dangling one, so isSymLink is asked too
            // before the name counts as free.
            EXPECT_FALSE(QFileInfo(c.existing).exists() || QFileInfo(c.existing).isSymLink());
        }
    }
    // The source is only read, including in the row that reaches it through a link.
    EXPECT_EQ(readAll(source), bytes);
}

// Flushing a folder makes its entries, such as a fresh rename, last through a power loss. That
// effect cannot be observed here, so only the reported status is checked.
TEST(AtomicFile, SyncFolderFlushesAFolderAndRefusesAMissingOne)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    EXPECT_TRUE(AtomicFile::syncFolder(folder.path()).ok());
    EXPECT_FALSE(AtomicFile::syncFolder(folder.filePath(QStringLiteral("missing"))).ok());
}

} // namespace
