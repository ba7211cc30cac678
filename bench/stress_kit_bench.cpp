// The stress probes' own instruments run inside the phases they measure, so
// each reading must cost little beside a 16.7 ms frame: a resource snapshot
// (clock, getrusage, /proc/self/status) and one display-sampler tick (the
// clock and one frame sample) stay under 50 µs a call. The frame report over
// a full 20,000-interval phase is measured too (taken once per phase).

#include "devtools/stress/NativeDockDisplaySampler.h"
#include "devtools/stress/NativeDockFrameMetrics.h"
#include "devtools/stress/NativeDockResourceSnapshot.h"

#include "BenchApplication.h"

#include <benchmark/benchmark.h>

using namespace pierlane;

static void BM_ResourceSnapshot(benchmark::State& state)
{
    for (auto _ : state) {
        NativeDockResourceSnapshot snapshot;
        benchmark::DoNotOptimize(snapshot);
    }
}
BENCHMARK(BM_ResourceSnapshot)->Unit(benchmark::kMicrosecond);

static void BM_DisplaySamplerTick(benchmark::State& state)
{
    ensureBenchApplication("bench_stress_kit");
    NativeDockDisplaySampler sampler;
    int ticks = 0;
    sampler.didTick = [&ticks] { ++ticks; };
    for (auto _ : state) {
        sampler.tick();
        // A phase stores at most 20,000 intervals; start a fresh one at the
        // cap so the measured tick is the storing kind.
        if (sampler.metrics.intervals.size() >= NativeDockFrameMetrics::intervalCap)
            sampler.metrics = NativeDockFrameMetrics();
    }
    benchmark::DoNotOptimize(ticks);
}
BENCHMARK(BM_DisplaySamplerTick)->Unit(benchmark::kMicrosecond);

static void BM_FrameReportOfAFullPhase(benchmark::State& state)
{
    NativeDockFrameMetrics metrics;
    double time = 0;
    metrics.sample(time, 1.0 / 60);
    for (std::size_t i = 0; i < NativeDockFrameMetrics::intervalCap; ++i) {
        time += (1.0 + double(i % 7) / 10.0) / 60.0;
        metrics.sample(time, 1.0 / 60);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(metrics.report());
}
BENCHMARK(BM_FrameReportOfAFullPhase)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
