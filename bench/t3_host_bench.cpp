// Speed of one poll of the agent host's state database, 10,000 threads with
// 1,000,000 turns (100 a thread, indexed by thread as the host keeps them),
// beside the sqlite3 shell running the same statement on the same file with
// `.timer on` (its own "Run Time: real" figure, so the shell's start-up is
// not counted): the poll must be no slower. The same pair on hosts of 3,000,
// 2,500, 1,000, 300, 100 and 30 threads shows where the poll's instruction
// budget still lets it list its threads: ordering the threads costs about 28
// virtual-machine steps a thread, so the budget of about 100,000 orders some
// 2,600 of them beside the turn counts of the 16 listed; the counters say how
// many rows it listed and whether it counted the host as unavailable.

#include "AgentHostDatabase.h"

#include "agents/T3AgentActivityReader.h"
#include "platform/linux/SqliteReadOnlyDatabases.h"

#include <QByteArray>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

#include <string>

#include <benchmark/benchmark.h>

using namespace pierlane;

namespace {

const char* const hostDatabaseRows = R"(BEGIN;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i<49)
  INSERT INTO projection_projects SELECT 'p'||i, 'project '||i FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i<@THREADS@-1)
  INSERT INTO projection_threads SELECT 't'||i, 'p'||(i%50), 't'||i||'-99', i%97=0, 0,
    CASE WHEN i%211=0 THEN '2026-02-01T00:00:00Z' END, NULL,
    printf('2026-03-01T%02d:%02d:%02dZ', (i/3600)%24, (i/60)%60, i%60) FROM n;
INSERT INTO projection_thread_sessions SELECT thread_id,
  CASE WHEN rowid%2=0 THEN 'codex' ELSE 'claudeAgent' END, 'session-'||rowid,
  CASE WHEN rowid%13=0 THEN 'running' ELSE 'ready' END, '2026-03-01T10:00:00Z' FROM projection_threads;
INSERT INTO provider_session_runtime SELECT thread_id, '2026-03-01T11:59:30Z' FROM projection_threads;
WITH RECURSIVE m(j) AS (SELECT 0 UNION ALL SELECT j+1 FROM m WHERE j<@THREADS@*100-1)
  INSERT INTO projection_turns SELECT 't'||(j/100), 't'||(j/100)||'-'||(j%100),
    CASE WHEN j%100=99 AND (j/100)%13=0 THEN 'running' ELSE 'completed' END,
    '2026-03-01T09:00:00Z', CASE WHEN j%100=99 AND (j/100)%13=0 THEN NULL ELSE '2026-03-01T09:30:00Z' END FROM m;
COMMIT;
)";

const AgentHostDatabase& hostDatabase(int threads)
{
    return agentHostDatabase(std::to_string(threads),
                             agentHostScript(hostDatabaseRows).replace("@THREADS@", QByteArray::number(threads)));
}

void BM_HostPoll(benchmark::State& state)
{
    const AgentHostDatabase& database = hostDatabase(int(state.range(0)));
    if (!database.error.isEmpty()) {
        state.SkipWithError(database.error.toStdString().c_str());
        return;
    }
    const T3AgentActivityReader::Environment environment{};
    SqliteReadOnlyDatabases databases;
    qint64 rows = 0;
    qint64 unavailable = 0;
    for (auto _ : state) {
        AgentActivitySnapshotResult result = T3AgentActivityReader::read(databases, database.path, environment);
        const auto* snapshot = std::get_if<AgentActivitySnapshot>(&result);
        if (!snapshot) {
            state.SkipWithError("the poll failed");
            return;
        }
        rows = qint64(snapshot->sessions.size());
        unavailable = snapshot->unavailableSources;
        benchmark::DoNotOptimize(result);
    }
    state.counters["rows"] = double(rows);
    state.counters["unavailable"] = double(unavailable);
}
BENCHMARK(BM_HostPoll)
    ->Arg(10'000)
    ->Arg(3000)
    ->Arg(2500)
    ->Arg(1000)
    ->Arg(300)
    ->Arg(100)
    ->Arg(30)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_Sqlite3ShellSameStatement(benchmark::State& state)
{
    const AgentHostDatabase& database = hostDatabase(int(state.range(0)));
    if (!database.error.isEmpty()) {
        state.SkipWithError(database.error.toStdString().c_str());
        return;
    }
    static const QRegularExpression runTime(QStringLiteral(R"(Run Time: real ([0-9.]+))"));
    const QByteArray input = QByteArray(".timer on\n") + T3AgentActivityReader::threadsStatement() + ";\n";
    qint64 rows = 0;
    for (auto _ : state) {
        QProcess shell;
        shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), QStringLiteral("-readonly"), database.path});
        shell.write(input);
        shell.closeWriteChannel();
        if (!shell.waitForFinished(600'000) || shell.exitCode() != 0) {
            state.SkipWithError("the sqlite3 shell failed");
            return;
        }
        const QString out = QString::fromLocal8Bit(shell.readAllStandardOutput());
        const QRegularExpressionMatch match = runTime.match(out);
        if (!match.hasMatch()) {
            state.SkipWithError("the sqlite3 shell gave no run time");
            return;
        }
        rows = out.count(QLatin1Char('\n')) - 1;
        state.SetIterationTime(match.captured(1).toDouble());
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_Sqlite3ShellSameStatement)
    ->Arg(10'000)
    ->Arg(3000)
    ->Arg(2500)
    ->Arg(1000)
    ->Arg(300)
    ->Arg(100)
    ->Arg(30)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
