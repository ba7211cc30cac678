/*
 * Drives a ScriptModelStore through choosing, downloading, cancelling and removing a model, and
 * compares its state and messages with what is on disk. Downloads take the real transport, but the
 * route in the settings sends each address to a local ModelHttpServer, which also records the
 * requests. Results arrive through the event loop, so the tests wait for them before they look.
 * Files that should be there from the start are installed before the store is built, since
 * installed() is expected to know them at once.
 */
#include "tools/voice/ScriptModelStore.h"
#include "platform/linux/QtHttpTransport.h"
#include "tools/voice/ModelHttpServer.h"
#include "tools/voice/ScriptModelTestFiles.h"

#include "platform/memory/MemoryUserDefaults.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::voicetest;

namespace {

// The reason part of the message for a refused removal; the store puts its own opening in front of
// it.
const QString unsafeSentence =
    QStringLiteral("The voice model folder contains an unsafe file or link. Choose a clean local folder.");

// The stored text must match a tier exactly, capitals included: "Good" and "BEST" read as better,
// just like the unknown "huge".
TEST(ScriptModelStoreSelection, TheStoredTierOrBetter)
{
    // With a manifest that offers all three tiers.
    const std::pair<QVariant, ScriptModelTier> cases[] = {
        {QVariant(), ScriptModelTier::better},
        {QStringLiteral("good"), ScriptModelTier::good},
        {QStringLiteral("best"), ScriptModelTier::best},
        {QStringLiteral("better"), ScriptModelTier::better},
        {QStringLiteral("Good"), ScriptModelTier::better},
        {QStringLiteral("BEST"), ScriptModelTier::better},
        {QStringLiteral("huge"), ScriptModelTier::better},
    };
    ModelFolder folder;
    const auto security = std::make_shared<const ScriptModelSecurity>(manifestFor(tierFiles()), host);
    for (const auto& [stored, expected] : cases) {
        MemoryUserDefaults defaults;
        // An invalid QVariant stands for a setting that was never written, so in the first case
        // the key stays absent.
        if (stored.isValid())
            defaults.setValue(QStringLiteral("scriptVoiceModel"), stored);
        // The empty preview set is taken as the installed set in place of a look at the disk; the
        // selection is all that matters here.
        const ScriptModelStore store(defaults, security, ScriptModelDownload::Settings{}, QSet<ScriptModelTier>{});
        EXPECT_EQ(store.selected(), expected) << qPrintable(stored.toString());
    }
}

// The shipped manifest has one model, the speech package's, behind the
// better tier: a stored choice of a tier without a model of its own reads
// as the one that is offered.
TEST(ScriptModelStoreSelection, AStoredTierThatIsNotOfferedReadsAsTheOfferedOne)
{
    ModelFolder folder;
    for (const char* stored : {"good", "better", "best", "huge"}) {
        MemoryUserDefaults defaults;
        defaults.setValue(QStringLiteral("scriptVoiceModel"), QString::fromLatin1(stored));
        // This constructor is given no manifest and uses the shipped one.
        const ScriptModelStore store(defaults, QSet<ScriptModelTier>{});
        EXPECT_EQ(store.offered(), QList<ScriptModelTier>{ScriptModelTier::better});
        EXPECT_EQ(store.selected(), ScriptModelTier::better) << stored;
    }
}

// A manifest without a usable tier offers nothing, and the store says why
// instead of showing an empty choice.
TEST(ScriptModelStoreSelection, AManifestWithoutATierSaysSo)
{
    ModelFolder folder;
    MemoryUserDefaults defaults;
    // A lone brace does not parse, so no tier comes out of it. The error is there as soon as the
    // store is built, without a download being tried.
    const ScriptModelStore store(defaults, std::make_shared<const ScriptModelSecurity>(QByteArray("{"), host),
                                 ScriptModelDownload::Settings{}, QSet<ScriptModelTier>{});
    EXPECT_TRUE(store.offered().isEmpty());
    EXPECT_EQ(store.error(), QStringLiteral("The voice model manifest is invalid. Reinstall PierLane."));
}

// files must stay above security, whose initializer reads it. The stores work on the fixture's
// defaults and server, and since they are locals of a test body they are gone before these members
// are destroyed.
class ModelStore : public ::testing::Test {
protected:
    ModelFolder folder;
    QMap<QString, QByteArray> files = tierFiles();
    std::shared_ptr<const ScriptModelSecurity> security =
        std::make_shared<const ScriptModelSecurity>(manifestFor(files), host);
    ModelHttpServer server;
    MemoryUserDefaults defaults;
    // Counts how often the store asks the reader to pause, through the callback set in makeStore.
    int pauses = 0;

    ModelStore()
    {
        // Each tier serves the same bytes under its own path, such as /speech/good/file3, so a
        // request shows which tier it was for. A test replaces single answers to bring about a
        // failure.
        for (ScriptModelTier tier : ScriptModelTiers::allCases) {
            for (auto it = files.cbegin(); it != files.cend(); ++it)
                server.setAnswer("/speech/" + ScriptModelTiers::rawValue(tier).toLatin1() + "/" + it.key().toLatin1(),
                                 ModelHttpServer::raw(it.value()));
        }
    }

    // std::nullopt makes the store look at the disk, whereas a set, even an empty one, is shown as
    // the installed models without a look.
    std::unique_ptr<ScriptModelStore> makeStore(std::optional<QSet<ScriptModelTier>> preview = std::nullopt)
    {
        ScriptModelDownload::Settings settings;
        settings.route = [this](const QUrl& url) { return server.route(url); };
        settings.transport = std::make_shared<QtHttpTransport>();
        auto store = std::make_unique<ScriptModelStore>(defaults, security, settings, preview);
        store->setReaderPause([this] { ++pauses; });
        return store;
    }

    // Waits while the event loop runs, since the store could not receive its results otherwise. It
    // must follow download(), which sets downloading() before it returns; called earlier it would
    // end at once. After 30 seconds it records a failure, but the test goes on.
    static void waitIdle(ScriptModelStore& store)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !store.downloading().has_value(); }, 30'000));
    }

    QString tierPath(ScriptModelTier tier) const { return folder.tierPath(tier); }
};

TEST_F(ModelStore, APreviewSetIsShownAsItIs)
{
    folder.install(ScriptModelTier::good, files);
    // The disk has the good tier and the preview names best, so the two sources cannot be mistaken
    // for each other.
    const auto store = makeStore(QSet<ScriptModelTier>{ScriptModelTier::best});
    EXPECT_EQ(store->installed(), QSet<ScriptModelTier>{ScriptModelTier::best});
    const auto real = makeStore();
    EXPECT_EQ(real->installed(), QSet<ScriptModelTier>{ScriptModelTier::good});
}

// A file of the right length whose bytes changed: the model is not ready
// to read, its download is offered again and the error says why.
TEST_F(ModelStore, ADamagedModelOfTheRightSizeIsNotInstalled)
{
    QMap<QString, QByteArray> damaged = files;
    // The same length filled with 'x' gets past the size check, and only the digest can tell.
    damaged["file3"] = QByteArray(files["file3"].size(), 'x');
    folder.install(ScriptModelTier::good, damaged);
    folder.install(ScriptModelTier::best, files);
    const auto store = makeStore();
    // Present by size at once; the digests, read off the main thread, take
    // the damaged one back.
    EXPECT_EQ(store->installed(), (QSet<ScriptModelTier>{ScriptModelTier::good, ScriptModelTier::best}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return store->installed() == QSet<ScriptModelTier>{ScriptModelTier::best}; }));
    EXPECT_EQ(store->error(),
              QStringLiteral("The voice model is incomplete or has changed. Download it again to repair it."));
    // Its download repairs it.
    store->download(ScriptModelTier::good);
    waitIdle(*store);
    EXPECT_EQ(store->installed(), (QSet<ScriptModelTier>{ScriptModelTier::good, ScriptModelTier::best}));
    EXPECT_EQ(store->error(), std::nullopt);
    // The other seven files still verify and are kept, so the repair fetches file3 alone.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].path, "/speech/good/file3");
}

// A tier can be chosen before it is installed: the choice is stored and the reader paused while
// installed() stays empty.
TEST_F(ModelStore, SelectPersistsAndPausesTheReader)
{
    const auto store = makeStore();
    store->select(ScriptModelTier::best);
    EXPECT_EQ(store->selected(), ScriptModelTier::best);
    EXPECT_EQ(defaults.value(QStringLiteral("scriptVoiceModel")).toString(), QStringLiteral("best"));
    EXPECT_EQ(pauses, 1);
    EXPECT_TRUE(store->installed().isEmpty());
}

TEST_F(ModelStore, ADownloadInstallsAndSelectsTheTier)
{
    const auto store = makeStore();
    QStringList statuses;
    // Gathers every status in order, so the last one can be checked after the download has ended.
    QObject::connect(store.get(), &ScriptModelStore::statusChanged, [&] { statuses.append(store->status()); });
    store->download(ScriptModelTier::good);
    // download() only starts the work. The tier and the first status are set before it returns,
    // which lets a view show them at once.
    EXPECT_EQ(store->downloading(), ScriptModelTier::good);
    EXPECT_EQ(store->status(), QStringLiteral("Starting download…"));
    // Another download and a removal while it runs change nothing.
    store->download(ScriptModelTier::best);
    store->remove(ScriptModelTier::better);
    EXPECT_EQ(store->downloading(), ScriptModelTier::good);
    // The reader is left alone while files are still coming in. The single pause expected further
    // down belongs to the end, when the new tier is installed and selected, and the ignored
    // removal must not add one.
    EXPECT_EQ(pauses, 0);
    waitIdle(*store);
    EXPECT_EQ(store->installed(), QSet<ScriptModelTier>{ScriptModelTier::good});
    EXPECT_EQ(store->selected(), ScriptModelTier::good);
    EXPECT_EQ(store->error(), std::nullopt);
    EXPECT_EQ(store->progress(), 1.0);
    EXPECT_EQ(statuses.last(), QStringLiteral("Verified file7"));
    EXPECT_EQ(pauses, 1);
    // One request for each of the eight files; the ignored download of best has not been queued
    // for later.
    EXPECT_EQ(server.requests().size(), 8);

    // Downloading a tier whose files all verify fetches nothing.
    store->download(ScriptModelTier::good);
    waitIdle(*store);
    EXPECT_EQ(server.requests().size(), 8);
    EXPECT_EQ(store->status(), QStringLiteral("Verified file7"));
}

TEST_F(ModelStore, AFailedDownloadSaysWhyAndKeepsVerifiedFiles)
{
    // The redirect must not be followed but count as a failure. file0 to file2 come before it and
    // are already verified by then.
    server.setAnswer("/speech/better/file3", ModelHttpServer::raw("", "HTTP/1.1 302 Found\r\nLocation: /x"));
    const auto store = makeStore();
    store->download(ScriptModelTier::better);
    waitIdle(*store);
    // The description's own full stop stays before the appended sentence.
    EXPECT_EQ(store->error(), QStringLiteral("Download paused: The model server returned an unexpected response. Try "
                                             "the download again.. Try again; verified files are kept."));
    // Three files out of eight do not make an installed tier.
    EXPECT_TRUE(store->installed().isEmpty());
    EXPECT_EQ(store->selected(), ScriptModelTier::better);
    // The verified file stays in the tier folder, as the message promises, and is there for the
    // next attempt.
    EXPECT_TRUE(QFile::exists(tierPath(ScriptModelTier::better) + "/file2"));
    // The next download starts clean.
    server.setAnswer("/speech/better/file3", ModelHttpServer::raw(files.value("file3")));
    store->download(ScriptModelTier::better);
    // Checked before the wait, because the old error has to go when the new download starts and
    // not when it succeeds.
    EXPECT_EQ(store->error(), std::nullopt);
    waitIdle(*store);
    EXPECT_EQ(store->installed(), QSet<ScriptModelTier>{ScriptModelTier::better});
}

TEST_F(ModelStore, ACancelDropsLateReportsAndSetsNoError)
{
    // The fourth file is held without an answer until the cancel.
    server.setAnswer("/speech/good/file3", QByteArray());
    const auto store = makeStore();
    store->download(ScriptModelTier::good);
    // Pins the moment of the cancel: file2 is done and file3 is being waited for. If that point is
    // not reached, the rest would prove nothing, so the test stops.
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->status() == QLatin1String("Verified file2"); }, 30'000));
    store->cancel();
    // The store counts as idle as soon as cancel() returns, without waiting for the work to wind
    // down.
    EXPECT_EQ(store->downloading(), std::nullopt);
    const double progress = store->progress();
    // Lets the event loop deliver reports that were already on their way. Status and progress must
    // stay as they were at the cancel.
    QTest::qWait(200);
    EXPECT_EQ(store->status(), QStringLiteral("Verified file2"));
    EXPECT_EQ(store->progress(), progress);
    EXPECT_EQ(store->error(), std::nullopt);
    EXPECT_TRUE(store->installed().isEmpty());
}

TEST_F(ModelStore, RemoveDeletesTheModelAndKeepsTheSelection)
{
    folder.install(ScriptModelTier::best, files);
    // A partial file as a download leaves behind. Removal has to take it along with the model
    // files, because a folder that is not empty cannot be removed.
    QFile staging(tierPath(ScriptModelTier::best) + "/.download-1234");
    staging.open(QIODevice::WriteOnly);
    staging.close();
    const auto store = makeStore();
    store->select(ScriptModelTier::best);
    ASSERT_EQ(store->installed(), QSet<ScriptModelTier>{ScriptModelTier::best});
    store->remove(ScriptModelTier::best);
    EXPECT_FALSE(QFileInfo::exists(tierPath(ScriptModelTier::best)));
    EXPECT_TRUE(store->installed().isEmpty());
    // The choice outlives the model, so a later download of best finds it still selected.
    EXPECT_EQ(store->selected(), ScriptModelTier::best);
    EXPECT_EQ(store->error(), std::nullopt);
    // One pause from select and one from remove.
    EXPECT_EQ(pauses, 2);
    // Nothing left to remove is no failure.
    store->remove(ScriptModelTier::best);
    EXPECT_EQ(store->error(), std::nullopt);
}

// Removal walks the folder by descriptors: it never follows a link that
// replaced the tier folder (or a folder above it), and it unlinks only the
// model's own names, so nothing outside the model is deleted.
TEST_F(ModelStore, RemoveNeverDeletesThroughALinkOrBeyondTheModelsNames)
{
    struct Case {
        const char* name;
        std::function<void(const QString& victim)> prepare;
    };
    const Case cases[] = {
        {"the tier folder replaced by a link",
         [&](const QString& victim) {
             // The victim folder holds files with the model's own names, so a removal that
             // followed the link would find and delete them.
             QDir(tierPath(ScriptModelTier::good)).removeRecursively();
             QFile::link(victim, tierPath(ScriptModelTier::good));
         }},
        {"the models folder replaced by a link",
         [&](const QString& victim) {
             // Here the link sits one level higher. The victim gets a "good" folder with matching
             // files, so the path to each model file still leads somewhere.
             const QString models = QFileInfo(tierPath(ScriptModelTier::good)).path();
             QDir(models).removeRecursively();
             QDir().mkpath(victim + "/good");
             for (auto it = files.cbegin(); it != files.cend(); ++it) {
                 QFile f(victim + "/good/" + it.key());
                 f.open(QIODevice::WriteOnly);
                 f.write("victim");
             }
             QFile::link(victim, models);
         }},
        {"a file of the user's own in the tier folder",
         [&](const QString&) {
             // This name is not one of the model's, so it must not be deleted, and with it in
             // place the tier folder cannot go either.
             QFile f(tierPath(ScriptModelTier::good) + "/notes.txt");
             f.open(QIODevice::WriteOnly);
             f.write("mine");
         }},
        {"a folder under a model file's name",
         [&](const QString&) {
             // The name belongs to the model, but a folder with content lies under it, which
             // unlinking cannot remove and which must not be cleared recursively.
             QFile::remove(tierPath(ScriptModelTier::good) + "/file0");
             QDir().mkpath(tierPath(ScriptModelTier::good) + "/file0/inner");
         }},
    };
    for (const Case& c : cases) {
        // Each case gets its own folder and its own victim, and the store is built only after
        // prepare has changed the disk.
        ModelFolder fresh;
        fresh.install(ScriptModelTier::good, files);
        const QString victim = fresh.root() + "/victim";
        QDir().mkpath(victim);
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            QFile f(victim + "/" + it.key());
            f.open(QIODevice::WriteOnly);
            f.write("victim");
        }
        c.prepare(victim);
        const auto store = makeStore();
        // Taken before the call instead of written out, since what counts as installed depends on
        // how the case changed the disk. A refused removal must leave the set as it was.
        const QSet<ScriptModelTier> before = store->installed();
        store->remove(ScriptModelTier::good);
        EXPECT_EQ(store->error(), QStringLiteral("Couldn’t remove this model: ") + unsafeSentence) << c.name;
        EXPECT_EQ(store->installed(), before) << c.name;
        // QDir::Files leaves folders out, so the "good" folder that the second case adds does not
        // disturb the count of 8.
        EXPECT_EQ(QDir(victim).entryList(QDir::Files).size(), 8) << c.name;
        if (QFileInfo::exists(victim + "/good")) {
            EXPECT_EQ(QDir(victim + "/good").entryList(QDir::Files).size(), 8) << c.name;
        }
        // The folder above the tiers stays, whether it is still a folder or has become a link,
        // which exists() follows to the victim.
        EXPECT_TRUE(QFileInfo::exists(fresh.root() + "/PierLane/SpeechModels")) << c.name;
    }
}

} // namespace
