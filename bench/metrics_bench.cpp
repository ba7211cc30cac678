// One pass of the system metrics with all four figures wanted: the processor
// and memory reads of the timer pass, the storage query (run here on the
// calling thread, as the worker runs it) and the power-supply reading that a
// change notice triggers. The goal is well under a millisecond.

#include "platform/linux/ProcHostStatistics.h"
#include "platform/linux/SysfsPowerSources.h"

#include <benchmark/benchmark.h>

using namespace pierlane;

namespace {

void BM_MetricsPassAllFigures(benchmark::State& state)
{
    ProcHostStatistics host;
    SysfsPowerSources power;
    for (auto _ : state) {
        benchmark::DoNotOptimize(host.processorTicks());
        benchmark::DoNotOptimize(host.memoryUsage());
        benchmark::DoNotOptimize(host.homeVolumeCapacity());
        benchmark::DoNotOptimize(power.read());
    }
}
BENCHMARK(BM_MetricsPassAllFigures)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
