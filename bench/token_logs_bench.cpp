// A whole tree of agent session logs read to its end, as a user with some
// weeks of Codex and Claude Code work has them: 97 Claude Code transcripts
// and 40 Codex rollouts, about 320 MB, written once per run by
// token_log_gen.py into a temporary folder of this program's own.
//
// The readings of the same tree, each in a child process of its own so that
// its wall time, processor time and peak resident memory are its own alone
// (the figures a user's process monitor would show):
//   ours     the discovery of recent logs, then every log read to its end
//            with the largest byte budget (2 MiB) on a bounded pool (one
//            thread per core, at most four, one live reader per thread),
//            and the per-agent summary;
//   serial   the same with one reader per log, all polled in turn on one
//            thread until none is catching up;
//   scan     a plain single-threaded simdjson scan that sums the usage keys
//            of every line with the same mapping, the floor of what reading
//            these logs costs on one core;
//   ccusage  the peer, `ccusage daily --json --offline` over the Claude Code
//            logs (npm; found through PIERLANE_CCUSAGE or on PATH, skipped
//            with a message where it cannot be had).
// Before anything is timed, each reading must arrive at the token totals
// the generator wrote; a difference fails the benchmark.
//
// Run it also on two cores: taskset -c 6,7 bench_token_logs

#include "agents/TokenUsageAnalytics.h"
#include "agents/TokenUsageDiscovery.h"
#include "agents/TokenUsageLogReader.h"
#include "agents/TokenUsagePooledRead.h"
#include "EarlierBuild.h"
#include "MeasuredChild.h"

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <simdjson.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <unordered_set>
#include <variant>
#include <vector>

#include <benchmark/benchmark.h>


using namespace pierlane;

namespace {

const char* const childFlag = "--read-token-tree";

// Token totals of one agent, as the summary reports them; an absent optional
// figure is -1.
struct Totals {
    qint64 input = 0, output = 0, total = 0, cachedInput = -1, cacheWrite = -1, reasoningOutput = -1;

    QJsonObject toJson() const
    {
        return {{"input", input},           {"output", output},         {"total", total},
                {"cachedInput", cachedInput}, {"cacheWrite", cacheWrite}, {"reasoningOutput", reasoningOutput}};
    }
    static Totals fromJson(const QJsonObject& object)
    {
        const auto figure = [&](const char* key) { return object.contains(QLatin1String(key)) ? qint64(object[QLatin1String(key)].toDouble()) : -1; };
        return {figure("input"), figure("output"), figure("total"), figure("cachedInput"), figure("cacheWrite"),
                figure("reasoningOutput")};
    }
    friend bool operator==(const Totals&, const Totals&) = default;
};

Totals totalsOf(const std::optional<TokenUsageCounts>& counts)
{
    if (!counts)
        return {};
    return {counts->input,
            counts->output,
            counts->total,
            counts->cachedInput.value_or(-1),
            counts->cacheWrite.value_or(-1),
            counts->reasoningOutput.value_or(-1)};
}

std::vector<std::filesystem::path> logsUnder(const std::filesystem::path& root)
{
    std::vector<std::filesystem::path> logs;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_regular_file() && it->path().extension() == ".jsonl")
            logs.push_back(it->path());
    }
    std::sort(logs.begin(), logs.end());
    return logs;
}

// --- the two readings, run in the child -----------------------------------

QJsonObject readOurs(const std::filesystem::path& tree, bool pooled)
{
    const QString home = QString::fromStdString(tree.string());
    const QHash<QString, QString> environment{{QStringLiteral("CODEX_HOME"), home + QStringLiteral("/codex")},
                                              {QStringLiteral("CLAUDE_CONFIG_DIR"), home + QStringLiteral("/claude")}};
    // What the service runs before it reads: the search for recent logs.
    const TokenUsageDiscovery discovery(home, environment, TokenUsageDiscovery::maximumFileLimit,
                                        TokenUsageDiscovery::maximumEntryLimit);
    const std::optional<TokenUsageDiscoveryResult> found = discovery.scan();
    // Then every log of the tree, not only the 16 newest per agent the
    // service follows: the whole tree is what is compared.
    std::vector<TokenUsageSource> sources;
    for (const TokenUsageProvider provider : {TokenUsageProvider::codex, TokenUsageProvider::claude}) {
        const char* folder = provider == TokenUsageProvider::codex ? "codex" : "claude";
        for (const std::filesystem::path& log : logsUnder(tree / folder))
            sources.push_back({QUrl::fromLocalFile(QString::fromStdString(log.string())), TokenUsageSource::Kind::file,
                               provider});
    }
    TokenUsagePooledRead read;
    read.maximumMessages = 4096;
    // PIERLANE_TOKEN_POOL_THREADS: a smaller pool, to see what each thread costs.
    if (const char* threads = std::getenv("PIERLANE_TOKEN_POOL_THREADS"))
        read.threads = std::atoi(threads);
    const std::vector<TokenUsageLogResult> results =
        pooled ? read.run(sources).value_or(std::vector<TokenUsageLogResult>{}) : read.runInTurn(sources);
    QJsonObject out;
    for (const TokenUsageProvider provider : {TokenUsageProvider::codex, TokenUsageProvider::claude}) {
        const TokenUsageAppSummary summary = TokenUsageAnalytics::summarize(provider, results, true, false, false);
        QJsonObject agent = totalsOf(summary.snapshot.counts).toJson();
        agent.insert(QStringLiteral("sessions"), summary.snapshot.sessionCount.value_or(-1));
        agent.insert(QStringLiteral("unreadable"), summary.unreadableFiles);
        agent.insert(QStringLiteral("limited"), summary.snapshot.limited);
        out.insert(QLatin1String(provider == TokenUsageProvider::codex ? "codex" : "claude"), agent);
    }
    out.insert(QStringLiteral("discovered"), found ? qint64(found->sources.size()) : -1);
    out.insert(QStringLiteral("threads"), pooled ? read.threadsFor(sources.size()) : 1);
    return out;
}

// The plain scan: every line parsed once, the usage keys summed with the
// same mapping as the log parser (Claude Code messages once per message id,
// Codex the last cumulative totals of each rollout).
class PlainScan {
public:
    QJsonObject run(const std::filesystem::path& tree)
    {
        for (const std::filesystem::path& log : logsUnder(tree / "claude"))
            scanFile(log, true);
        for (const std::filesystem::path& log : logsUnder(tree / "codex")) {
            m_last.reset();
            scanFile(log, false);
            if (m_last) {
                m_codex.input += m_last->input;
                m_codex.output += m_last->output;
                m_codex.total += m_last->total;
                m_codex.cachedInput += m_last->cachedInput;
                m_codex.reasoningOutput += m_last->reasoningOutput;
            }
        }
        m_codex.cacheWrite = -1;
        return {{"claude", m_claude.toJson()}, {"codex", m_codex.toJson()}};
    }

private:
    void scanFile(const std::filesystem::path& path, bool claude)
    {
        FILE* file = std::fopen(path.c_str(), "rb");
        if (!file)
            return;
        std::vector<char> chunk(1 << 20);
        std::string line;
        size_t got = 0;
        while ((got = std::fread(chunk.data(), 1, chunk.size(), file)) > 0) {
            const char* at = chunk.data();
            const char* end = at + got;
            while (at < end) {
                const char* feed = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)));
                line.append(at, feed ? feed : end);
                if (!feed)
                    break;
                if (!line.empty())
                    scanLine(line, claude);
                line.clear();
                at = feed + 1;
            }
        }
        std::fclose(file);
    }

    static qint64 number(simdjson::ondemand::object& usage, std::string_view key)
    {
        int64_t value = 0;
        return usage.find_field_unordered(key).get_int64().get(value) ? -1 : value;
    }

    void scanLine(std::string& line, bool claude)
    {
        const size_t length = line.size();
        line.append(simdjson::SIMDJSON_PADDING, ' ');
        simdjson::ondemand::document document;
        const bool parsed = !m_parser.iterate(simdjson::padded_string_view(line.data(), length, line.size()))
                                 .get(document);
        std::string_view type;
        if (parsed && !document.find_field_unordered("type").get_string().get(type))
            claude ? claudeLine(document, type) : codexLine(document, type);
        line.resize(length);
    }

    void claudeLine(simdjson::ondemand::document& document, std::string_view type)
    {
        if (type != "assistant")
            return;
        bool sidechain = false;
        if (!document.find_field_unordered("isSidechain").get_bool().get(sidechain) && sidechain)
            return;
        simdjson::ondemand::object message;
        std::string_view id;
        simdjson::ondemand::object usage;
        if (document.find_field_unordered("message").get_object().get(message)
            || message.find_field_unordered("id").get_string().get(id)
            || message.find_field_unordered("usage").get_object().get(usage))
            return;
        if (!m_seen.insert(std::string(id)).second)
            return;
        const qint64 input = number(usage, "input_tokens"), output = number(usage, "output_tokens");
        const qint64 read = number(usage, "cache_read_input_tokens");
        const qint64 write = number(usage, "cache_creation_input_tokens");
        m_claude.input += input + std::max<qint64>(read, 0) + std::max<qint64>(write, 0);
        m_claude.output += output;
        m_claude.total += input + std::max<qint64>(read, 0) + std::max<qint64>(write, 0) + output;
        m_claude.cachedInput = (m_claude.cachedInput < 0 ? 0 : m_claude.cachedInput) + read;
        m_claude.cacheWrite = (m_claude.cacheWrite < 0 ? 0 : m_claude.cacheWrite) + write;
    }

    void codexLine(simdjson::ondemand::document& document, std::string_view type)
    {
        if (type != "event_msg")
            return;
        simdjson::ondemand::object payload;
        std::string_view kind;
        simdjson::ondemand::object info;
        simdjson::ondemand::object usage;
        if (document.find_field_unordered("payload").get_object().get(payload)
            || payload.find_field_unordered("type").get_string().get(kind) || kind != "token_count"
            || payload.find_field_unordered("info").get_object().get(info)
            || info.find_field_unordered("total_token_usage").get_object().get(usage))
            return;
        Totals last;
        last.input = number(usage, "input_tokens");
        last.cachedInput = number(usage, "cached_input_tokens");
        last.output = number(usage, "output_tokens");
        last.reasoningOutput = number(usage, "reasoning_output_tokens");
        last.total = number(usage, "total_tokens");
        m_last = last;
    }

    simdjson::ondemand::parser m_parser;
    std::unordered_set<std::string> m_seen;
    Totals m_claude{0, 0, 0, -1, -1, -1};
    Totals m_codex{0, 0, 0, 0, 0, 0};
    std::optional<Totals> m_last;
};

// A figure of /proc/self/status in kilobytes ("VmRSS", "VmHWM").
qint64 statusKilobytes(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(QByteArray(key) + ':'))
            return line.mid(qsizetype(std::strlen(key)) + 1).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

int runChild(const std::string& reading, const std::filesystem::path& tree)
{
    // What the process holds before it reads: the program and its libraries.
    const qint64 before = statusKilobytes("VmRSS");
    QJsonObject out = reading == "scan" ? PlainScan().run(tree) : readOurs(tree, reading == "ours");
    out.insert(QStringLiteral("startKilobytes"), before);
    const QByteArray text = QJsonDocument(out).toJson(QJsonDocument::Compact);
    std::fwrite(text.data(), 1, size_t(text.size()), stdout);
    std::fputc('\n', stdout);
    return 0;
}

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

// `program` is this benchmark, or an earlier build of it (--before=PATH).
ChildRun runReading(const std::string& reading, const std::string& tree, std::string program = {})
{
    ChildRun run;
    if (program.empty())
        program = ownExecutable();
    // The program's full path: runMeasuredChild looks a bare name up on PATH.
    const MeasuredChild child = runMeasuredChild({program, childFlag, reading, tree});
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
    std::string error;
    QJsonObject expected;

    Tree()
    {
        if (!folder.isValid()) {
            error = "no temporary folder";
            return;
        }
        path = folder.filePath(QStringLiteral("tree")).toStdString();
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
    for (auto _ : state) {
        const ChildRun run = std::strcmp(reading, "ccusage") == 0 ? runCcusage(program, logs.path)
                                                                   : runReading(reading, logs.path, program);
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
    // The part of the peak the reading itself added to the process.
    state.counters["read_rss_MB"] = added;
    state.counters["tree_MB"] = logs.expected[QLatin1String("bytes")].toDouble() / 1e6;
    state.counters["logs"] = logs.expected[QLatin1String("files")].toDouble();
}

void BM_TokenTreeOurs(benchmark::State& state) { measure(state, "ours"); }
void BM_TokenTreeOursSerial(benchmark::State& state) { measure(state, "serial"); }
void BM_TokenTreePlainScan(benchmark::State& state) { measure(state, "scan"); }

// Run with --benchmark_enable_random_interleaving=true so that both see the same load.
BENCHMARK(BM_TokenTreeOurs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);
BENCHMARK(BM_TokenTreeOursSerial)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);
BENCHMARK(BM_TokenTreePlainScan)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], childFlag) == 0)
        return runChild(argv[2], argv[3]);
    // --before=PATH: an earlier build of this benchmark, whose reading is
    // measured beside this one's in the same run (its totals are checked too).
    std::vector<char*> kept;
    takeEarlierBuilds(argc, argv, kept, [](const std::string& before) {
        benchmark::RegisterBenchmark("BM_TokenTreeOursBefore",
                                     [before](benchmark::State& state) { measure(state, "ours", before); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5)
            ->Repetitions(3);
    });
    // ccusage's daily report of the same tree, in the same run.
    if (const std::string ccusage = ccusageProgram(); !ccusage.empty()) {
        benchmark::RegisterBenchmark("BM_TokenTreeCcusage",
                                     [ccusage](benchmark::State& state) { measure(state, "ccusage", ccusage); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5)
            ->Repetitions(3);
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
