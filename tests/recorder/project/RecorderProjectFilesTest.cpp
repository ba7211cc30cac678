#include "recorder/project/RecorderProjectError.h"
#include "recorder/project/RecorderProjectFiles.h"
#include "recorder/project/RecorderScratchFolder.h"

#include <QDir>
#include <QFile>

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

void acceptProjects(const QByteArray& bytes, const QUrl&)
{
    if (!bytes.startsWith(projectMark))
        throw RecorderProjectError::invalid(QStringLiteral("document"));
}

QByteArray project(const char* body)
{
    return projectMark + body;
}

class RecorderProjectFilesTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { ASSERT_FALSE(m_folder.path().isEmpty()) << GetParam(); }

    QString path(const QString& name) const { return m_folder.path() + QLatin1Char('/') + name; }
    QUrl url(const QString& name) const { return QUrl::fromLocalFile(path(name)); }

    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        file.write(bytes);
    }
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
        return QDir(folder.isEmpty() ? m_folder.path() : path(folder))
            .entryList({QStringLiteral(".pierlane-*")}, QDir::AllEntries | QDir::Hidden | QDir::System);
    }

    test::ScratchFolder m_folder{GetParam()};
};

// The error an operation throws, or nothing when it succeeds.
std::optional<RecorderProjectError> failure(const std::function<void()>& operation)
{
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
    write(QStringLiteral("exact"), QByteArray(cap, 'x'));
    write(QStringLiteral("over"), QByteArray(cap + 1, 'x'));
    write(QStringLiteral("small"), "abc");
    write(QStringLiteral("empty"), {});
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("sub"))));
    write(QStringLiteral("sub/inner"), "inner");
    ASSERT_EQ(::symlink(qPrintable(path(QStringLiteral("small"))), qPrintable(path(QStringLiteral("link")))), 0);
    ASSERT_EQ(::symlink(qPrintable(path(QStringLiteral("sub"))), qPrintable(path(QStringLiteral("sublink")))), 0);
    ASSERT_EQ(::mkfifo(qPrintable(path(QStringLiteral("fifo"))), 0600), 0);

    struct Case {
        const char* name;
        QUrl url;
        std::optional<QByteArray> bytes;
        std::optional<RecorderProjectError> error;
    };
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
    ASSERT_EQ(::symlink(qPrintable(path(QStringLiteral("real"))), qPrintable(path(QStringLiteral("link")))), 0);
    write(QStringLiteral("file"), "x");
    const mode_t oldMask = ::umask(022);

    struct Case {
        const char* name;
        QString folder;
        bool create;
        std::optional<RecorderProjectError> error;
    };
    const std::vector<Case> cases = {
        {"existing folder", QStringLiteral("real"), false, std::nullopt},
        {"missing folder, no creating", QStringLiteral("a/b"), false, RecorderProjectError::io(ENOENT)},
        {"missing folders created", QStringLiteral("a/b/c"), true, std::nullopt},
        {"link on the way", QStringLiteral("link/d"), true, RecorderProjectError::unsafeURL()},
        {"link at the end", QStringLiteral("link"), false, RecorderProjectError::unsafeURL()},
        {"file on the way", QStringLiteral("file/d"), true, RecorderProjectError::unsafeURL()},
    };
    for (const Case& c : cases) {
        bool ran = false;
        const std::optional<RecorderProjectError> error = failure([&] {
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
    for (const char* created : {"a", "a/b", "a/b/c"}) {
        struct stat info {};
        ASSERT_EQ(::stat(qPrintable(path(QString::fromLatin1(created))), &info), 0) << created;
        EXPECT_EQ(info.st_mode & 07777, 0700u) << created;
    }
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("real/d")))) << "nothing is created through a link";
}

using test::get;
using test::hiddenLeftovers;
using test::put;

struct PublishCase {
    const char* name;
    // Lays out the case's folder; the document goes to folder + "/dest".
    std::function<void(const QString& folder)> arrange;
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
             put(f + "/dest", earlier);
             ::link(qPrintable(f + "/dest"), qPrintable(f + "/other-name"));
         },
         false, RecorderProjectError::sourceOverwrite(), earlier},
        {"over a project above the size cap",
         [&](const QString& f) { put(f + "/dest", earlier + QByteArray(2 * 1024 * 1024, ' ')); }, false,
         RecorderProjectError::sourceOverwrite(), earlier + QByteArray(2 * 1024 * 1024, ' ')},
        {"over a link to a project",
         [&](const QString& f) {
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
        const QString folder = path(QString::number(index++));
        ASSERT_TRUE(QDir().mkpath(folder));
        c.arrange(folder);
        const QUrl destination = QUrl::fromLocalFile(folder + "/dest");
        const QList<QUrl> sources = {QUrl::fromLocalFile(folder + "/clip.mp4"),
                                     c.destinationIsSource ? destination : QUrl::fromLocalFile(folder + "/cam.mov")};
        const std::optional<RecorderProjectError> error
            = failure([&] { Files::publish(document, destination, sources, acceptProjects); });
        EXPECT_EQ(error, c.error) << c.name << ": " << (error ? error->what() : "published");
        EXPECT_EQ(get(folder + "/dest"), c.after) << c.name;
        EXPECT_EQ(hiddenLeftovers(folder), QStringList()) << c.name;
        if (!c.error) {
            struct stat info {};
            ASSERT_EQ(::lstat(qPrintable(folder + "/dest"), &info), 0) << c.name;
            EXPECT_EQ(info.st_mode & 07777, 0600u) << c.name;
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
    EXPECT_EQ(QDir(path(QStringLiteral("real"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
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
    struct stat info {};
    ASSERT_EQ(::fstat(earlier, &info), 0);
    EXPECT_EQ(info.st_nlink, 0u) << "the earlier project is deleted, not kept under another name";
    ::close(earlier);
    EXPECT_EQ(content(QStringLiteral("dest")), project("new"));
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_P(RecorderProjectFilesTest, AWriterRacingTheSaveKeepsItsFileAndTheSaveFails)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> before;                    // at "dest" when the save starts
        std::function<void(const QString& dest)> racer;      // runs right before the final rename
        RecorderProjectError error;
        QByteArray after;
    };
    const std::vector<Case> cases = {
        {"a file appears at the free name", std::nullopt, [](const QString& d) { put(d, "someone else's"); },
         RecorderProjectError::io(EEXIST), "someone else's"},
        {"the earlier project is replaced", project("earlier"),
         [](const QString& d) {
             put(d + ".tmp", "someone else's");
             ::rename(qPrintable(d + ".tmp"), qPrintable(d));
         },
         RecorderProjectError::io(EBUSY), "someone else's"},
        {"the earlier project is rewritten in place", project("earlier"),
         [](const QString& d) {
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
            Files::publish(project("new"), QUrl::fromLocalFile(dest), {}, acceptProjects, {}, [&] { c.racer(dest); });
        });
        EXPECT_EQ(error, c.error) << c.name;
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
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("side"))));
    write(QStringLiteral("dest"), project("first"));
    std::atomic<bool> done = false;
    std::vector<int> foreign; // descriptors of the writer's files
    std::thread writer([&] {
        for (int i = 0; !done && i < 4000; ++i) {
            const QString side = path(QStringLiteral("side/f") + QString::number(i));
            put(side, "foreign " + QByteArray::number(i));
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
    done = true;
    writer.join();
    for (const int fd : foreign) {
        struct stat info {};
        ASSERT_EQ(::fstat(fd, &info), 0);
        EXPECT_GE(info.st_nlink, 1u) << "a file of the other writer was deleted";
        ::close(fd);
    }
    const std::optional<QByteArray> last = get(dest);
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->startsWith("foreign ") || *last == project("save") || *last == project("first")
                || *last == project("again"))
        << last->left(40).toStdString();
}

TEST_P(RecorderProjectFilesTest, ACancelledWriteLeavesTheEarlierProject)
{
    write(QStringLiteral("dest"), project("earlier"));
    std::stop_source stop;
    stop.request_stop();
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
    const std::vector<Case> cases = {
        {"a project", [](const QString& f) { put(f + "/dest", project("p")); }, std::nullopt, std::nullopt},
        {"nothing there", [](const QString&) {}, std::nullopt, std::nullopt},
        {"a movie", [](const QString& f) { put(f + "/dest", "movie"); }, RecorderProjectError::sourceOverwrite(),
         QByteArray("movie")},
        {"a hard-linked project",
         [](const QString& f) {
             put(f + "/dest", project("p"));
             ::link(qPrintable(f + "/dest"), qPrintable(f + "/other"));
         },
         RecorderProjectError::sourceOverwrite(), project("p")},
        {"a link to a project",
         [](const QString& f) {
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
    EXPECT_EQ(failure([&] { Files::removeProject(url(QStringLiteral("none/dest")), acceptProjects); }),
              RecorderProjectError::io(ENOENT));
}

INSTANTIATE_TEST_SUITE_P(Ext4AndTmpfs, RecorderProjectFilesTest, ::testing::Values("/tmp", "/dev/shm"));

} // namespace
} // namespace pierlane
