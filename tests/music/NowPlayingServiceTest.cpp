// The now-playing service over an in-memory stream run: lines in, item and
// status out; the start and its failures; the end of a run and the restart;
// stop with and without keeping the display; covers decoded once and stale
// decodes dropped.
#include "music/NowPlayingService.h"

#include "support/TestEnvironment.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace pierlane;
using pierlane::testsupport::waitUntil;

namespace {

// A stream run fed by the test.
class NowPlayingFedRun final : public NowPlayingStreamRun {
public:
    // The signal is emitted on the calling thread, and the tests read item and status right after
    // this returns, so they count on the service taking in the bytes before feed comes back.
    void feed(const QByteArray& bytes) { emit output(bytes); }
    void finish() { emit ended(); }
};

// Both functions handed to the service capture this object by pointer, so a helper has to outlive
// the service made from it. The tests declare the helper first, which destroys the service first.
struct NowPlayingFedHelper {
    QString program = QStringLiteral("/opt/pierlane/bin/pierlane");
    bool launchFails = false;
    // The service owns the runs; these pointers only watch them and turn null when a run is
    // deleted. An entry stays in place after that, so the size counts successful launches, not
    // living runs.
    std::vector<QPointer<NowPlayingFedRun>> runs;
    // One entry per launch attempt, failed ones included, so it can be longer than runs.
    std::vector<QStringList> arguments;

    std::unique_ptr<NowPlayingService> makeService()
    {
        // The path is read from the member at each call, so a test can change program between two
        // starts of the same service.
        auto service = std::make_unique<NowPlayingService>(
            [this] { return program; },
            [this](const QString& path, const QStringList& words) -> std::unique_ptr<NowPlayingStreamRun> {
                EXPECT_EQ(path, program);
                arguments.push_back(words);
                // The words are noted before this check, so a failed attempt still counts. A null
                // run is how the launch tells the service that it failed.
                if (launchFails)
                    return nullptr;
                auto run = std::make_unique<NowPlayingFedRun>();
                // The watching pointer has to be taken here, while this function still holds the
                // run; the return hands ownership away.
                runs.emplace_back(run.get());
                return run;
            });
        // Short enough that tests waiting for a restart stay quick. A test that needs another
        // delay sets it again before the run ends.
        service->setReconnectDelay(std::chrono::milliseconds(10));
        return service;
    }
    // Null before the first launch and also when the newest run has been deleted, so a caller that
    // is unsure checks the result first.
    NowPlayingFedRun* last() const { return runs.empty() ? nullptr : runs.back().data(); }
};

// The payload is pasted in unchanged and must be valid JSON itself. With diff set, {"title":"Red"}
// becomes {"diff":true,"payload":{"title":"Red"}} and a line feed, which is what completes a line
// for the service.
QByteArray nowPlayingLine(const QByteArray& payload, bool diff = false)
{
    return QByteArray(diff ? R"({"diff":true,"payload":)" : R"({"payload":)") + payload + "}\n";
}

const QByteArray nowPlayingMusic
    = R"({"title":"Blue","artist":"Band","bundleIdentifier":"spotify.desktop","playing":true})";

// Callers pick the side around the thumbnail limit of 192: 300, 400 and 500 have to be scaled
// down, 20 already fits.
QString nowPlayingPngBase64(QColor colour, int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    // A QImage made from a size starts with undefined pixels, so it is filled before it is
    // encoded.
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

} // namespace

TEST(NowPlayingService, LinesBecomeItemAndStatus)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        std::optional<QString> title; // none: no item
        QString status;
    };
    // The last row is complete JSON with only its line feed cut off by chopped(1), so it must
    // leave the initial status alone. The lone null line does end in a line feed and therefore
    // changes the status.
    const Case cases[] = {
        {"music app item", nowPlayingLine(nowPlayingMusic), QStringLiteral("Blue"), "Connected to music"},
        {"null line", "null\n", std::nullopt, "Play music to begin"},
        // A gap after a track keeps it on display for a while.
        {"null line after a track", nowPlayingLine(nowPlayingMusic) + "null\n", QStringLiteral("Blue"),
         "Reconnecting to music…"},
        {"general player excluded",
         nowPlayingLine(R"({"title":"Clip","bundleIdentifier":"org.mpris.MediaPlayer2.mpv","playing":true})"),
         std::nullopt, "Music sources only · other audio ignored"},
        {"diff keeps title",
         nowPlayingLine(nowPlayingMusic) + nowPlayingLine(R"({"elapsedTime":12})", true), QStringLiteral("Blue"),
         "Connected to music"},
        {"diff changes title",
         nowPlayingLine(nowPlayingMusic) + nowPlayingLine(R"({"title":"Red"})", true), QStringLiteral("Red"),
         "Connected to music"},
        {"unreadable lines skipped",
         nowPlayingLine(nowPlayingMusic) + "garbage\n" + R"({"payload":{"duration":"long"}})" "\n",
         QStringLiteral("Blue"), "Connected to music"},
        {"line split over chunks", nowPlayingLine(nowPlayingMusic), QStringLiteral("Blue"), "Connected to music"},
        {"no line feed yet", nowPlayingLine(nowPlayingMusic).chopped(1), std::nullopt, "Nothing playing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh helper and service for each row, so no track or gap carries over from the row
        // before.
        NowPlayingFedHelper helper;
        auto service = helper.makeService();
        service->start();
        ASSERT_NE(helper.last(), nullptr);
        // The row's name selects this path, so the two strings have to change together. Feeding
        // single bytes makes the service collect many chunks before it sees one line.
        if (QByteArray(c.name) == "line split over chunks") {
            for (char byte : c.bytes)
                helper.last()->feed(QByteArray(1, byte));
        } else {
            helper.last()->feed(c.bytes);
        }
        // Stops the test on a mismatch, because the title check below reads through the item.
        ASSERT_EQ(service->item().has_value(), c.title.has_value());
        if (c.title) {
            EXPECT_EQ(service->item()->title, c.title);
        }
        EXPECT_EQ(service->status(), c.status);
    }
}

TEST(NowPlayingService, StartLaunchesTheStreamOnce)
{
    NowPlayingFedHelper helper;
    auto service = helper.makeService();
    EXPECT_EQ(service->status(), "Nothing playing");
    service->start();
    service->start();
    // The second start finds a stream already running and must not launch another one.
    ASSERT_EQ(helper.runs.size(), 1u);
    // The whole list is compared, so the order of the words counts as well as their presence.
    EXPECT_EQ(helper.arguments.front(),
              (QStringList{"--media-helper", "stream", "--debounce=80", "--allow-missing-title"}));
    EXPECT_TRUE(service->isStreaming());
    // A successful start keeps the status until the first publication.
    EXPECT_EQ(service->status(), "Nothing playing");
}

TEST(NowPlayingService, StartFailuresSetTheirStatusAndRetryOnNextStart)
{
    struct Case {
        const char* name;
        QString program;
        bool launchFails;
        QString status;
        // Launch attempts expected after one start: 0 when the path is empty, because the launch
        // function is not reached, and 1 when it is reached and returns null.
        std::size_t launches;
    };
    const Case cases[] = {
        {"no helper", QString(), false, "Media helper unavailable", 0},
        {"launch fails", QStringLiteral("/opt/pierlane/bin/pierlane"), true, "Unable to connect to Now Playing", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NowPlayingFedHelper helper;
        helper.program = c.program;
        helper.launchFails = c.launchFails;
        auto service = helper.makeService();
        service->start();
        EXPECT_EQ(service->status(), c.status);
        EXPECT_FALSE(service->isStreaming());
        EXPECT_EQ(helper.arguments.size(), c.launches);
        // Nothing retries by itself; the next start tries again.
        testsupport::spinFor(30);
        // The 30 ms above are three times the reconnect delay of 10 ms, so a retry on that timer
        // would have been counted by now.
        EXPECT_EQ(helper.arguments.size(), c.launches);
        // Both settings are put right whichever one the row broke. The same service is used again,
        // so this also shows that a failed start does not block a later one.
        helper.program = QStringLiteral("/opt/pierlane/bin/pierlane");
        helper.launchFails = false;
        service->start();
        EXPECT_TRUE(service->isStreaming());
    }
}

TEST(NowPlayingService, StreamEndClearsAndReconnects)
{
    NowPlayingFedHelper helper;
    auto service = helper.makeService();
    service->start();
    // The service may delete the run when it ends, so it is watched through a QPointer and checked
    // before it is fed again.
    QPointer<NowPlayingFedRun> first = helper.last();
    // Nothing on display, so nothing is bridged over the end.
    first->feed(nowPlayingLine(R"({"title":"Clip","bundleIdentifier":"org.mpris.MediaPlayer2.mpv"})"));
    ASSERT_FALSE(service->item());
    // Taken before the end so that the change of generation can be seen; each value is only
    // compared with the other, never with a fixed one.
    const QUuid before = service->generation();
    first->finish();
    EXPECT_NE(service->generation(), before);
    EXPECT_FALSE(service->item());
    EXPECT_EQ(service->status(), "Media connection ended · reconnecting…");
    EXPECT_TRUE(service->reconnectScheduled());
    // Whatever the old run still delivers is dropped.
    if (first)
        first->feed(nowPlayingLine(nowPlayingMusic));
    EXPECT_FALSE(service->item());
    // The restart comes from the delay timer, not from finish itself, so it has to be waited for.
    ASSERT_TRUE(waitUntil([&] { return helper.runs.size() == 2; }));
    EXPECT_TRUE(service->isStreaming());
    // The newest run is now the second one, and the same line that was dropped from the first must
    // be accepted here.
    helper.last()->feed(nowPlayingLine(nowPlayingMusic));
    ASSERT_TRUE(service->item());
    EXPECT_EQ(service->status(), "Connected to music");
}

TEST(NowPlayingService, EndWhilePlayingBridgesThePreviousTrack)
{
    NowPlayingFedHelper helper;
    auto service = helper.makeService();
    QDateTime clock = QDateTime::fromString(QStringLiteral("2026-01-01T10:00:00Z"), Qt::ISODate);
    // The clock stands still for the whole test, so a bridging window measured with it cannot run
    // out on a slow machine.
    service->setClock([&clock] { return clock; });
    service->start();
    helper.last()->feed(nowPlayingLine(nowPlayingMusic));
    helper.last()->finish();
    // A playing track stays, frozen, while the helper reconnects.
    ASSERT_TRUE(service->item());
    EXPECT_EQ(service->item()->title, QStringLiteral("Blue"));
    EXPECT_EQ(service->status(), "Reconnecting to music…");
    // During the gap the old track is shown while a command counts as pending; the first item of
    // the new run ends both.
    EXPECT_TRUE(service->commandPending());
    ASSERT_TRUE(waitUntil([&] { return helper.runs.size() == 2; }));
    // A titled item inside the window ends the gap.
    helper.last()->feed(nowPlayingLine(R"({"title":"Green","bundleIdentifier":"spotify.desktop","playing":true})"));
    ASSERT_TRUE(service->item());
    EXPECT_EQ(service->item()->title, QStringLiteral("Green"));
    EXPECT_FALSE(service->commandPending());
    EXPECT_EQ(service->status(), "Connected to music");
}

TEST(NowPlayingService, StopRetiresTheRun)
{
    struct Case {
        const char* name;
        bool retainDisplay;
        bool itemStays;
    };
    // Both rows feed a paused track, which shows that keeping the display does not depend on the
    // track playing.
    const Case cases[] = {
        {"clear display", false, false},
        // The continuity keeps the item for its bridging time.
        {"retain display", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NowPlayingFedHelper helper;
        auto service = helper.makeService();
        service->start();
        QPointer<NowPlayingFedRun> run = helper.last();
        run->feed(nowPlayingLine(R"({"title":"Blue","bundleIdentifier":"spotify.desktop","playing":false})"));
        ASSERT_TRUE(service->item());
        // Stopping without keeping the display leaves the status text as it was, so the old value
        // is what the first row compares with.
        const QString statusBefore = service->status();
        service->stop(c.retainDisplay);
        EXPECT_FALSE(service->isStreaming());
        EXPECT_EQ(service->item().has_value(), c.itemStays);
        EXPECT_TRUE(service->artwork().isNull());
        EXPECT_FALSE(service->palette());
        EXPECT_EQ(service->status(), c.retainDisplay ? QStringLiteral("Reconnecting to music…") : statusBefore);
        // Lines of the stopped run change nothing.
        if (run)
            run->feed(nowPlayingLine(nowPlayingMusic));
        // The late line holds a valid music item, so in the first row it would bring an item back
        // if the stopped run were still heard.
        EXPECT_EQ(service->item().has_value(), c.itemStays);
    }
}

TEST(NowPlayingService, StopDuringReconnectWaitPreventsRestart)
{
    NowPlayingFedHelper helper;
    auto service = helper.makeService();
    // Set before the run ends, since that is when the wait begins. The 80 ms spin below is four
    // times this delay, enough for a timer left running to launch a second run.
    service->setReconnectDelay(std::chrono::milliseconds(20));
    service->start();
    helper.last()->finish();
    ASSERT_TRUE(service->reconnectScheduled());
    service->stop(false);
    EXPECT_FALSE(service->reconnectScheduled());
    testsupport::spinFor(80);
    EXPECT_EQ(helper.runs.size(), 1u);
    // The stop cancels the timer but does not touch the text, so the message from the end of the
    // run is still there.
    EXPECT_EQ(service->status(), "Media connection ended · reconnecting…");
}

TEST(NowPlayingService, ArtworkIsDecodedOncePerCoverAndClearedWithoutOne)
{
    NowPlayingFedHelper helper;
    auto service = helper.makeService();
    service->start();
    const QString red = nowPlayingPngBase64(Qt::red, 400);
    // Builds full lines, not diffs, so each one stands for a whole item. Both placeholders are
    // filled in a single arg call, so text put in for the first is not searched for the second.
    const auto lineWith = [](const QString& title, const QString& art) {
        return nowPlayingLine(QStringLiteral(R"({"title":"%1","bundleIdentifier":"spotify.desktop","artworkData":"%2"})")
                                  .arg(title, art)
                                  .toUtf8());
    };
    QSignalSpy artworkSpy(service.get(), &NowPlayingService::artworkChanged);
    helper.last()->feed(lineWith("One", red));
    ASSERT_TRUE(waitUntil([&] { return !service->artwork().isNull(); }));
    EXPECT_LE(std::max(service->artwork().width(), service->artwork().height()), 192);
    EXPECT_EQ(service->artwork().pixelColor(5, 5), QColor(Qt::red));
    EXPECT_TRUE(service->palette());
    // A baseline in place of a fixed number, so the test does not depend on how many signals the
    // first cover took.
    const int changes = artworkSpy.count();
    // The same cover on the next track is not decoded again.
    helper.last()->feed(lineWith("Two", red));
    testsupport::spinFor(50);
    // Checks the count as well as the picture, because a second decode of the same cover would end
    // in an identical image.
    EXPECT_EQ(artworkSpy.count(), changes);
    EXPECT_FALSE(service->artwork().isNull());
    // A track without a cover clears it at once.
    helper.last()->feed(nowPlayingLine(R"({"title":"Three","bundleIdentifier":"spotify.desktop"})"));
    EXPECT_TRUE(service->artwork().isNull());
    EXPECT_FALSE(service->palette());
}

TEST(NowPlayingService, StaleCoverDecodeIsDropped)
{
    NowPlayingFedHelper helper;
    auto service = helper.makeService();
    service->start();
    const QString red = nowPlayingPngBase64(Qt::red, 300);
    const QString blue = nowPlayingPngBase64(Qt::blue, 300);
    const auto lineWith = [](const QString& title, const QString& art) {
        return nowPlayingLine(QStringLiteral(R"({"title":"%1","bundleIdentifier":"spotify.desktop","artworkData":"%2"})")
                                  .arg(title, art)
                                  .toUtf8());
    };
    // Both decodes are queued before either result returns: only the second
    // cover may ever be shown.
    QList<QColor> shown;
    // Clearing the cover emits the same signal, so null pictures are skipped and the list holds
    // just the covers that were really shown.
    QObject::connect(service.get(), &NowPlayingService::artworkChanged, service.get(), [&] {
        if (!service->artwork().isNull())
            shown.append(service->artwork().pixelColor(1, 1));
    });
    helper.last()->feed(lineWith("One", red));
    // Fed straight after the first line with no event processing between them, so the red cover is
    // already out of date when its result arrives.
    helper.last()->feed(lineWith("Two", blue));
    ASSERT_TRUE(waitUntil([&] { return !service->artwork().isNull(); }));
    testsupport::spinFor(50);
    // Exactly one entry: a red cover shown even briefly, or the blue one announced twice, would
    // fail. The 50 ms before this leave time for a late red result.
    EXPECT_EQ(shown, QList<QColor>{QColor(Qt::blue)});

    // A decode that returns after a stop is dropped as well.
    service->stop(false);
    service->start();
    helper.last()->feed(lineWith("Three", red));
    // Stops before events are processed again, so the decode of the third cover has no item to
    // return to.
    service->stop(false);
    testsupport::spinFor(80);
    EXPECT_TRUE(service->artwork().isNull());
}

TEST(NowPlayingService, ThumbnailRefusesWhatIsNotAPicture)
{
    struct Case {
        const char* name;
        QString data;
        bool ok;
    };
    // The rows fail at different stages: some text is refused as base64, while "hello world"
    // decodes well and is then refused as a picture.
    const Case cases[] = {
        {"png", nowPlayingPngBase64(Qt::green, 500), true},
        {"small png", nowPlayingPngBase64(Qt::green, 20), true},
        {"not base64", QStringLiteral("%%%not-base64%%%"), false},
        {"base64 with space", QStringLiteral("aGVs bG8="), false},
        {"not an image", QString::fromLatin1(QByteArray("hello world").toBase64()), false},
        {"empty", QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto thumb = NowPlayingService::thumbnail(c.data);
        ASSERT_EQ(thumb.has_value(), c.ok);
        if (!thumb)
            continue;
        QImage image;
        // Loaded explicitly as PNG, which checks that the thumbnail carries encoded PNG bytes and
        // not raw pixels.
        ASSERT_TRUE(image.loadFromData(thumb->png, "PNG"));
        // Only an upper bound: the 500 pixel picture has to shrink to meet it, the 20 pixel one
        // meets it already.
        EXPECT_LE(std::max(image.width(), image.height()), 192);
        EXPECT_TRUE(thumb->palette);
    }
}

TEST(NowPlayingService, DefaultServiceFindsNoHelperUntilOneIsInstalled)
{
    // A test binary must never start itself as the helper.
    NowPlayingService service;
    service.start();
    // The same status as for an empty helper path, so the default service ends up in the state of
    // the "no helper" row above.
    EXPECT_EQ(service.status(), "Media helper unavailable");
    EXPECT_FALSE(service.isStreaming());
}
