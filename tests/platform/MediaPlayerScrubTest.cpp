// Scrubbing the preview player: only the newest picture asked for is made,
// frames near the playhead are kept in a bounded cache, a seek to a cached
// frame lands without composing anything, and any other seek shows the
// nearest cached frame while the exact one is made, or the picture a newer
// seek overtook while it was being made, when it is near the newer one; a
// decode that a newer seek elsewhere overtakes is abandoned, and the cache
// leaves room for the pictures the reader keeps; the decode on to the
// newest seek shows the places of the seeks it overtook as it passes them.

#include "platform/MediaPlayer.h"

#include "platform/MediaVideoCompositor.h"
#include "platform/memory/MemoryMediaAssetReader.h"
#include "platform/memory/MemoryMediaAudioTimeStretch.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

using namespace pierlane;
using pierlane::testsupport::spinFor;
using pierlane::testsupport::waitUntil;

namespace {

MediaTime scrubTime(qint64 value, qint32 scale = 1)
{
    return MediaTime::fromRational(value, scale);
}

// Draws the first source picture as it is and counts the frames it made.
class FrameCountingCompositor final : public MediaVideoCompositor {
public:
    explicit FrameCountingCompositor(std::shared_ptr<std::atomic<int>> made)
        : m_made(std::move(made))
    {
    }
    void startRequest(std::shared_ptr<MediaVideoCompositionRequest> request) override
    {
        ++*m_made;
        QImage frame = request->newFrame();
        const std::vector<MediaTrackID> tracks = request->sourceTrackIDs();
        if (!tracks.empty())
            frame = request->sourceFrame(tracks.front())->convertToFormat(frame.format()).scaled(frame.size());
        request->finish(std::move(frame));
    }
    void cancelAllPendingRequests() override {}

private:
    std::shared_ptr<std::atomic<int>> m_made;
};

// Lets pictures be composed one at a time while closed.
class Gate {
public:
    void pass()
    {
        std::unique_lock lock(m_mutex);
        ++m_waiting;
        m_changed.wait(lock, [this] { return m_permits > 0; });
        --m_waiting;
        if (m_permits != INT_MAX)
            --m_permits;
    }
    void close() { set(0); }
    void open() { set(INT_MAX); }
    void letOneThrough()
    {
        std::lock_guard lock(m_mutex);
        ++m_permits;
        m_changed.notify_all();
    }
    int waiting()
    {
        std::lock_guard lock(m_mutex);
        return m_waiting;
    }

private:
    void set(int permits)
    {
        std::lock_guard lock(m_mutex);
        m_permits = permits;
        m_changed.notify_all();
    }
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_permits = INT_MAX;
    int m_waiting = 0;
};

// Counts and draws as FrameCountingCompositor, each picture once the gate
// lets it through.
class GatedCompositor final : public MediaVideoCompositor {
public:
    GatedCompositor(std::shared_ptr<Gate> gate, std::shared_ptr<std::atomic<int>> made)
        : m_gate(std::move(gate))
        , m_inner(std::move(made))
    {
    }
    void startRequest(std::shared_ptr<MediaVideoCompositionRequest> request) override
    {
        m_gate->pass();
        m_inner.startRequest(std::move(request));
    }
    void cancelAllPendingRequests() override { m_gate->open(); }

private:
    std::shared_ptr<Gate> m_gate;
    FrameCountingCompositor m_inner;
};

struct ScrubBench {
    MemoryMediaAssetReader reader;
    MemoryMediaAudioTimeStretch stretch;
    std::shared_ptr<std::atomic<int>> made = std::make_shared<std::atomic<int>>(0);

    // Ten seconds at 30 pictures a second of `size`, with a key frame
    // every `keyFrameInterval` pictures (0: seeks cost nothing).
    MediaPlayerItem item(QSize size = QSize(64, 36), int keyFrameInterval = 0)
    {
        MemoryMediaAssetReader::File file;
        file.duration = scrubTime(10);
        file.video = MemoryMediaAssetReader::Video{size, scrubTime(1, 30), {}, 0, keyFrameInterval};
        reader.addFile(QStringLiteral("/m/take.mp4"), file);
        const auto asset = reader.loadAsset(QStringLiteral("/m/take.mp4"));
        auto instruction = std::make_shared<MediaVideoCompositionInstruction>();
        instruction->setTimeRange({scrubTime(0), asset->duration()});
        instruction->setLayerInstructions({MediaVideoCompositionLayerInstruction(1)});
        MediaPlayerItem made;
        made.asset = asset;
        made.videoComposition.renderSize = size;
        made.videoComposition.frameDuration = scrubTime(1, 30);
        made.videoComposition.instructions = {instruction};
        made.videoComposition.customVideoCompositor = [counter = this->made] {
            return std::make_unique<FrameCountingCompositor>(counter);
        };
        return made;
    }
};

// Until the worker has made nothing new for a while.
void settleWorker(const ScrubBench& bench);

// Gives `player` the item, waits for frame 0 and the frames cached after it,
// and closes the gate.
bool standAtTheStart(MediaPlayer& player, const ScrubBench& bench, Gate& gate, MediaPlayerItem item);

// A player of the bench's item whose pictures pass a gate.
struct GatedScrub {
    ScrubBench bench;
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    MediaPlayer player{bench.reader, bench.stretch, nullptr};

    // Shows frame 0, lets the frames after it be cached and closes the gate.
    bool standAtTheStart()
    {
        MediaPlayerItem item = bench.item();
        item.videoComposition.customVideoCompositor = [gate = gate, made = bench.made] {
            return std::make_unique<GatedCompositor>(gate, made);
        };
        return ::standAtTheStart(player, bench, *gate, item);
    }
};


void settleWorker(const ScrubBench& bench)
{
    int last = -1;
    while (last != bench.made->load()) {
        last = bench.made->load();
        spinFor(80);
    }
}

int frameShown(const MediaPlayer& player)
{
    return MemoryMediaAssetReader::frameNumber(player.currentFrame());
}

// Seeks to `time` (its completion lands in `finished`) and waits until its
// picture is held at the gate.
bool seekHeldAtTheGate(MediaPlayer& player, Gate& gate, MediaTime time, std::optional<bool>& finished)
{
    player.seek(time, [&finished](bool done) { finished = done; });
    return waitUntil([&] { return gate.waiting() == 1; });
}

bool standAtTheStart(MediaPlayer& player, const ScrubBench& bench, Gate& gate, MediaPlayerItem item)
{
    player.replaceCurrentItem(item);
    if (!waitUntil([&] { return frameShown(player) == 0; }))
        return false;
    settleWorker(bench);
    gate.close();
    return true;
}

std::optional<bool> seekLanding(MediaPlayer& player, MediaTime time)
{
    std::optional<bool> finished;
    player.seek(time, [&](bool done) { finished = done; });
    waitUntil([&] { return finished.has_value(); });
    return finished;
}

} // namespace

TEST(MediaPlayerScrub, OnlyTheNewestOfManySeeksIsMade)
{
    GatedScrub scrub;
    ASSERT_TRUE(scrub.standAtTheStart());
    MediaPlayer& player = scrub.player;
    Gate& gate = *scrub.gate;
    const int before = scrub.bench.made->load();

    // The worker is held inside the second seek's picture while the other
    // seeks arrive, however the threads are scheduled.
    std::vector<std::optional<bool>> finished(60);
    const auto seekTo = [&](int i) {
        player.seek(scrubTime(i * 5, 30), [&finished, i](bool done) { finished[std::size_t(i)] = done; });
    };
    seekTo(0);
    seekTo(1);
    ASSERT_TRUE(waitUntil([&] { return gate.waiting() == 1; }));
    for (int i = 2; i < 60; ++i)
        seekTo(i);
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return finished.back().has_value(); }));
    settleWorker(scrub.bench);
    EXPECT_EQ(finished.back(), std::optional<bool>(true));
    for (int i = 0; i < 59; ++i)
        EXPECT_EQ(finished[std::size_t(i)], std::optional<bool>(false)) << "seek " << i;
    EXPECT_EQ(frameShown(player), 59 * 5);
    // The held picture, the last seek's and the few frames after it.
    EXPECT_LE(scrub.bench.made->load() - before, 1 + 1 + MediaPlayer::cacheAheadFrames);
}

TEST(MediaPlayerScrub, ASeekBackToASeenFrameLandsWithoutComposing)
{
    ScrubBench bench;
    MediaPlayer player(bench.reader, bench.stretch, nullptr);
    player.replaceCurrentItem(bench.item());
    ASSERT_EQ(seekLanding(player, scrubTime(2)), std::optional<bool>(true));
    ASSERT_EQ(seekLanding(player, scrubTime(6)), std::optional<bool>(true));
    settleWorker(bench);
    const int before = bench.made->load();
    EXPECT_EQ(seekLanding(player, scrubTime(2)), std::optional<bool>(true));
    EXPECT_EQ(frameShown(player), 60);
    EXPECT_EQ(player.currentFrameTime(), scrubTime(2));
    spinFor(50);
    EXPECT_EQ(bench.made->load(), before);
}

TEST(MediaPlayerScrub, StepsForwardAfterASeekAreReadyAtOnce)
{
    ScrubBench bench;
    MediaPlayer player(bench.reader, bench.stretch, nullptr);
    player.replaceCurrentItem(bench.item());
    ASSERT_EQ(seekLanding(player, scrubTime(3)), std::optional<bool>(true));
    // The frames after it are made while nothing else is asked.
    settleWorker(bench);
    for (int step = 1; step <= MediaPlayer::cacheAheadFrames; ++step) {
        player.step(1);
        // Shown within the call: nothing to wait for.
        EXPECT_EQ(frameShown(player), 90 + step);
    }
}

TEST(MediaPlayerScrub, ASeekShowsTheNearestCachedFrameUntilTheExactOneIsMade)
{
    ScrubBench bench;
    MediaPlayer player(bench.reader, bench.stretch, nullptr);
    player.replaceCurrentItem(bench.item());
    ASSERT_EQ(seekLanding(player, scrubTime(3)), std::optional<bool>(true));
    settleWorker(bench);
    // 3.5 s is frame 105; the cache holds 90 to 93.
    std::optional<bool> finished;
    player.seek(scrubTime(7, 2), [&](bool done) { finished = done; });
    EXPECT_EQ(frameShown(player), 90 + MediaPlayer::cacheAheadFrames);
    ASSERT_TRUE(waitUntil([&] { return finished.has_value(); }));
    EXPECT_EQ(finished, std::optional<bool>(true));
    EXPECT_EQ(frameShown(player), 105);
    // Nothing cached near 9 s: the frame stays until the exact one comes.
    player.seek(scrubTime(9));
    EXPECT_EQ(frameShown(player), 105);
    ASSERT_TRUE(waitUntil([&] { return frameShown(player) == 270; }));
}

TEST(MediaPlayerScrub, TheCacheStaysWithinItsBound)
{
    ScrubBench bench;
    MediaPlayer player(bench.reader, bench.stretch, nullptr);
    // 1920 × 1080 pictures of four bytes a pixel.
    player.replaceCurrentItem(bench.item(QSize(1920, 1080)));
    const qint64 frameBytes = qint64(1920) * 1080 * 4;
    qint64 most = 0;
    for (int i = 0; i < 24; ++i) {
        ASSERT_EQ(seekLanding(player, scrubTime(i * 12, 30)), std::optional<bool>(true));
        settleWorker(bench);
        // The cached frames together with the pictures held on their way
        // to it (by the readers, or waiting to be stored).
        most = std::max(most, player.cachedFrameBytes() + player.decodedPictureBytes());
    }
    EXPECT_LE(most, qint64(256) * 1024 * 1024);
    // It was full: more frames were seen than it holds.
    EXPECT_GT(most, qint64(256) * 1024 * 1024 - 2 * frameBytes);
    // The newest place is among those kept.
    const int before = bench.made->load();
    EXPECT_EQ(seekLanding(player, scrubTime(23 * 12, 30)), std::optional<bool>(true));
    EXPECT_EQ(bench.made->load(), before);
}

TEST(MediaPlayerScrub, ANewItemStartsWithAnEmptyCache)
{
    ScrubBench bench;
    MediaPlayer player(bench.reader, bench.stretch, nullptr);
    player.replaceCurrentItem(bench.item());
    ASSERT_EQ(seekLanding(player, scrubTime(2)), std::optional<bool>(true));
    // The cache's copy of a picture is made after it shows, on its own thread.
    for (int i = 0; i < 250 && player.cachedFrameBytes() == 0; ++i)
        spinFor(20);
    ASSERT_GT(player.cachedFrameBytes(), 0);
    player.replaceCurrentItem(std::nullopt);
    EXPECT_EQ(player.cachedFrameBytes(), 0);
}

TEST(MediaPlayerScrub, APictureOvertakenWhileMadeStandsInWhenNearTheNewerSeek)
{
    struct Case {
        const char* name;
        MediaTime newer;
        int newerFrame;
        // What shows once the overtaken picture (frame 60, at 2 s) is made.
        int shownMeanwhile;
    };
    const Case cases[] = {
        // Half a second on: the overtaken picture is near, and shows.
        {"near", scrubTime(5, 2), 75, 60},
        // Six seconds on: it is not; the cache's stand-in for 2 s (frame 3,
        // cached after the first picture) stays.
        {"far", scrubTime(8), 240, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GatedScrub scrub;
        ASSERT_TRUE(scrub.standAtTheStart());
        MediaPlayer& player = scrub.player;
        Gate& gate = *scrub.gate;
        std::optional<bool> overtaken;
        ASSERT_TRUE(seekHeldAtTheGate(player, gate, scrubTime(2), overtaken));
        std::optional<bool> newest;
        player.seek(c.newer, [&](bool done) { newest = done; });
        EXPECT_EQ(overtaken, std::optional<bool>(false));
        gate.letOneThrough();
        // The newer picture waits at the gate while the overtaken one lands.
        ASSERT_TRUE(waitUntil([&] { return gate.waiting() == 1; }));
        spinFor(50);
        EXPECT_EQ(frameShown(player), c.shownMeanwhile);
        EXPECT_FALSE(newest.has_value());
        gate.open();
        ASSERT_TRUE(waitUntil([&] { return newest.has_value(); }));
        EXPECT_EQ(newest, std::optional<bool>(true));
        EXPECT_EQ(frameShown(player), c.newerFrame);
    }
}

TEST(MediaPlayerScrub, AnOvertakenPictureNeverReplacesANewerOneAlreadyShown)
{
    GatedScrub scrub;
    ASSERT_TRUE(scrub.standAtTheStart());
    MediaPlayer& player = scrub.player;
    Gate& gate = *scrub.gate;
    player.seek(scrubTime(2));
    ASSERT_TRUE(waitUntil([&] { return gate.waiting() == 1; }));
    // Frame 2 is cached: its seek lands while frame 60 is still being made.
    ASSERT_EQ(seekLanding(player, scrubTime(2, 30)), std::optional<bool>(true));
    EXPECT_EQ(frameShown(player), 2);
    gate.open();
    settleWorker(scrub.bench);
    EXPECT_EQ(frameShown(player), 2);
    EXPECT_EQ(player.currentFrameTime(), scrubTime(2, 30));
}

namespace {

// A player of a take with a key frame every second whose reader decodes
// each picture once the gate lets it through, noting the pictures decoded;
// its clock stands still until a test moves it.
struct DecodeGatedScrub {
    ScrubBench bench;
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
    std::shared_ptr<std::vector<int>> decoded = std::make_shared<std::vector<int>>();
    std::shared_ptr<std::atomic<qint64>> nanoseconds = std::make_shared<std::atomic<qint64>>(0);
    MediaPlayer player{bench.reader, bench.stretch, nullptr, [now = nanoseconds] { return now->load(); }};

    MediaPlayerItem takeItem(QSize size = QSize(64, 36))
    {
        bench.reader.setDecodeHook([gate = gate, mutex = mutex, decoded = decoded](int frame) {
            gate->pass();
            std::lock_guard lock(*mutex);
            decoded->push_back(frame);
        });
        return bench.item(size, 30);
    }

    // Shows frame 0, lets the frames after it be cached and closes the gate.
    bool standAtTheStart()
    {
        return ::standAtTheStart(player, bench, *gate, takeItem());
    }

    bool wasDecoded(int frame) const
    {
        std::lock_guard lock(*mutex);
        return std::find(decoded->begin(), decoded->end(), frame) != decoded->end();
    }
};

} // namespace

TEST(MediaPlayerScrub, ADecodeANewerSeekElsewhereOvertakesIsAbandonedBetweenPictures)
{
    struct Case {
        const char* name;
        MediaTime newer;
        int newerFrame;
        // Whether the first seek's picture (frame 57, decoded on from the
        // key frame at frame 30) is still made.
        bool firstMade;
    };
    const Case cases[] = {
        // Six seconds on: decoding on would not get there soon.
        {"far on", scrubTime(8), 240, false},
        // Behind it.
        {"behind", scrubTime(1, 2), 15, false},
        // A fifth of a second on: decoding on passes the first picture on
        // its way, and it is made.
        {"on the way", scrubTime(21, 10), 63, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodeGatedScrub scrub;
        ASSERT_TRUE(scrub.standAtTheStart());
        MediaPlayer& player = scrub.player;
        Gate& gate = *scrub.gate;
        std::optional<bool> first;
        // Held at the key frame before 1.9 s.
        ASSERT_TRUE(seekHeldAtTheGate(player, gate, scrubTime(19, 10), first));
        std::optional<bool> newest;
        player.seek(c.newer, [&](bool done) { newest = done; });
        gate.open();
        ASSERT_TRUE(waitUntil([&] { return newest.has_value(); }));
        EXPECT_EQ(first, std::optional<bool>(false));
        EXPECT_EQ(newest, std::optional<bool>(true));
        EXPECT_EQ(frameShown(player), c.newerFrame);
        EXPECT_TRUE(scrub.wasDecoded(30));
        EXPECT_EQ(scrub.wasDecoded(56), c.firstMade);
        EXPECT_EQ(scrub.wasDecoded(57), c.firstMade);
    }
}

TEST(MediaPlayerScrub, TheFrameCacheAndTheReadersKeptPicturesShareTheBound)
{
    DecodeGatedScrub scrub;
    MediaPlayer& player = scrub.player;
    player.replaceCurrentItem(scrub.takeItem(QSize(1920, 1080)));
    const qint64 frameBytes = qint64(1920) * 1080 * 4;
    qint64 most = 0;
    for (int i = 0; i < 24; ++i) {
        ASSERT_EQ(seekLanding(player, scrubTime(i * 12, 30)), std::optional<bool>(true));
        settleWorker(scrub.bench);
        most = std::max(most, player.cachedFrameBytes() + player.decodedPictureBytes());
    }
    // The reader keeps the pictures it decoded since the key frame: 1.5
    // bytes a pixel each.
    EXPECT_GE(player.decodedPictureBytes(), qint64(1920) * 1080 * 3 / 2 * 4);
    EXPECT_LE(most, qint64(256) * 1024 * 1024);
    // Full: no room left for another frame.
    EXPECT_GT(most, qint64(256) * 1024 * 1024 - 2 * frameBytes);
}

TEST(MediaPlayerScrub, AFarSeekShowsTheKeyFrameItGoesBackToAtItsOwnTimeBeforeTheExactOne)
{
    struct Case {
        const char* name;
        MediaTime time;
        int exactFrame;
        // What shows while the pictures after the key frame at frame 30
        // decode, and at what time.
        int shownMeanwhile;
        MediaTime shownTime;
    };
    const Case cases[] = {
        // 27 pictures past the key frame: it shows at once.
        {"far past its key frame", scrubTime(19, 10), 57, 30, scrubTime(1)},
        // Three past it: decoding on is as quick; the cache's nearest frame
        // (frame 3, cached after the first picture) stays.
        {"just past its key frame", scrubTime(11, 10), 33, 3, scrubTime(3, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodeGatedScrub scrub;
        ASSERT_TRUE(scrub.standAtTheStart());
        MediaPlayer& player = scrub.player;
        Gate& gate = *scrub.gate;
        std::optional<bool> finished;
        ASSERT_TRUE(seekHeldAtTheGate(player, gate, c.time, finished));
        gate.letOneThrough();
        // The key frame is decoded; the next picture waits at the gate.
        ASSERT_TRUE(waitUntil([&] { return scrub.wasDecoded(30) && gate.waiting() == 1; }));
        spinFor(50);
        EXPECT_EQ(frameShown(player), c.shownMeanwhile);
        EXPECT_EQ(player.currentFrameTime(), c.shownTime);
        EXPECT_FALSE(finished.has_value());
        gate.open();
        ASSERT_TRUE(waitUntil([&] { return finished.has_value(); }));
        EXPECT_EQ(finished, std::optional<bool>(true));
        EXPECT_EQ(frameShown(player), c.exactFrame);
        EXPECT_EQ(player.currentFrameTime(), MediaTime::fromRational(c.exactFrame, 30));
    }
}

TEST(MediaPlayerScrub, TheDecodeOnToTheNewestSeekShowsThePlacesOfTheSeeksItOvertookOnItsWay)
{
    struct Case {
        const char* name;
        // Asked while the picture of a seek to frame 6 is held at the gate.
        std::vector<int> later;
        // Milliseconds the clock moves on before the decoding goes on.
        int laterMs;
        // What shows from then on, in order: frame 6 (overtaken, near),
        // the places passed on the way to the last, the last.
        std::vector<int> shown;
    };
    const Case cases[] = {
        {"a drag forward", {12, 18, 24}, 0, {6, 12, 18, 24}},
        // Within a frame of a 30 Hz preview, the places still show.
        {"places left a moment ago", {12, 18, 24}, 30, {6, 12, 18, 24}},
        // Left long ago: only the newest place is worth showing.
        {"places left long ago", {12, 18, 24}, 40, {6, 24}},
        // 45 lies past the last: decoding on to 24 does not pass it.
        {"a place beyond the last", {45, 15, 24}, 0, {6, 15, 24}},
        // Behind the picture decoded last (and not cached): not on the way.
        {"a place behind", {5, 20}, 0, {6, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodeGatedScrub scrub;
        ASSERT_TRUE(scrub.standAtTheStart());
        MediaPlayer& player = scrub.player;
        Gate& gate = *scrub.gate;
        std::optional<bool> first;
        ASSERT_TRUE(seekHeldAtTheGate(player, gate, scrubTime(6, 30), first));
        std::vector<std::optional<bool>> finished(c.later.size());
        for (std::size_t i = 0; i < c.later.size(); ++i)
            player.seek(scrubTime(c.later[i], 30), [&finished, i](bool done) { finished[i] = done; });
        std::vector<int> shown;
        const auto recording = QObject::connect(&player, &MediaPlayer::currentFrameChanged, [&] {
            shown.push_back(frameShown(player));
            // Each picture shows at its own place.
            EXPECT_EQ(player.currentFrameTime(), scrubTime(shown.back(), 30));
        });
        *scrub.nanoseconds += qint64(c.laterMs) * 1000 * 1000;
        gate.open();
        ASSERT_TRUE(waitUntil([&] { return finished.back().has_value(); }));
        settleWorker(scrub.bench);
        QObject::disconnect(recording);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(first, std::optional<bool>(false));
        for (std::size_t i = 0; i + 1 < finished.size(); ++i)
            EXPECT_EQ(finished[i], std::optional<bool>(false)) << "seek " << i;
        EXPECT_EQ(finished.back(), std::optional<bool>(true));
        // Every picture from the one held to the last place is decoded
        // once: the places passed cost no decoding of their own.
        for (int frame = 4; frame <= c.later.back(); ++frame) {
            std::lock_guard lock(*scrub.mutex);
            EXPECT_EQ(std::count(scrub.decoded->begin(), scrub.decoded->end(), frame), 1) << "frame " << frame;
        }
    }
}
