// Speed of following the agents' session logs for their live state:
// - the first poll of 16 logs of 20 MB each (8 Claude Code transcripts, 8
//   Codex rollouts), which reads each from its last 256 KiB;
// - a warm poll after 4 KiB were appended to each of the 16 logs, which every
//   3-second pass pays: under 2 ms of CPU;
// - the discovery of the newest logs in a tree of 20,000 logs, beside
//   `find <roots> -name '*.jsonl' -printf '%T@ %p\n' | sort -nr | head -16`
//   over the same tree, the figure to stay under (wall time: find runs in
//   child processes).

#include "agents/AgentActivityReader.h"
#include "agents/TokenUsageDiscovery.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/time.h>

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

using namespace pierlane;

namespace {

constexpr int logCount = 16;
constexpr size_t logBytes = 20u << 20;

// About `bytes` of one agent's log: per round a prompt, tool work and a
// finished turn, with long texts as the agents write them.
std::string claudeTranscript(size_t bytes)
{
    std::string log;
    const std::string text(1500, 'x');
    for (int i = 0; log.size() < bytes; ++i) {
        const std::string id = std::to_string(i);
        log += R"({"type":"user","sessionId":"s1","cwd":"/home/u/repo","uuid":"u)" + id
               + R"(","timestamp":"2026-03-01T10:00:00Z","message":{"role":"user","content":")" + text + "\"}}\n";
        log += R"({"type":"assistant","sessionId":"s1","uuid":"a)" + id
               + R"(","timestamp":"2026-03-01T10:00:01Z","message":{"id":"msg_)" + id
               + R"(","content":[{"type":"tool_use","name":"Bash","id":"t)" + id + R"("}]}})" "\n";
        log += R"({"type":"user","sessionId":"s1","timestamp":"2026-03-01T10:00:02Z","toolUseResult":{"stdout":")" + text
               + R"("},"message":{"content":[{"type":"tool_result","tool_use_id":"t)" + id + R"(","content":"ok"}]}})" "\n";
        log += R"({"type":"assistant","sessionId":"s1","timestamp":"2026-03-01T10:00:03Z","message":{"id":"msg_)" + id
               + R"(b","stop_reason":"end_turn","content":[{"type":"text","text":"done"}]}})" "\n";
    }
    return log;
}

std::string codexRollout(size_t bytes)
{
    std::string log = R"({"timestamp":"2026-03-01T09:00:00Z","type":"session_meta","payload":{"id":"0199-ab","cwd":"/home/u/repo","instructions":")"
                      + std::string(20'000, 'i') + "\"}}\n";
    const std::string text(1500, 'r');
    for (int i = 0; log.size() < bytes; ++i) {
        const std::string turn = std::to_string(i);
        log += R"({"timestamp":"2026-03-01T10:00:00Z","type":"event_msg","payload":{"type":"task_started","turn_id":")"
               + turn + "\"}}\n";
        log += R"({"timestamp":"2026-03-01T10:00:01Z","type":"event_msg","payload":{"type":"agent_reasoning","turn_id":")"
               + turn + R"(","text":")" + text + "\"}}\n";
        log += R"({"timestamp":"2026-03-01T10:00:02Z","type":"response_item","payload":{"type":"function_call_output","call_id":"c)"
               + turn + R"(","output":")" + text + "\"}}\n";
        log += R"({"timestamp":"2026-03-01T10:00:03Z","type":"event_msg","payload":{"type":"task_complete","turn_id":")"
               + turn + "\"}}\n";
    }
    return log;
}

// 16 logs of 20 MB in a fresh temporary folder.
struct Logs {
    QTemporaryDir folder;
    std::vector<TokenUsageSource> sources;

    bool write()
    {
        const std::string claude = claudeTranscript(logBytes);
        const std::string codex = codexRollout(logBytes);
        for (int i = 0; i < logCount; ++i) {
            const bool isClaude = i % 2 == 0;
            const QString path = folder.filePath(QStringLiteral("log-%1.jsonl").arg(i));
            QFile file(path);
            const std::string& bytes = isClaude ? claude : codex;
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
                return false;
            sources.push_back({QUrl::fromLocalFile(path), TokenUsageSource::Kind::file,
                               isClaude ? TokenUsageProvider::claude : TokenUsageProvider::codex});
        }
        return true;
    }

    // A reader of these logs that discovers them once.
    AgentActivityReader reader() const
    {
        TokenUsageDiscoveryResult found;
        found.sources = sources;
        return AgentActivityReader(
            logCount, 1e9, [found](const std::atomic<bool>*) -> AgentActivityReader::DiscoveryResult { return found; });
    }
};

void BM_FirstPollOf16LogsOf20MB(benchmark::State& state)
{
    Logs logs;
    if (!logs.write()) {
        state.SkipWithError("cannot write the logs");
        return;
    }
    for (auto _ : state) {
        AgentActivityReader reader = logs.reader();
        benchmark::DoNotOptimize(reader.poll());
    }
}
BENCHMARK(BM_FirstPollOf16LogsOf20MB)->Unit(benchmark::kMillisecond);

void BM_WarmPollWith4KiBAppendedPerLog(benchmark::State& state)
{
    Logs logs;
    if (!logs.write()) {
        state.SkipWithError("cannot write the logs");
        return;
    }
    AgentActivityReader reader = logs.reader();
    // Caught up with every log before the timing starts.
    for (int i = 0; i < 4; ++i)
        reader.poll();
    // 4 KiB of each agent's lines: whole lines, made up with empty ones.
    const auto fourKiB = [](const std::string& lines) {
        std::string more = lines.substr(0, lines.rfind('\n', 4095) + 1);
        more.append(4096 - more.size(), '\n');
        return more;
    };
    const std::string claudeMore = fourKiB(claudeTranscript(8192));
    const std::string codexRounds = codexRollout(40'000);
    const std::string codexMore = fourKiB(codexRounds.substr(codexRounds.find('\n') + 1));
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < logCount; ++i) {
            QFile file(logs.sources[size_t(i)].url.toLocalFile());
            const std::string& more = i % 2 == 0 ? claudeMore : codexMore;
            if (!file.open(QIODevice::Append) || file.write(more.data(), qint64(more.size())) != qint64(more.size()))
                state.SkipWithError("cannot append to the logs");
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(reader.poll());
    }
    state.counters["appended_per_log"] = 4096;
}
BENCHMARK(BM_WarmPollWith4KiBAppendedPerLog)->Unit(benchmark::kMicrosecond);

// 20,000 empty logs: 10,000 Claude Code transcripts in 100 project folders,
// 10,000 Codex rollouts in 10 day folders, each with its own time.
struct Tree {
    QTemporaryDir home;

    bool write()
    {
        int n = 0;
        auto make = [&](const QString& folder, int count) {
            if (!QDir().mkpath(folder))
                return false;
            for (int i = 0; i < count; ++i, ++n) {
                const QString path = folder + QStringLiteral("/s-%1.jsonl").arg(i);
                QFile file(path);
                if (!file.open(QIODevice::WriteOnly))
                    return false;
                file.close();
                const time_t at = 1'772'000'000 + n * 7 % 20'011;
                const struct timeval times[2] = {{at, 0}, {at, 0}};
                if (::utimes(QFile::encodeName(path).constData(), times) != 0)
                    return false;
            }
            return true;
        };
        for (int project = 0; project < 100; ++project) {
            if (!make(home.filePath(QStringLiteral(".claude/projects/p%1").arg(project)), 100))
                return false;
        }
        for (int day = 1; day <= 10; ++day) {
            if (!make(home.filePath(QStringLiteral(".codex/sessions/2026/03/%1").arg(day, 2, 10, QLatin1Char('0'))), 1000))
                return false;
        }
        return true;
    }
};

void BM_DiscoveryOf20000Logs(benchmark::State& state)
{
    Tree tree;
    if (!tree.write()) {
        state.SkipWithError("cannot write the tree");
        return;
    }
    const AgentActivityReader::Discover discover =
        AgentActivityReader::standardDiscovery(tree.home.path(), {}, {});
    for (auto _ : state)
        benchmark::DoNotOptimize(discover(nullptr));
}
BENCHMARK(BM_DiscoveryOf20000Logs)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FindSortHeadOf20000Logs(benchmark::State& state)
{
    Tree tree;
    if (!tree.write()) {
        state.SkipWithError("cannot write the tree");
        return;
    }
    const QStringList roots{tree.home.filePath(QStringLiteral(".codex/sessions")),
                            tree.home.filePath(QStringLiteral(".claude/projects"))};
    for (auto _ : state) {
        QProcess find, sort, head;
        find.setStandardOutputProcess(&sort);
        sort.setStandardOutputProcess(&head);
        find.start(QStringLiteral("find"), roots + QStringList{QStringLiteral("-name"), QStringLiteral("*.jsonl"),
                                                              QStringLiteral("-printf"), QStringLiteral("%T@ %p\\n")});
        sort.start(QStringLiteral("sort"), {QStringLiteral("-nr")});
        head.start(QStringLiteral("head"), {QStringLiteral("-16")});
        find.waitForFinished(-1);
        sort.waitForFinished(-1);
        head.waitForFinished(-1);
        const QByteArray out = head.readAllStandardOutput();
        if (out.count('\n') != 16)
            state.SkipWithError("find | sort | head gave no 16 lines");
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_FindSortHeadOf20000Logs)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
