// The clipboard history file at its largest: 100 text clips that together
// come within 1 % of the 32 MiB content budget, saved (validated, encoded as
// a binary property list, written atomically) and loaded (read, decoded,
// validated again). python3's plistlib reading the same file is the peer:
// its time is the counter plistlib_load_ms of the load benchmark, the median
// of five loads. (Not the best one: on a machine that reuses freed memory
// pages now and then, a lucky load of either kind takes a tenth of the usual
// time, and the mean of our iterations is compared with it.) The property
// list alone, read and decoded without checking any item, is a benchmark of
// its own, so the cost of the checks is the difference.

#include "BenchApplication.h"

#include "clipboard/ClipboardManagerCache.h"
#include "clipboard/ClipboardManagerImage.h"
#include "clipboard/ClipboardManagerPasteboardPolicy.h"
#include "platform/PropertyList.h"

#include <QProcess>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

using namespace pierlane;

namespace {

namespace Policy = ClipboardManagerPasteboardPolicy;

// Plain words (nothing that looks secret), different for every clip.
QString words(QRandomGenerator& random, int characters)
{
    static const QStringList vocabulary{QStringLiteral("harbour"), QStringLiteral("lantern"),
                                        QStringLiteral("meadow"),  QStringLiteral("copper"),
                                        QStringLiteral("quiet"),   QStringLiteral("river"),
                                        QStringLiteral("notes"),   QStringLiteral("seven"),
                                        QStringLiteral("window"),  QStringLiteral("amber")};
    QString text;
    text.reserve(characters + 16);
    while (text.size() < characters)
        text += vocabulary[int(random.bounded(vocabulary.size()))] + QLatin1Char(' ');
    text.truncate(characters);
    return text;
}

// 100 clips of plain text and HTML whose byte cost sums to just under the budget.
QList<ClipboardManagerItem> fullHistory()
{
    QRandomGenerator random(11);
    const qint64 perItem = ClipboardManagerCache::contentBudget / ClipboardManagerCache::largestItemCount;
    QList<ClipboardManagerItem> items;
    for (int i = 0; i < ClipboardManagerCache::largestItemCount; ++i) {
        const QString text = words(random, 100000);
        const QString html = QStringLiteral("<p>") + words(random, int(perItem - 2 * 100000 - 1024 - 3 - 400))
                             + QStringLiteral("</p>");
        ClipboardManagerSnapshot snapshot;
        snapshot.representations = {{Policy::plainTextType, text.toUtf8()}, {Policy::htmlType, html.toUtf8()}};
        snapshot.advertisedTypes = snapshot.representations.keys();
        std::optional<ClipboardManagerItem> item = ClipboardManagerImage::prepare(snapshot);
        if (!item)
            return {};
        items.append(*item);
    }
    return items;
}

struct Fixture {
    QTemporaryDir folder;
    QList<ClipboardManagerItem> items = fullHistory();
    qint64 cost = 0;

    Fixture()
    {
        for (const ClipboardManagerItem& item : items)
            cost += item.byteCost();
    }
    QString directory() const { return folder.path() + QStringLiteral("/ClipboardHistory"); }
};

Fixture& fixture()
{
    ensureBenchApplication("bench_clipboard_history");
    static Fixture shared;
    return shared;
}

void BM_ClipboardHistorySave(benchmark::State& state)
{
    ensureBenchApplication("bench_clipboard_history");
    Fixture& data = fixture();
    if (data.items.size() != ClipboardManagerCache::largestItemCount || data.cost > ClipboardManagerCache::contentBudget) {
        state.SkipWithError("the full history could not be built");
        return;
    }
    ClipboardManagerCache cache(data.directory());
    quint64 revision = 0;
    for (auto _ : state) {
        if (cache.save(data.items, ++revision) != ClipboardManagerCacheResult::done) {
            state.SkipWithError("the save failed");
            return;
        }
    }
    state.counters["content_bytes"] = double(data.cost);
    state.counters["file_bytes"] = double(QFileInfo(cache.filePath()).size());
}
BENCHMARK(BM_ClipboardHistorySave)->Unit(benchmark::kMillisecond);

// The full history saved once for the load benchmarks; false (and the
// benchmark skipped) when that fails.
bool savedHistory(benchmark::State& state, ClipboardManagerCache& cache)
{
    if (cache.save(fixture().items, 1) != ClipboardManagerCacheResult::done) {
        state.SkipWithError("the history could not be saved");
        return false;
    }
    return true;
}

void BM_ClipboardHistoryLoad(benchmark::State& state)
{
    Fixture& data = fixture();
    ClipboardManagerCache cache(data.directory());
    if (!savedHistory(state, cache))
        return;
    for (auto _ : state) {
        const ClipboardManagerCacheLoad load = cache.load();
        if (load.items.size() != data.items.size()) {
            state.SkipWithError("the load lost items");
            return;
        }
        benchmark::DoNotOptimize(load.items.size());
    }
    // The peer: plistlib reading the same file, the median of five.
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import plistlib, statistics, sys, time\n"
                                 "times = []\n"
                                 "for _ in range(5):\n"
                                 "    start = time.perf_counter()\n"
                                 "    with open(sys.argv[1], 'rb') as f: archive = plistlib.load(f)\n"
                                 "    times.append(time.perf_counter() - start)\n"
                                 "assert len(archive['items']) == 100\n"
                                 "print(statistics.median(times) * 1000)\n"),
                  cache.filePath()});
    if (python.waitForFinished(120000) && python.exitCode() == 0)
        state.counters["plistlib_load_ms"] = python.readAllStandardOutput().trimmed().toDouble();
}
BENCHMARK(BM_ClipboardHistoryLoad)->Unit(benchmark::kMillisecond);

// The same file read and decoded into property-list values, no item built
// or checked.
void BM_ClipboardHistoryPropertyListOnly(benchmark::State& state)
{
    ClipboardManagerCache cache(fixture().directory());
    if (!savedHistory(state, cache))
        return;
    QFile file(cache.filePath());
    for (auto _ : state) {
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("the history could not be read");
            return;
        }
        const std::optional<QVariant> root = PropertyList::parse(file.readAll());
        file.close();
        if (!root) {
            state.SkipWithError("the history could not be decoded");
            return;
        }
        benchmark::DoNotOptimize(root->isValid());
    }
}
BENCHMARK(BM_ClipboardHistoryPropertyListOnly)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
