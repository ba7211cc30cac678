// The downloads service: which files are listed and in what order, how the
// folder is remembered, the quiet period before a read, and the dropping of
// reads that a newer refresh or a stop made stale.
#include "widgets/utility/DownloadsService.h"

#include "platform/linux/InotifyDirectoryWatcher.h"
#include "platform/memory/MemoryDirectoryWatcher.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>

using namespace pierlane;
using pierlane::testsupport::waitUntil;

namespace {

// Fixed and in UTC, so the expected orders do not depend on the local time zone or on when the
// tests run. The tests set file and entry dates as offsets from this moment.
const QDateTime downloadsBaseTime = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

// A clock the test moves by hand: callbacks fire when their time has come
// and their context still lives.
class DownloadsManualClock {
public:
    // The returned function schedules on this clock through a captured this, so the clock has to
    // outlive whatever keeps the function. In the fixture that holds because each service is a
    // local of the test body and is destroyed before the members.
    std::function<void(int, QObject*, std::function<void()>)> after()
    {
        return [this](int milliseconds, QObject* context, std::function<void()> fire) {
            // The due time is absolute: a wait of 180 asked for at 99 is due at 279. QPointer
            // becomes null when its object is destroyed, which is how advance() can tell that a
            // callback has lost its context.
            m_pending.push_back({m_now + milliseconds, QPointer<QObject>(context), std::move(fire)});
        };
    }

    // Fires what falls due within the span, earliest first, one callback per round. The search
    // starts afresh each round because a fired callback may schedule another, and one that is due
    // by the end still runs in this same call.
    void advance(qint64 milliseconds)
    {
        const qint64 end = m_now + milliseconds;
        for (;;) {
            auto next = m_pending.end();
            for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
                // The strict comparison keeps the first match on a tie, so two callbacks due at
                // the same moment fire in the order they were scheduled.
                if (it->due <= end && (next == m_pending.end() || it->due < next->due))
                    next = it;
            }
            if (next == m_pending.end())
                break;
            // Taken out of the vector before it fires, because the callback may call after() again
            // and the push_back would invalidate the iterator.
            Pending due = std::move(*next);
            m_pending.erase(next);
            // Time stands at the due moment while the callback runs, not at the end of the span.
            // In advance(1000) from zero, a callback due at 180 reads 180 from now(), and reads
            // started from it are recorded with that time.
            m_now = due.due;
            // A callback whose context is gone has already been erased, so it is dropped for good
            // rather than tried again.
            if (due.context)
                due.fire();
        }
        // Covers the rest of the span after the last callback, or all of it when nothing was due.
        // With advance(0) time stays put, but anything due right now still fires.
        m_now = end;
    }

    qint64 now() const { return m_now; }

private:
    struct Pending {
        qint64 due;
        QPointer<QObject> context;
        std::function<void()> fire;
    };
    qint64 m_now = 0;
    std::vector<Pending> m_pending;
};

// Reads that wait until the test lets them finish, recording when each began.
class DownloadsHeldReads {
public:
    // Keeps a reference to the clock, so the clock must exist before this object and live at least
    // as long.
    explicit DownloadsHeldReads(const DownloadsManualClock& clock)
        : m_clock(clock)
    {
    }

    auto runner()
    {
        // Queues both halves without running either. The read itself runs inside finishOldest(),
        // on the test's own thread, so it sees the folder as it is at that point and not as it was
        // when the read was started.
        return [this](std::function<DownloadsService::ReadResult()> read,
                      std::function<void(DownloadsService::ReadResult)> done) {
            m_started.push_back(m_clock.now());
            m_held.push_back({std::move(read), std::move(done)});
        };
    }

    // Finishes the oldest read still held (with its real result unless one is given).
    void finishOldest(std::optional<DownloadsService::ReadResult> result = std::nullopt)
    {
        // A fatal assertion leaves this function only; the calling test carries on. That is why
        // some tests check heldCount() or startedAt() first.
        ASSERT_FALSE(m_held.empty());
        // Removed from the queue before done runs, so a read started from within done joins a
        // queue that no longer holds this one.
        Held held = std::move(m_held.front());
        m_held.pop_front();
        // With a given result the real read is not run at all. Leaving the argument out means "run
        // the held read", which is not the same as a read that failed.
        held.done(result ? *result : held.read());
    }

    // Grows with every started read and never shrinks, while heldCount() drops as reads are
    // finished. Tests use this one to count reads and the other to see how many are still running.
    const std::vector<qint64>& startedAt() const { return m_started; }
    size_t heldCount() const { return m_held.size(); }

private:
    struct Held {
        std::function<DownloadsService::ReadResult()> read;
        std::function<void(DownloadsService::ReadResult)> done;
    };
    const DownloadsManualClock& m_clock;
    std::deque<Held> m_held;
    std::vector<qint64> m_started;
};

// Opening for writing empties a file that already exists. The result is false if any step fails,
// including when the parent folder is missing, so callers wrap it in ASSERT_TRUE.
bool writeDownloadsFile(const QString& path, const QDateTime& modified = downloadsBaseTime)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Written out before the date is set, so that no later write moves it.
    if (file.write("download") < 0 || !file.flush())
        return false;
    // The date can be set only while the file is open; it is closed by the destructor on return.
    return file.setFileTime(modified, QFileDevice::FileModificationTime);
}

QStringList downloadsNames(const QList<RecentDownload>& items)
{
    QStringList names;
    for (const RecentDownload& item : items)
        names.append(item.fileName());
    return names;
}

RecentDownload downloadsEntry(const QString& name, const QDateTime& modified)
{
    // The path need not exist: these entries serve the sorting rules and the results handed to
    // finishOldest(), neither of which looks at the disk.
    return RecentDownload{QUrl::fromLocalFile(QStringLiteral("/d/") + name), modified};
}

// A service over a folder inside a fresh temporary folder, with in-memory
// defaults and watcher, a hand-moved clock and held reads.
class DownloadsServiceFixture : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running. The folder sits one level below the
    // temporary root so that tests can delete it, or put others beside it, while the root stays.
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(QDir(m_root.path()).mkdir(QStringLiteral("Downloads")));
        m_folder = m_root.filePath(QStringLiteral("Downloads"));
    }

    // Each call wires a new environment to the same fixture members, so the counters, clock and
    // held reads are shared by all services a test makes.
    DownloadsEnvironment environment()
    {
        DownloadsEnvironment environment;
        environment.defaults = &m_defaults;
        environment.makeWatcher = [this]() -> std::unique_ptr<DirectoryWatcher> {
            auto watcher = std::make_unique<MemoryDirectoryWatcher>();
            // A borrowed pointer to the latest watcher made; ownership goes to the caller with the
            // return. It must not be used once the service has let that watcher go.
            m_watcher = watcher.get();
            ++m_watchersMade;
            return watcher;
        };
        environment.after = m_clock.after();
        environment.runRead = m_reads.runner();
        // Nothing is answered here. A test confirms a choice by calling m_chosen with a path, and
        // plays a dismissed chooser by never calling it.
        environment.chooseFolder = [this](const QString&, std::function<void(const QString&)> chosen) {
            ++m_choosersShown;
            m_chosen = std::move(chosen);
        };
        return environment;
    }

    std::unique_ptr<DownloadsService> makeService(bool preview = false)
    {
        return std::make_unique<DownloadsService>(preview, environment());
    }

    // A service that has the fixture's folder chosen (stored before it was made).
    std::unique_ptr<DownloadsService> serviceWithFolder()
    {
        // The service looks up its folder when it is constructed, so the bookmark has to be stored
        // first. SetUp has already created the folder, which the dereference of make() relies on.
        m_defaults.setValue(DownloadsService::bookmarkKey, DownloadsFolderBookmark::make(m_folder)->toData());
        auto service = makeService();
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(service->folder(), std::optional<QString>(m_folder));
        return service;
    }

    QString inFolder(const QString& name) const { return m_folder + QLatin1Char('/') + name; }

    // Watcher events reach the service through the event loop.
    static void deliverQueued() { QCoreApplication::sendPostedEvents(); }

    QTemporaryDir m_root;
    QString m_folder;
    MemoryUserDefaults m_defaults;
    DownloadsManualClock m_clock;
    // Bound to m_clock, so it has to be declared after it: members are constructed in the order of
    // declaration.
    DownloadsHeldReads m_reads{m_clock};
    MemoryDirectoryWatcher* m_watcher = nullptr;
    // Counts calls to the factory, so zero proves that no watcher was even asked for, not just
    // that none is left.
    int m_watchersMade = 0;
    int m_choosersShown = 0;
    std::function<void(const QString&)> m_chosen;
};

} // namespace

TEST(DownloadsRulesTest, ListedNames)
{
    // The rule works on the name alone, with no file behind it. A leading dot hides a name
    // whatever its extension, unfinished-download extensions match in either case, and a name with
    // no extension or a bare trailing dot is still listed.
    const struct {
        const char* name;
        bool listed;
    } cases[] = {
        {"report.pdf", true},
        {"archive.tar.gz", true},
        {"README", true},
        {"movie.crdownload", false},
        {"movie.CRDOWNLOAD", false},
        {"file.download", false},
        {"file.Download", false},
        {"image.part", false},
        {"scratch.tmp", false},
        {"scratch.TmP", false},
        {"report.tmp.pdf", true}, // only the last extension counts
        {"notes.part.txt", true},
        {".hidden", false},
        {".hidden.pdf", false},
        {"trailing.", true},
        {"", false},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(DownloadsService::isListedName(QString::fromUtf8(entry.name)), entry.listed);
    }
}

TEST(DownloadsRulesTest, NewestFirstKeepsListingOrderForEqualDatesAndCutsAtEight)
{
    const QDateTime t = downloadsBaseTime;
    // Stands for "no date". It has to sort below any real date, which the "ancient" entry checks
    // with one forty years before the base time.
    const QDateTime none = RecentDownload::distantPast();
    const struct {
        const char* what;
        QList<RecentDownload> listed;
        QStringList expected;
    } cases[] = {
        {"empty", {}, {}},
        {"newest first", {downloadsEntry("a", t), downloadsEntry("b", t.addSecs(5)), downloadsEntry("c", t.addSecs(2))},
         {"b", "c", "a"}},
        {"equal dates keep listing order",
         {downloadsEntry("x", t), downloadsEntry("y", t.addSecs(1)), downloadsEntry("z", t), downloadsEntry("w", t)},
         {"y", "x", "z", "w"}},
        {"undated after every dated",
         {downloadsEntry("old", none), downloadsEntry("new", t), downloadsEntry("ancient", t.addYears(-40))},
         {"new", "ancient", "old"}},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        EXPECT_EQ(downloadsNames(DownloadsService::newestFirst(entry.listed)), entry.expected);
    }

    // Listed oldest first, so that the sort must come before the cut: cutting first would keep 0
    // to 7, while the right answer is 11 down to 4.
    QList<RecentDownload> twelve;
    for (int i = 0; i < 12; ++i)
        twelve.append(downloadsEntry(QString::number(i), t.addSecs(i)));
    EXPECT_EQ(downloadsNames(DownloadsService::newestFirst(twelve)),
              (QStringList{"11", "10", "9", "8", "7", "6", "5", "4"}));
}

TEST(DownloadsRulesTest, CountStatus)
{
    // Zero alone has its own wording; one takes the same plural form as the rest. Eight is the
    // largest count newestFirst() leaves.
    const struct {
        qsizetype count;
        const char* status;
    } cases[] = {{0, "No recent files"}, {1, "1 recent files"}, {8, "8 recent files"}};
    for (const auto& entry : cases)
        EXPECT_EQ(DownloadsService::countStatus(entry.count), QString::fromUtf8(entry.status));
}

TEST(DownloadsRulesTest, BookmarkDataRoundTripsAndRejectsMalformed)
{
    // The large number uses all 64 bits. A double is exact for whole numbers only up to 2^53, so
    // passing through one would change the value and fail the comparison. The path checks a
    // character outside ASCII.
    const DownloadsFolderBookmark bookmark{QStringLiteral("/home/u/Downl\u00f6ads"), 0xFFFFFFFFFFFFFF01ULL, 42};
    EXPECT_EQ(DownloadsFolderBookmark::fromData(bookmark.toData()), bookmark);
    // The objects each have one thing wrong: no inode, a relative path, a device given as a JSON
    // number instead of a string, and a device string that is not a number.
    for (const char* bad : {"", "not json", "[]", "{\"path\":\"/a\",\"device\":\"1\"}",
                            "{\"path\":\"relative\",\"device\":\"1\",\"inode\":\"2\"}",
                            "{\"path\":\"/a\",\"device\":1,\"inode\":\"2\"}",
                            "{\"path\":\"/a\",\"device\":\"x\",\"inode\":\"2\"}"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(DownloadsFolderBookmark::fromData(QByteArray(bad)).has_value());
    }
}

TEST(DownloadsReadTest, ListsOnlyTheNewestFinishedRegularFilesOfTheFolderItself)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QDir folder(root.path());
    auto at = [&](const char* name) { return folder.filePath(QString::fromUtf8(name)); };
    ASSERT_TRUE(writeDownloadsFile(at("old.pdf"), downloadsBaseTime));
    ASSERT_TRUE(writeDownloadsFile(at("new.zip"), downloadsBaseTime.addSecs(60)));
    ASSERT_TRUE(writeDownloadsFile(at("middle.tmp.pdf"), downloadsBaseTime.addSecs(30)));
    // The files that must be left out carry later dates than the ones that must be listed, so any
    // that slipped through would appear at the head of the result.
    ASSERT_TRUE(writeDownloadsFile(at("newest.crdownload"), downloadsBaseTime.addSecs(90)));
    ASSERT_TRUE(writeDownloadsFile(at("newest.PART"), downloadsBaseTime.addSecs(90)));
    ASSERT_TRUE(writeDownloadsFile(at(".secret"), downloadsBaseTime.addSecs(90)));
    // A folder is neither listed, though its name looks like a file's, nor searched: the file
    // inside is the newest of all and must still not appear.
    ASSERT_TRUE(folder.mkdir(QStringLiteral("Sub.app")));
    ASSERT_TRUE(writeDownloadsFile(at("Sub.app/inside.pdf"), downloadsBaseTime.addSecs(120)));
    // A symbolic link with a listable name to a listable file. It must be left out, or new.zip
    // would in effect show up twice.
    ASSERT_TRUE(QFile::link(at("new.zip"), at("link.zip")));

    const DownloadsService::ReadResult result = DownloadsService::read(root.path());
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(downloadsNames(*result), (QStringList{"new.zip", "middle.tmp.pdf", "old.pdf"}));
    EXPECT_EQ(result->front().url, QUrl::fromLocalFile(at("new.zip")));
    EXPECT_EQ(result->front().modified, downloadsBaseTime.addSecs(60));
}

TEST(DownloadsReadTest, TwelveFilesGiveTheEightNewestAndAMissingFolderFails)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // f0 to f11 are one second apart, so the limit of eight drops f0 to f3.
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(writeDownloadsFile(root.filePath(QStringLiteral("f%1.txt").arg(i)), downloadsBaseTime.addSecs(i)));
    const DownloadsService::ReadResult result = DownloadsService::read(root.path());
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(downloadsNames(*result), (QStringList{"f11.txt", "f10.txt", "f9.txt", "f8.txt", "f7.txt", "f6.txt",
                                                    "f5.txt", "f4.txt"}));

    // A folder that cannot be read gives no value, which differs from an empty list: the service
    // shows its unavailable status for the first and its empty status for the second.
    EXPECT_FALSE(DownloadsService::read(root.filePath(QStringLiteral("missing"))).has_value());
    EXPECT_FALSE(DownloadsService::read(root.filePath(QStringLiteral("f1.txt"))).has_value()); // a file
    EXPECT_FALSE(DownloadsService::read(QString()).has_value());
}

TEST_F(DownloadsServiceFixture, TheStoredFolderIsFoundAgainOrLeftOut)
{
    const DownloadsFolderBookmark current = *DownloadsFolderBookmark::make(m_folder);
    DownloadsFolderBookmark otherFolder = current;
    // Same path but another identity, as if the folder had been deleted and a new one created in
    // its place, without having to arrange that on disk.
    otherFolder.inode += 1;
    DownloadsFolderBookmark gone = current;
    gone.path = m_root.filePath(QStringLiteral("Gone"));

    // A replaced folder is still used, since its path exists, but the status asks for a new
    // choice. A path that no longer exists gives no folder at all.
    const struct {
        const char* what;
        std::optional<QByteArray> stored;
        std::optional<QString> folder;
        QString status;
    } cases[] = {
        {"nothing stored", std::nullopt, std::nullopt, "Choose a folder"},
        {"malformed", QByteArray("garbage"), std::nullopt, "Choose a folder"},
        {"folder gone", gone.toData(), std::nullopt, "Choose a folder"},
        {"same folder", current.toData(), m_folder, "Choose a folder"},
        {"another folder at the path", otherFolder.toData(), m_folder, "Choose the folder again to refresh access"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        // The defaults are shared by all the cases, so the case with nothing stored has to remove
        // the key rather than leave it alone.
        if (entry.stored)
            m_defaults.setValue(DownloadsService::bookmarkKey, *entry.stored);
        else
            m_defaults.remove(DownloadsService::bookmarkKey);
        // A new service for each case, since the stored bookmark is resolved at construction.
        // Making one starts no read, hence the empty list and no loading below.
        auto service = makeService();
        EXPECT_EQ(service->folder(), entry.folder);
        EXPECT_EQ(service->status(), entry.status);
        EXPECT_TRUE(service->items().isEmpty());
        EXPECT_FALSE(service->loading());
        // What was stored stays stored, even when it leads nowhere.
        EXPECT_EQ(m_defaults.dataValue(DownloadsService::bookmarkKey), entry.stored);
    }
}

TEST_F(DownloadsServiceFixture, WithoutAFolderNothingIsReadOrWatched)
{
    // refresh() is tried both before and after activation, because neither state may lead to a
    // read without a folder.
    auto service = makeService();
    service->refresh();
    service->setActive(true);
    service->refresh();
    m_clock.advance(1000);
    // The wish to be active is remembered even though there is nothing to watch. That is what
    // makes the later choice start a watcher without another setActive() call.
    EXPECT_TRUE(service->active());
    EXPECT_EQ(m_watchersMade, 0);
    EXPECT_TRUE(m_reads.startedAt().empty());
    EXPECT_FALSE(service->loading());
    EXPECT_EQ(service->status(), DownloadsService::chooseFolderStatus);

    // The first confirmed choice then starts watching.
    service->chooseFolder();
    ASSERT_TRUE(m_chosen);
    m_chosen(m_folder);
    EXPECT_EQ(m_watchersMade, 1);
    ASSERT_NE(m_watcher, nullptr);
    EXPECT_EQ(m_watcher->path(), m_folder);
}

TEST_F(DownloadsServiceFixture, ABurstOfChangesLeadsToOneReadAfterTheQuietPeriod)
{
    ASSERT_TRUE(writeDownloadsFile(inFolder(QStringLiteral("a.pdf"))));
    auto service = serviceWithFolder();
    service->setActive(true);
    ASSERT_NE(m_watcher, nullptr);
    // Loading is already true in the quiet period, before any read has begun.
    EXPECT_TRUE(service->loading());
    m_clock.advance(DownloadsService::quietPeriodMilliseconds);
    ASSERT_EQ(m_reads.startedAt().size(), 1u); // the read that starting to watch asks for
    m_reads.finishOldest();
    EXPECT_EQ(service->status(), QStringLiteral("1 recent files"));
    EXPECT_FALSE(service->loading());

    // Ten events within 100 ms.
    const qint64 burstStart = m_clock.now();
    for (int i = 0; i < 10; ++i) {
        // Each event is delivered before time moves on; otherwise the service would see it later
        // than it was sent and the quiet period would be measured from the wrong moment.
        ASSERT_TRUE(m_watcher->sendEntriesChanged());
        deliverQueued();
        // Nine steps of 11 ms and none after the last event, so the burst spans 99 ms. Each gap is
        // shorter than the quiet period, so every event restarts the wait.
        m_clock.advance(i < 9 ? 11 : 0);
    }
    const qint64 lastEvent = m_clock.now();
    ASSERT_LE(lastEvent - burstStart, 100);
    // The read waits 180 ms after the last event.
    m_clock.advance(179);
    EXPECT_EQ(m_reads.startedAt().size(), 1u);
    m_clock.advance(1);
    ASSERT_EQ(m_reads.startedAt().size(), 2u);
    // With the first read at 180, the burst runs from 180 to 279 and this read starts at 459.
    // Waiting from the first event would have given 360.
    EXPECT_EQ(m_reads.startedAt().back(), lastEvent + 180);
    // A long further wait shows that the nine overtaken waits left no reads behind.
    m_clock.advance(5000);
    EXPECT_EQ(m_reads.startedAt().size(), 2u);

    // The folder's own move and deletion ask for a read as well.
    for (const bool deleted : {false, true}) {
        // Counted from the current number because earlier reads are still held. An unfinished read
        // does not keep a new one from starting.
        const size_t before = m_reads.startedAt().size();
        ASSERT_NE(m_watcher, nullptr);
        ASSERT_TRUE(deleted ? m_watcher->sendFolderDeleted() : m_watcher->sendFolderMoved());
        deliverQueued();
        m_clock.advance(DownloadsService::quietPeriodMilliseconds);
        EXPECT_EQ(m_reads.startedAt().size(), before + 1);
    }
}

TEST_F(DownloadsServiceFixture, AReadOvertakenByANewerRefreshIsDropped)
{
    // The service is never activated here: refresh() reads the folder without a watcher.
    auto service = serviceWithFolder();
    service->refresh();
    m_clock.advance(DownloadsService::quietPeriodMilliseconds);
    ASSERT_EQ(m_reads.heldCount(), 1u);
    service->refresh(); // a newer refresh while the first read runs
    m_clock.advance(DownloadsService::quietPeriodMilliseconds);
    ASSERT_EQ(m_reads.heldCount(), 2u);

    const QList<RecentDownload> stale{downloadsEntry("stale.pdf", downloadsBaseTime)};
    const QList<RecentDownload> fresh{downloadsEntry("fresh.pdf", downloadsBaseTime)};
    // The older read ends first, while the newer is still running. Its result must touch neither
    // the list nor the status, and must not end loading, which now belongs to the newer refresh.
    m_reads.finishOldest(stale);
    EXPECT_TRUE(service->items().isEmpty());
    EXPECT_EQ(service->status(), DownloadsService::chooseFolderStatus);
    EXPECT_TRUE(service->loading()); // the newer refresh still runs

    m_reads.finishOldest(fresh);
    EXPECT_EQ(service->items(), fresh);
    EXPECT_EQ(service->status(), QStringLiteral("1 recent files"));
    EXPECT_FALSE(service->loading());

    // A refresh cancelled in its quiet period never reads.
    service->refresh();
    service->refresh();
    m_clock.advance(DownloadsService::quietPeriodMilliseconds);
    // Both earlier reads have been finished, so one held read means that the two refreshes
    // together started exactly one.
    EXPECT_EQ(m_reads.heldCount(), 1u);
}

TEST_F(DownloadsServiceFixture, SwitchingOffDuringAReadKeepsTheListAndEndsLoadingAtOnce)
{
    ASSERT_TRUE(writeDownloadsFile(inFolder(QStringLiteral("a.pdf"))));
    auto service = serviceWithFolder();
    service->setActive(true);
    m_clock.advance(DownloadsService::quietPeriodMilliseconds);
    m_reads.finishOldest();
    const QList<RecentDownload> before = service->items();
    ASSERT_EQ(before.size(), 1);

    ASSERT_TRUE(m_watcher->sendEntriesChanged());
    deliverQueued();
    m_clock.advance(DownloadsService::quietPeriodMilliseconds);
    ASSERT_EQ(m_reads.heldCount(), 1u);
    const qint64 revision = service->revision();
    service->setActive(false);
    EXPECT_FALSE(service->loading());
    // The revision rises within setActive(false) itself, with no time passing, so whoever follows
    // it learns at once that loading has ended.
    EXPECT_GT(service->revision(), revision);
    // The service has let its watcher go, so m_watcher must not be used from here on.
    EXPECT_EQ(service->watcher(), nullptr);

    m_reads.finishOldest(QList<RecentDownload>{});      // would say "No recent files"
    EXPECT_EQ(service->items(), before);
    EXPECT_EQ(service->status(), QStringLiteral("1 recent files"));
    EXPECT_FALSE(service->loading());
}

TEST_F(DownloadsServiceFixture, ADeletedFolderShowsUnavailableUntilChosenAgain)
{
    ASSERT_TRUE(writeDownloadsFile(inFolder(QStringLiteral("a.pdf"))));
    auto service = serviceWithFolder();
    service->setActive(true);
    m_clock.advance(DownloadsService::quietPeriodMilliseconds);
    m_reads.finishOldest();
    const QList<RecentDownload> before = service->items();
    ASSERT_EQ(before.size(), 1);

    // The folder really has to go, because the read finished below runs against the disk. The
    // event is sent by hand.
    ASSERT_TRUE(QDir(m_folder).removeRecursively());
    ASSERT_TRUE(m_watcher->sendFolderDeleted());
    deliverQueued();
    m_clock.advance(DownloadsService::quietPeriodMilliseconds);
    // The status comes from this read failing, not from the deletion event. A failed read keeps
    // the last good list and the remembered folder.
    m_reads.finishOldest();
    EXPECT_EQ(service->status(), DownloadsService::unavailableStatus);
    EXPECT_EQ(service->items(), before);
    EXPECT_EQ(service->folder(), std::optional<QString>(m_folder));

    // Choosing a folder again restores normal operation.
    const QString other = m_root.filePath(QStringLiteral("Other"));
    ASSERT_TRUE(QDir().mkpath(other));
    ASSERT_TRUE(writeDownloadsFile(other + QStringLiteral("/b.pdf")));
    service->chooseFolder();
    m_chosen(other);
    EXPECT_EQ(service->folder(), std::optional<QString>(other));
    // Watching follows the new folder without another setActive() call, as the service has been
    // active all along.
    EXPECT_EQ(m_watcher->path(), other);
    m_clock.advance(DownloadsService::quietPeriodMilliseconds);
    m_reads.finishOldest();
    EXPECT_EQ(downloadsNames(service->items()), QStringList{"b.pdf"});
    EXPECT_EQ(service->status(), QStringLiteral("1 recent files"));
    // The choice also replaced the stored bookmark, so a service made later would start with the
    // new folder.
    EXPECT_EQ(DownloadsFolderBookmark::fromData(*m_defaults.dataValue(DownloadsService::bookmarkKey))->path, other);
}

TEST_F(DownloadsServiceFixture, ChoosingWhileNoWidgetWantsItStoresAndReadsOnceWithoutWatching)
{
    ASSERT_TRUE(writeDownloadsFile(inFolder(QStringLiteral("a.pdf"))));
    auto service = makeService();
    QSignalSpy folderChanges(service.get(), &DownloadsService::folderChanged);
    service->chooseFolder();
    ASSERT_EQ(m_choosersShown, 1);
    m_chosen(m_folder);
    EXPECT_EQ(folderChanges.count(), 1);
    EXPECT_EQ(m_watchersMade, 0);
    EXPECT_FALSE(service->isWatching());
    m_clock.advance(DownloadsService::quietPeriodMilliseconds);
    // The choice itself asks for this read, even though the service is inactive and nothing is
    // watched.
    ASSERT_EQ(m_reads.startedAt().size(), 1u);
    m_reads.finishOldest();
    EXPECT_EQ(downloadsNames(service->items()), QStringList{"a.pdf"});
    // Compares whole bookmarks, identity as well as path, so the stored one leads back to this
    // very folder.
    EXPECT_EQ(DownloadsFolderBookmark::fromData(*m_defaults.dataValue(DownloadsService::bookmarkKey)),
              DownloadsFolderBookmark::make(m_folder));
    m_clock.advance(5000);
    EXPECT_EQ(m_reads.startedAt().size(), 1u);
}

TEST_F(DownloadsServiceFixture, AChoiceThatCannotBeKeptChangesNothingButTheStatus)
{
    auto service = serviceWithFolder();
    service->setActive(true);
    // Kept so that the check below can tell the same watcher object from a new one on the same
    // folder.
    MemoryDirectoryWatcher* watcher = m_watcher;
    const QByteArray stored = *m_defaults.dataValue(DownloadsService::bookmarkKey);
    service->chooseFolder();
    // This path was never created, so no bookmark can be made for it. The old folder, its watcher
    // and the stored data must all survive the failed choice.
    m_chosen(m_root.filePath(QStringLiteral("vanished")));
    EXPECT_EQ(service->status(), DownloadsService::retainFailedStatus);
    EXPECT_EQ(service->folder(), std::optional<QString>(m_folder));
    EXPECT_EQ(service->watcher(), watcher);
    EXPECT_TRUE(watcher->isWatching());
    EXPECT_EQ(m_defaults.dataValue(DownloadsService::bookmarkKey), stored);
}

TEST_F(DownloadsServiceFixture, ACancelledChooserChangesNothing)
{
    auto service = serviceWithFolder();
    const qint64 revision = service->revision();
    service->chooseFolder();
    EXPECT_EQ(m_choosersShown, 1);
    m_chosen = nullptr; // the chooser was dismissed: no answer comes
    EXPECT_EQ(service->folder(), std::optional<QString>(m_folder));
    EXPECT_EQ(service->status(), DownloadsService::chooseFolderStatus);
    // Taken before the chooser was shown, so an equal revision proves that merely opening it
    // announces no change.
    EXPECT_EQ(service->revision(), revision);
    EXPECT_FALSE(service->loading());
}

TEST_F(DownloadsServiceFixture, AWatcherThatCannotOpenTheFolderStillLetsItBeRead)
{
    m_defaults.setValue(DownloadsService::bookmarkKey, DownloadsFolderBookmark::make(m_folder)->toData());
    DownloadsEnvironment refusing = environment();
    // Replaces just the watcher factory; time and reads still go through the fixture. Since the
    // fixture's own factory is bypassed, m_watcher stays null in this test.
    refusing.makeWatcher = MemoryDirectoryWatcher::factory(nullptr, false);
    DownloadsService service(false, refusing);
    service.setActive(true);
    EXPECT_EQ(service.watcher(), nullptr);
    // Says that the service means to follow the folder, not that a watcher exists. The first read
    // is therefore still asked for when watching starts.
    EXPECT_TRUE(service.isWatching());
    m_clock.advance(DownloadsService::quietPeriodMilliseconds);
    ASSERT_EQ(m_reads.heldCount(), 1u);
    m_reads.finishOldest();
    EXPECT_EQ(service.status(), DownloadsService::emptyStatus);
}

TEST_F(DownloadsServiceFixture, APreviewNeverReadsDefaultsDiskOrShowsAChooser)
{
    // A valid bookmark is stored on purpose: the missing folder below then shows that the preview
    // did not look at it, rather than that there was nothing to find.
    m_defaults.setValue(DownloadsService::bookmarkKey, DownloadsFolderBookmark::make(m_folder)->toData());
    auto service = makeService(true);
    EXPECT_FALSE(service->folder().has_value());
    // Every call from here to stop() could lead to a read, a watcher or a chooser in a normal
    // service. The 1000 ms let any wait that was wrongly begun run out before the counters are
    // checked.
    service->setActive(true);
    service->refresh();
    service->chooseFolder();
    service->select(m_folder);
    service->startWatching();
    m_clock.advance(1000);
    service->stop();
    EXPECT_FALSE(service->folder().has_value());
    EXPECT_EQ(m_watchersMade, 0);
    EXPECT_EQ(m_choosersShown, 0);
    EXPECT_TRUE(m_reads.startedAt().empty());
    EXPECT_EQ(service->status(), DownloadsService::chooseFolderStatus);
}

// The whole path on this system: inotify, the service's own timer and its
// background read, over a real folder.
TEST(DownloadsServiceLiveTest, FollowsFilesCreatedRenamedAndDeletedAndTheFolderGoingAway)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = root.filePath(QStringLiteral("Downloads"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Declared before the service, which is given a pointer to it, so that it is destroyed
    // afterwards.
    MemoryUserDefaults defaults;
    defaults.setValue(DownloadsService::bookmarkKey, DownloadsFolderBookmark::make(folder)->toData());
    // The timer, the read runner and the chooser are left unset, so the service falls back on its
    // own.
    DownloadsEnvironment environment;
    environment.defaults = &defaults;
    environment.makeWatcher = InotifyDirectoryWatcher::factory();
    DownloadsService service(false, environment);
    service.setActive(true);
    ASSERT_NE(service.watcher(), nullptr);
    // The first read has to be over before any file is written. Otherwise it could find first.pdf
    // by itself, and the test would pass without the watcher having noticed anything.
    ASSERT_TRUE(waitUntil([&] { return service.status() == DownloadsService::emptyStatus && !service.loading(); }));

    const QString first = folder + QStringLiteral("/first.pdf");
    ASSERT_TRUE(writeDownloadsFile(first));
    ASSERT_TRUE(waitUntil([&] { return downloadsNames(service.items()) == QStringList{"first.pdf"}; }));
    EXPECT_EQ(service.status(), QStringLiteral("1 recent files"));

    ASSERT_TRUE(QFile::rename(first, folder + QStringLiteral("/renamed.pdf")));
    // Waits for the exact list, so the old name has to be gone and the new one present at the same
    // time.
    ASSERT_TRUE(waitUntil([&] { return downloadsNames(service.items()) == QStringList{"renamed.pdf"}; }));

    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/renamed.pdf")));
    ASSERT_TRUE(waitUntil([&] { return service.items().isEmpty(); }));
    // Checked without waiting, so the list and the status have to change together.
    EXPECT_EQ(service.status(), DownloadsService::emptyStatus);

    ASSERT_TRUE(writeDownloadsFile(folder + QStringLiteral("/kept.pdf")));
    ASSERT_TRUE(waitUntil([&] { return service.items().size() == 1; }));
    // Removes kept.pdf and then the folder. The quiet period joins both into one read, which fails
    // and keeps the list; a read between the two would have found an empty folder and cleared it.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(waitUntil([&] { return service.status() == DownloadsService::unavailableStatus; }));
    EXPECT_EQ(downloadsNames(service.items()), QStringList{"kept.pdf"});
}
