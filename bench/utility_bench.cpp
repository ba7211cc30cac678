// The utility kit: one tick of an active kit (the activation check and the
// clipboard history's poll through its hook), which runs every 1.2 s for as
// long as the dock is visible or the clipboard history records.

#include "BenchApplication.h"

#include "widgets/utility/UtilityKit.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

using namespace pierlane;

namespace {

void BM_UtilityTick(benchmark::State& state)
{
    ensureBenchApplication("utility_bench");
    UtilityKit kit(false);
    // No system programs: the bench measures the tick, not a child process.
    kit.programs = UtilityPrograms{};
    // The start-up readouts never come during the bench.
    kit.setLifecycleIntervals(UtilityKit::tickIntervalMs, 24 * 3600 * 1000);
    quint64 polls = 0;
    kit.clipboardPoll = [&polls] { ++polls; };
    kit.setActive(true);
    const quint64 activation = kit.activation();
    for (auto _ : state) {
        kit.runTick(activation);
        benchmark::DoNotOptimize(polls);
    }
    kit.setActive(false);
    if (polls != quint64(state.iterations()))
        state.SkipWithError("a tick did not poll the clipboard history");
}
BENCHMARK(BM_UtilityTick);

} // namespace

BENCHMARK_MAIN();
