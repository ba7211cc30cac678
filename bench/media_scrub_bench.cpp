// Scrubbing the preview player over a 10-minute 1920x1080 H.264 take at 30
// frames a second written as the recorder writes one (veryfast, no B frames,
// a key frame every second, a fragment from every key frame on), read by
// the FFmpeg reader: a drag
// of the playhead, one move every 16 ms (a pointer at 60 Hz), 24 moves of
// 0.2 s forward and the same 24 back, and frame steps after a landed seek.
// Counters: how many moves showed a frame of their new place (within 0.1 s
// of it) within 33 ms, of all and of those on the way back, the 95th percentile of that wait (a move that never
// showed one counts as 2 s), the wait for the exact frame once the drag
// stops, the most the frame cache held and the most it and the reader's
// kept pictures held together; for steps, the 95th percentile
// of the wait for the next and the previous frame, and for the previous
// frame right after a seek landed. Each iteration starts
// with a fresh item (nothing cached) at a random place. The peer: ffmpeg
// making the exact frame at a random time (`-ss t -frames:v 1`), a process
// a seek. The clip is made once by ffmpeg in a temporary folder (or named
// by PIERLANE_SCRUB_CLIP).
//
// Run with --benchmark_enable_random_interleaving=true beside the build to
// compare with, so that both see the same load.

#include "BenchApplication.h"

#include "platform/MediaPlayer.h"
#include "platform/linux/FfmpegAudioTimeStretch.h"
#include "platform/linux/FfmpegMediaAssetReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <vector>

using namespace pierlane;

namespace {

constexpr double clipSeconds = 600;
constexpr int moves = 24;
constexpr double moveSeconds = 0.2;
constexpr int moveIntervalMs = 16;
constexpr double nearSeconds = 0.1;
constexpr double missedMs = 2000;

// PIERLANE_SCRUB_CLIP names a clip made the same way beforehand, so that
// runs of two builds share one.
const QString& clip()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString given = qEnvironmentVariable("PIERLANE_SCRUB_CLIP");
        if (!given.isEmpty())
            return given;
        const QString file = folder.filePath(QStringLiteral("clip.mp4"));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-nostdin", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30", "-t",
                      QString::number(clipSeconds), "-c:v", "libx264", "-preset", "veryfast", "-g", "30", "-bf", "0",
                      "-b:v", "10M", "-pix_fmt", "yuv420p", "-colorspace", "bt709", "-color_primaries", "bt709",
                      "-color_trc", "bt709", "-movflags", "frag_keyframe+empty_moov+default_base_moof",
                      "-frag_duration", "1000000", file});
        ffmpeg.waitForFinished(1800000);
        return file;
    }();
    return path;
}

// The clip's picture as it is, at its own size and rate.
MediaPlayerItem itemOf(const std::shared_ptr<const MediaFileAsset>& asset)
{
    auto instruction = std::make_shared<MediaVideoCompositionInstruction>();
    instruction->setTimeRange({MediaTime::fromRational(0, 1), asset->duration()});
    instruction->setLayerInstructions({MediaVideoCompositionLayerInstruction(1)});
    MediaPlayerItem item;
    item.asset = asset;
    item.videoComposition.renderSize = QSize(1920, 1080);
    item.videoComposition.frameDuration = MediaTime::fromRational(1, 30);
    item.videoComposition.instructions = {instruction};
    return item;
}

// The bench's main thread sleeps between events as the application's does:
// polling would take a core from the decoder's threads.
void spin(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitFor(const std::function<bool()>& condition, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    // Wakes the wait now and then, so that a condition no event answers
    // still times out.
    QTimer poke;
    poke.start(20);
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

MediaTime trimTime(double seconds)
{
    return MediaTime::fromSeconds(seconds, MediaTime::trimTimescale);
}

double percentile95(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(std::ceil(values.size() * 0.95)) - 1)];
}

struct Player {
    FfmpegMediaAssetReader reader;
    FfmpegAudioTimeStretch stretch;
    std::shared_ptr<const MediaFileAsset> asset = reader.loadAsset(clip());
    MediaPlayer player{reader, stretch, nullptr};

    // A fresh item standing at `at`.
    bool restart(double at)
    {
        player.replaceCurrentItem(itemOf(asset));
        std::optional<bool> landed;
        player.seek(trimTime(at), [&](bool finished) { landed = finished; });
        return waitFor([&] { return landed.has_value(); }) && *landed;
    }
};

void BM_PlayerScrubDrag(benchmark::State& state)
{
    ensureBenchApplication("bench_media_scrub");
    Player bench;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> start(1, clipSeconds - 1 - moves * moveSeconds);
    std::vector<double> waits;
    std::vector<double> exactWaits;
    int fast = 0;
    int fastBack = 0;
    int total = 0;
    qint64 cachePeak = 0;
    qint64 heldPeak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double from = start(random);
        if (!bench.restart(from)) {
            state.SkipWithError("the first seek did not land");
            break;
        }
        spin(100);
        state.ResumeTiming();

        std::vector<double> targets;
        for (int i = 1; i <= moves; ++i)
            targets.push_back(from + i * moveSeconds);
        for (int i = moves - 1; i >= 0; --i)
            targets.push_back(from + i * moveSeconds);
        std::vector<qint64> askedAt(targets.size(), -1);
        std::vector<double> shownAfter(targets.size(), -1);
        QElapsedTimer clock;
        clock.start();
        const auto connection = QObject::connect(&bench.player, &MediaPlayer::currentFrameChanged, [&] {
            const double shown = bench.player.currentFrameTime().seconds();
            const qint64 now = clock.nsecsElapsed();
            cachePeak = std::max(cachePeak, bench.player.cachedFrameBytes());
            heldPeak = std::max(heldPeak, bench.player.cachedFrameBytes() + bench.player.decodedPictureBytes());
            for (std::size_t i = 0; i < targets.size(); ++i) {
                if (askedAt[i] >= 0 && shownAfter[i] < 0 && std::abs(shown - targets[i]) <= nearSeconds)
                    shownAfter[i] = double(now - askedAt[i]) / 1e6;
            }
        });
        std::optional<bool> landed;
        for (std::size_t i = 0; i < targets.size(); ++i) {
            askedAt[i] = clock.nsecsElapsed();
            const bool last = i + 1 == targets.size();
            bench.player.seek(trimTime(targets[i]), [&landed, last](bool finished) {
                if (last)
                    landed = finished;
            });
            spin(moveIntervalMs);
        }
        const qint64 stopped = askedAt.back();
        waitFor([&] { return landed.has_value(); });
        exactWaits.push_back(double(clock.nsecsElapsed() - stopped) / 1e6);
        QObject::disconnect(connection);
        cachePeak = std::max(cachePeak, bench.player.cachedFrameBytes());
        heldPeak = std::max(heldPeak, bench.player.cachedFrameBytes() + bench.player.decodedPictureBytes());
        for (std::size_t i = 0; i < shownAfter.size(); ++i) {
            const double wait = shownAfter[i];
            waits.push_back(wait < 0 ? missedMs : wait);
            const bool quick = wait >= 0 && wait <= 33;
            fast += quick ? 1 : 0;
            // The way back passes places the way out showed.
            fastBack += quick && i >= std::size_t(moves) ? 1 : 0;
            ++total;
        }
    }
    state.counters["new_place_within_33ms_pct"] = total ? 100.0 * fast / total : 0;
    state.counters["back_within_33ms_pct"] = total ? 100.0 * fastBack / (total / 2) : 0;
    state.counters["new_place_p95_ms"] = percentile95(waits);
    state.counters["exact_after_drag_p95_ms"] = percentile95(exactWaits);
    state.counters["frame_cache_peak_MB"] = double(cachePeak) / (1 << 20);
    state.counters["cache_and_kept_peak_MB"] = double(heldPeak) / (1 << 20);
}
BENCHMARK(BM_PlayerScrubDrag)->Unit(benchmark::kMillisecond)->Iterations(12);

// Milliseconds until a step by `direction` shows its frame (none: it never
// did), then a pause: a user steps at key-repeat speed at most.
std::optional<double> stepWait(MediaPlayer& player, int direction)
{
    const MediaTime before = player.currentFrameTime();
    QElapsedTimer clock;
    clock.start();
    player.step(direction);
    if (!waitFor([&] { return player.currentFrameTime() != before; }))
        return std::nullopt;
    const double wait = double(clock.nsecsElapsed()) / 1e6;
    spin(30);
    return wait;
}

// Each iteration: a fresh item at a random place, then a step by each of
// `directions`; the waits go to `forward` and `backward`.
void stepAfterASeek(benchmark::State& state, unsigned seed, const std::vector<int>& directions,
                    std::vector<double>& forward, std::vector<double>& backward)
{
    ensureBenchApplication("bench_media_scrub");
    Player bench;
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> start(2, clipSeconds - 2);
    for (auto _ : state) {
        state.PauseTiming();
        if (!bench.restart(start(random))) {
            state.SkipWithError("the first seek did not land");
            return;
        }
        spin(100);
        state.ResumeTiming();
        for (int direction : directions) {
            const std::optional<double> wait = stepWait(bench.player, direction);
            if (!wait) {
                state.SkipWithError("a step showed nothing");
                return;
            }
            (direction > 0 ? forward : backward).push_back(*wait);
        }
    }
}

// Six steps on, then six back over the frames they showed.
void BM_PlayerFrameStep(benchmark::State& state)
{
    std::vector<double> forward;
    std::vector<double> backward;
    stepAfterASeek(state, 11, {1, 1, 1, 1, 1, 1, -1, -1, -1, -1, -1, -1}, forward, backward);
    state.counters["step_forward_p95_ms"] = percentile95(forward);
    state.counters["step_back_p95_ms"] = percentile95(backward);
}
BENCHMARK(BM_PlayerFrameStep)->Unit(benchmark::kMillisecond)->Iterations(12);

// Six steps back from a place a seek just landed on, where only the
// pictures the reader kept on its way there are at hand.
void BM_PlayerFrameStepBackFromASeek(benchmark::State& state)
{
    std::vector<double> forward;
    std::vector<double> backward;
    stepAfterASeek(state, 17, {-1, -1, -1, -1, -1, -1}, forward, backward);
    state.counters["step_back_after_seek_p95_ms"] = percentile95(backward);
}
BENCHMARK(BM_PlayerFrameStepBackFromASeek)->Unit(benchmark::kMillisecond)->Iterations(12);

// The peer: one ffmpeg process per exact frame, its output thrown into a
// temporary folder.
void BM_FfmpegExactSeekPeer(benchmark::State& state)
{
    const QString source = clip();
    QTemporaryDir output;
    std::mt19937 random(13);
    std::uniform_real_distribution<double> at(1, clipSeconds - 1);
    std::vector<double> seeks;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-nostdin", "-v", "error", "-y", "-ss", QString::number(at(random), 'f', 3), "-i", source,
                      "-frames:v", "1", output.filePath(QStringLiteral("frame.png"))});
        if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
            state.SkipWithError("ffmpeg made no frame");
            return;
        }
        seeks.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    state.counters["peer_exact_seek_p95_ms"] = percentile95(seeks);
}
BENCHMARK(BM_FfmpegExactSeekPeer)->Unit(benchmark::kMillisecond)->Iterations(6);

} // namespace

BENCHMARK_MAIN();
