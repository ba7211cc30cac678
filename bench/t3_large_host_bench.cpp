// One poll of an agent host's state database of about 200 MB whose two
// projects carry titles of 100 MB each, shared by 40 threads of 10 turns:
// the poll runs in a child process, measured for wall time, processor time
// and peak resident size (the child's resident size before the poll is its
// startKilobytes). A title that long is never shown (the reader shows at most
// 256 bytes), so the poll's cost must not follow it. The same child on a
// database without the long titles is the baseline.
//
// --before=PATH measures an earlier build of this benchmark beside this one,
// on the same databases.

#include "AgentHostDatabase.h"
#include "EarlierBuild.h"
#include "MeasuredChild.h"

#include "agents/T3AgentActivityReader.h"
#include "platform/linux/SqliteReadOnlyDatabases.h"

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

using namespace pierlane;

namespace {

constexpr const char* childFlag = "--poll-once";

// After the host's tables; @TITLE@ is each project's title expression.
const char* const hostDatabaseRows = R"(BEGIN;
INSERT INTO projection_projects VALUES('p0', @TITLE@), ('p1', @TITLE@);
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i<39)
  INSERT INTO projection_threads SELECT 't'||i, 'p'||(i%2), 't'||i||'-9', 0, 0, NULL, NULL,
    printf('2026-03-01T11:%02d:00Z', i) FROM n;
INSERT INTO projection_thread_sessions SELECT thread_id,
  CASE WHEN rowid%2=0 THEN 'codex' ELSE 'claudeAgent' END, 'session-'||rowid, 'ready', '2026-03-01T10:00:00Z'
  FROM projection_threads;
WITH RECURSIVE m(j) AS (SELECT 0 UNION ALL SELECT j+1 FROM m WHERE j<399)
  INSERT INTO projection_turns SELECT 't'||(j/10), 't'||(j/10)||'-'||(j%10), 'completed',
    '2026-03-01T09:00:00Z', '2026-03-01T09:30:00Z' FROM m;
COMMIT;
)";

// A text of 100,000,000 bytes, and a short one.
const char* const longTitle = "replace(hex(zeroblob(50000000)),'0','a')";
const char* const shortTitle = "'pierlane'";

const AgentHostDatabase& hostDatabase(bool longTitles)
{
    return agentHostDatabase(longTitles ? "long titles" : "short titles",
                             agentHostScript(hostDatabaseRows).replace("@TITLE@", longTitles ? longTitle : shortTitle));
}

qint64 residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * 4 : 0;
}

// The child: one poll, its figures as one JSON line.
int runChild(const char* path)
{
    SqliteReadOnlyDatabases databases;
    const qint64 start = residentKilobytes();
    const AgentActivitySnapshotResult result =
        T3AgentActivityReader::read(databases, QString::fromLocal8Bit(path), T3AgentActivityReader::Environment{});
    const auto* snapshot = std::get_if<AgentActivitySnapshot>(&result);
    if (!snapshot)
        return 1;
    QJsonObject answer;
    answer[QLatin1String("rows")] = qint64(snapshot->sessions.size());
    answer[QLatin1String("unavailable")] = snapshot->unavailableSources;
    qint64 named = 0;
    for (const AgentActivitySession& session : snapshot->sessions)
        named += session.projectName ? 1 : 0;
    answer[QLatin1String("named")] = named;
    answer[QLatin1String("startKilobytes")] = start;
    std::printf("%s\n", QJsonDocument(answer).toJson(QJsonDocument::Compact).constData());
    return 0;
}

std::string ownExecutable()
{
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

// `program` is this benchmark, or an earlier build of it (--before=PATH).
void measure(benchmark::State& state, bool longTitles, std::string program = {})
{
    const AgentHostDatabase& database = hostDatabase(longTitles);
    if (!database.error.isEmpty()) {
        state.SkipWithError(database.error.toStdString().c_str());
        return;
    }
    if (program.empty())
        program = ownExecutable();
    double cpu = 0;
    double peak = 0;
    double start = 0;
    QJsonObject answer;
    for (auto _ : state) {
        const MeasuredChild child = runMeasuredChild({program, childFlag, database.path.toStdString()});
        answer = QJsonDocument::fromJson(QByteArray::fromStdString(child.output).trimmed()).object();
        if (!child.exitedZero || answer.isEmpty()) {
            state.SkipWithError("the poll failed");
            return;
        }
        state.SetIterationTime(child.wallSeconds);
        cpu = child.cpuSeconds;
        peak = child.peakMegabytes;
        start = answer[QLatin1String("startKilobytes")].toDouble() / 1024.0;
    }
    state.counters["cpu_s"] = cpu;
    state.counters["peak_MB"] = peak;
    state.counters["start_MB"] = start;
    state.counters["rows"] = answer[QLatin1String("rows")].toDouble();
    state.counters["named"] = answer[QLatin1String("named")].toDouble();
    state.counters["unavailable"] = answer[QLatin1String("unavailable")].toDouble();
}

void BM_LargeTitlesPoll(benchmark::State& state) { measure(state, true); }
void BM_ShortTitlesPoll(benchmark::State& state) { measure(state, false); }

BENCHMARK(BM_LargeTitlesPoll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ShortTitlesPoll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], childFlag) == 0)
        return runChild(argv[2]);
    std::vector<char*> kept;
    takeEarlierBuilds(argc, argv, kept, [](const std::string& before) {
        benchmark::RegisterBenchmark("BM_LargeTitlesPollBefore",
                                     [before](benchmark::State& state) { measure(state, true, before); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
