/*
 * Runs the file operations for projects against real folders holding links, FIFOs, hard links and
 * other writers, and checks both the error and what is left on disk. Most cases lay out a folder
 * of their own, call one operation, then look at the destination and at hidden leftovers. A simple
 * prefix stands in for the project format, so content can be written by hand; the last two tests
 * use the real store and a child process that is killed while saving. The whole suite is repeated
 * for each base folder named at the end.
 */
#include "recorder/project/RecorderProjectCoding.h"
#include "recorder/project/RecorderProjectError.h"
#include "recorder/project/RecorderKilledSave.h"
#include "recorder/project/RecorderProjectFiles.h"
#include "recorder/project/RecorderProjectSamples.h"
#include "recorder/project/RecorderProjectStore.h"
#include "recorder/project/RecorderScratchFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace pierlane {
namespace {

namespace Files = RecorderProjectFiles;

// The test's stand-in for a project: a file is one when it begins so.
const QByteArray projectMark = "PROJECT ";

// The check handed to publish, removeProject and sweepAbandoned, which rejects by throwing.
// Callers of publish and removeProject do not see this error: a file that fails the check comes
// back as sourceOverwrite.
void acceptProjects(const QByteArray& bytes, const QUrl&)
{
    if (!bytes.startsWith(projectMark))
        throw RecorderProjectError::invalid(QStringLiteral("document"));
}

// project("new") gives "PROJECT new", which acceptProjects takes, while the same body without the
// mark is refused.
QByteArray project(const char* body)
{
    return projectMark + body;
}

// Gives each test a scratch folder below the parameter, with helpers that take names relative to
// it.
class RecorderProjectFilesTest : public ::testing::TestWithParam<const char*> {
protected:
    // A fatal failure in SetUp keeps the test body from running. With an empty path, path("dest")
    // would become "/dest" and the tests would work in the root folder.
    void SetUp() override { ASSERT_FALSE(m_folder.path().isEmpty()) << GetParam(); }

    QString path(const QString& name) const { return m_folder.path() + QLatin1Char('/') + name; }
    QUrl url(const QString& name) const { return QUrl::fromLocalFile(path(name)); }

    // Opening with WriteOnly empties an existing file first, and the data reaches the disk when
    // the QFile is destroyed on return.
    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        file.write(bytes);
    }
    // A file that cannot be opened gives nothing, while an empty file gives empty bytes, so a test
    // can tell the two apart.
    std::optional<QByteArray> content(const QString& name) const
    {
        QFile file(path(name));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    }
    // The staging and removal folders left in the scratch folder.
    QStringList leftovers(const QString& folder = {}) const
    {
        // Names starting with a dot are listed only with QDir::Hidden, and dangling links and
        // FIFOs only with QDir::System. Without these flags the list would be empty even with
        // leftovers present.
        return QDir(folder.isEmpty() ? m_folder.path() : path(folder))
            .entryList({QStringLiteral(".pierlane-*")}, QDir::AllEntries | QDir::Hidden | QDir::System);
    }

    test::ScratchFolder m_folder{GetParam()};
};

// The error an operation throws, or nothing when it succeeds.
std::optional<RecorderProjectError> failure(const std::function<void()>& operation)
{
    // Only project errors become values. An exception of another type passes through and fails the
    // test that called the operation.
    try {
        operation();
        return std::nullopt;
    } catch (const RecorderProjectError& e) {
        return e;
    }
}

TEST_P(RecorderProjectFilesTest, ReadsOnlyRegularFilesUpToTwoMebibytes)
{
    constexpr qsizetype cap = 2 * 1024 * 1024;
    // The pair sits on both sides of the limit: 2,097,152 bytes are read and 2,097,153 are
    // refused.
    write(QStringLiteral("exact"), QByteArray(cap, 'x'));
    write(QStringLiteral("over"), QByteArray(cap + 1, 'x'));
    write(QStringLiteral("small"), "abc");
    write(QStringLiteral("empty"), {});
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("sub"))));
    write(QStringLiteral("sub/inner"), "inner");
    // Both links point to something that is readable under its real name, so a refusal can only
    // come from the link itself, be it the last component or a folder on the way.
    ASSERT_EQ(::symlink(qPrintable(path(QStringLiteral("small"))), qPrintable(path(QStringLiteral("link")))), 0);
    ASSERT_EQ(::symlink(qPrintable(path(QStringLiteral("sub"))), qPrintable(path(QStringLiteral("sublink")))), 0);
    // An ordinary blocking open of a FIFO for reading waits until a writer appears, and none ever
    // does here. The case therefore also shows that the refusal comes without hanging.
    ASSERT_EQ(::mkfifo(qPrintable(path(QStringLiteral("fifo"))), 0600), 0);

    // Each row sets either the bytes or the error, never both.
    struct Case {
        const char* name;
        QUrl url;
        std::optional<QByteArray> bytes;
        std::optional<RecorderProjectError> error;
    };
    // Something of the wrong kind is unsafeURL, and so is "small/x", where a file stands in a
    // folder's place. Only names that do not exist are reported as io(ENOENT).
    const std::vector<Case> cases = {
        {"small file", url(QStringLiteral("small")), QByteArray("abc"), std::nullopt},
        {"empty file", url(QStringLiteral("empty")), QByteArray(), std::nullopt},
        {"exactly 2 MiB", url(QStringLiteral("exact")), QByteArray(cap, 'x'), std::nullopt},
        {"2 MiB and one byte", url(QStringLiteral("over")), std::nullopt,
         RecorderProjectError::limit(QStringLiteral("file size"))},
        {"file in a subfolder", url(QStringLiteral("sub/inner")), QByteArray("inner"), std::nullopt},
        {"symbolic link", url(QStringLiteral("link")), std::nullopt, RecorderProjectError::unsafeURL()},
        {"folder through a link", url(QStringLiteral("sublink/inner")), std::nullopt,
         RecorderProjectError::unsafeURL()},
        {"a FIFO", url(QStringLiteral("fifo")), std::nullopt, RecorderProjectError::unsafeURL()},
        {"a folder", url(QStringLiteral("sub")), std::nullopt, RecorderProjectError::unsafeURL()},
        {"a file on the way", url(QStringLiteral("small/x")), std::nullopt, RecorderProjectError::unsafeURL()},
        {"missing", url(QStringLiteral("absent")), std::nullopt, RecorderProjectError::io(ENOENT)},
        {"missing folder", url(QStringLiteral("none/absent")), std::nullopt, RecorderProjectError::io(ENOENT)},
        {"query", QUrl(url(QStringLiteral("small")).toString() + QStringLiteral("?x")), std::nullopt,
         RecorderProjectError::unsafeURL()},
    };
    for (const Case& c : cases) {
        std::optional<QByteArray> bytes;
        // The assignment happens after read returns, so bytes stays empty when it throws, and the
        // comparison below would reveal data delivered along with an error.
        const std::optional<RecorderProjectError> error = failure([&] { bytes = Files::read(c.url); });
        EXPECT_EQ(error, c.error) << c.name << ": " << (error ? error->what() : "read");
        EXPECT_EQ(bytes, c.bytes) << c.name;
        // Inspecting sees the same files and refuses the same ones, except
        // that it never reads, so no size is too large.
        const std::optional<RecorderProjectError> inspected = failure([&] { Files::inspect(c.url); });
        if (c.error && c.error->kind() != RecorderProjectError::Kind::limit) {
            EXPECT_EQ(inspected, c.error) << c.name;
        } else {
            EXPECT_EQ(inspected, std::nullopt) << c.name;
        }
    }
}

TEST_P(RecorderProjectFilesTest, WithDirectoryCreatesMissingFoldersPrivatelyAndNeverFollowsLinks)
{
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("real"))));
    // The link leads to a real folder, so following it would succeed and create "d" inside "real",
    // which the last check looks for.
    ASSERT_EQ(::symlink(qPrintable(path(QStringLiteral("real"))), qPrintable(path(QStringLiteral("link")))), 0);
    write(QStringLiteral("file"), "x");
    // Under this mask a folder made with the usual 0777 would come out as 0755, so finding 0700
    // afterwards shows that private permissions were asked for. The mask belongs to the whole
    // process and is put back after the loop.
    const mode_t oldMask = ::umask(022);

    struct Case {
        const char* name;
        QString folder;
        bool create;
        std::optional<RecorderProjectError> error;
    };
    // The order of rows matters: "a/b" has to be missing for the second row, and the third one
    // then creates it together with "c".
    const std::vector<Case> cases = {
        {"existing folder", QStringLiteral("real"), false, std::nullopt},
        {"missing folder, no creating", QStringLiteral("a/b"), false, RecorderProjectError::io(ENOENT)},
        {"missing folders created", QStringLiteral("a/b/c"), true, std::nullopt},
        {"link on the way", QStringLiteral("link/d"), true, RecorderProjectError::unsafeURL()},
        {"link at the end", QStringLiteral("link"), false, RecorderProjectError::unsafeURL()},
        {"file on the way", QStringLiteral("file/d"), true, RecorderProjectError::unsafeURL()},
    };
    for (const Case& c : cases) {
        // Set only at the end of the callback, so it stays false if the callback is not called or
        // if its own assertion returns early.
        bool ran = false;
        const std::optional<RecorderProjectError> error = failure([&] {
            // The callback works on an open descriptor rather than a path, and fstat confirms that
            // the descriptor is a folder.
            Files::withDirectory(url(c.folder), c.create, [&](int directory) {
                struct stat info {};
                ASSERT_EQ(::fstat(directory, &info), 0);
                EXPECT_TRUE(S_ISDIR(info.st_mode));
                ran = true;
            });
        });
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(ran, !c.error) << c.name;
    }
    ::umask(oldMask);
    // Every level that was created is checked, not just the last, because a parent with wider
    // permissions would be missed otherwise.
    for (const char* created : {"a", "a/b", "a/b/c"}) {
        struct stat info {};
        ASSERT_EQ(::stat(qPrintable(path(QString::fromLatin1(created))), &info), 0) << created;
        // The mask 07777 drops the file type from st_mode and keeps the permission bits along with
        // setuid, setgid and sticky.
        EXPECT_EQ(info.st_mode & 07777, 0700u) << created;
    }
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("real/d")))) << "nothing is created through a link";
}

using test::get;
using test::hiddenLeftovers;
using test::put;

// One layout to publish into and its expected outcome, on disk as well as in the error.
struct PublishCase {
    const char* name;
    // Lays out the case's folder; the document goes to folder + "/dest".
    std::function<void(const QString& folder)> arrange;
    // Puts the destination itself on the list of source media, which must be refused whatever lies
    // there, even when nothing does.
    bool destinationIsSource;
    std::optional<RecorderProjectError> error;
    // What "dest" holds afterwards (read through links), nothing when absent.
    std::optional<QByteArray> after;
};

TEST_P(RecorderProjectFilesTest, PublishReplacesNothingButAnEarlierProject)
{
    const QByteArray document = project("new");
    const QByteArray earlier = project("earlier");
    const QByteArray movie = "\x00\x00\x00\x18" "ftypmp42";
    // Only a free name and an earlier project may be written to. An empty file lacks the mark and
    // is kept, and the project above the size cap does begin with the mark, so its size alone
    // makes it refused. In the refused rows "after" repeats what was laid out, showing that it
    // survived.
    const std::vector<PublishCase> cases = {
        {"free name", [](const QString&) {}, false, std::nullopt, document},
        {"over an earlier project", [&](const QString& f) { put(f + "/dest", earlier); }, false, std::nullopt,
         document},
        {"over an empty file", [&](const QString& f) { put(f + "/dest", {}); }, false,
         RecorderProjectError::sourceOverwrite(), QByteArray()},
        {"over a movie", [&](const QString& f) { put(f + "/dest", movie); }, false,
         RecorderProjectError::sourceOverwrite(), movie},
        {"over a project that is the project's own medium", [&](const QString& f) { put(f + "/dest", earlier); },
         true, RecorderProjectError::sourceOverwrite(), earlier},
        {"free name that is the project's own medium", [](const QString&) {}, true,
         RecorderProjectError::sourceOverwrite(), std::nullopt},
        {"over a hard-linked project",
         [&](const QString& f) {
             // The second name raises the link count to 2. The content is a valid project, so the
             // link count is the only ground for refusing it.
             put(f + "/dest", earlier);
             ::link(qPrintable(f + "/dest"), qPrintable(f + "/other-name"));
         },
         false, RecorderProjectError::sourceOverwrite(), earlier},
        {"over a project above the size cap",
         [&](const QString& f) { put(f + "/dest", earlier + QByteArray(2 * 1024 * 1024, ' ')); }, false,
         RecorderProjectError::sourceOverwrite(), earlier + QByteArray(2 * 1024 * 1024, ' ')},
        {"over a link to a project",
         [&](const QString& f) {
             // The target is a valid project, so the refusal is due to the link. Since "after" is
             // read through the link, it also shows that the target was not overwritten.
             put(f + "/target", earlier);
             ::symlink(qPrintable(f + "/target"), qPrintable(f + "/dest"));
         },
         false, RecorderProjectError::unsafeURL(), earlier},
        {"over a dangling link",
         [&](const QString& f) { ::symlink(qPrintable(f + "/nowhere"), qPrintable(f + "/dest")); }, false,
         RecorderProjectError::unsafeURL(), std::nullopt},
        {"over a folder", [&](const QString& f) { QDir().mkpath(f + "/dest"); }, false,
         RecorderProjectError::unsafeURL(), std::nullopt},
        {"over a FIFO", [&](const QString& f) { ::mkfifo(qPrintable(f + "/dest"), 0600); }, false,
         RecorderProjectError::unsafeURL(), std::nullopt},
    };
    int index = 0;
    for (const PublishCase& c : cases) {
        // A numbered folder for each row keeps one row's files out of the next row's check for
        // leftovers.
        const QString folder = path(QString::number(index++));
        ASSERT_TRUE(QDir().mkpath(folder));
        c.arrange(folder);
        const QUrl destination = QUrl::fromLocalFile(folder + "/dest");
        // Neither clip.mp4 nor cam.mov is ever created, so publishing must not depend on the
        // source media being present.
        const QList<QUrl> sources = {QUrl::fromLocalFile(folder + "/clip.mp4"),
                                     c.destinationIsSource ? destination : QUrl::fromLocalFile(folder + "/cam.mov")};
        const std::optional<RecorderProjectError> error
            = failure([&] { Files::publish(document, destination, sources, acceptProjects); });
        EXPECT_EQ(error, c.error) << c.name << ": " << (error ? error->what() : "published");
        EXPECT_EQ(get(folder + "/dest"), c.after) << c.name;
        // Checked after failures too: a refused save has to clear its staging folder just as a
        // finished one does.
        EXPECT_EQ(hiddenLeftovers(folder), QStringList()) << c.name;
        if (!c.error) {
            struct stat info {};
            // lstat describes the entry itself, so a link left at the destination would not pass
            // for the file behind it.
            ASSERT_EQ(::lstat(qPrintable(folder + "/dest"), &info), 0) << c.name;
            EXPECT_EQ(info.st_mode & 07777, 0600u) << c.name;
            // A count of 1 shows that the published file has no second name left over from
            // staging.
            EXPECT_EQ(info.st_nlink, 1u) << c.name;
        }
    }
}

TEST_P(RecorderProjectFilesTest, PublishIntoAFolderReachedThroughALinkIsRefused)
{
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("real"))));
    ASSERT_EQ(::symlink(qPrintable(path(QStringLiteral("real"))), qPrintable(path(QStringLiteral("link")))), 0);
    const std::optional<RecorderProjectError> error = failure(
        [&] { Files::publish(project("x"), url(QStringLiteral("link/dest")), {}, acceptProjects); });
    EXPECT_EQ(error, RecorderProjectError::unsafeURL());
    // The listing includes hidden entries, so a staging folder created through the link before the
    // refusal would show up as well.
    EXPECT_EQ(QDir(path(QStringLiteral("real"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
    // Unlike withDirectory with its create flag, publish does not make missing parents: the folder
    // has to exist.
    EXPECT_EQ(failure([&] { Files::publish(project("x"), url(QStringLiteral("none/dest")), {}, acceptProjects); }),
              RecorderProjectError::io(ENOENT));
}

TEST_P(RecorderProjectFilesTest, TheEarlierProjectIsExchangedAtomicallyAndThenDeleted)
{
    write(QStringLiteral("dest"), project("earlier"));
    // An open descriptor of the earlier file shows what became of it.
    const int earlier = ::open(qPrintable(path(QStringLiteral("dest"))), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(earlier, 0);
    Files::publish(project("new"), url(QStringLiteral("dest")), {}, acceptProjects);
    // The descriptor keeps the old file alive after its last name is gone, and fstat then reports
    // zero links. Had the file merely been moved into a staging folder, the count would still be
    // 1.
    struct stat info {};
    ASSERT_EQ(::fstat(earlier, &info), 0);
    EXPECT_EQ(info.st_nlink, 0u) << "the earlier project is deleted, not kept under another name";
    ::close(earlier);
    EXPECT_EQ(content(QStringLiteral("dest")), project("new"));
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_P(RecorderProjectFilesTest, AWriterRacingTheSaveKeepsItsFileAndTheSaveFails)
{
    // Each row plays another program that acts in the last moment before the save takes effect.
    struct Case {
        const char* name;
        std::optional<QByteArray> before;                    // at "dest" when the save starts
        std::function<void(const QString& dest)> racer;      // runs right before the final rename
        RecorderProjectError error;
        QByteArray after;
    };
    // When the name was free at the start, a file appearing there gives EEXIST. When a project was
    // there, any change to it gives EBUSY, whether it was replaced, edited or removed. In each row
    // the other program's result stands.
    const std::vector<Case> cases = {
        {"a file appears at the free name", std::nullopt, [](const QString& d) { put(d, "someone else's"); },
         RecorderProjectError::io(EEXIST), "someone else's"},
        {"the earlier project is replaced", project("earlier"),
         [](const QString& d) {
             // Renaming puts a different file under the same name, so the one that was examined is
             // no longer the one at the destination.
             put(d + ".tmp", "someone else's");
             ::rename(qPrintable(d + ".tmp"), qPrintable(d));
         },
         RecorderProjectError::io(EBUSY), "someone else's"},
        {"the earlier project is rewritten in place", project("earlier"),
         [](const QString& d) {
             // Appending keeps the same file under the same name, so recognising the file by its
             // identity would not be enough to notice this change.
             QFile file(d);
             if (file.open(QIODevice::Append))
                 file.write(" and more");
         },
         RecorderProjectError::io(EBUSY), project("earlier and more")},
        {"the earlier project is removed", project("earlier"), [](const QString& d) { QFile::remove(d); },
         RecorderProjectError::io(EBUSY), QByteArray()},
    };
    int index = 0;
    for (const Case& c : cases) {
        const QString folder = path(QStringLiteral("race") + QString::number(index++));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString dest = folder + "/dest";
        if (c.before)
            put(dest, *c.before);
        const std::optional<RecorderProjectError> error = failure([&] {
            // The empty braces stand for a stop token that is never triggered. The last argument
            // is the hook that publish calls before its final rename.
            Files::publish(project("new"), QUrl::fromLocalFile(dest), {}, acceptProjects, {}, [&] { c.racer(dest); });
        });
        EXPECT_EQ(error, c.error) << c.name;
        // An absent file is turned into empty bytes, which is what the row with the removed
        // project expects.
        EXPECT_EQ(get(dest).value_or(QByteArray()), c.after) << c.name;
        EXPECT_EQ(hiddenLeftovers(folder), QStringList()) << c.name << ": the new file is removed";
    }
}

// A writer that keeps exchanging files of its own with the destination while
// saves run: whatever happens, no file of that writer is ever deleted, and
// the destination always holds a whole file.
TEST_P(RecorderProjectFilesTest, AConcurrentWriterNeverLosesAFile)
{
    const QString dest = path(QStringLiteral("dest"));
    // The folder lies in the same scratch folder because a rename cannot cross filesystems. It
    // also keeps the writer's files out of the destination's own folder.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("side"))));
    write(QStringLiteral("dest"), project("first"));
    // Read by the writer thread while this thread sets it, hence atomic.
    std::atomic<bool> done = false;
    // Only the writer appends while it runs, and this thread reads the list after join, so no lock
    // is needed.
    std::vector<int> foreign; // descriptors of the writer's files
    std::thread writer([&] {
        // The count bounds the loop, and with it the files and descriptors, even if the saves take
        // long.
        for (int i = 0; !done && i < 4000; ++i) {
            const QString side = path(QStringLiteral("side/f") + QString::number(i));
            put(side, "foreign " + QByteArray::number(i));
            // Opened before the exchange, while the side name still belongs to the writer's own
            // file. Afterwards that name holds whatever was at the destination, and the descriptor
            // would track the wrong file. RENAME_EXCHANGE swaps the two names in one step, so
            // neither file is lost and the destination is never absent.
            const int fd = ::open(qPrintable(side), O_RDONLY | O_CLOEXEC);
            if (fd >= 0)
                foreign.push_back(fd);
            ::renameat2(AT_FDCWD, qPrintable(side), AT_FDCWD, qPrintable(dest), RENAME_EXCHANGE);
            // Now and then, so that saves find moments to finish in.
            ::usleep(i % 4 == 0 ? 200 : 0);
        }
    });
    for (int i = 0; i < 300; ++i) {
        const std::optional<RecorderProjectError> error = failure(
            [&] { Files::publish(project("save"), QUrl::fromLocalFile(dest), {}, acceptProjects); });
        if (error) {
            // Two failures are legitimate: EBUSY when the writer swapped files in the middle of a
            // save, and sourceOverwrite when a foreign file, which lacks the mark, was found at
            // the destination. Any other error fails the test.
            EXPECT_TRUE(*error == RecorderProjectError::io(EBUSY) || *error == RecorderProjectError::sourceOverwrite())
                << error->what();
        }
        if (error && *error == RecorderProjectError::sourceOverwrite()) {
            // A foreign file lies at the destination: put a project back so
            // the next save has one to replace.
            // (A fresh name each time: the foreign file swapped out stays as it is.)
            const QString again = path(QStringLiteral("side/again") + QString::number(i));
            put(again, project("again"));
            ::renameat2(AT_FDCWD, qPrintable(again), AT_FDCWD, qPrintable(dest), RENAME_EXCHANGE);
        }
    }
    // Set before join, or the writer would run on to its full count of 4,000 while this thread
    // waits.
    done = true;
    writer.join();
    for (const int fd : foreign) {
        struct stat info {};
        ASSERT_EQ(::fstat(fd, &info), 0);
        // A foreign file may have ended up at the destination or under any side name, so its place
        // cannot be predicted. A link count of at least 1 shows that it still has a name
        // somewhere.
        EXPECT_GE(info.st_nlink, 1u) << "a file of the other writer was deleted";
        ::close(fd);
    }
    const std::optional<QByteArray> last = get(dest);
    ASSERT_TRUE(last);
    // Which file comes last depends on timing, so every whole content that either side writes is
    // allowed, and a mixture or a truncated project is not.
    EXPECT_TRUE(last->startsWith("foreign ") || *last == project("save") || *last == project("first")
                || *last == project("again"))
        << last->left(40).toStdString();
}

TEST_P(RecorderProjectFilesTest, ACancelledWriteLeavesTheEarlierProject)
{
    write(QStringLiteral("dest"), project("earlier"));
    std::stop_source stop;
    // Stop is requested before the call, so the outcome does not depend on timing: publish finds
    // the token already triggered.
    stop.request_stop();
    // Cancelling is reported with a type of its own, so a caller can tell it from a failed save.
    EXPECT_THROW(Files::publish(project("new"), url(QStringLiteral("dest")), {}, acceptProjects, stop.get_token()),
                 RecorderProjectCancelled);
    EXPECT_EQ(content(QStringLiteral("dest")), project("earlier"));
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_P(RecorderProjectFilesTest, RemovingDeletesOnlyAProject)
{
    struct Case {
        const char* name;
        std::function<void(const QString& folder)> arrange;
        std::optional<RecorderProjectError> error;
        std::optional<QByteArray> after;
    };
    // Removing follows the same rules as replacing: a single-named project may go, anything else
    // stays. A name with nothing behind it counts as success, so removing twice does no harm.
    const std::vector<Case> cases = {
        {"a project", [](const QString& f) { put(f + "/dest", project("p")); }, std::nullopt, std::nullopt},
        {"nothing there", [](const QString&) {}, std::nullopt, std::nullopt},
        {"a movie", [](const QString& f) { put(f + "/dest", "movie"); }, RecorderProjectError::sourceOverwrite(),
         QByteArray("movie")},
        {"a hard-linked project",
         [](const QString& f) {
             // Deleting one of two names would leave the data under the other, and the file is
             // refused as not solely the project's own.
             put(f + "/dest", project("p"));
             ::link(qPrintable(f + "/dest"), qPrintable(f + "/other"));
         },
         RecorderProjectError::sourceOverwrite(), project("p")},
        {"a link to a project",
         [](const QString& f) {
             // The content is read back through the link, so finding it shows that both the link
             // and its target are still there.
             put(f + "/target", project("p"));
             ::symlink(qPrintable(f + "/target"), qPrintable(f + "/dest"));
         },
         RecorderProjectError::unsafeURL(), project("p")},
        {"a folder", [](const QString& f) { QDir().mkpath(f + "/dest"); }, RecorderProjectError::unsafeURL(),
         std::nullopt},
    };
    int index = 0;
    for (const Case& c : cases) {
        const QString folder = path(QStringLiteral("r") + QString::number(index++));
        ASSERT_TRUE(QDir().mkpath(folder));
        c.arrange(folder);
        const std::optional<RecorderProjectError> error
            = failure([&] { Files::removeProject(QUrl::fromLocalFile(folder + "/dest"), acceptProjects); });
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(get(folder + "/dest"), c.after) << c.name;
        EXPECT_EQ(hiddenLeftovers(folder), QStringList()) << c.name;
    }
    // A missing file is fine, but a missing folder is an error, since there is no place to look
    // in.
    EXPECT_EQ(failure([&] { Files::removeProject(url(QStringLiteral("none/dest")), acceptProjects); }),
              RecorderProjectError::io(ENOENT));
}

// What lies at `path` and below it, never through a link: names, link
// targets and file contents, to tell that nothing there changed.
QStringList snapshotOf(const QString& path)
{
    // Descends recursively and puts each entry's name before its lines. A folder of mode 0700
    // holding a file "project" with the content "x" gives "folder 700" and "project: file 78".
    QStringList seen;
    struct stat info {};
    if (::lstat(qPrintable(path), &info) != 0)
        return {QStringLiteral("nothing")};
    // Returns before any descent, so a link contributes its target's path and nothing of what lies
    // there. Changes behind a link need a snapshot of the target itself.
    if (S_ISLNK(info.st_mode))
        return {QStringLiteral("link to ") + QFile::symLinkTarget(path)};
    if (S_ISREG(info.st_mode))
        return {QStringLiteral("file ") + QString::fromLatin1(get(path).value_or(QByteArray()).toHex())};
    // The permissions are recorded in octal, so a sweep that only changed a folder's mode would
    // still be noticed.
    seen.append(QStringLiteral("folder %1").arg(info.st_mode & 07777, 0, 8));
    // Sorting by name makes two snapshots of the same content equal as lists, whatever order the
    // filesystem returns.
    for (const QString& name : QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                    QDir::Name)) {
        for (const QString& line : snapshotOf(path + QLatin1Char('/') + name))
            seen.append(name + QStringLiteral(": ") + line);
    }
    return seen;
}

// Upper case without braces is the form that leftover names carry; the same identifier in lower
// case is not recognised by the sweep.
QString freshUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Saving into a folder first clears it of the staging and removal folders
// that saves killed midway left there, and of nothing else: only folders
// named as ours, private, old, holding nothing or only a document that is
// empty or a project. A link is never followed.
TEST_P(RecorderProjectFilesTest, ASaveSweepsOnlyWhatAKilledSaveOfOursLeft)
{
    // A second scratch folder that serves as the target of links. It holds a valid project and an
    // empty folder, things a sweep might take if it followed a link.
    test::ScratchFolder elsewhere(GetParam());
    ASSERT_FALSE(elsewhere.path().isEmpty());
    put(elsewhere.path() + "/project", project("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere.path() + "/inner"));
    struct Case {
        const char* name;
        // Lays out the entry in the folder given and returns its name.
        std::function<QString(const QString& folder)> arrange;
        // Whether the entry is aged before the save. A fresh one might belong to a save still
        // running.
        bool old;
        bool swept;
    };
    // Makes a folder with the given prefix and mode 0700. The mode is set explicitly because
    // mkpath leaves it to the process's umask.
    const auto staging = [](const QString& folder, const QString& prefix = QStringLiteral(".pierlane-project-")) {
        const QString name = prefix + freshUuid();
        QDir().mkpath(folder + QLatin1Char('/') + name);
        ::chmod(qPrintable(folder + QLatin1Char('/') + name), 0700);
        return name;
    };
    // Returns a function that fits a row's arrange member and puts a file named "project" into a
    // new staging folder. The bytes and the prefix are captured by value, since it is called long
    // after this one has returned.
    const auto withFile = [staging](const QByteArray& bytes, const QString& prefix = QStringLiteral(".pierlane-project-")) {
        return [staging, bytes, prefix](const QString& folder) {
            const QString name = staging(folder, prefix);
            put(folder + QLatin1Char('/') + name + "/project", bytes);
            return name;
        };
    };
    const std::vector<Case> cases = {
        {"an empty staging folder", [staging](const QString& f) { return staging(f); }, true, true},
        {"a staging folder with the staged document", withFile(project("staged")), true, true},
        {"a staging folder with an empty document", withFile(QByteArray()), true, true},
        {"a removal folder with the project being removed", withFile(project("removed"), ".pierlane-recovery-"), true,
         true},
        {"a staging folder written a moment ago", withFile(project("staged")), false, false},
        {"a staging folder whose file is no project", withFile("someone else's"), true, false},
        {"a staging folder with a second file",
         [withFile](const QString& f) {
             // withFile only builds the layout function, so it is called with the folder at once
             // to get the entry's name, and the extra file is added afterwards.
             const QString name = withFile(project("staged"))(f);
             put(f + QLatin1Char('/') + name + "/other", "x");
             return name;
         },
         true, false},
        {"a staging folder whose document has a second link",
         [withFile](const QString& f) {
             // The second name lies outside the staging folder, so the folder itself looks
             // ordinary and only the document's link count of 2 gives it away.
             const QString name = withFile(project("staged"))(f);
             ::link(qPrintable(f + QLatin1Char('/') + name + "/project"), qPrintable(f + "/second"));
             return name;
         },
         true, false},
        {"a staging folder others may read",
         [staging](const QString& f) {
             // Mode 0755 instead of 0700 is enough to leave the folder alone, even though it is
             // empty and old.
             const QString name = staging(f);
             ::chmod(qPrintable(f + QLatin1Char('/') + name), 0755);
             return name;
         },
         true, false},
        {"a staging folder a save kept aside",
         [withFile](const QString& f) {
             // The content begins with the mark and would pass as a project, so what protects the
             // folder is its mode 0500, which differs from the 0700 of a staging folder in use.
             const QString name = withFile(project("someone else's project"))(f);
             ::chmod(qPrintable(f + QLatin1Char('/') + name), 0500);
             return name;
         },
         true, false},
        {"a staging folder whose document is a link to a project",
         [staging, &elsewhere](const QString& f) {
             // The link leads to a real project in the other folder, so a check that followed it
             // would find acceptable content.
             const QString name = staging(f);
             ::symlink(qPrintable(elsewhere.path() + "/project"), qPrintable(f + QLatin1Char('/') + name + "/project"));
             return name;
         },
         true, false},
        {"a staging folder whose document is a folder",
         [staging](const QString& f) {
             const QString name = staging(f);
             QDir().mkpath(f + QLatin1Char('/') + name + "/project");
             return name;
         },
         true, false},
        {"a name in lower case",
         [staging](const QString& f) {
             // The prefix is right and the folder is empty, but the identifier is not in the
             // upper-case form that saves write.
             const QString name = QStringLiteral(".pierlane-project-") + freshUuid().toLower();
             QDir().mkpath(f + QLatin1Char('/') + name);
             return name;
         },
         true, false},
        {"a name with more after the identifier",
         [](const QString& f) {
             // One letter after a valid identifier: the name has to match as a whole, not just at
             // its beginning.
             const QString name = QStringLiteral(".pierlane-project-") + freshUuid() + "x";
             QDir().mkpath(f + QLatin1Char('/') + name);
             return name;
         },
         true, false},
        {"a file named as a staging folder",
         [](const QString& f) {
             const QString name = QStringLiteral(".pierlane-project-") + freshUuid();
             // The name and the content are both right, but this is a file and not a folder.
             put(f + QLatin1Char('/') + name, project("staged"));
             return name;
         },
         true, false},
        {"a link named as a staging folder, to another folder",
         [&elsewhere](const QString& f) {
             const QString name = QStringLiteral(".pierlane-project-") + freshUuid();
             ::symlink(qPrintable(elsewhere.path()), qPrintable(f + QLatin1Char('/') + name));
             return name;
         },
         true, false},
        {"a link named as a staging folder, to an empty folder",
         [&elsewhere](const QString& f) {
             // The target is empty, so deleting it as a folder would succeed and show up as a
             // missing "inner" in the snapshot of the other folder.
             const QString name = QStringLiteral(".pierlane-recovery-") + freshUuid();
             ::symlink(qPrintable(elsewhere.path() + "/inner"), qPrintable(f + QLatin1Char('/') + name));
             return name;
         },
         true, false},
    };
    // Taken once before all rows, because their layouts only point links at this folder and write
    // nothing into it.
    const QStringList elsewhereBefore = snapshotOf(elsewhere.path());
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = path(QStringLiteral("sweep") + QString::number(index++));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString name = c.arrange(folder);
        const QString entry = folder + QLatin1Char('/') + name;
        // Ageing comes after the layout, because adding files to a folder renews its modification
        // time.
        if (c.old)
            test::ageLeftover(entry);
        const QStringList before = snapshotOf(entry);
        // The layout functions ignore the results of their system calls. This stops a row whose
        // entry was never made, which would otherwise count as swept.
        ASSERT_NE(before, QStringList{QStringLiteral("nothing")});

        // Nothing asks for a sweep here: it happens as part of an ordinary save into the same
        // folder.
        Files::publish(project("new"), QUrl::fromLocalFile(folder + "/dest"), {}, acceptProjects);

        EXPECT_EQ(get(folder + "/dest"), project("new"));
        if (c.swept) {
            EXPECT_EQ(snapshotOf(entry), QStringList{QStringLiteral("nothing")});
        } else {
            // An entry that is kept has to be unchanged in names, contents, link targets and
            // folder modes, not merely present.
            EXPECT_EQ(snapshotOf(entry), before);
        }
        EXPECT_EQ(snapshotOf(elsewhere.path()), elsewhereBefore) << "a link's target is never touched";
        // A folder kept read-only would keep the scratch folder from going.
        struct stat info {};
        // chmod follows links, so the lstat check confines it to true folders and leaves the
        // target of a linked entry alone.
        if (::lstat(qPrintable(entry), &info) == 0 && S_ISDIR(info.st_mode))
            ::chmod(qPrintable(entry), 0700);
    }
}

// The sweep reaches its folder as every save does, from "/" one component at
// a time, never through a link and never making a folder: one it cannot
// reach that way is left as it is (or as absent as it was) and counts none.
TEST_P(RecorderProjectFilesTest, TheSweepTakesOnlyFromAFolderItReachesWithoutLinks)
{
    test::ScratchFolder real(GetParam());
    ASSERT_FALSE(real.path().isEmpty());
    // An old, empty staging folder of ours: what a sweep of its folder takes.
    const auto leftoverIn = [](const QString& folder) {
        const QString entry = folder + QStringLiteral("/.pierlane-project-") + freshUuid();
        // EXPECT is used since ASSERT returns without a value, which a function returning a string
        // does not allow.
        EXPECT_TRUE(QDir().mkpath(entry));
        ::chmod(qPrintable(entry), 0700);
        test::ageLeftover(entry);
        return entry;
    };
    struct Case {
        const char* name;
        // Lays out what the case needs and returns the folder to sweep.
        std::function<QString()> arrange;
        // The number of leftovers that sweepAbandoned reports as cleared. An unreachable folder
        // gives 0 and no exception.
        int removed;
    };
    const std::vector<Case> cases = {
        {"a folder holding a leftover", [&] { const QString f = path(QStringLiteral("plain")); QDir().mkpath(f);
             leftoverIn(f); return f; }, 1},
        {"a folder that is not there", [&] { return path(QStringLiteral("absent/deeper")); }, 0},
        {"a folder whose parent is a file", [&] { put(path(QStringLiteral("file")), "in the way");
             return path(QStringLiteral("file/below")); }, 0},
        {"a link to a folder holding a leftover", [&] { leftoverIn(real.path());
             ::symlink(qPrintable(real.path()), qPrintable(path(QStringLiteral("link"))));
             // Returns the link and not its target. The leftover behind it is old and empty,
             // exactly what the first row has removed, so only the link keeps it in place.
             return path(QStringLiteral("link")); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = c.arrange();
        // Taken after the layout, because the last row first places a leftover in the real folder.
        const QStringList realBefore = snapshotOf(real.path());
        const QStringList before = snapshotOf(folder);
        EXPECT_EQ(Files::sweepAbandoned(QUrl::fromLocalFile(folder), acceptProjects), c.removed);
        // For a link, the snapshot of the folder shows only where it points, so the contents of
        // the real folder are compared separately below.
        if (c.removed == 0)
            EXPECT_EQ(snapshotOf(folder), before);
        else
            EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                      QStringList());
        EXPECT_EQ(snapshotOf(real.path()), realBefore) << "a link's target is never touched";
    }
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("absent")))) << "the sweep makes no folder";
}

// A save killed right before its final rename leaves its staging folder
// with the whole document in it; the next save into that folder, once the
// folder is old enough to be no live save's, clears it.
TEST_P(RecorderProjectFilesTest, TheNextSaveClearsTheFolderOfASaveKilledBeforeItsRename)
{
    const QString edit = path(QStringLiteral("edit.pierlaneproject"));
    const QString media = path(QStringLiteral("take.mp4"));
    put(media, "movie");
    QProcess child;
    // With true as the last argument the child is held before its rename, so the kill always comes
    // at the same point. The next test passes false and lets the moment vary.
    ASSERT_TRUE(test::startSaveProbe(child, edit, media, true));
    test::killProbe(child);
    // CrashExit means the child was ended by the signal and did not finish its save normally.
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    const QStringList left = hiddenLeftovers(m_folder.path());
    ASSERT_EQ(left.size(), 1);
    const QString staged = path(left.front()) + "/project";
    ASSERT_TRUE(get(staged).has_value());
    // The child wrote a real project, so the real decoder is used here instead of the prefix
    // check.
    EXPECT_NO_THROW(RecorderProjectCoding::decode(*get(staged), QUrl::fromLocalFile(edit)))
        << "a full copy of the project";

    const RecorderProjectStore store;
    const RecorderProject next = test::sampleProject(QUrl::fromLocalFile(media));
    // Still fresh: it could be a save under way.
    store.save(next, QUrl::fromLocalFile(edit));
    // The same single name as before: the fresh leftover was spared, and the save that just
    // succeeded added none of its own.
    EXPECT_EQ(hiddenLeftovers(m_folder.path()), left);
    test::ageLeftovers(m_folder.path());
    store.save(next, QUrl::fromLocalFile(edit));
    EXPECT_EQ(hiddenLeftovers(m_folder.path()), QStringList());
    // The destination holds the latest project in full, so clearing the leftover did not disturb
    // the save it was part of.
    EXPECT_EQ(RecorderProjectCoding::decode(*get(edit), QUrl::fromLocalFile(edit)), next);
}

// Saves killed at whatever point they reached: every folder they left is
// cleared by the next save, and the project there is whole.
TEST_P(RecorderProjectFilesTest, TheNextSaveClearsWhatSavesKilledAnywhereLeft)
{
    const QString edit = path(QStringLiteral("edit.pierlaneproject"));
    const QString media = path(QStringLiteral("take.mp4"));
    put(media, "movie");
    // Twenty children are killed one after the other, and what they leave adds up in one folder.
    // No count is checked in between, because a child may be stopped before, during or after its
    // save.
    for (int round = 0; round < 20; ++round) {
        QProcess child;
        ASSERT_TRUE(test::startSaveProbe(child, edit, media, false)) << child.readAllStandardError().toStdString();
        // The wait cycles through 0 to 4, so the kills land at different stages of the save.
        testsupport::spinFor(round % 5);
        test::killProbe(child);
    }
    // Done once all children are dead, so every folder they left is old and a single save has to
    // clear them all.
    test::ageLeftovers(m_folder.path());
    const RecorderProjectStore store;
    const RecorderProject next = test::sampleProject(QUrl::fromLocalFile(media));
    store.save(next, QUrl::fromLocalFile(edit));
    EXPECT_EQ(hiddenLeftovers(m_folder.path()), QStringList());
    EXPECT_EQ(RecorderProjectCoding::decode(*get(edit), QUrl::fromLocalFile(edit)), next);
}

// Each test runs once for each base folder. /dev/shm is a tmpfs on Linux, while /tmp is whatever
// the system mounts there, so the renames and exchanges can meet two kinds of filesystem.
INSTANTIATE_TEST_SUITE_P(Ext4AndTmpfs, RecorderProjectFilesTest, ::testing::Values("/tmp", "/dev/shm"));

} // namespace
} // namespace pierlane
