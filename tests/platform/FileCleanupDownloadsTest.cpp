// Moving the Downloads folder's entries to the freedesktop Trash, and the
// cache entries that the cache clean-up keeps. Every folder here is inside
// the test's own temporary folder; links point out of the cleared folder at
// sentinel files that must survive.

#include "platform/FileCleanup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <vector>

using namespace pierlane;

namespace {

// Root passes every permission check; while this guard lives the calling
// thread runs without the capabilities that bypass them, so a folder without
// write permission behaves as it does for any user.
class DownloadsPermissionDrop {
public:
    // Leaves m_dropped false when there is nothing to drop or a system call fails, so the
    // destructor restores only what was really changed. Just the effective set is reduced; the
    // permitted set stays, which is what allows the destructor to raise the capabilities again.
    DownloadsPermissionDrop()
    {
        if (::geteuid() != 0)
            return;
        // Process id 0 means the calling thread. Version 3 of the interface passes the sets as two
        // 32-bit halves, hence the arrays of two.
        __user_cap_header_struct header {_LINUX_CAPABILITY_VERSION_3, 0};
        if (::syscall(SYS_capget, &header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        // The capability numbers are 1, 2 and 3, so the mask is 2 + 4 + 8 = 14. All three are
        // below 32 and therefore lie in the first half, reduced[0].
        const __u32 bypass = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
        reduced[0].effective &= ~bypass;
        m_dropped = ::syscall(SYS_capset, &header, reduced) == 0;
    }
    ~DownloadsPermissionDrop()
    {
        if (!m_dropped)
            return;
        __user_cap_header_struct header {_LINUX_CAPABILITY_VERSION_3, 0};
        ::syscall(SYS_capset, &header, m_saved);
    }
    // True for an ordinary user, who has nothing to drop, and for root once the drop has worked.
    // Tests assert it first, because as root with full capabilities the expected permission
    // failure would not occur.
    bool effective() const { return ::geteuid() != 0 || m_dropped; }

private:
    __user_cap_data_struct m_saved[2] {};
    bool m_dropped = false;
};

// Paths are given relative to one temporary folder, which is deleted with its content when the
// sandbox goes out of scope.
struct DownloadsSandbox {
    QTemporaryDir root;
    QString path(const QString& relative) const { return root.path() + QLatin1Char('/') + relative; }
    // ASSERT_TRUE needs a function that returns void. On failure it marks the test as failed but
    // leaves only this helper, not the test that called it.
    void write(const QString& relative, const QByteArray& content = "data") const
    {
        // QFile::open does not create missing parent folders.
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    // A file that cannot be opened reads as empty, so comparing the result with a text that is not
    // empty also proves that the file exists.
    QByteArray read(const QString& relative) const
    {
        QFile file(path(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The link is made at relative and points to target. Callers pass an absolute target, so the
    // link still leads to the same place after it has been moved into the Trash.
    void link(const QString& target, const QString& relative) const
    {
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        ASSERT_TRUE(QFile::link(target, path(relative)));
    }
    // Hidden and System make dot names and broken links show up too, so nothing left behind goes
    // unnoticed. Sorting by name gives the comparisons a fixed order.
    QStringList entries(const QString& relative) const
    {
        return QDir(path(relative)).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
};

} // namespace

// Eight entries lie in the folder. The document, the album folder and the two links are moved,
// which gives the count of 4; the dot file and the three partial downloads stay and do not count
// as failures.
TEST(FileCleanupDownloadsTest, entriesMoveToTheTrashWithoutFollowingLinks)
{
    DownloadsSandbox box;
    ASSERT_TRUE(box.root.isValid());
    box.write("sentinel/keep.txt", "precious");
    box.write("sentinel/dir/inner.txt", "precious");
    box.write("home/Downloads/report 1.pdf", "pdf");
    box.write("home/Downloads/album/track.ogg");
    box.write("home/Downloads/.hidden-state");
    box.write("home/Downloads/big.iso.part");
    // The upper-case suffix shows that partial downloads are recognised whatever the case of their
    // ending.
    box.write("home/Downloads/setup.exe.CRDOWNLOAD");
    box.write("home/Downloads/page.download");
    box.link(box.path("sentinel/keep.txt"), "home/Downloads/link-to-file");
    box.link(box.path("sentinel/dir"), "home/Downloads/link-to-dir");
    const QString trash = box.path("home/.local/share/Trash");

    const CleanupOutcome outcome =
        fileCleanup::trashFolderEntries(box.path("home/Downloads"), box.path("home"), trash);

    EXPECT_EQ(outcome, (CleanupOutcome {CleanupOutcome::Folder::ok, 4, 0}));
    EXPECT_EQ(box.entries("home/Downloads"),
              (QStringList {".hidden-state", "big.iso.part", "page.download", "setup.exe.CRDOWNLOAD"}));
    EXPECT_EQ(box.entries("home/.local/share/Trash/files"),
              (QStringList {"album", "link-to-dir", "link-to-file", "report 1.pdf"}));
    // Each moved item has a record named after it with .trashinfo appended, links and folders
    // included.
    EXPECT_EQ(box.entries("home/.local/share/Trash/info"),
              (QStringList {"album.trashinfo", "link-to-dir.trashinfo", "link-to-file.trashinfo", "report 1.pdf.trashinfo"}));
    // The links went as links; what they point to is untouched.
    EXPECT_TRUE(QFileInfo(trash + "/files/link-to-file").isSymLink());
    EXPECT_TRUE(QFileInfo(trash + "/files/link-to-dir").isSymLink());
    EXPECT_EQ(box.read("sentinel/keep.txt"), "precious");
    EXPECT_EQ(box.read("sentinel/dir/inner.txt"), "precious");
    EXPECT_EQ(box.read("home/.local/share/Trash/files/album/track.ogg"), "data");

    const QByteArray record = box.read("home/.local/share/Trash/info/report 1.pdf.trashinfo");
    EXPECT_TRUE(record.startsWith("[Trash Info]\nPath="));
    // The recorded path is percent-encoded with its slashes kept, so "report 1.pdf" is stored as
    // "report%201.pdf".
    EXPECT_TRUE(record.contains("Path=" + QUrl::toPercentEncoding(box.path("home/Downloads/report 1.pdf"), "/") + "\n"))
        << record.constData();
    EXPECT_TRUE(record.contains("\nDeletionDate=")) << record.constData();
}

// A name is free only when neither files/ nor info/ uses it. Here notes.txt is taken in both and
// notes.txt.2 by a record alone, so the new file becomes notes.txt.3.
TEST(FileCleanupDownloadsTest, anItemAlreadyInTheTrashIsNeverReplaced)
{
    DownloadsSandbox box;
    box.write("home/.local/share/Trash/files/notes.txt", "older");
    box.write("home/.local/share/Trash/info/notes.txt.trashinfo", "older record");
    // This record has no item in files/. Taking the name notes.txt.2 would overwrite it.
    box.write("home/.local/share/Trash/info/notes.txt.2.trashinfo", "orphan record");
    box.write("home/Downloads/notes.txt", "newer");

    const CleanupOutcome outcome = fileCleanup::trashFolderEntries(box.path("home/Downloads"), box.path("home"),
                                                                   box.path("home/.local/share/Trash"));

    EXPECT_EQ(outcome, (CleanupOutcome {CleanupOutcome::Folder::ok, 1, 0}));
    EXPECT_EQ(box.read("home/.local/share/Trash/files/notes.txt"), "older");
    EXPECT_EQ(box.read("home/.local/share/Trash/info/notes.txt.trashinfo"), "older record");
    EXPECT_EQ(box.read("home/.local/share/Trash/info/notes.txt.2.trashinfo"), "orphan record");
    EXPECT_EQ(box.read("home/.local/share/Trash/files/notes.txt.3"), "newer");
    EXPECT_TRUE(box.read("home/.local/share/Trash/info/notes.txt.3.trashinfo").startsWith("[Trash Info]"));
    EXPECT_TRUE(box.entries("home/Downloads").isEmpty());
}

// One entry can be moved and one cannot, hence the counts 1 and 1. The folder state remains ok,
// because a single failed entry does not stop the others.
TEST(FileCleanupDownloadsTest, whatCannotBeMovedIsReportedAndStays)
{
    DownloadsSandbox box;
    box.write("home/Downloads/free.txt");
    // Moving a folder to another parent rewrites its "..": that needs write
    // permission on the folder itself.
    box.write("home/Downloads/sealed/inside.txt");
    // Read and execute without write: the folder can still be listed and entered, but not moved to
    // another parent.
    QFile::setPermissions(box.path("home/Downloads/sealed"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);

    CleanupOutcome outcome;
    {
        // The guard covers just the call under test, and its block ends before the permissions are
        // changed back. That is why outcome is declared outside.
        DownloadsPermissionDrop guard;
        ASSERT_TRUE(guard.effective());
        outcome = fileCleanup::trashFolderEntries(box.path("home/Downloads"), box.path("home"),
                                                  box.path("home/.local/share/Trash"));
    }
    // Write permission has to return, or the temporary folder could not be removed at the end of
    // the test.
    QFile::setPermissions(box.path("home/Downloads/sealed"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    EXPECT_EQ(outcome, (CleanupOutcome {CleanupOutcome::Folder::ok, 1, 1}));
    EXPECT_TRUE(QFileInfo::exists(box.path("home/Downloads/sealed/inside.txt")));
    // A failed move leaves no record describing an item that is not there.
    EXPECT_EQ(box.entries("home/.local/share/Trash/info"), QStringList {"free.txt.trashinfo"});
}

// Refusal depends on what the path leads to, not on its text alone: home/inner/.. is the home
// folder, though a comparison of the strings would miss it. A path with nothing behind it is told
// apart as missing.
TEST(FileCleanupDownloadsTest, aFolderThatIsNotTheUsersDownloadsIsRefused)
{
    DownloadsSandbox box;
    box.write("sentinel/keep.txt", "precious");
    box.write("home/notes.txt");
    box.write("home/inner/file.txt");
    box.write("real-downloads/entry.txt");
    // Downloads is a link to a real folder with an entry in it, so there would be something to
    // move if the link were followed.
    box.link(box.path("real-downloads"), "home/Downloads");
    struct Case {
        const char* name;
        QString folder;
        QString home;
        CleanupOutcome::Folder expected;
    };
    const std::vector<Case> cases {
        {"the home folder", box.path("home"), box.path("home"), CleanupOutcome::Folder::refused},
        {"the home folder, spelled differently", box.path("home/inner/.."), box.path("home"), CleanupOutcome::Folder::refused},
        {"a folder holding the home folder (as the root folder does)", box.root.path(), box.path("home"),
         CleanupOutcome::Folder::refused},
        {"a symbolic link to a folder", box.path("home/Downloads"), box.path("home"), CleanupOutcome::Folder::refused},
        {"a relative path", QStringLiteral("home/inner"), box.path("home"), CleanupOutcome::Folder::refused},
        {"an empty path", QString(), box.path("home"), CleanupOutcome::Folder::refused},
        {"a file", box.path("home/notes.txt"), box.path("home"), CleanupOutcome::Folder::refused},
        {"nothing at all", box.path("home/missing"), box.path("home"), CleanupOutcome::Folder::missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With a folder that is refused or missing, no entry is counted, neither as moved nor as
        // failed.
        EXPECT_EQ(fileCleanup::trashFolderEntries(c.folder, c.home, box.path("trash")), (CleanupOutcome {c.expected, 0, 0}));
    }
    // The refusal comes before the Trash is set up, so not even its files/ folder has been made.
    EXPECT_FALSE(QFileInfo::exists(box.path("trash/files")));
    EXPECT_TRUE(QFileInfo::exists(box.path("home/notes.txt")));
    EXPECT_TRUE(QFileInfo::exists(box.path("home/inner/file.txt")));
    EXPECT_TRUE(QFileInfo::exists(box.path("real-downloads/entry.txt")));
    EXPECT_EQ(box.read("sentinel/keep.txt"), "precious");
}

// The outcome's state describes the folder being cleared, not the Trash. Downloads itself is fine,
// so the state is ok and the one file that found no place counts as failed.
TEST(FileCleanupDownloadsTest, aTrashThatIsALinkTakesNothing)
{
    DownloadsSandbox box;
    box.write("home/Downloads/file.txt");
    // The link has a real, writable folder behind it, so following it would succeed and leave
    // traces there.
    QDir().mkpath(box.path("elsewhere"));
    box.link(box.path("elsewhere"), "home/.local/share/Trash");

    const CleanupOutcome outcome = fileCleanup::trashFolderEntries(box.path("home/Downloads"), box.path("home"),
                                                                   box.path("home/.local/share/Trash"));

    EXPECT_EQ(outcome, (CleanupOutcome {CleanupOutcome::Folder::ok, 0, 1}));
    EXPECT_TRUE(QFileInfo::exists(box.path("home/Downloads/file.txt")));
    EXPECT_TRUE(box.entries("elsewhere").isEmpty());
}

// What decides is the ending with its dot, in either case. A bare "part" has no dot, and
// "report.partial.pdf" and "download.zip" carry the word elsewhere than at the end.
TEST(FileCleanupDownloadsTest, partialDownloadNames)
{
    struct Case {
        QString name;
        bool partial;
    };
    for (const Case& c : std::vector<Case> {
             {"film.mkv.part", true},
             {"film.mkv.PART", true},
             {"setup.crdownload", true},
             {"page.download", true},
             {"part", false},
             {"report.partial.pdf", false},
             {"download.zip", false},
             {"notes.txt", false},
         })
        EXPECT_EQ(fileCleanup::isPartialDownload(c.name), c.partial) << c.name.toStdString();
}

// Two of the four entries go: the other-app folder and the link. PierLane stays because it is
// named in the list of entries to keep, .hidden because of its leading dot, and neither counts as
// a failure.
TEST(FileCleanupDownloadsTest, theProgramsOwnCacheFolderStays)
{
    DownloadsSandbox box;
    box.write("sentinel/keep.txt", "precious");
    box.write("home/.cache/PierLane/thumbs/1.png");
    box.write("home/.cache/other-app/blob");
    box.write("home/.cache/.hidden");
    // Removing the link must take the link itself and not the file it points to.
    box.link(box.path("sentinel/keep.txt"), "home/.cache/link");

    const CleanupOutcome outcome =
        fileCleanup::emptyCacheFolder(box.path("home/.cache"), box.path("home"), {QStringLiteral("PierLane")});

    EXPECT_EQ(outcome, (CleanupOutcome {CleanupOutcome::Folder::ok, 2, 0}));
    EXPECT_EQ(box.entries("home/.cache"), (QStringList {".hidden", "PierLane"}));
    EXPECT_TRUE(QFileInfo::exists(box.path("home/.cache/PierLane/thumbs/1.png")));
    EXPECT_EQ(box.read("sentinel/keep.txt"), "precious");
}
