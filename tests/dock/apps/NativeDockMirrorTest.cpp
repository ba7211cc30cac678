/*
 * Checks a mirror that reads the system Dock's layout from a domain, hands a snapshot to a handler
 * and repeats this when the domain's preferences file changes. Start reads and publishes at once;
 * later changes are gathered for a delay, read once and published only if the snapshot differs.
 * The fixture's tests work on a real file, both rewritten in place and replaced, while the domain
 * tests keep the layout in memory to show that the file merely triggers a read. Stop ends the
 * watch and drops the handler but keeps the last snapshot.
 */
#include "dock/apps/NativeDockMirror.h"

#include "dock/model/PlatformApps.h"
#include "foundation/AtomicFile.h"
#include "platform/linux/FileSystemDock.h"
#include "platform/memory/MemorySystemDock.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace pierlane;

namespace {

// The delay is short so the tests run fast; the quiet checks wait a few
// delays for a publication that must not come.
constexpr double delay = 0.1;
// In milliseconds, while delay is in seconds: 500 ms is five delays of 0.1 s.
constexpr int quietMs = 500;

// A system Dock preferences file in a private folder, the file-backed domain
// over it, and the snapshots a mirror over that domain publishes.
class NativeDockMirrorTest : public ::testing::Test {
protected:
    QTemporaryDir folder{pierlane::testsupport::privateRoot() + QStringLiteral("/mirror-XXXXXX")};
    // The members depend on each other in the order they are declared: the folder gives the path,
    // and the path gives the domain.
    QString path = folder.filePath(QStringLiteral("SystemDock.ini"));
    std::shared_ptr<FileSystemDock> fileDock = std::make_shared<FileSystemDock>(path);
    QList<NativeDockSnapshot> published;

    // Reads through a domain made for this one call, so no mirror or earlier read affects the
    // result.
    static std::optional<NativeDockSnapshot> readFile(const QString& file)
    {
        return NativeDockMirror::readPreferences(FileSystemDock(file));
    }

    static QByteArray document(int tileSize) { return "[General]\ntilesize=" + QByteArray::number(tileSize) + "\n"; }

    // Puts a new file at the path, so a watch tied to the old file alone would miss what comes
    // after.
    void replaceFile(int tileSize) { ASSERT_TRUE(AtomicFile::write(path, document(tileSize)).ok()); }

    // Keeps the same file and changes its contents. Emptying and writing are separate steps, and
    // the mirror's delay lets both settle before it reads.
    void rewriteInPlace(int tileSize)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(document(tileSize));
    }

    NativeDockMirror::ChangeHandler collect()
    {
        // Captures the fixture, which outlives the mirrors the tests create as locals.
        return [this](const NativeDockSnapshot& snapshot) { published.append(snapshot); };
    }

    // A snapshot with an icon size and no app list, which is what document() describes.
    static NativeDockSnapshot sized(double size) { return NativeDockSnapshot{std::nullopt, size}; }

    // Waits for the next publication and checks that no second one follows.
    void expectOnePublication(qsizetype before, double size)
    {
        // The caller passes the count from before its change, so the wait ends on the first
        // publication after it. The count is checked again after the quiet time to catch a late
        // duplicate.
        ASSERT_TRUE(pierlane::testsupport::waitUntil([&] { return published.size() > before; }));
        pierlane::testsupport::spinFor(quietMs);
        ASSERT_EQ(published.size(), before + 1);
        EXPECT_EQ(published.constLast(), sized(size));
    }
};

TEST_F(NativeDockMirrorTest, StartPublishesTheCurrentLayoutOnceAtOnce)
{
    rewriteInPlace(48);
    NativeDockMirror mirror(fileDock, delay);
    mirror.start(collect());
    // No waiting here: the first publication happens inside start, before it returns.
    ASSERT_EQ(published.size(), 1);
    EXPECT_EQ(published.constFirst(), sized(48));
    EXPECT_EQ(mirror.snapshot(), sized(48));
    EXPECT_TRUE(mirror.isRunning());
    // The stamp exists because the file does; the test for a file that appears later starts
    // without one.
    EXPECT_TRUE(mirror.stamp().has_value());

    // A second start is ignored; the first handler stays.
    QList<NativeDockSnapshot> other;
    mirror.start([&other](const NativeDockSnapshot& snapshot) { other.append(snapshot); });
    EXPECT_TRUE(other.isEmpty());
    // A publication still pending from the second start would show up within this time.
    pierlane::testsupport::spinFor(quietMs);
    EXPECT_EQ(published.size(), 1);
}

TEST_F(NativeDockMirrorTest, EachChangeIsPublishedOnceAfterTheDelay)
{
    rewriteInPlace(48);
    NativeDockMirror mirror(fileDock, delay);
    mirror.start(collect());

    // Written in place, then replaced twice: the watch follows each new file.
    rewriteInPlace(56);
    expectOnePublication(1, 56);
    replaceFile(64);
    expectOnePublication(2, 64);
    replaceFile(72);
    expectOnePublication(3, 72);
}

TEST_F(NativeDockMirrorTest, ABurstOfChangesEndsInOneRead)
{
    rewriteInPlace(48);
    // A longer delay gives all three writes room to fall into one wait. It is still below the 500
    // ms quiet time, so a second read with a new result would be noticed. Sizes 50 and 60 must not
    // be published.
    NativeDockMirror mirror(fileDock, 0.4);
    mirror.start(collect());
    replaceFile(50);
    replaceFile(60);
    rewriteInPlace(70);
    expectOnePublication(1, 70);
}

TEST_F(NativeDockMirrorTest, AnUnchangedLayoutIsNotPublishedAgain)
{
    rewriteInPlace(48);
    NativeDockMirror mirror(fileDock, delay);
    mirror.start(collect());
    // A new file with the same contents: the mirror may read it, but the snapshot equals the last
    // one and is not passed on.
    replaceFile(48);
    pierlane::testsupport::spinFor(quietMs);
    EXPECT_EQ(published.size(), 1);
    // The change after it still arrives: the replaced file is watched.
    replaceFile(52);
    expectOnePublication(1, 52);
}

TEST_F(NativeDockMirrorTest, AFileThatAppearsLaterIsPublished)
{
    // The mirror starts with no file at the path, so there is no snapshot yet and the handler is
    // not called.
    NativeDockMirror mirror(fileDock, delay);
    mirror.start(collect());
    EXPECT_TRUE(published.isEmpty());
    EXPECT_FALSE(mirror.snapshot().has_value());
    EXPECT_FALSE(mirror.stamp().has_value());

    replaceFile(40);
    expectOnePublication(0, 40);

    // Removed and written again.
    ASSERT_TRUE(QFile::remove(path));
    // Lets the read caused by the removal finish first. Otherwise removal and rewrite could merge
    // into one wait, and the missing file would go untested.
    pierlane::testsupport::spinFor(quietMs);
    EXPECT_EQ(published.size(), 1); // a missing file publishes nothing
    replaceFile(44);
    expectOnePublication(1, 44);
}

TEST_F(NativeDockMirrorTest, StopEndsEverythingButKeepsTheLastSnapshot)
{
    rewriteInPlace(48);
    NativeDockMirror mirror(fileDock, delay);
    mirror.start(collect());
    rewriteInPlace(56);
    mirror.stop(); // also cancels the read that was scheduled
    EXPECT_FALSE(mirror.isRunning());
    EXPECT_FALSE(mirror.isObserving());
    EXPECT_FALSE(mirror.hasChangeHandler());
    EXPECT_FALSE(mirror.stamp().has_value());
    // Still 48, not 56: the rewrite just before stop was not read.
    EXPECT_EQ(mirror.snapshot(), sized(48));

    replaceFile(64);
    pierlane::testsupport::spinFor(quietMs);
    // The new file at 64 goes unnoticed while the mirror is stopped.
    EXPECT_EQ(published.size(), 1);

    // Started again, it publishes the file as it is now and watches afresh.
    mirror.start(collect());
    // The restart adds its entry before start returns, even though a snapshot was kept from the
    // earlier run.
    ASSERT_EQ(published.size(), 2);
    EXPECT_EQ(published.constLast(), sized(64));
    replaceFile(80);
    expectOnePublication(2, 80);
}

TEST_F(NativeDockMirrorTest, TheBuiltInReaderNeedsAppsOrAnIconSize)
{
    struct Case {
        const char* name;
        QByteArray file;
        std::optional<NativeDockSnapshot> snapshot;
    };
    // An icon size of 64 is accepted and 300 is refused, leaving nothing to show. A key outside
    // any section is not read as a size. An app list that is present but empty still counts as
    // apps, and the result then holds just the Finder entry that the reader adds.
    const std::vector<Case> cases{
        {"icon size only", "[General]\ntilesize=64\n", sized(64)},
        {"icon size out of range", "[General]\ntilesize=300\n", std::nullopt},
        {"neither", "[General]\nautohide=true\n", std::nullopt},
        {"malformed", "tilesize=64\n", std::nullopt},
        {"empty app list", "[persistent-apps]\nsize=0\n",
         NativeDockSnapshot{QStringList{PlatformApps().finder()}, std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(AtomicFile::write(path, c.file).ok());
        EXPECT_EQ(readFile(path), c.snapshot);
    }
    EXPECT_EQ(readFile(folder.filePath(QStringLiteral("missing.ini"))), std::nullopt);
}

TEST_F(NativeDockMirrorTest, TheBuiltInReaderReadsOnlyASmallRegularFile)
{
    const QString target = folder.filePath(QStringLiteral("target.ini"));
    ASSERT_TRUE(AtomicFile::write(target, document(64)).ok());
    // Shows that the target itself can be read, so the refusal of the link below is due to the
    // link and not to the contents.
    ASSERT_EQ(readFile(target), sized(64));

    // A symbolic link at the name, a folder, a FIFO (never waited on) and a
    // file beyond 1 MiB give nothing.
    ASSERT_TRUE(QFile::link(target, path));
    EXPECT_EQ(readFile(path), std::nullopt);
    EXPECT_EQ(readFile(folder.path()), std::nullopt);
    const QString fifo = folder.filePath(QStringLiteral("fifo.ini"));
    // Opening a FIFO to read normally blocks until a writer comes. None does here, so a reader
    // that waited would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(readFile(fifo), std::nullopt);

    const QString large = folder.filePath(QStringLiteral("large.ini"));
    QByteArray bytes = document(64);
    // The file still begins with a valid size of 64; the comment line of 1,048,576 letters brings
    // the whole just past 1 MiB, so size alone is the reason for refusal.
    bytes += "# " + QByteArray(1024 * 1024, 'x') + "\n";
    ASSERT_TRUE(AtomicFile::write(large, bytes).ok());
    EXPECT_EQ(readFile(large), std::nullopt);
}

TEST_F(NativeDockMirrorTest, AnInjectedReaderIsUsed)
{
    int reads = 0;
    // The reader replaces the built-in one: the domain's file does not exist here, yet 32 is
    // published.
    NativeDockMirror mirror(fileDock, delay, [&reads] {
        ++reads;
        return std::optional<NativeDockSnapshot>(sized(32));
    });
    mirror.start(collect());
    // Start reads once and uses that one result for both the snapshot and the publication.
    EXPECT_EQ(reads, 1);
    ASSERT_EQ(published.size(), 1);
    EXPECT_EQ(published.constFirst(), sized(32));
}

// The domain handed in is the one read: a domain held in memory, which no
// file on disk describes.
QVariantMap memoryDockTile(const QString& path)
{
    // The path is stored as a file URL, nested the way the reader looks for it. The expected
    // snapshot holds the plain path, so the reader must convert it back.
    const QVariantMap fileData{{QStringLiteral("_CFURLString"), QUrl::fromLocalFile(path).toString()}};
    return {{QStringLiteral("tile-data"), QVariantMap{{QStringLiteral("file-data"), fileData}}}};
}

TEST(NativeDockMirrorDomainTest, PublishesTheLayoutOfTheDomainItIsGiven)
{
    const QString browser = QStringLiteral("/usr/share/applications/firefox-esr.desktop");
    struct Case {
        const char* name;
        std::optional<QVariantMap> layout;
        std::optional<NativeDockSnapshot> snapshot;
    };
    // The Finder entry comes first although the layout does not list it. A layout of nullopt
    // stands for a domain that cannot be read, and gives no snapshot, just like one with neither
    // apps nor size.
    const std::vector<Case> cases{
        {"icon size", QVariantMap{{QStringLiteral("tilesize"), 64}}, NativeDockSnapshot{std::nullopt, 64}},
        {"apps and icon size",
         QVariantMap{{QStringLiteral("persistent-apps"), QVariantList{memoryDockTile(browser)}},
                     {QStringLiteral("tilesize"), 40}},
         NativeDockSnapshot{QStringList{PlatformApps().finder(), browser}, 40}},
        {"neither", QVariantMap{{QStringLiteral("autohide"), true}}, std::nullopt},
        {"unreadable", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto domain = std::make_shared<MemorySystemDock>();
        domain->setLayout(c.layout);
        // The static read and a started mirror must agree on each layout, so both are checked
        // against the same expectation.
        EXPECT_EQ(NativeDockMirror::readPreferences(*domain), c.snapshot);

        NativeDockMirror mirror(domain, delay);
        QList<NativeDockSnapshot> published;
        mirror.start([&published](const NativeDockSnapshot& snapshot) { published.append(snapshot); });
        EXPECT_EQ(mirror.snapshot(), c.snapshot);
        EXPECT_EQ(published, c.snapshot ? QList<NativeDockSnapshot>{*c.snapshot} : QList<NativeDockSnapshot>{});
        // A domain with no file has nothing to watch.
        EXPECT_FALSE(mirror.isObserving());
    }
}

TEST(NativeDockMirrorDomainTest, AChangeOfTheDomainsFileRereadsTheDomain)
{
    QTemporaryDir folder(pierlane::testsupport::privateRoot() + QStringLiteral("/mirror-domain-XXXXXX"));
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("domain.ini"));
    ASSERT_TRUE(AtomicFile::write(file, "changed once\n").ok());

    auto domain = std::make_shared<MemorySystemDock>();
    // This path is what gives the mirror something to watch; the layout itself stays in memory.
    domain->setPreferencesFilePath(file);
    domain->setLayout(QVariantMap{{QStringLiteral("tilesize"), 48}});
    NativeDockMirror mirror(domain, delay);
    QList<NativeDockSnapshot> published;
    mirror.start([&published](const NativeDockSnapshot& snapshot) { published.append(snapshot); });
    EXPECT_TRUE(mirror.isObserving());
    ASSERT_EQ(published, (QList<NativeDockSnapshot>{NativeDockSnapshot{std::nullopt, 48}}));

    // The file's text means nothing to the mirror: the change only tells it
    // to read the domain again.
    domain->setLayout(QVariantMap{{QStringLiteral("tilesize"), 56}});
    // Written after the new layout is in place. In the other order the mirror could read 48 again,
    // publish nothing and leave the wait below to run out.
    ASSERT_TRUE(AtomicFile::write(file, "changed twice\n").ok());
    ASSERT_TRUE(pierlane::testsupport::waitUntil([&] { return published.size() > 1; }));
    EXPECT_EQ(published.constLast(), (NativeDockSnapshot{std::nullopt, 56}));
}

TEST(NativeDockMirrorDomainTest, WithoutADomainOnlyAGivenReaderIsRead)
{
    // With neither domain nor reader the mirror still counts as running, but it has no path, no
    // watch and nothing to publish.
    NativeDockMirror nothing(nullptr, delay);
    QList<NativeDockSnapshot> published;
    nothing.start([&published](const NativeDockSnapshot& snapshot) { published.append(snapshot); });
    EXPECT_TRUE(nothing.isRunning());
    EXPECT_FALSE(nothing.isObserving());
    EXPECT_EQ(nothing.preferencesPath(), std::nullopt);
    EXPECT_TRUE(published.isEmpty());

    // The same list is used again. It was empty until now, so the single entry of 30 must come
    // from this reader.
    NativeDockMirror read(nullptr, delay, [] { return std::optional<NativeDockSnapshot>(NativeDockSnapshot{std::nullopt, 30}); });
    read.start([&published](const NativeDockSnapshot& snapshot) { published.append(snapshot); });
    EXPECT_EQ(published, (QList<NativeDockSnapshot>{NativeDockSnapshot{std::nullopt, 30}}));
}

} // namespace
