// Speed of the dock's lyric strip: one tick of its clock over a track of 80
// timed lines while a line is sung (the position, the active line, the drawn
// value of every built line, the fill of the lit one), and the same tick when
// the sung line changes (which also asks for the track to move).

#include "BenchApplication.h"

#include "dock/view/InlineLyricsView.h"
#include "music/LyricsService.h"
#include "music/NowPlayingService.h"
#include "platform/AppNotifications.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QWidget>

#include <memory>

#include <benchmark/benchmark.h>

using namespace pierlane;

namespace {

// What one turn of the dock's event loop does between two clock ticks.
void turnEventLoop()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

const QDateTime kStart = QDateTime::fromString(QStringLiteral("2026-03-01T12:00:00.000Z"), Qt::ISODateWithMs);

struct Strip {
    AppNotifications notifications;
    std::unique_ptr<LyricsService> lyrics;
    std::unique_ptr<NowPlayingService> media;
    std::unique_ptr<QWidget> host;
    InlineLyricsView* view = nullptr;
    QDateTime clock = kStart;

    Strip()
    {
        ensureBenchApplication("bench_strip");
        QList<LyricsLine> lines;
        for (int i = 0; i < 80; ++i)
            lines.append(LyricsLine{i, 3.0 * i, QStringLiteral("A line of the song with a few words %1").arg(i)});
        LyricsService::Options options;
        options.fetch = [lines](const LyricsQuery&, const LyricsTransport&, std::shared_ptr<const LyricsJob>,
                                std::function<void(std::optional<LyricsLookupResult>)> done) {
            done(LyricsLookupResult{LyricsState::synced(lines), QStringLiteral("LRCLIB"), std::nullopt});
        };
        lyrics = std::make_unique<LyricsService>(options);
        media = std::make_unique<NowPlayingService>();
        PlayingItem item;
        item.title = QStringLiteral("Song");
        item.artist = QStringLiteral("Artist");
        item.duration = 240.0;
        item.elapsedTime = 0.0;
        item.playing = true;
        item.timestamp = kStart.toString(Qt::ISODateWithMs);
        media->setItem(item);
        host = std::make_unique<QWidget>();
        host->resize(470, 56);
        view = new InlineLyricsView(media.get(), lyrics.get(), notifications, host.get());
        view->setGeometry(0, 0, 470, 56);
        view->setClock([this] { return clock; });
        lyrics->load(item);
        host->show();
        QCoreApplication::processEvents();
    }
};

// Within one line: only the lit line's fill changes.
void BM_StripTickWithinLine(benchmark::State& state)
{
    Strip strip;
    strip.clock = kStart.addMSecs(30'000);
    strip.view->tick();
    QCoreApplication::processEvents();
    qint64 step = 0;
    for (auto _ : state) {
        // Moves back and forth across one 3-second line in 50 ms steps.
        step = (step + 1) % 50;
        strip.clock = kStart.addMSecs(30'000 + step * 50);
        strip.view->tick();
        benchmark::DoNotOptimize(strip.view->activeIndex());
        if (step == 0) {
            // A turn of the event loop: what the ticks posted is delivered and
            // what they let go is deleted (outside a running loop
            // processEvents alone would keep every deferred deletion).
            state.PauseTiming();
            turnEventLoop();
            state.ResumeTiming();
        }
    }
    turnEventLoop();
}
BENCHMARK(BM_StripTickWithinLine)->Unit(benchmark::kMicrosecond);

// Each tick lights the next line.
void BM_StripTickNextLine(benchmark::State& state)
{
    Strip strip;
    qint64 line = 0;
    for (auto _ : state) {
        line = (line + 1) % 80;
        strip.clock = kStart.addMSecs(line * 3000 + 10);
        strip.view->tick();
        benchmark::DoNotOptimize(strip.view->activeIndex());
        state.PauseTiming();
        turnEventLoop();
        state.ResumeTiming();
    }
    turnEventLoop();
}
BENCHMARK(BM_StripTickNextLine)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
