// The kit's readouts and disk actions: each reading goes through the snapshot
// worker (one per key and interval, off the main thread), only a changed text
// is published, the link-host peek keeps to the clipboard privacy rules and
// drops a stale reading, and eject-all reports what it could not eject.
// Sources are fixtures; the eject program is a script in the test's folder;
// Downloads and the Trash are inside a temporary home.

#include "widgets/utility/UtilityKit.h"

#include "support/TestEnvironment.h"
#include "widgets/utility/FakeProgram.h"
#include "widgets/utility/UtilityBackgroundSnapshot.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Every source answers a fixed text and counts its calls; none reads the system.
struct ReadoutFixtures {
    // Shared and atomic, because the sources add to it on the worker's thread while the test reads
    // it, and each source holds its own reference.
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
    // Starts true and is cleared by a text() source that runs on the test's thread. It proves
    // something only after such a source has been called.
    std::shared_ptr<std::atomic<bool>> offMainThread = std::make_shared<std::atomic<bool>>(true);

    // Call this on the test's main thread: the thread current at this moment is the one the source
    // later compares itself with. The lambda copies the shared pointers instead of capturing this,
    // so it does not depend on the fixtures object staying alive.
    std::function<QString()> text(const QString& value) const
    {
        return [value, calls = calls, off = offMainThread, main = QThread::currentThread()] {
            ++*calls;
            if (QThread::currentThread() == main)
                *off = false;
            return value;
        };
    }
};

// Call before the first refresh, so that no real source is asked. The disk source here is neither
// counted nor checked for its thread, and tests that need disks replace it afterwards.
void installReadoutFixtures(UtilityKit& kit, const ReadoutFixtures& fixtures)
{
    // One power reading yields both label and detail. It is counted, but does not take part in the
    // thread check.
    kit.readoutSources.power = [calls = fixtures.calls] {
        ++*calls;
        return std::pair(QStringLiteral("Remaining"), QStringLiteral("59m"));
    };
    kit.readoutSources.localIP = fixtures.text(QStringLiteral("192.168.1.20"));
    kit.readoutSources.netPulse = fixtures.text(QStringLiteral("1 KB \u2191 \u00b7 2 KB \u2193"));
    kit.readoutSources.loadAverage = fixtures.text(QStringLiteral("0.52"));
    kit.readoutSources.processCount = fixtures.text(QStringLiteral("312"));
    kit.readoutSources.diskFree = fixtures.text(QStringLiteral("128.0 GB free"));
    kit.readoutSources.disks = [] { return QList<utilityFileSnapshot::Disk>(); };
}

// Offers exactly the listed formats and no others. An empty list still sets an item, one without
// any format.
void setClipboardData(const QList<std::pair<QString, QByteArray>>& items)
{
    auto* data = new QMimeData;
    for (const auto& [type, bytes] : items)
        data->setData(type, bytes);
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

// Every eject status the kit showed, in order (a disk reading may replace
// the outcome of an eject soon after).
std::shared_ptr<QStringList> recordEjectStatuses(UtilityKit& kit)
{
    auto seen = std::make_shared<QStringList>();
    // The signal covers all texts of the kit, so a status is added only when it differs from the
    // last one recorded. The status shown before connecting is not recorded until the signal
    // fires.
    QObject::connect(&kit, &UtilityKit::textsChanged, &kit, [&kit, seen] {
        if (seen->isEmpty() || seen->last() != kit.ejectStatus())
            seen->append(kit.ejectStatus());
    });
    return seen;
}

utilityFileSnapshot::Disk fixtureDisk(const QString& point, const QString& device)
{
    // The last path section serves as the disk's name: "/media/ana/USB STICK" gives "USB STICK".
    return {QUrl::fromLocalFile(point), point.section('/', -1), device};
}

} // namespace

TEST(UtilityKitReadoutsTest, eachReadoutPublishesItsReadingFromTheWorker)
{
    UtilityKit kit;
    ReadoutFixtures fixtures;
    installReadoutFixtures(kit, fixtures);
    struct Case {
        const char* name;
        void (UtilityKit::*refresh)();
        QString (UtilityKit::*field)() const;
        QString expected;
    };
    // Each row pairs a refresh with the field it fills. The power row checks the detail, and its
    // label is checked after the loop.
    const std::vector<Case> cases {
        {"local address", &UtilityKit::refreshLocalIP, &UtilityKit::localAddress, "192.168.1.20"},
        {"traffic", &UtilityKit::refreshNetPulse, &UtilityKit::netPulse, QStringLiteral("1 KB \u2191 \u00b7 2 KB \u2193")},
        {"load", &UtilityKit::refreshLoadAverage, &UtilityKit::loadAverage, "0.52"},
        {"processes", &UtilityKit::refreshProcessCount, &UtilityKit::processCount, "312"},
        {"free space", &UtilityKit::refreshDiskFree, &UtilityKit::diskFree, "128.0 GB free"},
        {"power detail", &UtilityKit::refreshPower, &UtilityKit::powerDetail, "59m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Makes sure the field does not hold the expected text already, or the wait below would
        // pass without a reading.
        EXPECT_NE((kit.*c.field)(), c.expected);
        (kit.*c.refresh)();
        EXPECT_TRUE(waitUntil([&] { return (kit.*c.field)() == c.expected; }));
    }
    EXPECT_EQ(kit.powerLabel(), "Remaining");
    // Checked last, when the five sources made by text() have each run at least once.
    EXPECT_TRUE(*fixtures.offMainThread);
}

TEST(UtilityKitReadoutsTest, tappingTwiceReadsOnceAndAnUnchangedTextIsNotPublished)
{
    UtilityKit kit;
    ReadoutFixtures fixtures;
    installReadoutFixtures(kit, fixtures);
    // Two requests in a row share one key and one interval, so the second must not start a reading
    // of its own.
    kit.refreshNetPulse();
    kit.refreshNetPulse();
    ASSERT_TRUE(waitUntil([&] { return kit.netPulse() != QLatin1String("Checking"); }));
    // A wrongly started second reading would be finished by now and show up in the count below.
    kit.snapshots().waitForProbes();
    QCoreApplication::processEvents();
    EXPECT_EQ(fixtures.calls->load(), 1);

    // A second reading of the same text (a fresh generation lifts the
    // interval) changes nothing that a face would redraw for.
    QSignalSpy texts(&kit, &UtilityKit::textsChanged);
    kit.snapshots().invalidate();
    kit.refreshNetPulse();
    // The count rises as soon as the source is entered, before its result is handed back. Waiting
    // for the worker to be idle as well keeps the check below from running too early.
    ASSERT_TRUE(waitUntil([&] { return fixtures.calls->load() == 2 && !kit.snapshots().isRunning(UtilitySnapshotWorker::Key::netPulse); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(texts.count(), 0);
}

TEST(UtilityKitReadoutsTest, aPreviewKeepsItsSamplesAndReadsNothing)
{
    // The argument true makes the kit a preview, which shows fixed samples.
    UtilityKit kit(true);
    ReadoutFixtures fixtures;
    installReadoutFixtures(kit, fixtures);
    const QString load = kit.loadAverage();
    kit.refreshPower();
    kit.refreshLocalIP();
    kit.refreshNetPulse();
    kit.refreshLoadAverage();
    kit.refreshProcessCount();
    kit.refreshDiskFree();
    kit.refreshDisks();
    kit.refreshHostPeek();
    // Without this wait a reading that was started by mistake might not be counted yet, and the
    // zero below would prove little.
    kit.snapshots().waitForProbes();
    QCoreApplication::processEvents();
    EXPECT_EQ(fixtures.calls->load(), 0);
    EXPECT_EQ(kit.loadAverage(), load);
    // The sample reads "128 GB free" and the fixture "128.0 GB free", so a reading that slipped
    // through would be visible here.
    EXPECT_EQ(kit.diskFree(), "128 GB free");
}

TEST(UtilityKitReadoutsTest, hostPeekFollowsTheClipboardPrivacyRules)
{
    struct Case {
        const char* name;
        QList<std::pair<QString, QByteArray>> items;
        QString expected;
    };
    // Three outcomes are told apart: a public link gives its host, public text without a link
    // gives "Copy a link", and an item that is marked, looks secret or has no text gives "Copy a
    // public link". The token row carries no marker, so the text of the link alone has to hide it.
    const std::vector<Case> cases {
        {"a link", {{"text/plain", "https://example.com/page"}}, "example.com"},
        {"plain words", {{"text/plain", "just some words"}}, "Copy a link"},
        {"a concealed item", {{"text/plain", "https://bank.example/"}, {"application/x-pierlane-concealed", "1"}}, "Copy a public link"},
        {"a transient item", {{"text/plain", "https://a.example/"}, {"org.nspasteboard.TransientType", ""}}, "Copy a public link"},
        {"a password manager's", {{"text/plain", "https://a.example/"}, {"x-kde-passwordManagerHint", "secret"}}, "Copy a public link"},
        {"a secret-looking link", {{"text/plain", "https://api.example/?token=abcdef123"}}, "Copy a public link"},
        {"no text at all", {{"image/png", "\x89PNG"}}, "Copy a public link"},
        {"nothing", {}, "Copy a public link"},
    };
    // One kit serves all rows, so each reading also has to replace the text left by the row
    // before.
    UtilityKit kit;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setClipboardData(c.items);
        QCoreApplication::processEvents();
        kit.refreshHostPeek();
        // Waits for the worker and not for the expected text, because neighbouring rows expect the
        // same text and such a wait would pass on the old one. A request can be queued as well as
        // running, so both states must be over.
        ASSERT_TRUE(waitUntil([&] { return !kit.snapshots().isRunning(UtilitySnapshotWorker::Key::clipboard)
                                           && !kit.snapshots().isWaiting(UtilitySnapshotWorker::Key::clipboard); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(kit.hostPeek(), c.expected);
    }
}

TEST(UtilityKitReadoutsTest, hostPeekDropsAReadingOfAChangedClipboard)
{
    UtilityKit kit;
    setClipboardData({{"text/plain", "https://first.example/"}});
    kit.refreshHostPeek();
    // The first host must be on show before the clipboard changes, since a dropped reading can be
    // recognised only by this text staying.
    ASSERT_TRUE(waitUntil([&] { return kit.hostPeek() == QLatin1String("first.example"); }));

    setClipboardData({{"text/plain", "https://second.example/"}});
    kit.refreshHostPeek();
    // The clipboard changes while the reading is on its way.
    setClipboardData({{"text/plain", "https://third.example/"}});
    kit.snapshots().waitForProbes();
    // Handles the delivered result and then whatever events that handling posted, so a late
    // publication would be seen by the check.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // Neither second.example, whose reading was overtaken, nor third.example, for which the test
    // asks no refresh, may appear.
    EXPECT_EQ(kit.hostPeek(), "first.example");
}

TEST(UtilityKitReadoutsTest, diskListAndEjectAll)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The script adds a line per call with its first and third arguments, the command and the
    // device, so the file shows which calls were made and in what order.
    const QString log = folder.filePath("calls.log");
    // Unmounting /dev/sdc1 fails, as for a busy volume.
    const QString udisks = writeFakeProgram(
        folder.path(), "udisksctl",
        QStringLiteral("printf '%s %s\\n' \"$1\" \"$3\" >> '%1'\n"
                       "[ \"$1\" = unmount ] && [ \"$3\" = /dev/sdc1 ] && exit 1\nexit 0")
            .arg(log));

    UtilityKit kit;
    ReadoutFixtures fixtures;
    installReadoutFixtures(kit, fixtures);
    kit.ejectProgram = udisks;
    // The source keeps listing both disks even after an eject, so a later reading can put "2
    // disks" back over the outcome.
    kit.readoutSources.disks = [] {
        return QList<utilityFileSnapshot::Disk> {fixtureDisk("/media/ana/USB STICK", "/dev/sdb1"),
                                                 fixtureDisk("/media/ana/BUSY", "/dev/sdc1")};
    };

    kit.refreshDisks();
    ASSERT_TRUE(waitUntil([&] { return kit.mountedDisks() == QStringList {"USB STICK", "BUSY"}; }));
    EXPECT_EQ(kit.ejectStatus(), "2 disks");

    // Must be connected before the eject starts, or a short-lived outcome could be missed.
    const auto statuses = recordEjectStatuses(kit);
    kit.ejectAllDisks();
    // One of the two disks fails to unmount, hence one ejected and one failed. The wait has a
    // longer limit because external programs have to run first.
    ASSERT_TRUE(waitUntil([&] { return statuses->contains(QStringLiteral("Ejected 1 \u00b7 1 failed")); }, 20000));
    // Power-off follows an unmount that succeeded. For /dev/sdc1 the unmount exits with 1, so no
    // power-off line may follow, and the failure of one disk does not undo the other.
    EXPECT_EQ(readText(log), "unmount /dev/sdb1\npower-off /dev/sdb1\nunmount /dev/sdc1\n");
}

TEST(UtilityKitReadoutsTest, ejectWithoutDisksOrWithoutUDisks)
{
    struct Case {
        const char* name;
        QList<utilityFileSnapshot::Disk> disks;
        QString program;
        QString expected;
    };
    // Neither row has an eject program, yet the first expects "Nothing to eject": an empty disk
    // list is reported ahead of the missing program.
    const std::vector<Case> cases {
        {"no disks", {}, QString(), "Nothing to eject"},
        {"no eject program", {fixtureDisk("/media/ana/CARD", "/dev/sdd1")}, QString(), "Not available on this system"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UtilityKit kit;
        ReadoutFixtures fixtures;
        installReadoutFixtures(kit, fixtures);
        kit.readoutSources.disks = [disks = c.disks] { return disks; };
        kit.ejectProgram = c.program;
        const auto statuses = recordEjectStatuses(kit);
        kit.ejectAllDisks();
        // Looks through the recorded statuses instead of the current one, which a disk reading may
        // already have replaced. On failure the message lists what was shown.
        EXPECT_TRUE(waitUntil([&] { return statuses->contains(c.expected); })) << statuses->join(" | ").toStdString();
    }
}

TEST(UtilityKitReadoutsTest, emptyDownloadsMovesIntoThePrivateTrash)
{
    QTemporaryDir sandbox;
    ASSERT_TRUE(sandbox.isValid());
    const QString home = sandbox.filePath("home");
    const QString config = sandbox.filePath("config");
    QDir().mkpath(home + "/Downloads");
    QDir().mkpath(config);
    {
        // Qt looks up the Downloads folder in this file under the configuration folder. The
        // enclosing block closes the file, so its content is on disk before the first lookup.
        QFile dirs(config + "/user-dirs.dirs");
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n");
    }
    ScopedEnvironment homeEnv("HOME", home.toUtf8());
    ScopedEnvironment configEnv("XDG_CONFIG_HOME", config.toUtf8());
    // The home Trash lies below XDG_DATA_HOME, so this line decides where the moved file ends up.
    ScopedEnvironment dataEnv("XDG_DATA_HOME", (home + "/.local/share").toUtf8());
    // Nothing below may act outside the sandbox.
    ASSERT_EQ(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation), home + "/Downloads");
    // A fatal assertion, like the one above, so the test stops before emptyDownloads can touch
    // real folders.
    ASSERT_EQ(QDir::homePath(), home);

    UtilityKit kit;
    kit.emptyDownloads();
    EXPECT_EQ(kit.downloadsStatus(), "Already empty");

    writeFakeProgram(home + "/Downloads", "tool.sh", "exit 0");
    touch(home + "/Downloads/movie.mkv.part");
    touch(home + "/Downloads/.keep");
    kit.emptyDownloads();
    // Of the three entries only tool.sh counts: the .part file is an unfinished download and .keep
    // is hidden, so both stay and are not reported as failures.
    EXPECT_EQ(kit.downloadsStatus(), "Trashed 1");
    EXPECT_TRUE(QFileInfo::exists(home + "/.local/share/Trash/files/tool.sh"));
    // The desktop Trash layout pairs each file with an info record of its original path, which is
    // what lets a file manager restore it.
    EXPECT_TRUE(QFileInfo::exists(home + "/.local/share/Trash/info/tool.sh.trashinfo"));
    EXPECT_TRUE(QFileInfo::exists(home + "/Downloads/movie.mkv.part"));
    EXPECT_TRUE(QFileInfo::exists(home + "/Downloads/.keep"));
}

TEST(UtilityKitReadoutsTest, statusTextsOfTheCleanUps)
{
    using Folder = CleanupOutcome::Folder;
    struct Case {
        CleanupOutcome outcome;
        QString text;
    };
    // The numbers are entries moved, then entries that failed, and they shape the text when the
    // folder state is ok. Some of each gives "Trashed 2 · 1 failed", while failures alone give
    // "Could not move 2". A refused folder reads the same as a missing one.
    for (const Case& c : std::vector<Case> {
             {{Folder::missing, 0, 0}, "No Downloads"},
             {{Folder::refused, 0, 0}, "No Downloads"},
             {{Folder::unreadable, 0, 0}, "Could not read Downloads"},
             {{Folder::ok, 0, 0}, "Already empty"},
             {{Folder::ok, 3, 0}, "Trashed 3"},
             {{Folder::ok, 2, 1}, QStringLiteral("Trashed 2 \u00b7 1 failed")},
             {{Folder::ok, 0, 2}, "Could not move 2"},
         })
        EXPECT_EQ(UtilityKit::downloadsStatusText(c.outcome), c.text);

    struct KeepCase {
        QString cache;
        QString own;
        QStringList kept;
    };
    // What is kept is the first path component of the kit's own folder below the cache. For
    // "/h/.cache/Org/PierLane" that is "Org", since removing Org would take the nested folder with
    // it. A trailing slash on the cache path makes no difference, and an own path that is outside,
    // equal to the cache or empty keeps nothing.
    for (const KeepCase& c : std::vector<KeepCase> {
             {"/h/.cache", "/h/.cache/PierLane", {"PierLane"}},
             {"/h/.cache/", "/h/.cache/Org/PierLane", {"Org"}},
             {"/h/.cache", "/elsewhere/PierLane", {}},
             {"/h/.cache", "/h/.cache", {}},
             {"/h/.cache", QString(), {}},
         })
        EXPECT_EQ(UtilityKit::keptCacheEntries(c.cache, c.own), c.kept) << c.own.toStdString();
}

TEST(UtilityKitReadoutsTest, uptimeIsCountedFromBoot)
{
    const QString now = UtilityKit::uptimeText(QDateTime::currentDateTime());
    // Long before this system started the count is 0.
    EXPECT_EQ(UtilityKit::uptimeText(QDateTime::fromSecsSinceEpoch(0)), "0:00");
    // The real uptime depends on the machine, so only the shape is checked: hours and two-digit
    // minutes such as "3:07", or days and hours such as "2d 5h".
    EXPECT_TRUE(QRegularExpression("^(\\d+:\\d\\d|\\d+d \\d+h)$").match(now).hasMatch()) << now.toStdString();
}

TEST(UtilityKitReadoutsTest, theUserNameIsTheAccountsEvenWithoutItsVariables)
{
    // A bare session may set neither USER nor LOGNAME, and HOME need not be
    // named after the account ("home" was shown): the name is the account's.
    QProcess id;
    // The id program looks the name up from the user id, which gives a reference that does not
    // rely on USER or LOGNAME.
    id.start(QStringLiteral("id"), {QStringLiteral("-un")});
    ASSERT_TRUE(id.waitForFinished(5000));
    const QString account = QString::fromLocal8Bit(id.readAllStandardOutput()).trimmed();
    ASSERT_FALSE(account.isEmpty());
    QTemporaryDir parent;
    // The folder is called "home" on purpose: a name taken from the end of HOME would differ from
    // the account's.
    const QString home = parent.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkdir(home));
    const ScopedEnvironment user("USER", std::nullopt);
    const ScopedEnvironment logname("LOGNAME", std::nullopt);
    const ScopedEnvironment homeVariable("HOME", QFile::encodeName(home));
    EXPECT_EQ(UtilityKit::shortUserName(), account);
    // A USER that is set but names someone else must not win over the account either.
    const ScopedEnvironment other("USER", QByteArray("someone-else"));
    EXPECT_EQ(UtilityKit::shortUserName(), account);
}
