// The kit's Trash readings: what one reading says, how the locations are
// counted without following links, when the kit polls, and how a failed
// emptying is kept. Every Trash here is a folder under the test's own
// temporary folder.

#include "widgets/utility/UtilityKit.h"
#include "widgets/utility/UtilityProcessWorker.h"
#include "support/TestEnvironment.h"
#include "support/TrashFolders.h"
#include "widgets/utility/FakeProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <vector>

using namespace pierlane;
using pierlane::testsupport::makeTrash;
using pierlane::testsupport::readText;
using pierlane::testsupport::writeFakeProgram;
using pierlane::testsupport::waitUntil;
using pierlane::testsupport::writeFile;
using Listing = UtilityTrashSnapshot::Listing;

namespace {

// Long enough for a refused refresh to be caught by the next poll.
constexpr int kWaitMs = UtilityKit::trashPollIntervalMs * 3;

// A kit that reads only `folders` (besides the private, missing home Trash),
// active on a visible dock.
void pointAt(UtilityKit& kit, const QStringList& folders)
{
    // The reader's argument is ignored and the list is captured by value, so the kit can go on
    // reading after the caller's list is gone. Calling this again on a live kit swaps the
    // locations for its later readings.
    kit.trashFoldersReader = [folders](const QString&) { return folders; };
}

// Meets two of the three conditions for polling. The caller still has to show a surface with
// setTrashSurfaceVisible, and that is why it sets its folders first: the first reading starts as
// soon as the last condition holds.
void makeLive(UtilityKit& kit)
{
    kit.setActive(true);
    kit.setSurfaceVisible(true);
}

} // namespace

// The second argument of full tells whether every location could be read. When it is false the
// count is a lower bound, so the text says "at least 4 items" instead of "4 items".
TEST(UtilityTrashSnapshotTest, helpTexts)
{
    struct Case {
        UtilityTrashSnapshot snapshot;
        QString help;
    };
    const std::vector<Case> cases {
        {UtilityTrashSnapshot::full(3, true), QStringLiteral("Trash \u00b7 3 items")},
        {UtilityTrashSnapshot::full(1, true), QStringLiteral("Trash \u00b7 1 items")},
        {UtilityTrashSnapshot::full(4, false), QStringLiteral("Trash \u00b7 at least 4 items; some locations unavailable")},
        {UtilityTrashSnapshot::empty(), QStringLiteral("Trash empty")},
        {UtilityTrashSnapshot::unavailable(), QStringLiteral("Trash status unavailable")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.snapshot.help(), c.help);

    // Equality covers the count and the completeness flag together. The kit tests below compare
    // whole snapshots, so a reading with the right count but a failed location must not pass as
    // equal.
    EXPECT_EQ(UtilityTrashSnapshot::full(2, true), UtilityTrashSnapshot::full(2, true));
    EXPECT_NE(UtilityTrashSnapshot::full(2, true), UtilityTrashSnapshot::full(2, false));
    EXPECT_NE(UtilityTrashSnapshot::full(2, true), UtilityTrashSnapshot::full(3, true));
    EXPECT_NE(UtilityTrashSnapshot::empty(), UtilityTrashSnapshot::unavailable());
}

// Feeds read with a table in place of the file system, so that counting, merging of locations and
// completeness are tested without any folders.
TEST(UtilityTrashSnapshotTest, readCountsDistinctLocationsAndNotesFailures)
{
    // Each path maps to one fixed listing. A location that is listed with no names, one that is
    // missing and one that failed are three different things to read, though all of them
    // contribute zero items.
    const QHash<QString, Listing> listings {
        {QStringLiteral("/t/two"), {Listing::Result::listed, {QStringLiteral("a"), QStringLiteral(".hidden")}}},
        {QStringLiteral("/t/one"), {Listing::Result::listed, {QStringLiteral("b")}}},
        {QStringLiteral("/t/none"), {Listing::Result::listed, {}}},
        {QStringLiteral("/t/missing"), {Listing::Result::missing, {}}},
        {QStringLiteral("/t/failed"), {Listing::Result::failed, {}}},
    };
    struct Case {
        const char* name;
        QStringList locations;
        bool locationsComplete;
        UtilityTrashSnapshot expected;
        // How many times the lister must be called, which shows whether duplicates were merged
        // before reading.
        int reads;
    };
    // A missing location adds nothing and leaves the reading complete: 2 + 1 + 0 gives full(3,
    // true). A failed one makes it incomplete: 2 items give full(2, false), and no items give
    // unavailable, because an unread location may still hold some. An empty list of locations is
    // also unavailable, not empty. An incomplete list of locations counts like a failed one.
    const std::vector<Case> cases {
        {"items in two locations", {"/t/two", "/t/one", "/t/missing"}, true, UtilityTrashSnapshot::full(3, true), 3},
        {"one location failed", {"/t/two", "/t/failed"}, true, UtilityTrashSnapshot::full(2, false), 2},
        {"nothing anywhere", {"/t/none", "/t/missing"}, true, UtilityTrashSnapshot::empty(), 2},
        {"nothing, one failed", {"/t/none", "/t/failed"}, true, UtilityTrashSnapshot::unavailable(), 2},
        {"no locations", {}, true, UtilityTrashSnapshot::unavailable(), 0},
        {"volumes not enumerable", {"/t/none"}, false, UtilityTrashSnapshot::unavailable(), 1},
        {"volumes not enumerable, items", {"/t/one"}, false, UtilityTrashSnapshot::full(1, false), 1},
        {"a location given twice", {"/t/two", "/t//two/", "/t/one"}, true, UtilityTrashSnapshot::full(3, true), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int reads = 0;
        // A path that is not in the table is reported as failed. If "/t//two/" were not recognised
        // as "/t/two", it would be looked up under its own spelling, and the last case would give
        // full(3, false) after three reads instead of full(3, true) after two.
        const UtilityTrashSnapshot snapshot = UtilityTrashSnapshot::read(c.locations, c.locationsComplete, [&](const QString& location) {
            ++reads;
            return listings.value(location, Listing {Listing::Result::failed, {}});
        });
        // The help text is added so that a mismatch shows the reading in words.
        EXPECT_EQ(snapshot, c.expected) << snapshot.help().toStdString();
        EXPECT_EQ(reads, c.reads);
    }
}

// Builds one folder for each shape a location can have on disk, then checks both the result and
// the number of names. Links are refused at two levels: the Trash itself and the files folder in
// it.
TEST(UtilityTrashSnapshotTest, trashItemsNeverFollowLinks)
{
    QTemporaryDir root;
    const QString real = makeTrash(root.path(), "real", 2);
    // The third item of this Trash. A listing that left out hidden names would return 2.
    writeFile(real + "/files/.hidden");
    // The target of both links holds four items, so a listing that followed a link would show up
    // as a count of 4.
    const QString elsewhere = makeTrash(root.path(), "elsewhere", 4);
    ASSERT_TRUE(QFile::link(elsewhere, root.path() + "/linked-trash"));
    // Here the Trash is a real folder and only its files entry is a link, so checking the outer
    // folder alone would not be enough.
    QDir().mkpath(root.path() + "/linked-files");
    ASSERT_TRUE(QFile::link(elsewhere + "/files", root.path() + "/linked-files/files"));
    QDir().mkpath(root.path() + "/plain-files");
    writeFile(root.path() + "/plain-files/files");
    // Creates the Trash with an info folder but no files folder. This counts as listed with zero
    // items, unlike an absent Trash, which is missing, or a files entry of the wrong kind, which
    // fails.
    QDir().mkpath(root.path() + "/no-files/info");
    writeFile(root.path() + "/not-a-folder");

    struct Case {
        const char* name;
        QString folder;
        Listing::Result result;
        int count;
    };
    const std::vector<Case> cases {
        {"a Trash with hidden items", real, Listing::Result::listed, 3},
        {"no Trash there", root.path() + "/absent", Listing::Result::missing, 0},
        {"a Trash that is a link", root.path() + "/linked-trash", Listing::Result::failed, 0},
        {"a files folder that is a link", root.path() + "/linked-files", Listing::Result::failed, 0},
        {"a files entry that is a file", root.path() + "/plain-files", Listing::Result::failed, 0},
        {"a Trash without files", root.path() + "/no-files", Listing::Result::listed, 0},
        {"a file in place of the Trash", root.path() + "/not-a-folder", Listing::Result::failed, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Listing listing = UtilityTrashSnapshot::trashItems(c.folder);
        EXPECT_EQ(listing.result, c.result);
        EXPECT_EQ(listing.names.size(), c.count);
    }
}

// Polling needs three things at once: an active kit, a visible dock and at least one Trash
// surface. The test adds them one by one, then takes each away in turn.
TEST(UtilityKitTrashTest, pollsOnlyWhileActiveVisibleAndSomeSurfaceIsShown)
{
    QTemporaryDir root;
    const QString trash = makeTrash(root.path(), "Trash", 2);
    UtilityKit kit;
    pointAt(kit, {trash});
    // Surfaces are known by id, so two ids stand for two separate places that show the Trash.
    const QUuid dock = QUuid::createUuid();
    const QUuid widget = QUuid::createUuid();

    // Until the first reading arrives the state is unavailable, not empty, so nothing claims that
    // the Trash has no items.
    EXPECT_EQ(kit.trashSnapshot(), UtilityTrashSnapshot::unavailable());
    // The surface is recorded although the kit is still inactive. It takes effect later, when the
    // other two conditions are met, without being announced again.
    kit.setTrashSurfaceVisible(true, dock);
    EXPECT_FALSE(kit.trashPolling()) << "kit inactive";
    kit.setActive(true);
    EXPECT_FALSE(kit.trashPolling()) << "dock not visible";
    kit.setSurfaceVisible(true);
    EXPECT_TRUE(kit.trashPolling());
    // Turning on reads at once.
    ASSERT_TRUE(waitUntil([&] { return kit.trashCount() == 2; }));
    EXPECT_EQ(kit.trashSnapshot(), UtilityTrashSnapshot::full(2, true));

    // The same surface twice, gone once: none is left.
    kit.setTrashSurfaceVisible(true, dock);
    // Surfaces form a set and not a counter: two shows and one hide of the same id leave nothing,
    // where a counter would leave one and keep the polling on.
    kit.setTrashSurfaceVisible(false, dock);
    EXPECT_TRUE(kit.trashSurfaces().isEmpty());
    EXPECT_FALSE(kit.trashPolling());
    // Not polling: a refresh reads nothing.
    kit.refreshTrash();
    // Readings run on the kit's worker under the key "trash". The count has already arrived above,
    // so a job found here could only come from this refresh.
    EXPECT_FALSE(kit.commands().isWaiting(QStringLiteral("trash")) || kit.commands().isRunning(QStringLiteral("trash")));

    kit.setTrashSurfaceVisible(true, widget);
    EXPECT_TRUE(kit.trashPolling());
    // Hiding the dock pauses the polling but keeps the widget's surface, so showing the dock again
    // resumes it with no new call for the surface.
    kit.setSurfaceVisible(false);
    EXPECT_FALSE(kit.trashPolling());
    kit.setSurfaceVisible(true);
    EXPECT_TRUE(kit.trashPolling());
    kit.stop();
    EXPECT_FALSE(kit.trashPolling());
    // Stopping does not forget who shows the Trash; the set still holds the widget's id.
    EXPECT_EQ(kit.trashSurfaces(), QSet<QUuid> {widget});
}

// A visible Trash is watched rather than read every 5 seconds: the dock at
// rest wakes for it once a minute, unless a location cannot be watched.
TEST(UtilityKitTrashTest, watchableLocationsAreWatchedAndReadOnlyEveryMinute)
{
    QTemporaryDir root;
    // The home Trash is missing: the data folder it would appear in is watched.
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // The folder has to exist, since every case below expects it among the watched folders.
    ASSERT_TRUE(QDir().mkpath(dataHome));
    const QString full = makeTrash(root.path(), "full", 2);
    // A Trash folder with nothing in it, not even a files folder. Only the folder itself can be
    // watched.
    const QString bare = root.path() + "/bare";
    ASSERT_TRUE(QDir().mkpath(bare));
    const QString elsewhere = makeTrash(root.path(), "elsewhere", 1);
    ASSERT_TRUE(QFile::link(elsewhere, root.path() + "/link"));
    struct Case {
        const char* name;
        QStringList locations;
        // The exact set of folders the kit should watch, the data folder included.
        QStringList watched;
        int interval;
    };
    // One location that cannot be watched is enough to keep the interval at 5000 ms, even though
    // the data folder is watched in those rows too. A link is not watched, in line with the rule
    // that links are not followed, and for the missing location neither it nor its parent folder
    // exists.
    const Case cases[] = {
        {"a Trash with its files folder", {full}, {dataHome, full, full + "/files"}, 60000},
        {"a Trash without a files folder yet", {bare}, {dataHome, bare}, 60000},
        {"a linked location", {root.path() + "/link"}, {dataHome}, 5000},
        {"a missing location on a missing volume", {root.path() + "/gone/.Trash-0"}, {dataHome}, 5000},
    };
    // Each case gets a new kit, so neither watches nor an interval carry over from the one before.
    for (const Case& c : cases) {
        UtilityKit kit;
        pointAt(kit, c.locations);
        makeLive(kit);
        kit.setTrashSurfaceVisible(true, QUuid::createUuid());
        // Checked before any waiting, while the kit does not yet know whether its locations can be
        // watched. It starts with the short interval and lengthens it only after a reading.
        EXPECT_EQ(kit.trashPollInterval(), 5000) << c.name << ": before the first reading";
        // Both conditions are needed: the job may have ended before its result set up the watches.
        // The second one can be met in every case, because the data folder is always expected in
        // the list.
        ASSERT_TRUE(waitUntil([&] { return !kit.commands().isRunning(QStringLiteral("trash")) && !kit.trashWatchedFolders().isEmpty(); }))
            << c.name;
        QStringList watched = kit.trashWatchedFolders();
        // The order of the watched folders does not matter, so both lists are sorted before they
        // are compared. A folder watched twice would still be noticed.
        watched.sort();
        QStringList expected = c.watched;
        expected.sort();
        EXPECT_EQ(watched, expected) << c.name;
        EXPECT_EQ(kit.trashPollInterval(), c.interval) << c.name;

        // Off screen: nothing is watched.
        kit.setSurfaceVisible(false);
        EXPECT_TRUE(kit.trashWatchedFolders().isEmpty()) << c.name;
    }
}

TEST(UtilityKitTrashTest, aChangeInAWatchedTrashIsReadWithoutWaitingForThePoll)
{
    QTemporaryDir root;
    // Created as in the test above, where the watch on this folder belongs to the once-a-minute
    // state that is waited for below.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    const QString trash = makeTrash(root.path(), "Trash", 1);
    UtilityKit kit;
    pointAt(kit, {trash});
    makeLive(kit);
    kit.setTrashSurfaceVisible(true, QUuid::createUuid());
    // Waiting for the long interval as well as the count makes sure that the watches are in place.
    // A file written earlier could be found by a 5-second poll and prove nothing about watching.
    ASSERT_TRUE(waitUntil([&] { return kit.trashCount() == 1 && kit.trashPollInterval() == 60000; }));

    // Well before the minute's reading: only the watch can have seen these.
    writeFile(trash + "/files/late");
    // The limit of 3000 ms is shorter than even the short poll interval of 5000 ms.
    ASSERT_TRUE(waitUntil([&] { return kit.trashCount() == 2; }, 3000));
    // Two removals may lead to one reading or to several, so the test waits for the final state
    // and does not expect a count of 1 in between.
    ASSERT_TRUE(QFile::remove(trash + "/files/item0"));
    ASSERT_TRUE(QFile::remove(trash + "/files/late"));
    ASSERT_TRUE(waitUntil([&] { return kit.trashSnapshot() == UtilityTrashSnapshot::empty(); }, 3000));
    // An empty reading is a real answer and sets the count to 0, unlike an unavailable one, which
    // leaves the last count alone.
    EXPECT_EQ(kit.trashCount(), 0);
}

// A kit built with true shows a fixed, complete reading of 12 items from the start; no reader is
// set and nothing is waited for.
TEST(UtilityKitTrashTest, previewKitRecordsSurfacesButNeverPolls)
{
    UtilityKit kit(true);
    EXPECT_EQ(kit.trashCount(), 12);
    EXPECT_EQ(kit.trashSnapshot(), UtilityTrashSnapshot::full(12, true));
    // All three conditions for polling are met from here on, so only the preview mode can be what
    // keeps it off.
    kit.setActive(true);
    kit.setSurfaceVisible(true);
    const QUuid id = QUuid::createUuid();
    kit.setTrashSurfaceVisible(true, id);
    EXPECT_TRUE(kit.trashSurfaces().contains(id));
    EXPECT_FALSE(kit.trashPolling());
}

// The kit keeps the snapshot and the count separately: the snapshot follows every reading, while
// the count holds the last number that was known.
TEST(UtilityKitTrashTest, pollingFollowsTheTrashAndAnUnavailableReadingKeepsTheCount)
{
    QTemporaryDir root;
    const QString trash = makeTrash(root.path(), "Trash", 7);
    UtilityKit kit;
    pointAt(kit, {trash});
    makeLive(kit);
    kit.setTrashSurfaceVisible(true, QUuid::createUuid());
    ASSERT_TRUE(waitUntil([&] { return kit.trashCount() == 7; }));

    // The next poll sees a new item without anyone asking.
    writeFile(trash + "/files/late");
    // Three poll intervals are allowed, so this passes whether a watch or a poll notices the file.
    ASSERT_TRUE(waitUntil([&] { return kit.trashCount() == 8; }, kWaitMs));

    // Only an unreadable location left: the status says so, the count stays.
    const QString elsewhere = makeTrash(root.path(), "elsewhere", 1);
    ASSERT_TRUE(QFile::link(elsewhere, root.path() + "/link"));
    // Replaces the locations while the kit is running. The link fails to list and the home Trash
    // is missing, so there are no items and one failure, which read turns into unavailable.
    pointAt(kit, {root.path() + "/link"});
    kit.refreshTrash();
    ASSERT_TRUE(waitUntil([&] { return kit.trashSnapshot() == UtilityTrashSnapshot::unavailable(); }, kWaitMs));
    // The count stays at the last known 8; a fall to 0 would look like an emptied Trash.
    EXPECT_EQ(kit.trashCount(), 8);
}

// Emptying is a separate job with its own result. The first run meets a location it cannot read,
// the second meets none.
TEST(UtilityKitTrashTest, aFailedEmptyingIsKeptUntilOneSucceeds)
{
    QTemporaryDir root;
    const QString trash = makeTrash(root.path(), "Trash", 2);
    const QString elsewhere = makeTrash(root.path(), "elsewhere", 1);
    ASSERT_TRUE(QFile::link(elsewhere, root.path() + "/link"));
    UtilityKit kit;
    // One location that can be emptied and one that cannot, so that the first run partly succeeds.
    pointAt(kit, {trash, root.path() + "/link"});
    makeLive(kit);
    kit.setTrashSurfaceVisible(true, QUuid::createUuid());

    kit.emptyTrash();
    ASSERT_TRUE(waitUntil([&] { return !kit.cleanupRunning(); }));
    // Two items were removed, but one unreadable location is enough for the whole emptying to
    // count as failed.
    EXPECT_TRUE(kit.trashEmptyFailed());
    EXPECT_EQ(kit.trashStatus(), QStringLiteral("Emptied 2 \u00b7 some locations unreadable"));
    // The link's target must keep its item: emptying, like counting, must not reach through a
    // link.
    EXPECT_TRUE(QFileInfo::exists(elsewhere + "/files/item0"));

    pointAt(kit, {trash});
    // Gives the second emptying exactly one item to remove, since the first has cleared the two
    // others.
    writeFile(trash + "/files/again");
    kit.emptyTrash();
    ASSERT_TRUE(waitUntil([&] { return !kit.cleanupRunning(); }));
    EXPECT_FALSE(kit.trashEmptyFailed());
    // The status describes the latest run alone: 1, not a running total of 3.
    EXPECT_EQ(kit.trashStatus(), QStringLiteral("Emptied 1"));
    // The emptying reads the Trash again.
    ASSERT_TRUE(waitUntil([&] { return kit.trashSnapshot() == UtilityTrashSnapshot::empty(); }, kWaitMs));
    EXPECT_EQ(kit.trashCount(), 0);
}

// The failure mark can go away without a second emptying, once a reading finds that nothing is
// left to empty.
TEST(UtilityKitTrashTest, anEmptyReadingClearsAnOldFailure)
{
    QTemporaryDir root;
    const QString trash = makeTrash(root.path(), "Trash", 1);
    UtilityKit kit;
    pointAt(kit, {trash});
    // Stands in for the real emptying and reports a readable folder with 0 items removed and 1
    // failed. It touches no file, so item0 stays on disk and the next reading still finds it.
    kit.trashFolderEmptier = [](const QString&) { return CleanupOutcome {CleanupOutcome::Folder::ok, 0, 1}; };
    makeLive(kit);
    kit.setTrashSurfaceVisible(true, QUuid::createUuid());

    kit.emptyTrash();
    ASSERT_TRUE(waitUntil([&] { return !kit.cleanupRunning(); }));
    EXPECT_TRUE(kit.trashEmptyFailed());
    EXPECT_EQ(kit.trashStatus(), QStringLiteral("Emptied 0 \u00b7 1 failed"));
    // Waits for the reading that follows the emptying, to show that a reading with items in it
    // leaves the failure mark in place.
    ASSERT_TRUE(waitUntil([&] { return kit.trashSnapshot() == UtilityTrashSnapshot::full(1, true); }, kWaitMs));
    EXPECT_TRUE(kit.trashEmptyFailed());

    // The user removed the item some other way.
    ASSERT_TRUE(QFile::remove(trash + "/files/item0"));
    // Asks for a reading, not an emptying, so the cleared mark below can only come from the empty
    // result.
    kit.refreshTrash();
    ASSERT_TRUE(waitUntil([&] { return kit.trashSnapshot() == UtilityTrashSnapshot::empty(); }, kWaitMs));
    EXPECT_FALSE(kit.trashEmptyFailed());
}

// The Trash is shown through the programs on PATH: the file manager's
// Trash view through gio, else the home Trash's folder through xdg-open,
// else the user is told why neither showed it. Each program here is a
// script that notes its arguments and ends with the status the case gives.
TEST(UtilityKitTrashTest, openTrashShowsTheTrashThroughTheFirstOpenerThatWorks)
{
    // An optional status separates a program that is absent from one that runs and fails, because
    // the two lead to different messages.
    struct Case {
        const char* why;
        std::optional<int> gio;    // its exit status; none: not installed
        std::optional<int> opener; // xdg-open's
        QStringList calls;         // "<program> <arguments>", with FILES for the home Trash's folder
        QString failure;           // what the user is told; empty: nothing
    };
    // FILES is a placeholder. The real path lies in a temporary folder made for each case, so it
    // is filled in inside the loop.
    const QString notShown = QStringLiteral("Could not open the Trash: the file manager did not open FILES.");
    const QString noOpener =
        QStringLiteral("Could not open the Trash: xdg-open, which opens folders in the file manager, is not installed.");
    // Any failure of gio, or its absence, leads on to xdg-open, and the message then depends on
    // xdg-open alone. Status 3 has a message of its own, status 4 gives the general one, and a
    // missing xdg-open is named as such even when gio was there and failed.
    const std::vector<Case> cases {
        {"gio shows the Trash view", 0, 0, {QStringLiteral("gio open trash:///")}, {}},
        {"gio fails, the folder is shown", 1, 0,
         {QStringLiteral("gio open trash:///"), QStringLiteral("xdg-open FILES")}, {}},
        {"without gio the folder is shown", std::nullopt, 0, {QStringLiteral("xdg-open FILES")}, {}},
        {"neither shows it", 2, 4, {QStringLiteral("gio open trash:///"), QStringLiteral("xdg-open FILES")},
         notShown},
        {"no file manager opens folders", std::nullopt, 3, {QStringLiteral("xdg-open FILES")},
         QStringLiteral("Could not open the Trash: no file manager is set up to open folders.")},
        {"gio fails and there is no xdg-open", 1, std::nullopt, {QStringLiteral("gio open trash:///")}, noOpener},
        {"neither program is installed", std::nullopt, std::nullopt, {}, noOpener},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QString bin = root.filePath(QStringLiteral("bin"));
        ASSERT_TRUE(QDir().mkpath(bin));
        const QString log = root.filePath(QStringLiteral("calls"));
        // Writes a script only if the case gives a status; otherwise the program does not exist in
        // bin. Name and log path are filled in by one arg call, so a percent sign in the path
        // cannot be taken for a place marker, and the status then fills the remaining %3.
        const auto program = [&](const QString& name, std::optional<int> status) {
            if (status)
                writeFakeProgram(bin, name, QStringLiteral("echo \"%1 $*\" >> '%2'\nexit %3").arg(name, log).arg(*status));
        };
        program(QStringLiteral("gio"), c.gio);
        program(QStringLiteral("xdg-open"), c.opener);
        // PATH holds this one folder, so a gio or xdg-open installed on the machine cannot be
        // found and change the result.
        const testsupport::ScopedEnvironment path("PATH", bin.toUtf8());
        const testsupport::ScopedEnvironment data("XDG_DATA_HOME", root.filePath(QStringLiteral("data")).toUtf8());
        const QString files = root.filePath(QStringLiteral("data/Trash/files"));
        // Stops here if the home Trash would be anywhere but in the temporary folder, since
        // openTrash may create that folder.
        ASSERT_EQ(UtilityKit::trashFilesFolder(), files);

        UtilityKit kit;
        // Set after PATH has been narrowed, so that looking up the programs can lead only to the
        // scripts above.
        kit.programs = UtilityPrograms::standard();
        std::vector<QUrl> opened;
        kit.urlOpener = [&opened](const QUrl& url) {
            opened.push_back(url);
            return true;
        };
        // Connected before openTrash, so that a failure reported during the call itself is counted
        // too, as may happen when neither program is installed.
        QSignalSpy told(&kit, &UtilityKit::trashOpenFailed);
        kit.openTrash();
        ASSERT_TRUE(waitUntil([&] { return !kit.trashOpening(); }));

        QStringList expected;
        // The case is const and replace changes a string in place, so a copy is made first.
        for (const QString& call : c.calls)
            expected.append(QString(call).replace(QStringLiteral("FILES"), files));
        const QString calls = readText(log);
        // Checks the order of the calls as well as their arguments. Empty parts are skipped
        // because each line ends with a newline; with neither program installed both sides are
        // empty lists.
        EXPECT_EQ(calls.split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected);
        // Nothing goes through the URL opener, which cannot tell a failure.
        EXPECT_TRUE(opened.empty());
        const QString failure = QString(c.failure).replace(QStringLiteral("FILES"), files);
        EXPECT_EQ(kit.actionStatus(UtilityKit::Action::openTrash), failure);
        // The signal comes once for a whole attempt, not once per program: when gio fails and
        // xdg-open works, it is not sent at all. This is an ASSERT because first() below needs an
        // entry.
        ASSERT_EQ(told.size(), failure.isEmpty() ? 0 : 1);
        if (!failure.isEmpty()) {
            EXPECT_EQ(told.first().first().toString(), failure);
        }
        // The folder is made, private, once the folder is to be shown.
        if (calls.contains(QStringLiteral("xdg-open"))) {
            const QFileInfo made(files);
            EXPECT_TRUE(made.isDir());
            const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
            // No permission bit may be set for group or others: mode 0700 passes, 0750 does not.
            EXPECT_EQ(made.permissions() & others, QFile::Permissions());
            // The Trash folder that holds files has to be just as private, as it may have been
            // created in the same step.
            EXPECT_EQ(QFileInfo(made.path()).permissions() & others, QFile::Permissions());
        }
    }
}

// Uses one kit for two attempts, because the point is what the second does to the failure left by
// the first.
TEST(UtilityKitTrashTest, aShownTrashClearsTheFailureAndAnOpenerThatStaysCountsAsShown)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString bin = root.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    const testsupport::ScopedEnvironment data("XDG_DATA_HOME", root.filePath(QStringLiteral("data")).toUtf8());
    UtilityKit kit;
    // Far shorter than the 3 seconds the second script sleeps, so the deadline passes while that
    // program is still running.
    kit.trashOpenerDeadlineMs = 100;
    // With no gio to try, each attempt goes straight to the opener.
    kit.programs.gio.clear();
    kit.programs.opener = writeFakeProgram(bin, QStringLiteral("xdg-open"), QStringLiteral("exit 4"));
    kit.openTrash();
    ASSERT_TRUE(waitUntil([&] { return !kit.trashOpening(); }));
    // Makes sure there is a failure to clear; without it the empty status at the end would prove
    // nothing.
    EXPECT_FALSE(kit.actionStatus(UtilityKit::Action::openTrash).isEmpty());

    // xdg-open without a desktop waits for the file manager it started.
    kit.programs.opener = writeFakeProgram(bin, QStringLiteral("xdg-open"), QStringLiteral("exec /bin/sleep 3"));
    // Created after the first attempt, so that the failure of that attempt is not counted.
    QSignalSpy told(&kit, &UtilityKit::trashOpenFailed);
    kit.openTrash();
    // The call returns while the program runs; the kit does not block on it.
    EXPECT_TRUE(kit.trashOpening());
    ASSERT_TRUE(waitUntil([&] { return !kit.trashOpening(); }));
    // Still running at the deadline counts as shown: the old message is gone and no new failure is
    // sent.
    EXPECT_EQ(kit.actionStatus(UtilityKit::Action::openTrash), QString());
    EXPECT_EQ(told.size(), 0);
}

// A visible Trash is read every few seconds on the kit's worker, and once it
// is watched, every minute: its idle thread waits longer than either, so the
// readings reuse one thread rather than starting and ending one each time (a
// dock at rest would otherwise start a thread a minute).
TEST(UtilityKitTrashTest, workerThreadsOutlastThePauseBetweenTwoReadings)
{
    UtilityProcessWorker worker;
    // Strictly longer: with an expiry equal to the pause, the thread could end just as the next
    // reading is due.
    EXPECT_GT(worker.threadExpiry(), UtilityKit::trashPollIntervalMs);
    EXPECT_GT(worker.threadExpiry(), UtilityKit::trashWatchedPollIntervalMs);
    // A plain number next to the two constants, so that lowering both of them cannot hide an
    // expiry of a minute or less.
    EXPECT_GT(worker.threadExpiry(), 60000);
}
