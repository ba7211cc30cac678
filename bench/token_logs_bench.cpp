// A whole tree of agent session logs read to its end, as a user with some
// weeks of Codex and Claude Code work has them: 97 Claude Code transcripts
// and 40 Codex rollouts, about 320 MB, written once per run by
// token_log_gen.py into a temporary folder of this program's own.
//
// The readings of the same tree, each in a child process of its own so that
// its wall time, processor time and peak resident memory are its own alone
// (the figures a user's process monitor would show). Ours run in
// bench_token_logs_read (token_logs_read.cpp), a program that holds only what
// the read needs, not this benchmark's libraries:
//   ours     the discovery of recent logs, then every log read to its end
//            with the largest byte budget (2 MiB) on the bounded pool of the
//            first read (one thread per allowed core, at most four, one live
//            reader per thread), and the per-agent summary;
//   serial   the same with one reader per log, all polled in turn on one
//            thread until none is catching up;
//   scan     a plain single-threaded simdjson scan that sums the usage keys
//            of every line with the same mapping, the floor of what reading
//            these logs costs on one core;
//   ccusage  the peer, `ccusage daily --json --offline` over the Claude Code
//            logs (npm; found through PIERLANE_CCUSAGE or on PATH, skipped
//            with a message where it cannot be had).
// Before anything is timed, each reading must arrive at the token totals
// the generator wrote; a difference fails the benchmark. Besides the peak
// (peak_rss_MB), read_rss_MB is what the reading added to its process: ours
// beyond the process's size before it began, ccusage's beyond its peak over
// a folder with no logs.
//
// Run it also on two cores: taskset -c 6,7 bench_token_logs

#include "EarlierBuild.h"
#include "MeasuredChild.h"
#include "TokenTreeTotals.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

using tokenTree::Totals;

// --- the parent: the tree, the children and their figures -----------------

struct ChildRun {
    bool ok = false;
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double peakMegabytes = 0;
    double startMegabytes = 0; // resident before the reading began
    QJsonObject answer;
};

std::string ownExecutable()
{
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

// The program that runs our readings: bench_token_logs_read beside
// `benchmark` (this one, or an earlier build given with --before=PATH); an
// earlier build that has none beside it reads in a child of its own.
std::string readingProgram(const std::string& benchmark)
{
    const std::filesystem::path beside = std::filesystem::path(benchmark).parent_path() / "bench_token_logs_read";
    return ::access(beside.c_str(), X_OK) == 0 ? beside.string() : benchmark;
}

// `benchmark` is this benchmark, or an earlier build of it.
ChildRun runReading(const std::string& reading, const std::string& tree, std::string benchmark = {})
{
    ChildRun run;
    if (benchmark.empty())
        benchmark = ownExecutable();
    // The program's full path: runMeasuredChild looks a bare name up on PATH.
    const MeasuredChild child = runMeasuredChild({readingProgram(benchmark), tokenTree::childFlag, reading, tree});
    const QByteArray output = QByteArray::fromStdString(child.output);
    run.wallSeconds = child.wallSeconds;
    run.cpuSeconds = child.cpuSeconds;
    run.peakMegabytes = child.peakMegabytes;
    run.answer = QJsonDocument::fromJson(output.trimmed()).object();
    run.startMegabytes = run.answer[QLatin1String("startKilobytes")].toDouble() / 1024.0;
    run.ok = child.exitedZero && !run.answer.isEmpty();
    return run;
}

std::string readPath(const char* name)
{
    QFile paths(QString::fromStdString((std::filesystem::path(ownExecutable()).parent_path() / "pierlane-paths.txt").string()));
    if (!paths.open(QIODevice::ReadOnly))
        return {};
    const QByteArray prefix = QByteArray(name) + '=';
    for (const QByteArray& line : paths.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).toStdString();
    }
    return {};
}

// The peer: ccusage (npm), a reporting tool that reads Claude Code's logs.
// PIERLANE_CCUSAGE names its program, or it is looked up on PATH; empty when
// it cannot be had.
std::string ccusageProgram()
{
    if (const char* named = std::getenv("PIERLANE_CCUSAGE"); named && *named)
        return std::filesystem::exists(named) ? std::string(named) : std::string();
    const char* path = std::getenv("PATH");
    for (const QString& folder : QString::fromLocal8Bit(path ? path : "").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const std::filesystem::path candidate = std::filesystem::path(folder.toStdString()) / "ccusage";
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return {};
}

// ccusage's daily report over the tree's Claude Code logs, its totals in the
// summary's terms (input counts the cache reads and writes as the summary
// does).
ChildRun runCcusage(const std::string& program, const std::string& tree)
{
    ChildRun run;
    const MeasuredChild child = runMeasuredChild(
        {"/usr/bin/env", "CLAUDE_CONFIG_DIR=" + tree + "/claude", program, "daily", "--json", "--offline"}, true);
    const QJsonObject totals =
        QJsonDocument::fromJson(QByteArray::fromStdString(child.output)).object()[QLatin1String("totals")].toObject();
    run.wallSeconds = child.wallSeconds;
    run.cpuSeconds = child.cpuSeconds;
    run.peakMegabytes = child.peakMegabytes;
    run.ok = child.exitedZero && !totals.isEmpty();
    const auto figure = [&](const char* key) { return qint64(totals[QLatin1String(key)].toDouble()); };
    const qint64 read = figure("cacheReadTokens"), write = figure("cacheCreationTokens");
    Totals claude{figure("inputTokens") + read + write, figure("outputTokens"), figure("totalTokens"), read, write, -1};
    run.answer.insert(QStringLiteral("claude"), claude.toJson());
    return run;
}

// Empty when both agents' totals in `answer` are the generator's.
std::string differences(const std::string& reading, const QJsonObject& answer, const QJsonObject& expected)
{
    for (const char* agent : {"claude", "codex"}) {
        if (reading == "ccusage" && std::strcmp(agent, "codex") == 0)
            continue; // ccusage reads Claude Code's logs only
        const Totals want = Totals::fromJson(expected[QLatin1String(agent)].toObject());
        const Totals got = Totals::fromJson(answer[QLatin1String(agent)].toObject());
        if (!(got == want))
            return reading + " totals of " + agent + " differ from the generator's: "
                 + QJsonDocument(answer[QLatin1String(agent)].toObject()).toJson(QJsonDocument::Compact).toStdString()
                 + " instead of "
                 + QJsonDocument(expected[QLatin1String(agent)].toObject()).toJson(QJsonDocument::Compact).toStdString();
    }
    return {};
}

// The tree, written once per run into a temporary folder of this program's
// own and removed with it; and whether both readings arrive at the
// generator's totals.
struct Tree {
    QTemporaryDir folder;
    std::string path;
    // A Claude Code folder with no logs: what ccusage holds without reading.
    std::string emptyPath;
    std::string error;
    QJsonObject expected;

    Tree()
    {
        if (!folder.isValid()) {
            error = "no temporary folder";
            return;
        }
        path = folder.filePath(QStringLiteral("tree")).toStdString();
        emptyPath = folder.filePath(QStringLiteral("empty")).toStdString();
        if (!QDir().mkpath(folder.filePath(QStringLiteral("empty/claude/projects")))) {
            error = "no empty folder";
            return;
        }
        const std::string generator = readPath("token_log_gen");
        QProcess python;
        python.start(QStringLiteral("python3"), {QString::fromStdString(generator), QString::fromStdString(path)});
        if (generator.empty() || !python.waitForFinished(600000) || python.exitCode() != 0) {
            error = "token_log_gen.py failed: " + python.readAllStandardError().toStdString();
            return;
        }
        const QList<QByteArray> lines = python.readAllStandardOutput().trimmed().split('\n');
        expected = QJsonDocument::fromJson(lines.last()).object();
        for (const char* reading : {"ours", "serial", "scan"}) {
            const ChildRun run = runReading(reading, path);
            if (!run.ok) {
                error = std::string(reading) + " reading failed";
                return;
            }
            error = differences(std::string(reading), run.answer, expected);
            if (!error.empty())
                return;
        }
    }
};

Tree& tree()
{
    static Tree made;
    return made;
}

void measure(benchmark::State& state, const char* reading, const std::string& program = {})
{
    Tree& logs = tree();
    if (!logs.error.empty()) {
        state.SkipWithError(logs.error.c_str());
        return;
    }
    double cpu = 0, peak = 0, wall = 0, added = 0;
    const bool peer = std::strcmp(reading, "ccusage") == 0;
    for (auto _ : state) {
        ChildRun run = peer ? runCcusage(program, logs.path) : runReading(reading, logs.path, program);
        if (peer) {
            // ccusage's own start: the same report of a folder with no logs.
            const ChildRun idle = runCcusage(program, logs.emptyPath);
            run.ok = run.ok && idle.ok;
            run.startMegabytes = idle.peakMegabytes;
        }
        if (!run.ok) {
            state.SkipWithError("the reading failed");
            return;
        }
        if (const std::string wrong = differences(reading, run.answer, logs.expected); !wrong.empty()) {
            state.SkipWithError(wrong.c_str());
            return;
        }
        state.SetIterationTime(run.wallSeconds);
        wall += run.wallSeconds;
        cpu += run.cpuSeconds;
        peak = std::max(peak, run.peakMegabytes);
        added = std::max(added, run.peakMegabytes - run.startMegabytes);
    }
    const double n = double(state.iterations());
    state.counters["wall_s"] = wall / n;
    state.counters["cpu_s"] = cpu / n;
    state.counters["peak_rss_MB"] = peak;
    // The part of the peak the reading itself added to the process (for
    // ccusage, beyond its peak over a folder with no logs).
    state.counters["read_rss_MB"] = added;
    state.counters["tree_MB"] = logs.expected[QLatin1String("bytes")].toDouble() / 1e6;
    state.counters["logs"] = logs.expected[QLatin1String("files")].toDouble();
}

// Five readings a repetition, three repetitions, and besides their mean and
// median the least of the repetitions.
void repeated(benchmark::internal::Benchmark* benchmark)
{
    benchmark->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5)
        ->Repetitions(3)
        ->ComputeStatistics("min", [](const std::vector<double>& values) {
            return *std::min_element(values.begin(), values.end());
        });
}

void BM_TokenTreeOurs(benchmark::State& state) { measure(state, "ours"); }
void BM_TokenTreeOursSerial(benchmark::State& state) { measure(state, "serial"); }
void BM_TokenTreePlainScan(benchmark::State& state) { measure(state, "scan"); }

// Run with --benchmark_enable_random_interleaving=true so that both see the same load.
BENCHMARK(BM_TokenTreeOurs)->Apply(repeated);
BENCHMARK(BM_TokenTreeOursSerial)->Apply(repeated);
BENCHMARK(BM_TokenTreePlainScan)->Apply(repeated);

} // namespace

int main(int argc, char** argv)
{
    // --before=PATH: an earlier build of this benchmark, whose reading is
    // measured beside this one's in the same run (its totals are checked too).
    std::vector<char*> kept;
    takeEarlierBuilds(argc, argv, kept, [](const std::string& before) {
        benchmark::RegisterBenchmark("BM_TokenTreeOursBefore",
                                     [before](benchmark::State& state) { measure(state, "ours", before); })
            ->Apply(repeated);
    });
    // ccusage's daily report of the same tree, in the same run.
    if (const std::string ccusage = ccusageProgram(); !ccusage.empty()) {
        benchmark::RegisterBenchmark("BM_TokenTreeCcusage",
                                     [ccusage](benchmark::State& state) { measure(state, "ccusage", ccusage); })
            ->Apply(repeated);
    } else {
        std::fprintf(stderr, "ccusage not found (set PIERLANE_CCUSAGE or put it on PATH: npm install ccusage); "
                             "BM_TokenTreeCcusage skipped\n");
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
