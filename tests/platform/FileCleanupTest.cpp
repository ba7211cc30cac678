/*
 * Checks how the cache and the Trash are emptied, how Trash folders are found on the mounted
 * volumes and how outcomes are merged. The clean-up tests build a real tree in a temporary
 * Sandbox, call one fileCleanup function, compare its outcome (folder state, entries removed,
 * entries failed) and then look at what is left on disk. Where a failure is wanted, permissions
 * are taken away, the call runs under WithoutPermissionBypass, and the permissions are given back
 * before the files are checked. Two of the volume tests feed VolumeTops from lambdas, so they
 * control which volumes it sees.
 */
#include "platform/FileCleanup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <utility>
#include <vector>

using namespace pierlane;

namespace {

// The permission checks the tests rely on do not apply to root. While this
// guard lives, the calling thread runs without the capabilities that bypass
// them (capabilities are per thread), so a mode-0 folder is unreadable here
// as it is for any user.
class WithoutPermissionBypass {
public:
    // Saves the thread's capability sets and then clears three bits of the effective one. The
    // permitted set is left alone; without it the destructor could not raise the bits again. An
    // early return leaves m_dropped false, and nothing is restored later.
    WithoutPermissionBypass()
    {
        if (::geteuid() != 0)
            return;
        __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
        if (::syscall(SYS_capget, &header, m_saved) != 0)
            return;
        // Starts from a copy of both halves, so capabilities other than the three stay as they
        // were.
        __user_cap_data_struct reduced[2] = { m_saved[0], m_saved[1] };
        // DAC_OVERRIDE and DAC_READ_SEARCH pass over read, write and search permissions, FOWNER
        // over checks that ask for the file's owner. Their numbers are below 32, so the first half
        // holds them.
        const __u32 bypass = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
        reduced[0].effective &= ~bypass;
        m_dropped = ::syscall(SYS_capset, &header, reduced) == 0;
    }
    // Capabilities stay changed for the thread until they are set again, so without this step
    // later tests in the same thread would run with the reduced set.
    ~WithoutPermissionBypass()
    {
        if (!m_dropped)
            return;
        __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
        ::syscall(SYS_capset, &header, m_saved);
    }
    // Asserted before each guarded call: if root kept its capabilities, a locked folder would be
    // emptied after all and the expected counts would be wrong.
    bool effective() const { return ::geteuid() != 0 || m_dropped; }

private:
    __user_cap_data_struct m_saved[2] {};
    bool m_dropped = false;
};

// Creates missing parent folders, so one call can set up a nested tree. An existing file is
// overwritten.
void writeCleanupFile(const QString& path, const QByteArray& content = "data")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// The target need not exist, which lets a test make a dangling link.
void makeLink(const QString& target, const QString& link)
{
    QDir().mkpath(QFileInfo(link).absolutePath());
    ASSERT_TRUE(QFile::link(target, link)) << qPrintable(link);
}

// QFileInfo::exists() follows links and is false for a dangling one. The second test counts such a
// link as present.
bool exists(const QString& path)
{
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

// Must stay in scope for the whole test, because its QTemporaryDir deletes the tree on
// destruction.
struct Sandbox {
    QTemporaryDir root;
    QString path(const QString& relative) const { return root.path() + QLatin1Char('/') + relative; }
    // What links inside the folders point to; it must outlive every clean-up.
    void makeOutside()
    {
        writeCleanupFile(path("outside/keep.txt"), "precious");
        writeCleanupFile(path("outside/dir/inner.txt"), "precious");
    }
    // The inner file matters as much as the first one: a recursive removal that went through a
    // link to outside/dir would delete it.
    void expectOutsideIntact() const
    {
        EXPECT_TRUE(QFileInfo::exists(path("outside/keep.txt")));
        EXPECT_TRUE(QFileInfo::exists(path("outside/dir/inner.txt")));
    }
};

} // namespace

// The count is of direct children, not of files: plain.bin, app, holder and the three links in the
// cache folder itself make 6, while file.txt and inner-link go with their parents uncounted. The
// dot file is kept.
TEST(FileCleanupTest, cacheEntriesGoWithoutFollowingLinks)
{
    Sandbox box;
    box.makeOutside();
    const QString cache = box.path("home/.cache");
    writeCleanupFile(cache + "/plain.bin");
    writeCleanupFile(cache + "/app/deep/nested/file.txt");
    writeCleanupFile(cache + "/.hidden-state");
    makeLink(box.path("outside/keep.txt"), cache + "/link-to-file");
    makeLink(box.path("outside/dir"), cache + "/link-to-dir");
    // A link one level down, so that the recursive removal meets one as well and not just the loop
    // over the top entries.
    makeLink(box.path("outside/dir"), cache + "/holder/inner-link");
    // A link to nothing has to be removed like any other; a check that followed it would take it
    // for absent.
    makeLink(box.path("nowhere"), cache + "/dangling");

    const CleanupOutcome outcome = fileCleanup::emptyCacheFolder(cache, box.path("home"));

    EXPECT_EQ(outcome, (CleanupOutcome { CleanupOutcome::Folder::ok, 6, 0 }));
    EXPECT_EQ(QDir(cache).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList { ".hidden-state" });
    box.expectOutsideIntact();
}

// Each path is turned down before any entry is touched, so both counts stay 0. The cases cover the
// home folder, a folder above it, a link, a relative path and a plain file; a path that does not
// exist is missing, not refused.
TEST(FileCleanupTest, cacheFolderThatIsNotAPrivateCacheIsRefused)
{
    Sandbox box;
    box.makeOutside();
    writeCleanupFile(box.path("home/notes.txt"));
    writeCleanupFile(box.path("real-cache/entry.txt"));
    makeLink(box.path("real-cache"), box.path("home/.cache"));
    // This also creates home/inner, which the cases use in home/inner/.. and as a home folder
    // below the sandbox root.
    writeCleanupFile(box.path("home/inner/.cache/entry.txt"));

    struct Case {
        const char* name;
        QString cache;
        QString home;
        CleanupOutcome::Folder folder;
    };
    const std::vector<Case> cases {
        { "the home folder", box.path("home"), box.path("home"), CleanupOutcome::Folder::refused },
        { "the home folder, spelled differently", box.path("home/inner/.."), box.path("home"), CleanupOutcome::Folder::refused },
        { "a folder holding the home folder", box.root.path(), box.path("home/inner"), CleanupOutcome::Folder::refused },
        { "a symbolic link to a folder", box.path("home/.cache"), box.path("home"), CleanupOutcome::Folder::refused },
        { "a relative path", QStringLiteral("home/inner/.cache"), box.path("home"), CleanupOutcome::Folder::refused },
        { "a file", box.path("home/notes.txt"), box.path("home"), CleanupOutcome::Folder::refused },
        { "nothing at all", box.path("home/missing"), box.path("home"), CleanupOutcome::Folder::missing },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fileCleanup::emptyCacheFolder(c.cache, c.home), (CleanupOutcome { c.folder, 0, 0 }));
    }
    EXPECT_TRUE(QFileInfo::exists(box.path("home/notes.txt")));
    EXPECT_TRUE(QFileInfo::exists(box.path("real-cache/entry.txt")));
    EXPECT_TRUE(QFileInfo::exists(box.path("home/inner/.cache/entry.txt")));
    box.expectOutsideIntact();
}

// Root could delete the entry whatever the owner, so its survival shows that ownership of the
// folder is checked and not left to a failing removal.
TEST(FileCleanupTest, cacheFolderOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can hand a folder to another user";
    Sandbox box;
    writeCleanupFile(box.path("cache/entry.txt"));
    // Only the folder changes hands; the entry in it still belongs to root.
    ASSERT_EQ(::chown(QFile::encodeName(box.path("cache")).constData(), 65534, 65534), 0);

    EXPECT_EQ(fileCleanup::emptyCacheFolder(box.path("cache"), box.path("home")).folder, CleanupOutcome::Folder::refused);
    EXPECT_TRUE(QFileInfo::exists(box.path("cache/entry.txt")));
}

// gone.txt is removed; locked and sealed each count as one failure, which gives 1 and 2. An entry
// that fails does not keep the others from being handled.
TEST(FileCleanupTest, entriesThatCannotBeRemovedAreReported)
{
    Sandbox box;
    const QString cache = box.path("cache");
    writeCleanupFile(cache + "/gone.txt");
    writeCleanupFile(cache + "/locked/inside.txt");
    writeCleanupFile(cache + "/sealed/inside.txt");
    // An empty permission set is mode 0: the folder can be neither listed nor entered.
    QFile::setPermissions(cache + "/locked", QFileDevice::Permissions {});
    // Readable, but its entries cannot be unlinked.
    QFile::setPermissions(cache + "/sealed", QFileDevice::ReadOwner | QFileDevice::ExeOwner);

    CleanupOutcome outcome;
    {
        WithoutPermissionBypass guard;
        ASSERT_TRUE(guard.effective());
        outcome = fileCleanup::emptyCacheFolder(cache, box.path("home"));
    }
    // Needed before the checks, since inside.txt in a mode-0 folder would look absent to an
    // ordinary user, and for the temporary folder's own removal.
    QFile::setPermissions(cache + "/locked", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile::setPermissions(cache + "/sealed", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    EXPECT_EQ(outcome, (CleanupOutcome { CleanupOutcome::Folder::ok, 1, 2 }));
    EXPECT_FALSE(exists(cache + "/gone.txt"));
    EXPECT_TRUE(QFileInfo::exists(cache + "/locked/inside.txt"));
    EXPECT_TRUE(QFileInfo::exists(cache + "/sealed/inside.txt"));
}

// Here the cache folder itself has mode 0. That is a state of its own, unreadable, distinct from
// refused and from failures of single entries.
TEST(FileCleanupTest, unreadableCacheFolderIsReported)
{
    Sandbox box;
    const QString cache = box.path("cache");
    writeCleanupFile(cache + "/entry.txt");
    QFile::setPermissions(cache, QFileDevice::Permissions {});

    CleanupOutcome outcome;
    {
        WithoutPermissionBypass guard;
        ASSERT_TRUE(guard.effective());
        outcome = fileCleanup::emptyCacheFolder(cache, box.path("home"));
    }
    QFile::setPermissions(cache, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    EXPECT_EQ(outcome.folder, CleanupOutcome::Folder::unreadable);
    EXPECT_TRUE(QFileInfo::exists(cache + "/entry.txt"));
}

// Five items lie directly in files/, and these alone are counted. The descriptions in info/ and
// the directorysizes file are removed as well but add nothing to the 5.
TEST(FileCleanupTest, trashIsEmptiedWithItsDescriptions)
{
    Sandbox box;
    box.makeOutside();
    const QString trash = box.path("data/Trash");
    writeCleanupFile(trash + "/files/report.pdf");
    writeCleanupFile(trash + "/files/project/src/main.cpp");
    writeCleanupFile(trash + "/files/.dotfile");
    makeLink(box.path("outside/keep.txt"), trash + "/files/shortcut");
    makeLink(box.path("outside/dir"), trash + "/files/folder-link");
    // Six descriptions for five items: "orphan" has nothing in files/ and must still be cleared
    // away.
    for (const char* name : { "report.pdf", "project", ".dotfile", "shortcut", "folder-link", "orphan" })
        writeCleanupFile(trash + "/info/" + name + ".trashinfo", "[Trash Info]\n");
    writeCleanupFile(trash + "/directorysizes", "4096 0 project\n");

    const CleanupOutcome outcome = fileCleanup::emptyTrashFolder(trash);

    EXPECT_EQ(outcome, (CleanupOutcome { CleanupOutcome::Folder::ok, 5, 0 }));
    const auto all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    EXPECT_TRUE(QDir(trash + "/files").entryList(all).isEmpty());
    EXPECT_TRUE(QDir(trash + "/info").entryList(all).isEmpty());
    EXPECT_FALSE(exists(trash + "/directorysizes"));
    // The Trash is emptied, not deleted: the folder itself and its two subfolders stay.
    EXPECT_TRUE(QFileInfo(trash).isDir());
    box.expectOutsideIntact();
}

// An item and its description go together or stay together. If stuck.trashinfo were removed while
// the item remained, the Trash would lose the record of where it came from.
TEST(FileCleanupTest, trashItemThatCannotBeRemovedKeepsItsDescription)
{
    Sandbox box;
    const QString trash = box.path("data/Trash");
    writeCleanupFile(trash + "/files/loose.txt");
    writeCleanupFile(trash + "/files/stuck/inside.txt");
    writeCleanupFile(trash + "/info/loose.txt.trashinfo");
    writeCleanupFile(trash + "/info/stuck.trashinfo");
    QFile::setPermissions(trash + "/files/stuck", QFileDevice::Permissions {});

    CleanupOutcome outcome;
    {
        WithoutPermissionBypass guard;
        ASSERT_TRUE(guard.effective());
        outcome = fileCleanup::emptyTrashFolder(trash);
    }
    // Without this the last check could not look into the mode-0 folder as an ordinary user.
    QFile::setPermissions(trash + "/files/stuck", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    EXPECT_EQ(outcome, (CleanupOutcome { CleanupOutcome::Folder::ok, 1, 1 }));
    EXPECT_FALSE(exists(trash + "/info/loose.txt.trashinfo"));
    EXPECT_TRUE(QFileInfo::exists(trash + "/info/stuck.trashinfo"));
    EXPECT_TRUE(QFileInfo::exists(trash + "/files/stuck/inside.txt"));
}

// A Trash without files/ is simply empty and therefore ok, while files/ being a plain file or the
// Trash being a link is refused.
TEST(FileCleanupTest, trashFolderStatesAreTold)
{
    Sandbox box;
    box.makeOutside();
    // The folder behind the link is a working Trash with an item, so following the link would
    // delete something and be noticed.
    writeCleanupFile(box.path("real/files/item.txt"));
    makeLink(box.path("real"), box.path("linked-trash"));
    QDir().mkpath(box.path("bare-trash"));
    writeCleanupFile(box.path("odd-trash/files"), "not a folder");

    struct Case {
        const char* name;
        QString folder;
        CleanupOutcome::Folder expected;
    };
    const std::vector<Case> cases {
        { "a missing trash", box.path("no-trash"), CleanupOutcome::Folder::missing },
        { "a trash that is a link", box.path("linked-trash"), CleanupOutcome::Folder::refused },
        { "a trash without files/", box.path("bare-trash"), CleanupOutcome::Folder::ok },
        { "a trash whose files/ is a file", box.path("odd-trash"), CleanupOutcome::Folder::refused },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fileCleanup::emptyTrashFolder(c.folder), (CleanupOutcome { c.expected, 0, 0 }));
    }
    EXPECT_TRUE(QFileInfo::exists(box.path("real/files/item.txt")));
}

// A Trash path counts as real when it is a folder and not a link. The list may hold further
// folders besides the one passed in, so the test looks at the first element and at membership
// instead of comparing the whole list.
TEST(FileCleanupTest, homeTrashComesFirstAndOnlyWhenReal)
{
    Sandbox box;
    QDir().mkpath(box.path("data/Trash"));
    makeLink(box.path("data/Trash"), box.path("other/Trash"));

    const QStringList real = fileCleanup::trashFolders(box.path("data/Trash"));
    ASSERT_FALSE(real.isEmpty());
    EXPECT_EQ(real.first(), box.path("data/Trash"));
    EXPECT_FALSE(fileCleanup::trashFolders(box.path("other/Trash")).contains(box.path("other/Trash")));
    EXPECT_FALSE(fileCleanup::trashFolders(box.path("none/Trash")).contains(box.path("none/Trash")));
}

// Each volume's own Trash folders: .Trash-$uid, and $uid inside a shared
// .Trash unless that is a link; what does not exist is left out.
TEST(FileCleanupTest, volumeTrashesAreFoundOnEveryVolumeTop)
{
    Sandbox box;
    const QString uid = QString::number(::geteuid());
    QDir().mkpath(box.path("home/Trash"));
    QDir().mkpath(box.path("one/.Trash-") + uid);
    QDir().mkpath(box.path("two/.Trash/") + uid);
    // Behind the link of volume three there is a folder with the right user id, so it is left out
    // for being behind a link and not for being absent.
    QDir().mkpath(box.path("elsewhere/") + uid);
    makeLink(box.path("elsewhere"), box.path("three/.Trash"));
    QDir().mkpath(box.path("four"));

    // Volume four has no Trash and adds nothing. The others follow the home Trash in the order in
    // which the volumes are listed.
    fileCleanup::VolumeTops volumes([&] {
        return QStringList { box.path("one"), box.path("two"), box.path("three"), box.path("four") };
    });
    EXPECT_EQ(fileCleanup::trashFolders(box.path("home/Trash"), volumes),
              (QStringList { box.path("home/Trash"), box.path("one/.Trash-") + uid, box.path("two/.Trash/") + uid }));
}

// The volumes are listed once and again only after the mount table changed;
// every look asks whether it did.
TEST(FileCleanupTest, volumeTopsAreListedAgainOnlyAfterAChange)
{
    // The lambdas capture these by reference, so changing them between looks plays the part of a
    // changing mount table.
    QStringList mounted { QStringLiteral("/") };
    bool changed = false;
    int asked = 0;
    // The first function lists the volumes, the second tells whether the table changed since it
    // was last asked.
    fileCleanup::VolumeTops volumes([&] { return mounted; },
                                    [&] {
                                        ++asked;
                                        // Hands out the flag and clears it in one step, so a
                                        // change is reported once.
                                        return std::exchange(changed, false);
                                    });
    struct Step {
        const char* name;
        bool change;
        QStringList mounted;
        QStringList seen;
        int readings;
    };
    // In the third step /media/usb is already mounted, but no change is told, so the old list {
    // "/" } comes back and readings stays at 1. The fourth step tells of the change: the list is
    // read again and readings becomes 2. The unmount brings it to 3.
    const std::vector<Step> steps {
        { "first look", false, { "/" }, { "/" }, 1 },
        { "nothing changed", false, { "/" }, { "/" }, 1 },
        { "mounted, not yet told", false, { "/", "/media/usb" }, { "/" }, 1 },
        { "told of the change", true, { "/", "/media/usb" }, { "/", "/media/usb" }, 2 },
        { "quiet again", false, { "/", "/media/usb" }, { "/", "/media/usb" }, 2 },
        { "unmounted", true, { "/" }, { "/" }, 3 },
    };
    int looks = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        mounted = step.mounted;
        changed = step.change;
        EXPECT_EQ(volumes.tops(), step.seen);
        EXPECT_EQ(volumes.readings(), step.readings);
        // The change check runs exactly once per look, the first one included, so after six looks
        // asked is 6 while the volumes were listed three times.
        EXPECT_EQ(asked, ++looks);
    }
}

// With the system's mount table: the same volumes as a fresh listing, and a
// quiet table is not listed again.
TEST(FileCleanupTest, systemVolumeTopsMatchAFreshListing)
{
    fileCleanup::VolumeTops volumes;
    EXPECT_EQ(volumes.tops(), fileCleanup::VolumeTops::readMountedTops());
    EXPECT_FALSE(volumes.tops().isEmpty());
    // tops() was called twice above but listed the volumes once; the direct call of
    // readMountedTops() is not counted.
    EXPECT_EQ(volumes.readings(), 1);
}

// The counts are added and the worse state wins, in the order missing, ok, refused, unreadable.
// For example, unreadable with 0 and 0 merged with refused with 1 and 1 gives unreadable with 1
// and 1. Missing ranks below ok, so a folder that does not exist never hides one that was cleaned.
TEST(FileCleanupTest, mergedOutcomesAddUpAndKeepTheWorstState)
{
    using F = CleanupOutcome::Folder;
    struct Case {
        CleanupOutcome first;
        CleanupOutcome second;
        CleanupOutcome merged;
    };
    const std::vector<Case> cases {
        { { F::missing, 0, 0 }, { F::ok, 2, 1 }, { F::ok, 2, 1 } },
        { { F::ok, 3, 0 }, { F::missing, 0, 0 }, { F::ok, 3, 0 } },
        { { F::ok, 3, 0 }, { F::refused, 0, 0 }, { F::refused, 3, 0 } },
        { { F::unreadable, 0, 0 }, { F::refused, 1, 1 }, { F::unreadable, 1, 1 } },
    };
    for (const Case& c : cases) {
        // merge() changes the object it is called on, so the constant case is copied first.
        CleanupOutcome merged = c.first;
        merged.merge(c.second);
        EXPECT_EQ(merged, c.merged);
    }
}
