// A script whose letters carry thousands of combining marks, handed to the
// script reader as an import or a paste hands it: on the main thread, where
// the dock's menu waits meanwhile. The inputs are those that once pinned the
// app for tens of seconds: 999 letters with 4,999 marks each (about 10 MB),
// one letter with 200,000 and one with 20,000. The goal: each is taken, cut
// to what a letter may carry and saved within 100 ms, so the dock answers its
// menu within that.

#include "BenchApplication.h"

#include "platform/memory/MemoryUserDefaults.h"
#include "tools/script/TeleprompterModel.h"

#include <QStringList>

#include <benchmark/benchmark.h>

using namespace pierlane;

namespace {

const QChar acute(0x0301);

QString repeated(const QString& unit, int times, const QString& separator)
{
    QStringList parts;
    parts.reserve(times);
    for (int i = 0; i < times; ++i)
        parts.append(unit);
    return parts.join(separator);
}

const QString& input(int which)
{
    static const QString tenMegabytes =
        repeated(QStringLiteral("a") + QString(4999, acute), 999, QStringLiteral(" "));
    static const QString one = QStringLiteral("a") + QString(200'000, acute);
    static const QString twentyThousand = QStringLiteral("a") + QString(20'000, acute);
    return which == 0 ? tenMegabytes : which == 1 ? one : twentyThousand;
}

void BM_CombiningScriptTaken(benchmark::State& state)
{
    ensureBenchApplication("combining_script_bench");
    const QString& text = input(int(state.range(0)));
    qsizetype kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MemoryUserDefaults defaults;
        TeleprompterModel model(defaults);
        state.ResumeTiming();
        model.setScript(text);
        kept = model.script().size();
        benchmark::DoNotOptimize(kept);
    }
    state.counters["input code units"] = double(text.size());
    state.counters["kept code units"] = double(kept);
}

} // namespace

BENCHMARK(BM_CombiningScriptTaken)->Arg(0)->Arg(1)->Arg(2)->ArgNames({"input"})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
