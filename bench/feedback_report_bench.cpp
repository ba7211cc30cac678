// The diagnostic report a feedback mail attaches, at its largest: a full log
// of 120 of the longest allowed texts with details to cut, built directly
// and through generate() (the worker, the time-limit race and the answer on
// the main thread). The goal: a report in under 10 ms.

#include "BenchApplication.h"

#include "support/FeedbackDiagnostics.h"

#include <QEventLoop>

#include <benchmark/benchmark.h>

using namespace pierlane;

namespace {

void fillLog(FeedbackLogBuffer& log, double now)
{
    for (int i = 0; i < FeedbackLogBuffer::capacity; ++i) {
        const QString message = i % 2 ? QStringLiteral("space duplicate ignored; preserving slide and dwell")
                                      : QStringLiteral("dock verified fullscreen return space=") + QString::number(i) +
                                            QStringLiteral(" window=") + QString(400, QLatin1Char('w'));
        log.record(message, now - 899 + i);
    }
}

void BM_MakeReportFromAFullLog(benchmark::State& state)
{
    FeedbackLogBuffer log;
    fillLog(log, 10000);
    const QList<FeedbackLogEvent> events = log.recent(10000);
    for (auto _ : state) {
        FeedbackReportOutcome outcome = FeedbackDiagnostics::makeReport(
            events, 10000, QStringLiteral("1.4.2 (build 318)"), FeedbackDiagnostics::systemVersion());
        benchmark::DoNotOptimize(outcome);
    }
}
BENCHMARK(BM_MakeReportFromAFullLog)->Unit(benchmark::kMicrosecond);

void BM_GenerateAReportFromAFullLog(benchmark::State& state)
{
    ensureBenchApplication("bench_feedback_report");
    FeedbackLogBuffer log;
    FeedbackDiagnostics::Readers readers;
    readers.uptime = [] { return 10000.0; };
    fillLog(log, 10000);
    FeedbackDiagnostics diagnostics(log, readers);
    int events = 0;
    for (auto _ : state) {
        QEventLoop loop;
        diagnostics.generate([&](FeedbackReportOutcome outcome) {
            events = outcome.report ? outcome.report->eventCount : -1;
            loop.quit();
        });
        loop.exec();
    }
    if (events != FeedbackLogBuffer::capacity)
        state.SkipWithError("the report did not list the full log");
}
BENCHMARK(BM_GenerateAReportFromAFullLog)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
