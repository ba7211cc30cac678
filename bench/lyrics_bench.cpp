// Speed of the lyrics texts: reading a 500-line LRC file, and judging it for a
// track (the language check on its words, the LRCLIB searches for the key and
// the drawable lines with their end times).

#include "music/LRCParser.h"
#include "music/LyricRenderLine.h"
#include "music/LyricsMatching.h"

#include <benchmark/benchmark.h>

using namespace pierlane;

namespace {

// 500 timed lines, every fifth a chorus with two tags, Latin and Devanagari
// words mixed, metadata and an offset tag on top.
QString fiveHundredLineLrc()
{
    QString text = QStringLiteral("[ar:Artist]\n[ti:Song (Hindi Version)]\n[al:Some Album]\n[offset:+120]\n");
    for (int i = 0; i < 500; ++i) {
        const int seconds = i * 2;
        const QString stamp = QStringLiteral("[%1:%2.%3]")
                                  .arg(seconds / 60, 2, 10, QLatin1Char('0'))
                                  .arg(seconds % 60, 2, 10, QLatin1Char('0'))
                                  .arg(i % 100, 2, 10, QLatin1Char('0'));
        if (i % 5 == 0)
            text += stamp + QStringLiteral("[59:00.00] Chorus line \u0928\u092E\u0938\u094D\u0924\u0947 %1\r\n").arg(i);
        else
            text += stamp + QStringLiteral("Verse words of line %1 with some more text\n").arg(i);
    }
    return text;
}

const LyricsQuery kBenchQuery{QStringLiteral("Song (Hindi Version)"), QStringLiteral("Artist A & Artist B"),
                              QStringLiteral("Some Album"), 240.0};

void BM_ParseLrc500(benchmark::State& state)
{
    const QString text = fiveHundredLineLrc();
    for (auto _ : state)
        benchmark::DoNotOptimize(parseLRC(text));
}
BENCHMARK(BM_ParseLrc500)->Unit(benchmark::kMicrosecond);

void BM_MatchLrc500(benchmark::State& state)
{
    const QString text = fiveHundredLineLrc();
    for (auto _ : state) {
        const bool accepted = LyricsLanguage::acceptsTimed(text, kBenchQuery);
        benchmark::DoNotOptimize(accepted);
        benchmark::DoNotOptimize(LyricsLanguage::metadataCompatible(kBenchQuery.title, kBenchQuery.album, kBenchQuery));
        benchmark::DoNotOptimize(LyricsDiscovery::searches(kBenchQuery));
        benchmark::DoNotOptimize(LyricRenderLine::prepare(parseLRC(text)));
    }
}
BENCHMARK(BM_MatchLrc500)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
