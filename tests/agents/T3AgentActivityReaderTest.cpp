/*
 * Checks a reader that turns an agent host's SQLite state database into an activity snapshot, by
 * writing small databases into temporary folders and comparing what comes back. The SQL comes from
 * HostThread records or from recursive queries, is loaded through runSqlite, and is read either
 * directly with T3AgentActivityReader::read or through poll, whose answer arrives by way of the Qt
 * event loop. Rows are dated relative to hostReadAt and the reader's clock is made to return that
 * same moment, so ages do not depend on the real time. The reader's thread statement is also run
 * in the sqlite3 shell against a plain one-pass join. The tests need that shell, Linux's /proc and
 * a QCoreApplication.
 */
#include "agents/T3AgentActivityReader.h"

#include "agents/AgentHostTestDatabase.h"
#include "platform/linux/SqliteReadOnlyDatabases.h"
#include "support/AgentHostSchema.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace pierlane;
using namespace pierlane::agentHostTest;

namespace {

// The fixed "now" of the tests. The age limits are checked to the second, for example 89 s against
// 90 s, which would be unreliable with the real clock.
const QDateTime hostReadAt = QDateTime::fromString(QStringLiteral("2026-03-01T12:00:00.000Z"), Qt::ISODateWithMs);

// The host's time text of a moment this many seconds from the read.
QString hostTime(qint64 secondsFromRead)
{
    // Qt::ISODate leaves out the milliseconds: hostTime(-90) is 2026-03-01T11:58:30Z. A test that
    // needs a fraction of a second has to write its text out by hand. A positive number gives a
    // moment after the read.
    return hostReadAt.addSecs(secondsFromRead).toString(Qt::ISODate);
}

// The host's database is read through SQLite, as the application's module does.
SqliteReadOnlyDatabases hostDatabases;

std::shared_ptr<ReadOnlyDatabases> sharedHostDatabases()
{
    // A reader object shares ownership of its databases, so the polling tests give it an instance
    // of its own instead of the file-wide hostDatabases that the direct reads use.
    return std::make_shared<SqliteReadOnlyDatabases>();
}

T3AgentActivityReader::Environment hostEnvironment(bool local = true)
{
    // Initializes the members by position: the clock, the test for a local volume and the clock of
    // the work done. The last is left empty, and the tests of the time budget set it themselves.
    // Reordering the members of Environment would break this line.
    return {[] { return hostReadAt; }, [local](int) { return local; }, {}};
}

AgentActivitySnapshot hostSnapshot(const AgentActivitySnapshotResult& result)
{
    // The result holds either a snapshot or a failure, so a failed read is reported here once, for
    // the callers that expect a snapshot.
    if (const auto* snapshot = std::get_if<AgentActivitySnapshot>(&result))
        return *snapshot;
    // ADD_FAILURE marks the test as failed but does not leave it. The caller goes on with an empty
    // snapshot, which is why tests that index into the sessions assert their number first.
    ADD_FAILURE() << "the read failed";
    return {};
}

AgentActivitySnapshot readHost(const QString& path, T3AgentActivityReader::Environment environment = hostEnvironment())
{
    // Reads on the calling thread, without a cancel flag. A cancelled read would count as a test
    // failure here, so the cancellation test calls read itself and compares the raw result.
    return hostSnapshot(T3AgentActivityReader::read(hostDatabases, path, environment));
}

// Makes an SQL literal: an absent value becomes NULL without quotes, which is different from an
// empty text, written as ''. A quote inside the text is doubled, so it's becomes 'it''s' and
// cannot end the literal early.
QString sqlValue(const std::optional<QString>& text)
{
    if (!text)
        return QStringLiteral("NULL");
    QString quoted = *text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// The rows of a query through the sqlite3 shell, one line each, every value
// quoted as SQL so that its type shows (text, number, NULL).
QByteArray queryRows(const QString& database, const QByteArray& statement)
{
    QProcess shell;
    // The shell stops at the first error because of -bail, and the exit code checked below then
    // tells of it. With -readonly a query cannot alter the database that the next query is
    // compared on.
    shell.start(QStringLiteral("sqlite3"),
                {QStringLiteral("-batch"), QStringLiteral("-bail"), QStringLiteral("-readonly"), database});
    if (!shell.waitForStarted()) {
        ADD_FAILURE() << "sqlite3 is not installed";
        return {};
    }
    // The mode has to be set before the statement runs. The statement is passed without its
    // semicolon, which is added here.
    shell.write(".mode quote\n" + statement + ";\n");
    // The shell reads its input until the end. Without closing the channel it would wait for more
    // statements, and waitForFinished would run into its 60 seconds.
    shell.closeWriteChannel();
    if (!shell.waitForFinished(60'000) || shell.exitCode() != 0) {
        ADD_FAILURE() << shell.readAllStandardError().toStdString();
        return {};
    }
    return shell.readAllStandardOutput();
}

// Creates the tables that the INSERT statements below fill by position. A column added to or moved
// in agentHostSchema therefore needs the same change in threadRows and in the scripts that use
// this schema.
const QString hostSchema = QString::fromLatin1(pierlane::testsupport::agentHostSchema);

// One thread of the host with its session, latest turn and project.
struct HostThread {
    // The one field without a useful default. A thread with just an identifier is already one the
    // reader lists: neither deleted nor archived, of a provider it accepts, with an idle session
    // and no turn.
    QString id;
    std::optional<QString> provider = QStringLiteral("codex");
    std::optional<QString> sessionID{};
    std::optional<QString> sessionStatus = QStringLiteral("idle");
    std::optional<QString> sessionUpdatedAt{};
    std::optional<QString> turnState{}; // absent: the thread has no latest turn
    // Both turn times reach the database only together with a turnState, because threadRows writes
    // no turn row without one.
    std::optional<QString> turnStartedAt{};
    std::optional<QString> turnCompletedAt{};
    qint64 approvals = 0;
    qint64 inputs = 0;
    std::optional<QString> lastSeen{};
    // Decides whether the thread has a project: without a title, threadRows writes no project row
    // and leaves the thread's project NULL.
    std::optional<QString> title{};
    // An hour before the read. Threads that keep this default tie in the order by update time, so
    // tests about order set their own.
    QString updatedAt = QStringLiteral("2026-03-01T11:00:00Z");
    bool deleted = false;
    bool archived = false;
};

// Builds the INSERT statements of one thread, with keys derived from its identifier: thread "a"
// gets project "a-project" and latest turn "a-latest". Two threads of one database must therefore
// differ in their identifiers.
QString threadRows(const HostThread& t)
{
    QString sql;
    const std::optional<QString> project =
        t.title ? std::optional<QString>(t.id + QStringLiteral("-project")) : std::nullopt;
    const std::optional<QString> latest =
        t.turnState ? std::optional<QString>(t.id + QStringLiteral("-latest")) : std::nullopt;
    if (project)
        sql += QStringLiteral("INSERT INTO projection_projects VALUES(%1, %2);\n")
                   .arg(sqlValue(project), sqlValue(t.title));
    // Each arg call fills the lowest-numbered places still open: three texts go to %1 to %3, the
    // two counts to %4 and %5, the last three texts to %6 to %8. The order of the calls thus sets
    // the columns, and an identifier must not contain a percent sign followed by a digit, which a
    // later call would take for a place.
    sql += QStringLiteral("INSERT INTO projection_threads VALUES(%1, %2, %3, %4, %5, %6, %7, %8);\n")
               .arg(sqlValue(t.id), sqlValue(project), sqlValue(latest))
               .arg(t.approvals)
               .arg(t.inputs)
               .arg(t.deleted ? QStringLiteral("'2026-02-01T00:00:00Z'") : QStringLiteral("NULL"),
                    t.archived ? QStringLiteral("'2026-02-01T00:00:00Z'") : QStringLiteral("NULL"),
                    sqlValue(t.updatedAt));
    // The session row is written for every HostThread, even if its optional fields are NULL.
    // Threads without a session row are made in mixedHostScript instead, since the reader joins
    // sessions as a requirement.
    sql += QStringLiteral("INSERT INTO projection_thread_sessions VALUES(%1, %2, %3, %4, %5);\n")
               .arg(sqlValue(t.id), sqlValue(t.provider), sqlValue(t.sessionID), sqlValue(t.sessionStatus),
                    sqlValue(t.sessionUpdatedAt));
    if (latest)
        sql += QStringLiteral("INSERT INTO projection_turns VALUES(%1, %2, %3, %4, %5);\n")
                   .arg(sqlValue(t.id), sqlValue(latest), sqlValue(t.turnState), sqlValue(t.turnStartedAt),
                        sqlValue(t.turnCompletedAt));
    // No row at all stands for a thread whose runtime was never seen, not a row with a NULL time.
    if (t.lastSeen)
        sql += QStringLiteral("INSERT INTO provider_session_runtime VALUES(%1, %2);\n")
                   .arg(sqlValue(t.id), sqlValue(t.lastSeen));
    return sql;
}

void makeHostDatabase(const QString& path, const std::vector<HostThread>& threads, const QString& extra = {},
                      const QString& journalMode = QStringLiteral("DELETE"))
{
    // The journal mode comes first, before the tables are created. WAL is recorded in the database
    // file and so still holds when the reader opens it, while DELETE is the usual rollback
    // journal.
    QString script = QStringLiteral("PRAGMA journal_mode=%1;\n").arg(journalMode) + hostSchema;
    for (const HostThread& t : threads)
        script += threadRows(t);
    // The extra statements run last, so they can refer to the rows of the threads or add turns to
    // them.
    script += extra;
    runSqlite(path, script);
}

QStringList hostIDs(const AgentActivitySnapshot& snapshot)
{
    QStringList ids;
    for (const AgentActivitySession& s : snapshot.sessions)
        ids << s.id;
    return ids;
}

// Names everything in the folder, hidden entries included and sorted, so that two lists taken at
// different moments can be compared directly. A journal, log or shared-memory file left beside the
// database would show up as a difference.
QStringList folderEntries(const QString& path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

std::vector<HostThread> numberedThreads(int count)
{
    std::vector<HostThread> threads;
    for (int i = 0; i < count; ++i) {
        HostThread t;
        // Pads the number to two digits: 7 gives thread-07, while 123 stays thread-123. Tests that
        // cut the number out of an identifier at a fixed place use at most 20 threads.
        t.id = QStringLiteral("thread-%1").arg(i, 2, 10, QLatin1Char('0'));
        // Newer threads first: thread-00 is the most recently updated.
        t.updatedAt = hostTime(-60 - i);
        threads.push_back(t);
    }
    return threads;
}

// The thread list as one pass over the joined tables: it counts the turns of
// every thread before the cut to 17. The reader's statement must give
// exactly its rows, in its order, with the same columns (its texts cut to
// 257 characters, the project's key in place of its title).
const char* const onePassThreadsStatement =
    "SELECT substr(t.thread_id,1,257), substr(s.provider_name,1,257), substr(s.provider_session_id,1,257),\n"
    "  substr(s.status,1,257), substr(u.state,1,257), t.pending_approval_count, t.pending_user_input_count,\n"
    "  substr(r.last_seen_at,1,257), p.project_id,\n"
    "  (SELECT count(*) FROM projection_turns x WHERE x.thread_id=t.thread_id AND x.started_at IS NOT NULL),\n"
    "  (SELECT count(*) FROM projection_turns x WHERE x.thread_id=t.thread_id AND x.state='completed'),\n"
    "  substr(coalesce(u.completed_at,u.started_at,s.updated_at),1,257)\n"
    "FROM projection_threads t\n"
    "JOIN projection_thread_sessions s ON s.thread_id=t.thread_id\n"
    "LEFT JOIN projection_turns u ON u.thread_id=t.thread_id AND u.turn_id=t.latest_turn_id\n"
    "LEFT JOIN provider_session_runtime r ON r.thread_id=t.thread_id\n"
    "LEFT JOIN projection_projects p ON p.project_id=t.project_id\n"
    "WHERE t.deleted_at IS NULL AND t.archived_at IS NULL\n"
    "  AND s.provider_name IN ('codex','claudeAgent')\n"
    "ORDER BY (t.pending_approval_count+t.pending_user_input_count>0) DESC,\n"
    "  (s.status='running') DESC, t.updated_at DESC\n"
    "LIMIT 17";

// A host of `threads` threads of `turns` turns each, indexed by thread as the
// host keeps them, made in one transaction. Thread n0 is the oldest and waits
// for an approval, the session of n1 runs, the others were updated one second
// apart, the newest last. Each thread's first turn was interrupted, the
// others completed; every turn started.
QString manyThreadsScript(int threads, int turns)
{
    // Turn number j belongs to thread j/turns and is its turn j%turns: with 250 turns each, j=251
    // is turn 1 of n1. The latest turn has the highest number, so with two or more turns it is a
    // completed one, even for n1 whose session runs. The expression i=0 yields 1 for n0 alone, its
    // one waiting approval. Update times count seconds from midnight, so n61 has 00:01:01.
    return QString(hostSchema
                   + QStringLiteral(
                "CREATE INDEX projection_turns_by_thread ON projection_turns(thread_id, turn_id);\n"
                "BEGIN;\n"
                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i<@THREADS@-1)\n"
                "  INSERT INTO projection_threads SELECT 'n'||i, NULL, 'n'||i||'-'||(@TURNS@-1), i=0, 0, NULL, NULL,\n"
                "    printf('2026-03-01T%02d:%02d:%02dZ', i/3600, (i/60)%60, i%60) FROM n;\n"
                "INSERT INTO projection_thread_sessions SELECT thread_id, 'codex', 'session-'||thread_id,\n"
                "  CASE WHEN thread_id='n1' THEN 'running' ELSE 'idle' END, NULL FROM projection_threads;\n"
                "WITH RECURSIVE m(j) AS (SELECT 0 UNION ALL SELECT j+1 FROM m WHERE j<@THREADS@*@TURNS@-1)\n"
                "  INSERT INTO projection_turns SELECT 'n'||(j/@TURNS@), 'n'||(j/@TURNS@)||'-'||(j%@TURNS@),\n"
                "    CASE WHEN j%@TURNS@=0 THEN 'interrupted' ELSE 'completed' END, '2026-03-01T08:00:00Z', NULL\n"
                "  FROM m;\n"
                "COMMIT;\n"))
        .replace(QStringLiteral("@THREADS@"), QString::number(threads))
        .replace(QStringLiteral("@TURNS@"), QString::number(turns));
}

// Integers of the host's rows in an order other than the threads' own: k*step
// modulo count walks every integer below count once when the two share no
// factor.
const QString scrambledNumbers = QStringLiteral(
    "WITH RECURSIVE n(k) AS (SELECT 0 UNION ALL SELECT k+1 FROM n WHERE k<@COUNT@-1),\n"
    "  s(i) AS (SELECT (k*@STEP@)%@COUNT@ FROM n)\n");

QString scrambled(int count, int step)
{
    // Works on a copy, since replace changes the string it is called on. The result is just the
    // opening WITH clause and must be followed directly by a statement that selects from s. With
    // count 25 and step 7 the numbers begin 0, 7, 14, 21, 3.
    return QString(scrambledNumbers)
        .replace(QStringLiteral("@COUNT@"), QString::number(count))
        .replace(QStringLiteral("@STEP@"), QString::number(step));
}

// Waiting, running and recent threads among deleted and archived ones, other
// providers, threads without a session or with a latest turn that is missing,
// many times shared by several threads, and rows stored out of the threads'
// order.
QString mixedHostScript()
{
    // Each property hangs on another divisor of i, so that they meet in many combinations. Thread
    // h46 waits (46%23=0), has provider codex and names project p10, which has no row because
    // projects end at p9. Thread h26 points to a latest turn that does not exist. Otherwise the
    // latest turn is number i%9, the last one inserted for that thread. Update minutes are
    // (i*7)%40, so h1 and h41 share a time.
    return hostSchema
        + QStringLiteral("CREATE INDEX projection_turns_by_thread ON projection_turns(thread_id, turn_id);\n"
                         "BEGIN;\n")
        + scrambled(300, 37)
        + QStringLiteral(
            "INSERT INTO projection_threads SELECT 'h'||i, 'p'||(i%12),\n"
            "  CASE WHEN i%13=0 THEN 'missing' ELSE 'h'||i||'-'||(i%9) END,\n"
            "  CASE WHEN i%23=0 THEN 1 WHEN i%41=0 THEN -1 ELSE 0 END, CASE WHEN i%31=0 THEN 2 ELSE 0 END,\n"
            "  CASE WHEN i%17=0 THEN '2026-02-01T00:00:00Z' END, CASE WHEN i%19=0 THEN '2026-02-01T00:00:00Z' END,\n"
            "  printf('2026-03-01T10:%02d:00Z', (i*7)%40) FROM s;\n"
            "INSERT INTO projection_thread_sessions SELECT 'h'||i,\n"
            "  CASE WHEN i%5=0 THEN 'gemini' WHEN i%7=0 THEN 'Codex' WHEN i%2=0 THEN 'codex' ELSE 'claudeAgent' END,\n"
            "  CASE WHEN i%3=0 THEN NULL ELSE 'session-'||i END,\n"
            "  CASE WHEN i%6=0 THEN 'running' WHEN i%11=0 THEN NULL ELSE 'idle' END,\n"
            "  printf('2026-03-01T09:%02d:00Z', i%60)\n"
            "FROM (SELECT CAST(substr(thread_id, 2) AS INTEGER) AS i FROM projection_threads) WHERE i%29<>0;\n"
            "WITH RECURSIVE m(j) AS (SELECT 0 UNION ALL SELECT j+1 FROM m WHERE j<8)\n"
            "  INSERT INTO projection_turns SELECT 'h'||i, 'h'||i||'-'||j,\n"
            "    CASE (i+j)%4 WHEN 0 THEN 'completed' WHEN 1 THEN 'running' WHEN 2 THEN 'interrupted'\n"
            "      ELSE 'completed' END,\n"
            "    CASE WHEN (i+j)%5=0 THEN NULL ELSE '2026-03-01T08:00:00Z' END,\n"
            "    CASE WHEN (i+j)%3=0 THEN '2026-03-01T08:30:00Z' END\n"
            "  FROM (SELECT CAST(substr(thread_id, 2) AS INTEGER) AS i FROM projection_threads), m WHERE j<=i%9;\n"
            "INSERT INTO provider_session_runtime SELECT thread_id, printf('2026-03-01T11:59:%02dZ', i%60)\n"
            "FROM (SELECT thread_id, CAST(substr(thread_id, 2) AS INTEGER) AS i FROM projection_threads)\n"
            "WHERE i%3=0;\n"
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i<9)\n"
            "  INSERT INTO projection_projects SELECT 'p'||i, 'project '||i FROM n;\n"
            "COMMIT;\n");
}

// Threads that tie on every key of the order: all updated at one time, six
// waiting, eight with a running session, stored out of their order.
QString tiedHostScript()
{
    // Waiting are e0, e11, e22, e33, e44 and e55; running are the eight multiples of 8, of which
    // e0 already waits. These 13 threads come first, and the last four of the 17 rows are taken
    // from 47 threads equal in every key. Which four depends just on how ties fall, and the
    // reader's statement has to break them as the one-pass join does.
    return hostSchema + QStringLiteral("BEGIN;\n") + scrambled(60, 7)
        + QStringLiteral(
            "INSERT INTO projection_threads SELECT 'e'||i, NULL, NULL, i%11=0, 0, NULL, NULL,\n"
            "  '2026-03-01T10:00:00Z' FROM s;\n"
            "INSERT INTO projection_thread_sessions SELECT thread_id, 'claudeAgent', 'session-'||thread_id,\n"
            "  CASE WHEN CAST(substr(thread_id, 2) AS INTEGER)%8=0 THEN 'running' ELSE 'idle' END, NULL\n"
            "FROM projection_threads;\n"
            "COMMIT;\n");
}

// A schema without keys, where a thread can have several sessions, runtime
// rows, latest-turn rows and projects, and even two rows of its own; counts
// that are NULL, and update times that are NULL, numbers or texts.
QString duplicatedHostScript()
{
    // Without keys the joins multiply rows. Thread d0 has two sessions, one runtime row, two rows
    // for its latest turn and two projects named p0, so it yields 2*1*2*2 = 8 rows that the
    // reader's statement has to repeat. In projection_threads updated_at has no type, so numbers
    // stay numbers; SQLite sorts NULL below numbers and numbers below texts. A NULL count makes
    // the sum NULL, which comes after both true and false in a descending order.
    return QStringLiteral(
               "CREATE TABLE projection_projects(project_id TEXT, title TEXT);\n"
               "CREATE TABLE projection_threads(thread_id TEXT, project_id TEXT, latest_turn_id TEXT,\n"
               "  pending_approval_count INTEGER, pending_user_input_count INTEGER,\n"
               "  deleted_at TEXT, archived_at TEXT, updated_at);\n"
               "CREATE TABLE projection_thread_sessions(thread_id TEXT, provider_name TEXT,\n"
               "  provider_session_id TEXT, status TEXT, updated_at TEXT);\n"
               "CREATE TABLE projection_turns(thread_id TEXT, turn_id TEXT, state TEXT, started_at TEXT,\n"
               "  completed_at TEXT);\n"
               "CREATE TABLE provider_session_runtime(thread_id TEXT, last_seen_at TEXT);\n"
               "BEGIN;\n")
        + scrambled(25, 7)
        + QStringLiteral(
            "INSERT INTO projection_threads SELECT 'd'||i, 'p'||(i%3), 'd'||i||'-0',\n"
            "  CASE WHEN i%6=0 THEN NULL WHEN i%7=0 THEN 1 ELSE 0 END, CASE WHEN i%8=0 THEN NULL ELSE 0 END,\n"
            "  NULL, NULL,\n"
            "  CASE i%5 WHEN 0 THEN NULL WHEN 1 THEN i*1000 ELSE printf('2026-03-01T10:%02d:00Z', i%4) END\n"
            "FROM s;\n"
            "INSERT INTO projection_threads VALUES('d3', 'p1', 'd3-0', 0, 0, NULL, NULL, '2026-03-01T11:00:00Z');\n"
            "INSERT INTO projection_thread_sessions SELECT 'd'||i,\n"
            "  CASE WHEN i%2=0 THEN 'codex' ELSE 'claudeAgent' END, 'session-'||i,\n"
            "  CASE WHEN i%4=0 THEN 'running' ELSE 'idle' END, '2026-03-01T09:00:00Z'\n"
            "FROM (SELECT DISTINCT CAST(substr(thread_id, 2) AS INTEGER) AS i FROM projection_threads);\n"
            "INSERT INTO projection_thread_sessions SELECT thread_id, 'claudeAgent', 'second-'||thread_id, 'idle',\n"
            "  '2026-03-01T09:30:00Z' FROM projection_threads WHERE CAST(substr(thread_id, 2) AS INTEGER)%5=0;\n"
            "WITH RECURSIVE c(k) AS (SELECT 0 UNION ALL SELECT k+1 FROM c WHERE k<2)\n"
            "  INSERT INTO provider_session_runtime SELECT thread_id, printf('2026-03-01T11:59:%02dZ', k)\n"
            "  FROM (SELECT DISTINCT thread_id FROM projection_threads), c\n"
            "  WHERE k<=CAST(substr(thread_id, 2) AS INTEGER)%3;\n"
            "INSERT INTO projection_turns SELECT DISTINCT thread_id, latest_turn_id, 'completed',\n"
            "  '2026-03-01T08:00:00Z', '2026-03-01T08:10:00Z' FROM projection_threads;\n"
            "INSERT INTO projection_turns SELECT DISTINCT thread_id, latest_turn_id, 'running',\n"
            "  '2026-03-01T08:20:00Z', NULL FROM projection_threads WHERE CAST(substr(thread_id, 2) AS INTEGER)%4=0;\n"
            "INSERT INTO projection_projects VALUES('p0', 'first'), ('p0', 'second'), ('p1', 'one');\n"
            "COMMIT;\n");
}

// Tables clustered by their keys instead of by row number, so that a scan
// meets the threads in the order of their identifiers; update times shared
// by three threads each.
QString clusteredHostScript()
{
    // A WITHOUT ROWID table has no rowid column, so a statement that named it could not be
    // prepared here. Six threads wait (multiples of 9) and eleven more have a running session
    // (multiples of 4 other than w00 and w36), which together fill the 17 rows. Project p3 has no
    // row, so every fourth thread lacks its project.
    return QStringLiteral(
        "CREATE TABLE projection_projects(project_id TEXT PRIMARY KEY, title TEXT) WITHOUT ROWID;\n"
        "CREATE TABLE projection_threads(thread_id TEXT PRIMARY KEY, project_id TEXT, latest_turn_id TEXT,\n"
        "  pending_approval_count INTEGER NOT NULL DEFAULT 0, pending_user_input_count INTEGER NOT NULL DEFAULT 0,\n"
        "  deleted_at TEXT, archived_at TEXT, updated_at TEXT) WITHOUT ROWID;\n"
        "CREATE TABLE projection_thread_sessions(thread_id TEXT PRIMARY KEY, provider_name TEXT,\n"
        "  provider_session_id TEXT, status TEXT, updated_at TEXT) WITHOUT ROWID;\n"
        "CREATE TABLE projection_turns(thread_id TEXT, turn_id TEXT, state TEXT, started_at TEXT,\n"
        "  completed_at TEXT, PRIMARY KEY(thread_id, turn_id)) WITHOUT ROWID;\n"
        "CREATE TABLE provider_session_runtime(thread_id TEXT PRIMARY KEY, last_seen_at TEXT) WITHOUT ROWID;\n"
        "BEGIN;\n"
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i<49)\n"
        "  INSERT INTO projection_threads SELECT printf('w%02d', i), 'p'||(i%4), printf('w%02d-1', i),\n"
        "    i%9=0, 0, NULL, NULL, printf('2026-03-01T10:%02d:00Z', i/3) FROM n;\n"
        "INSERT INTO projection_thread_sessions SELECT thread_id, 'codex', NULL,\n"
        "  CASE WHEN CAST(substr(thread_id, 2) AS INTEGER)%4=0 THEN 'running' ELSE 'idle' END,\n"
        "  '2026-03-01T09:00:00Z' FROM projection_threads;\n"
        "WITH RECURSIVE m(j) AS (SELECT 0 UNION ALL SELECT j+1 FROM m WHERE j<1)\n"
        "  INSERT INTO projection_turns SELECT thread_id, thread_id||'-'||j, CASE WHEN j=0 THEN 'completed'\n"
        "    ELSE 'running' END, '2026-03-01T08:00:00Z', NULL FROM projection_threads, m;\n"
        "INSERT INTO provider_session_runtime SELECT thread_id, '2026-03-01T11:59:30Z' FROM projection_threads;\n"
        "INSERT INTO projection_projects VALUES('p0', 'zero'), ('p1', 'one'), ('p2', 'two');\n"
        "COMMIT;\n");
}

} // namespace

TEST(T3AgentActivityReader, ReadsTheHostsStateDatabaseInTheHomeFolder)
{
    // Compares just the text of the path. The home folder does not have to exist, since nothing is
    // opened here.
    EXPECT_EQ(T3AgentActivityReader::databasePath(QStringLiteral("/home/someone")),
              QStringLiteral("/home/someone/.t3/userdata/state.sqlite"));
}

TEST(T3AgentActivityReader, MapsEachThreadToOneSessionRow)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString path = home.filePath(QStringLiteral("state.sqlite"));
    HostThread t;
    t.id = QStringLiteral("0197-thread");
    t.provider = QStringLiteral("claudeAgent");
    t.sessionID = QStringLiteral("claude-session-1");
    t.sessionStatus = QStringLiteral("ready");
    t.turnState = QStringLiteral("completed");
    t.turnStartedAt = hostTime(-600);
    // Written out with its milliseconds, because hostTime would drop them. The expected
    // lastEventAt below holds the same 250 ms, so a reader that cut times to whole seconds would
    // fail.
    t.turnCompletedAt = QStringLiteral("2026-03-01T11:50:00.250Z");
    t.title = QStringLiteral("pierlane");
    // Three turns started (the latest among them), two completed, one never
    // started.
    const QString turns = QStringLiteral(
        "INSERT INTO projection_turns VALUES('0197-thread', 'a', 'completed', '2026-03-01T10:00:00Z', NULL);\n"
        "INSERT INTO projection_turns VALUES('0197-thread', 'b', 'interrupted', '2026-03-01T10:30:00Z', NULL);\n"
        "INSERT INTO projection_turns VALUES('0197-thread', 'c', 'pending', NULL, NULL);\n");
    // threadRows already writes the latest turn, completed and started, and these three rows are
    // added to it: started are the latest, a and b; completed are the latest and a. A turn thus
    // counts as started by its start time, and as completed by its state.
    makeHostDatabase(path, {t}, turns);

    AgentActivitySession expected;
    // The prefix sets the row's identifier apart from the bare thread identifier in the database;
    // the agent's own session identifier goes into a separate field.
    expected.id = QStringLiteral("t3:0197-thread");
    expected.provider = TokenUsageProvider::claude;
    expected.sessionID = QStringLiteral("claude-session-1");
    expected.projectName = QStringLiteral("pierlane");
    expected.appName = QStringLiteral("T3 Code");
    expected.status = AgentActivityStatus::finished;
    expected.lastEvent = QStringLiteral("t3_projection");
    expected.lastEventAt = QDateTime::fromString(QStringLiteral("2026-03-01T11:50:00.250Z"), Qt::ISODateWithMs);
    expected.checkedAt = hostReadAt;
    expected.startedTurns = 3;
    expected.completedTurns = 2;

    const AgentActivitySnapshot snapshot = readHost(path);
    ASSERT_EQ(snapshot.sessions.size(), 1u);
    EXPECT_EQ(snapshot.sessions.front(), expected);
    EXPECT_EQ(snapshot.checkedAt, hostReadAt);
    EXPECT_FALSE(snapshot.discoveryLimited);
    EXPECT_EQ(snapshot.unavailableSources, 0);
}

TEST(T3AgentActivityReader, TellsTheStatusOfAThreadFromItsCountsTurnAndSession)
{
    struct Case {
        const char* name;
        qint64 approvals, inputs;
        std::optional<QString> turnState, sessionStatus, lastSeen;
        AgentActivityStatus status;
    };
    const std::optional<QString> none;
    const QString running = QStringLiteral("running");
    // The cases fix an order of precedence. A positive count of approvals or inputs wins over
    // everything else. Then the state of the latest turn decides, compared with its exact letters.
    // The session's status matters for a pending turn, or as an error when the turn tells nothing.
    // A turn counts as running if it was last seen less than 90 s ago and at most 60 s ahead of
    // the read; outside that range, or without a readable time, it is stale.
    const std::vector<Case> cases{
        {"an approval waits whatever the turn", 1, 0, QStringLiteral("completed"), running, hostTime(-1),
         AgentActivityStatus::waiting},
        {"a question waits", 0, 2, running, running, hostTime(-1), AgentActivityStatus::waiting},
        {"negative counts never wait", -1, -3, QStringLiteral("completed"), QStringLiteral("idle"), none,
         AgentActivityStatus::finished},
        {"seen 89 s ago runs", 0, 0, running, running, hostTime(-89), AgentActivityStatus::running},
        {"seen 90 s ago is stale", 0, 0, running, running, hostTime(-90), AgentActivityStatus::stale},
        {"seen 60 s ahead runs", 0, 0, running, running, hostTime(60), AgentActivityStatus::running},
        {"seen 61 s ahead is stale", 0, 0, running, running, hostTime(61), AgentActivityStatus::stale},
        {"never seen is stale", 0, 0, running, running, none, AgentActivityStatus::stale},
        {"seen at an unreadable time is stale", 0, 0, running, running, QStringLiteral("yesterday"),
         AgentActivityStatus::stale},
        {"a pending turn of a running session runs", 0, 0, QStringLiteral("pending"), running, hostTime(-5),
         AgentActivityStatus::running},
        {"a pending turn of an idle session is stale", 0, 0, QStringLiteral("pending"), QStringLiteral("idle"),
         hostTime(-5), AgentActivityStatus::stale},
        {"a pending turn without a session status is stale", 0, 0, QStringLiteral("pending"), none, hostTime(-5),
         AgentActivityStatus::stale},
        {"a completed turn", 0, 0, QStringLiteral("completed"), running, hostTime(-5), AgentActivityStatus::finished},
        {"an interrupted turn", 0, 0, QStringLiteral("interrupted"), QStringLiteral("error"), none,
         AgentActivityStatus::interrupted},
        {"a failed turn", 0, 0, QStringLiteral("error"), QStringLiteral("idle"), none, AgentActivityStatus::error},
        {"no turn, a failed session", 0, 0, none, QStringLiteral("error"), none, AgentActivityStatus::error},
        {"no turn, no session status", 0, 0, none, none, none, AgentActivityStatus::unknown},
        {"no turn, a running session", 0, 0, none, running, hostTime(-1), AgentActivityStatus::unknown},
        {"a turn state in other letters", 0, 0, QStringLiteral("Running"), running, hostTime(-1),
         AgentActivityStatus::unknown},
        {"an unknown turn state of a failed session", 0, 0, QStringLiteral("paused"), QStringLiteral("error"), none,
         AgentActivityStatus::error},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString path = home.filePath(QStringLiteral("state.sqlite"));
        HostThread t;
        t.id = QStringLiteral("thread");
        t.approvals = c.approvals;
        t.inputs = c.inputs;
        t.turnState = c.turnState;
        // Set for each case, but without effect where turnState is absent, since no turn row is
        // written then.
        t.turnStartedAt = hostTime(-300);
        t.sessionStatus = c.sessionStatus;
        t.lastSeen = c.lastSeen;
        makeHostDatabase(path, {t});
        const AgentActivitySnapshot snapshot = readHost(path);
        // A fatal check that leaves the whole test, not just this case: front() on an empty list
        // would be undefined behaviour.
        ASSERT_EQ(snapshot.sessions.size(), 1u);
        EXPECT_EQ(rawValue(snapshot.sessions.front().status), rawValue(c.status));
    }
}

TEST(T3AgentActivityReader, DatesARunningThreadAtTheReadAndOthersAtTheirLatestTurn)
{
    struct Case {
        const char* name;
        std::optional<QString> turnState, turnStartedAt, turnCompletedAt, sessionUpdatedAt;
        std::optional<QDateTime> lastEventAt;
    };
    const std::optional<QString> none;
    const auto at = [](qint64 seconds) { return std::optional<QDateTime>(hostReadAt.addSecs(seconds)); };
    // Outside a running turn the first time that is present counts, in the order completion,
    // start, session update. Present is not the same as readable: "last tuesday" leaves the row
    // without a time and does not fall back to the session's update 100 s before the read.
    const std::vector<Case> cases{
        {"a running turn", QStringLiteral("running"), hostTime(-300), none, hostTime(-400), hostReadAt},
        {"a completed turn: its completion", QStringLiteral("completed"), hostTime(-300), hostTime(-200),
         hostTime(-100), at(-200)},
        {"a turn not completed: its start", QStringLiteral("interrupted"), hostTime(-300), none, hostTime(-100),
         at(-300)},
        {"a turn without times: the session's update", QStringLiteral("error"), none, none, hostTime(-100), at(-100)},
        {"no turn: the session's update", none, none, none, hostTime(-100), at(-100)},
        {"no time at all", none, none, none, none, std::nullopt},
        {"an unreadable time", QStringLiteral("completed"), none, QStringLiteral("last tuesday"), hostTime(-100),
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString path = home.filePath(QStringLiteral("state.sqlite"));
        HostThread t;
        t.id = QStringLiteral("thread");
        // A running session seen one second ago keeps the running turn from being stale, so that
        // case is really about a running thread. The other cases take their time from the turn or
        // session fields and show that these two values do not change it.
        t.sessionStatus = QStringLiteral("running");
        t.lastSeen = hostTime(-1);
        t.turnState = c.turnState;
        t.turnStartedAt = c.turnStartedAt;
        t.turnCompletedAt = c.turnCompletedAt;
        t.sessionUpdatedAt = c.sessionUpdatedAt;
        makeHostDatabase(path, {t});
        const AgentActivitySnapshot snapshot = readHost(path);
        ASSERT_EQ(snapshot.sessions.size(), 1u);
        EXPECT_EQ(snapshot.sessions.front().lastEventAt, c.lastEventAt);
    }
}

TEST(T3AgentActivityReader, TextsLongerThan256BytesAreAbsentAndARowWithoutItsThreadIsLeftOut)
{
    struct Case {
        const char* name;
        std::function<void(HostThread&)> change;
        QStringList ids;
        std::optional<QString> projectName;
        std::optional<QString> sessionID;
    };
    const QString title256(256, QLatin1Char('p'));
    // The limit is in bytes of UTF-8, not in letters: 150 letters of two bytes are 300 bytes,
    // though a cut to 257 characters in SQL would pass them whole. A long title or session
    // identifier costs just that field, while a thread identifier that is too long costs the row,
    // as nothing would be left to name it by.
    const std::vector<Case> cases{
        {"a title of 256 bytes is kept", [&](HostThread& t) { t.title = title256; }, {"t3:other", "t3:thread"},
         title256, QStringLiteral("session")},
        {"a title of 300 bytes is absent", [](HostThread& t) { t.title = QString(300, QLatin1Char('p')); },
         {"t3:other", "t3:thread"}, std::nullopt, QStringLiteral("session")},
        {"a title of 150 two-byte letters is absent", [](HostThread& t) { t.title = QString(150, QChar(0x00E9)); },
         {"t3:other", "t3:thread"}, std::nullopt, QStringLiteral("session")},
        {"a title longer than any value the read loads is absent",
         [](HostThread& t) { t.title = QString(200'000, QLatin1Char('p')); }, {"t3:other", "t3:thread"},
         std::nullopt, QStringLiteral("session")},
        {"a session identifier of 300 bytes is absent",
         [](HostThread& t) { t.sessionID = QString(300, QLatin1Char('s')); }, {"t3:other", "t3:thread"},
         std::nullopt, std::nullopt},
        {"a thread identifier of 300 bytes leaves the row out",
         [](HostThread& t) { t.id = QString(300, QLatin1Char('t')); }, {"t3:other"}, std::nullopt, std::nullopt},
        {"a provider of other agents leaves the row out", [](HostThread& t) { t.provider = QStringLiteral("gemini"); },
         {"t3:other"}, std::nullopt, std::nullopt},
        {"a provider in other letters leaves the row out", [](HostThread& t) { t.provider = QStringLiteral("Codex"); },
         {"t3:other"}, std::nullopt, std::nullopt},
        {"a deleted thread is left out", [](HostThread& t) { t.deleted = true; }, {"t3:other"}, std::nullopt,
         std::nullopt},
        {"an archived thread is left out", [](HostThread& t) { t.archived = true; }, {"t3:other"}, std::nullopt,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString path = home.filePath(QStringLiteral("state.sqlite"));
        HostThread t;
        t.id = QStringLiteral("thread");
        t.sessionID = QStringLiteral("session");
        t.updatedAt = hostTime(-100);
        // Has to come after the defaults above, since a case may overwrite any of them, the
        // identifier included.
        c.change(t);
        HostThread other;
        other.id = QStringLiteral("other");
        // The second thread is 90 s newer, so it comes first in the list and the changed thread,
        // if listed, is at index 1. It also shows that leaving out one row does not harm the
        // others.
        other.updatedAt = hostTime(-10);
        makeHostDatabase(path, {t, other});
        const AgentActivitySnapshot snapshot = readHost(path);
        EXPECT_EQ(hostIDs(snapshot), c.ids);
        // Where the changed thread is left out there is no second row to look at, and the case's
        // projectName and sessionID are not compared.
        if (snapshot.sessions.size() == 2) {
            EXPECT_EQ(snapshot.sessions[1].projectName, c.projectName);
            EXPECT_EQ(snapshot.sessions[1].sessionID, c.sessionID);
        }
        // A row left out or a text dropped is an ordinary result, not a source that could not be
        // read.
        EXPECT_EQ(snapshot.unavailableSources, 0);
    }
}

TEST(T3AgentActivityReader, ListsWaitingThenRunningThenRecentThreadsAndAtMost16)
{
    struct Case {
        const char* name;
        int threads;
        size_t rows;
        bool limited;
    };
    // The boundary lies between 16 and 17 threads. A full list of 16 is not limited; it takes a
    // 17th thread to show that something was cut off. An empty database still counts as checked.
    const Case cases[] = {
        {"20 threads", 20, 16, true},
        {"17 threads", 17, 16, true},
        {"16 threads", 16, 16, false},
        {"1 thread", 1, 1, false},
        {"no thread", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString path = home.filePath(QStringLiteral("state.sqlite"));
        makeHostDatabase(path, numberedThreads(c.threads));
        const AgentActivitySnapshot snapshot = readHost(path);
        EXPECT_EQ(snapshot.sessions.size(), c.rows);
        EXPECT_EQ(snapshot.discoveryLimited, c.limited);
        EXPECT_EQ(snapshot.checkedAt, hostReadAt);
        EXPECT_EQ(snapshot.unavailableSources, 0);
        // Without rows there is no front or back to look at. Otherwise the list has to start at
        // the newest thread and end at number rows-1, thread-15 for 16 rows, so the cut drops the
        // oldest ones.
        if (c.rows > 0) {
            EXPECT_EQ(snapshot.sessions.front().id, QStringLiteral("t3:thread-00"));
            EXPECT_EQ(snapshot.sessions.back().id,
                      QStringLiteral("t3:thread-%1").arg(c.rows - 1, 2, 10, QLatin1Char('0')));
        }
    }

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString path = home.filePath(QStringLiteral("state.sqlite"));
    // Six threads, fewer than the limit, so the order can be seen without a cut. Thread 04 comes
    // before 05 because it is one second newer: waiting for an answer and waiting for an approval
    // rank the same, and time decides within the group.
    std::vector<HostThread> threads = numberedThreads(6);
    threads[5].approvals = 1;                                // oldest, but waits for an approval
    threads[4].inputs = 1;                                   // waits for an answer
    threads[3].sessionStatus = QStringLiteral("running");    // its session runs
    makeHostDatabase(path, threads);
    EXPECT_EQ(hostIDs(readHost(path)), QStringList({"t3:thread-04", "t3:thread-05", "t3:thread-03", "t3:thread-00",
                                                    "t3:thread-01", "t3:thread-02"}));
}

TEST(T3AgentActivityReader, ListsTheSameRowsInTheSameOrderAsAOnePassJoin)
{
    struct Case {
        const char* name;
        std::function<QString()> script;
        qsizetype rows;
    };
    // The row counts are those of the raw statement, which fetches up to 17 rows, one more than a
    // snapshot shows. The extra row is how the reader can tell that more threads exist.
    const std::vector<Case> cases{
        {"a mixed host", mixedHostScript, 17},
        {"threads that tie on every key", tiedHostScript, 17},
        {"several rows of a thread in every table", duplicatedHostScript, 17},
        {"tables clustered by their keys", clusteredHostScript, 17},
        {"1,000 threads of 100 turns", [] { return manyThreadsScript(1000, 100); }, 17},
        {"five threads",
         [] {
             QString script = hostSchema;
             for (const HostThread& t : numberedThreads(5))
                 script += threadRows(t);
             return script;
         },
         5},
        {"no thread", [] { return hostSchema; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString path = home.filePath(QStringLiteral("state.sqlite"));
        runSqlite(path, c.script());
        // The plain join is the reference: slow on many turns, but simple enough to read. Both
        // statements run on the same file in the same shell, so a difference can come just from
        // the statements.
        const QByteArray onePass = queryRows(path, onePassThreadsStatement);
        // The shell prints one line for each row, and none of the values in these scripts holds a
        // line break. The check also keeps two empty outputs from passing as equal where rows are
        // expected.
        EXPECT_EQ(onePass.count('\n'), c.rows);
        // Compares the bytes of the output, so the order of the rows and the type of each value
        // count too: 1 and '1' are different here.
        EXPECT_EQ(queryRows(path, T3AgentActivityReader::threadsStatement()).toStdString(), onePass.toStdString());
    }
}

TEST(T3AgentActivityReader, ListsTheFirst16ThreadsOfAHostWithManyThreadsAndTurns)
{
    struct Case {
        const char* name;
        int threads;
        int turns;
    };
    // The largest host has 100,000 turns. The read has to finish within the reader's own limits,
    // which shows in unavailableSources being 0, so a statement that did much more work for each
    // thread could fail here even if its rows were right.
    const Case cases[] = {
        {"100 threads of 100 turns", 100, 100},
        {"1,000 threads of 100 turns", 1000, 100},
        {"40 threads of 250 turns", 40, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString path = home.filePath(QStringLiteral("state.sqlite"));
        runSqlite(path, manyThreadsScript(c.threads, c.turns));
        // The waiting thread, the running one, then the newest.
        QStringList ids{QStringLiteral("t3:n0"), QStringLiteral("t3:n1")};
        // Goes down from the newest thread until 16 identifiers are collected: for 40 threads that
        // is n39 to n26 after n0 and n1. It relies on every case having at least 16 threads, or it
        // would run past n0 into negative numbers.
        for (int i = c.threads - 1; ids.size() < 16; --i)
            ids << QStringLiteral("t3:n%1").arg(i);
        const AgentActivitySnapshot snapshot = readHost(path);
        EXPECT_EQ(hostIDs(snapshot), ids);
        EXPECT_TRUE(snapshot.discoveryLimited);
        EXPECT_EQ(snapshot.checkedAt, hostReadAt);
        EXPECT_EQ(snapshot.unavailableSources, 0);
        for (const AgentActivitySession& s : snapshot.sessions) {
            SCOPED_TRACE(s.id.toStdString());
            EXPECT_EQ(s.startedTurns, c.turns);
            // One less than the number of turns, because the first turn of each thread was
            // interrupted.
            EXPECT_EQ(s.completedTurns, c.turns - 1);
            // Thread n1 is listed second for its running session, yet its status is finished,
            // since its latest turn completed. The place in the list and the status follow
            // different rules.
            EXPECT_EQ(rawValue(s.status), rawValue(s.id == QStringLiteral("t3:n0") ? AgentActivityStatus::waiting
                                                                                  : AgentActivityStatus::finished));
        }
    }
}

TEST(T3AgentActivityReader, TellsWhatKindOfFileStandsAtThePath)
{
    struct Case {
        const char* name;
        // Makes the host's folder under the home and answers the path to read.
        std::function<QString(const QString& home)> make;
        bool local;
        size_t rows;
        bool checked;
        qint64 unavailable;
    };
    // Makes the folder first, as SQLite creates a database file but not the folders above it. The
    // answer is the path of a complete database with one thread.
    const auto database = [](const QString& folder) {
        QDir().mkpath(folder);
        HostThread t;
        t.id = QStringLiteral("thread");
        makeHostDatabase(folder + QStringLiteral("/state.sqlite"), {t});
        return folder + QStringLiteral("/state.sqlite");
    };
    // Starts from a valid database and then enlarges the file, so that its size is what sets it
    // apart from one that can be read. The added part is a hole, which takes almost no disk space
    // where the file system supports sparse files.
    const auto sparse = [](const QString& home, qint64 size) {
        const QString path = home + QStringLiteral("/state.sqlite");
        HostThread t;
        t.id = QStringLiteral("thread");
        makeHostDatabase(path, {t});
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite) || !file.resize(size))
            ADD_FAILURE() << "cannot make the sparse file";
        return path;
    };
    // The main distinction is between nothing to read and something that cannot be read. A missing
    // file or folder, or a link to nothing, gives 0 unavailable sources, as on a machine without
    // this host. Anything else that stands at the path and is no readable local database counts as
    // 1. In both situations checkedAt stays absent.
    const std::vector<Case> cases{
        {"no database", [](const QString& home) { return home + QStringLiteral("/state.sqlite"); }, true, 0, false, 0},
        {"no host folder",
         [](const QString& home) { return home + QStringLiteral("/.t3/userdata/state.sqlite"); }, true, 0, false, 0},
        {"a database", [&](const QString& home) { return database(home + QStringLiteral("/userdata")); }, true, 1, true,
         0},
        {"a database on a remote volume",
         [&](const QString& home) { return database(home + QStringLiteral("/userdata")); }, false, 0, false, 1},
        {"a database reached through a linked folder",
         [&](const QString& home) {
             // The link is in the folder part of the path, and such a database is read as usual.
             // The next case puts the link at the file's own name, which is refused even though it
             // leads to an equally good database.
             database(home + QStringLiteral("/elsewhere"));
             QFile::link(home + QStringLiteral("/elsewhere"), home + QStringLiteral("/userdata"));
             return home + QStringLiteral("/userdata/state.sqlite");
         },
         true, 1, true, 0},
        {"a link at the database's name",
         [&](const QString& home) {
             const QString real = database(home + QStringLiteral("/elsewhere"));
             QFile::link(real, home + QStringLiteral("/state.sqlite"));
             return home + QStringLiteral("/state.sqlite");
         },
         true, 0, false, 1},
        {"a link to nothing",
         [](const QString& home) {
             QFile::link(home + QStringLiteral("/gone"), home + QStringLiteral("/state.sqlite"));
             return home + QStringLiteral("/state.sqlite");
         },
         true, 0, false, 0},
        {"a folder at the database's name",
         [](const QString& home) {
             QDir().mkpath(home + QStringLiteral("/state.sqlite"));
             return home + QStringLiteral("/state.sqlite");
         },
         true, 0, false, 1},
        {"a FIFO at the database's name",
         [](const QString& home) {
             // Opening a FIFO for reading normally blocks until somebody opens it for writing, and
             // nobody does here. A reader that opened the path without care would hang the test
             // instead of failing it.
             const QString path = home + QStringLiteral("/state.sqlite");
             ::mkfifo(QFile::encodeName(path).constData(), 0600);
             return path;
         },
         true, 0, false, 1},
        {"a sparse file of 1 GiB", [&](const QString& home) { return sparse(home, 1'073'741'824); }, true, 0, false, 1},
        {"a sparse file of 1 GiB and a byte", [&](const QString& home) { return sparse(home, 1'073'741'825); }, true, 0,
         false, 1},
        {"an empty file",
         [](const QString& home) {
             // SQLite takes a file of zero bytes for an empty database and opens it without
             // complaint. The read fails later, when its tables turn out to be missing.
             QFile file(home + QStringLiteral("/state.sqlite"));
             if (!file.open(QIODevice::WriteOnly))
                 ADD_FAILURE() << "cannot make the file";
             return file.fileName();
         },
         true, 0, false, 1},
        {"a file that is no database",
         [](const QString& home) {
             // A run of one repeated byte, so the file lacks the header that SQLite looks for. The
             // length of the write is checked because a short write would make another kind of
             // file than the case describes.
             QFile file(home + QStringLiteral("/state.sqlite"));
             if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(8192, '\x5a')) != 8192)
                 ADD_FAILURE() << "cannot make the file";
             return file.fileName();
         },
         true, 0, false, 1},
        {"a database of another schema",
         [](const QString& home) {
             const QString path = home + QStringLiteral("/state.sqlite");
             // The table's name is right but nearly all its columns are missing, as are the other
             // tables. The reader's statement cannot be prepared, so no read time is set.
             runSqlite(path, QStringLiteral("CREATE TABLE projection_threads(thread_id TEXT);\n"));
             return path;
         },
         true, 0, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString path = c.make(home.path());
        const AgentActivitySnapshot snapshot = readHost(path, hostEnvironment(c.local));
        EXPECT_EQ(snapshot.sessions.size(), c.rows);
        EXPECT_EQ(snapshot.checkedAt.has_value(), c.checked);
        EXPECT_FALSE(snapshot.discoveryLimited);
        // An unreadable source is told by this count inside an ordinary snapshot. It is not a
        // failure of the read, which readHost would have reported.
        EXPECT_EQ(snapshot.unavailableSources, c.unavailable);
    }
}

TEST(T3AgentActivityReader, AStepThatFailsKeepsTheReadTimeAndCountsTheSourceUnavailable)
{
    struct Case {
        const char* name;
        std::function<void(const QString& path)> make;
    };
    // Both cases get past opening the file and preparing the statement, and fail while rows are
    // being fetched. That is why a read time is present here, unlike for the files that cannot be
    // opened or prepared. The steps return nothing, because the fatal checks of the test library
    // can be used just in functions without a result; they leave the step, not the loop below.
    const std::vector<Case> cases{
        {"pages damaged after the schema",
         [](const QString& path) {
             // Enough threads for their tables to take many pages.
             std::vector<HostThread> threads = numberedThreads(400);
             // The titles alone come to 400*200 = 80,000 bytes, more than the 16*4096 = 65,536
             // that the file must exceed, so that a good part of it remains to be damaged.
             for (HostThread& t : threads)
                 t.title = QString(200, QLatin1Char('x'));
             makeHostDatabase(path, threads);
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             const qint64 size = file.size();
             ASSERT_GT(size, 16 * 4096);
             ASSERT_TRUE(file.seek(8 * 4096));
             // Overwrites everything after the first 32,768 bytes, which is eight pages if a page
             // has 4,096. The start of the file keeps its header and schema, so preparing the
             // statement succeeds, while the rows behind it are destroyed.
             ASSERT_EQ(file.write(QByteArray(size - 8 * 4096, '\xff')), size - 8 * 4096);
         }},
        {"a read beyond the instruction budget",
         [](const QString& path) {
             // 5,000 threads that pass the filters, all with the same update time. The
             // many-threads test reads 1,000 threads to the end, so it is the larger number of
             // threads to go through and order that uses up the budget here.
             makeHostDatabase(path, {},
                              QStringLiteral("WITH RECURSIVE n(i) AS\n"
                                             "  (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<5000)\n"
                                             "INSERT INTO projection_threads(thread_id, updated_at) SELECT 'b'||i, "
                                             "'2026-03-01T10:00:00Z' FROM n;\n"
                                             "INSERT INTO projection_thread_sessions(thread_id, provider_name, status) "
                                             "SELECT thread_id, 'codex', 'idle' FROM projection_threads;\n"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString path = home.filePath(QStringLiteral("state.sqlite"));
        c.make(path);
        const AgentActivitySnapshot snapshot = readHost(path);
        EXPECT_EQ(snapshot.checkedAt, hostReadAt);
        EXPECT_EQ(snapshot.unavailableSources, 1);
        EXPECT_FALSE(snapshot.discoveryLimited);
    }
}

// The bytes this process has read from files so far.
qint64 bytesReadSoFar()
{
    // Linux counts here what read calls returned to the process, also when the data came from the
    // page cache, so a file written a moment ago is counted as well. The count covers the whole
    // process, which means that nothing else should read much between two calls. Reading this file
    // adds a little itself.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n')) {
        // The line looks like "rchar: 12345". The name with its colon is six characters long, and
        // the rest is trimmed before it is converted. The answer is -1 if the file or the line is
        // missing.
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

TEST(T3AgentActivityReader, AProjectTitleOfManyMegabytesCostsItsThreadsTheirNameAndIsNeverRead)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString path = home.filePath(QStringLiteral("state.sqlite"));
    // Twenty threads, every other one in a project whose title is 8 MiB.
    std::vector<HostThread> threads = numberedThreads(20);
    for (size_t i = 0; i < threads.size(); ++i)
        threads[i].title = QStringLiteral("pierlane");
    // Builds the script by hand instead of through makeHostDatabase, though with the same parts,
    // so that the UPDATE can be joined to it.
    QString script = QStringLiteral("PRAGMA journal_mode=DELETE;\n") + hostSchema;
    for (const HostThread& t : threads)
        script += threadRows(t);
    // Project keys look like thread-07-project. SQL counts characters from 1, so two characters
    // from the 8th are "07", and odd numbers get the long title. The hex text of 4,194,304 zero
    // bytes has 8,388,608 digits, which is 8 MiB, and no title of that size has to pass through
    // the script.
    script += QStringLiteral(
        "UPDATE projection_projects SET title=replace(hex(zeroblob(4194304)),'0','a')\n"
        "  WHERE CAST(substr(project_id, 8, 2) AS INTEGER)%2=1;\n");
    runSqlite(path, script);
    // Makes sure that the long titles were really written. Otherwise the small number of bytes
    // read below would prove nothing.
    ASSERT_GT(QFileInfo(path).size(), 8 * 1024 * 1024);

    // Taken right before the read and again right after it, so that the checks and the making of
    // the database stay out of the difference.
    const qint64 before = bytesReadSoFar();
    ASSERT_GE(before, 0);
    // Starts as true, so the check below passes just if the read itself sets it to false.
    bool overBudget = true;
    const AgentActivitySnapshot snapshot = hostSnapshot(T3AgentActivityReader::read(hostDatabases, path, hostEnvironment(), nullptr,
                                                                                    &overBudget));
    const qint64 read = bytesReadSoFar() - before;

    ASSERT_EQ(snapshot.sessions.size(), 16u);
    EXPECT_TRUE(snapshot.discoveryLimited);
    EXPECT_EQ(snapshot.unavailableSources, 0);
    EXPECT_FALSE(overBudget);
    for (const AgentActivitySession& s : snapshot.sessions) {
        SCOPED_TRACE(s.id.toStdString());
        // In "t3:thread-07" the number begins after ten characters, three of the prefix and seven
        // of "thread-". Odd threads have a title far beyond the limit and so no name, but they
        // stay in the list.
        const int number = s.id.mid(10).toInt();
        EXPECT_EQ(s.projectName, number % 2 == 1 ? std::nullopt : std::optional<QString>(QStringLiteral("pierlane")));
    }
    // Not even one of the long titles' pages: a whole title is 8 MiB.
    EXPECT_LT(read, 1024 * 1024);
}

TEST(T3AgentActivityReader, AReadThatSpendsItsProcessorTimeStopsAndSaysSo)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString path = home.filePath(QStringLiteral("state.sqlite"));
    // Ordering 300 threads takes the progress handler several calls.
    makeHostDatabase(path, numberedThreads(300));
    struct Case {
        const char* name;
        qint64 nanosecondsACall; // what the thread spends between two looks at its clock
        qint64 unavailable;
        bool overBudget;
    };
    // The first clock stands still, so a read can never run out of time by it. The second moves on
    // by 30 ms at each look, so a few calls are enough to exceed the budget without the test
    // having to burn real processor time.
    const Case cases[] = {
        {"no time spent", 0, 0, false},
        {"30 ms between calls", 30'000'000, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        T3AgentActivityReader::Environment environment = hostEnvironment();
        qint64 spent = 0;
        // Returns the running total, as a clock of processor time does, not the time since the
        // last call: 30 ms, 60 ms, 90 ms and so on.
        environment.workNanoseconds = [&spent, &c] { return spent += c.nanosecondsACall; };
        // Begins with the opposite of the expected answer, so a read that left the flag alone
        // would fail in either case.
        bool overBudget = !c.overBudget;
        const AgentActivitySnapshot snapshot =
            hostSnapshot(T3AgentActivityReader::read(hostDatabases, path, environment, nullptr, &overBudget));
        EXPECT_EQ(snapshot.unavailableSources, c.unavailable);
        EXPECT_EQ(overBudget, c.overBudget);
        // Holds for the stopped read too: the clock was asked before the first row was fetched.
        EXPECT_EQ(snapshot.checkedAt, hostReadAt);
        if (!c.overBudget) {
            EXPECT_EQ(snapshot.sessions.size(), 16u);
        }
    }
}

// One poll of `reader`, waited for.
std::optional<AgentActivitySnapshotResult> pollReader(T3AgentActivityReader& reader)
{
    std::optional<AgentActivitySnapshotResult> answer;
    // The answer is delivered on this thread through the event loop, so the local variable needs
    // no lock, but it stays empty until the loop below processes events.
    reader.poll(makeTokenUsageCancelFlag(), [&answer](AgentActivitySnapshotResult result) { answer = std::move(result); });
    // Waits in steps of a millisecond, 3,000 at most, which is about three seconds or more.
    // Without an answer the result is empty, and the caller asserts on it. The second look at the
    // answer avoids a sleep once it is there.
    for (int i = 0; i < 3000 && !answer; ++i) {
        QCoreApplication::processEvents();
        if (!answer)
            QThread::msleep(1);
    }
    return answer;
}

TEST(T3AgentActivityReader, ReadsLessOftenWhileItsReadsRunOverBudget)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString path = home.filePath(QStringLiteral("state.sqlite"));
    makeHostDatabase(path, numberedThreads(300));
    // Every read looks at the volume of the file it opened once; the host
    // runs over budget while `heavy` holds.
    std::atomic<int> reads = 0;
    std::atomic<bool> heavy = true;
    auto spent = std::make_shared<std::atomic<qint64>>(0);
    T3AgentActivityReader::Environment environment = hostEnvironment();
    environment.isLocalVolume = [&reads](int) {
        ++reads;
        return true;
    };
    // While heavy holds, each look at the clock finds 60 ms more spent. Afterwards the total
    // stands still but keeps its large value, so the reader has to measure from the start of a
    // read: by the total alone, the read at poll 71 would still be over budget.
    environment.workNanoseconds = [&heavy, spent] { return *spent += heavy ? 60'000'000 : 0; };
    // One reader serves all 73 polls, because the number of polls to pass over is remembered in
    // it. A new reader would read at its first poll.
    T3AgentActivityReader reader(sharedHostDatabases(), path, environment);

    // Over budget through the poll that reads at 54: one poll passes, then
    // two, four, eight and sixteen, and sixteen again. Within budget from
    // poll 55 on, the next read (71) fits, and so every poll reads again.
    const std::vector<int> readingPolls{1, 3, 6, 11, 20, 37, 54, 71, 72, 73};
    std::vector<int> polled;
    for (int poll = 1; poll <= 73; ++poll) {
        // The change comes while polls are being passed over. It has no effect until the next read
        // is due, since the reader learns how costly the host is just by reading it.
        if (poll == 55)
            heavy = false;
        // pollReader waits for the answer before the count is looked at again, so a higher count
        // belongs to this very poll.
        const int readsBefore = reads;
        const std::optional<AgentActivitySnapshotResult> answer = pollReader(reader);
        ASSERT_TRUE(answer) << poll;
        const AgentActivitySnapshot snapshot = hostSnapshot(*answer);
        const bool readHost = reads > readsBefore;
        if (readHost)
            polled.push_back(poll);
        SCOPED_TRACE(poll);
        // A passed-over poll reports the source as unavailable with no sessions, like a read that
        // was stopped. Just a read within budget gives 0 and the 16 rows.
        EXPECT_EQ(snapshot.unavailableSources, readHost && !heavy ? 0 : 1);
        EXPECT_EQ(snapshot.sessions.size(), readHost && !heavy ? 16u : 0u);
        // A poll that passes says nothing of when it looked.
        EXPECT_EQ(snapshot.checkedAt.has_value(), readHost);
    }
    EXPECT_EQ(polled, readingPolls);
}

TEST(T3AgentActivityReader, ReadsBesideAWritingHostAndNeverChangesItsFolder)
{
    struct Case {
        const char* name;
        QString journalMode;
        // Statements of a transaction the host holds open during the read;
        // empty: the host is not running.
        QString held;
        QStringList ids;
        bool checked;
        qint64 unavailable;
    };
    // These rows belong to a transaction that stays open during the read. If "new" appeared in a
    // snapshot, the reader would have seen data that was not committed.
    const QString insert = QStringLiteral(
        "INSERT INTO projection_threads(thread_id, updated_at) VALUES('new', '2026-03-01T11:59:00Z');\n"
        "INSERT INTO projection_thread_sessions(thread_id, provider_name, status) VALUES('new', 'codex', 'idle');\n");
    // With a rollback journal an exclusive transaction shuts readers out, and the source counts as
    // unavailable. With a write-ahead log a reader goes on beside the writer and sees the last
    // committed state, here the two threads made before the transaction.
    const std::vector<Case> cases{
        {"a closed database with a rollback journal", QStringLiteral("DELETE"), {}, {"t3:thread-00", "t3:thread-01"},
         true, 0},
        {"a database locked by the host's write", QStringLiteral("DELETE"),
         QStringLiteral("BEGIN EXCLUSIVE;\n") + insert, {}, false, 1},
        {"a write-ahead log being written", QStringLiteral("WAL"), QStringLiteral("BEGIN IMMEDIATE;\n") + insert,
         {"t3:thread-00", "t3:thread-01"}, true, 0},
        // Reading would create the host's log and shared-memory index.
        {"a write-ahead-log database of a host that is not running", QStringLiteral("WAL"), {}, {}, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString path = home.filePath(QStringLiteral("state.sqlite"));
        makeHostDatabase(path, numberedThreads(2), {}, c.journalMode);
        // Lives until the end of the case, so the transaction is still open during the read and
        // while the folder is listed again. It is declared after the temporary folder and is
        // therefore ended before the folder is removed.
        std::optional<HeldTransaction> host;
        if (!c.held.isEmpty()) {
            host.emplace(path, c.held);
            ASSERT_TRUE(host->held());
        }
        // Taken after the host's transaction has begun. The journal or log files that the host
        // itself creates are then part of both lists, and a difference can come just from the
        // read.
        const QStringList before = folderEntries(home.path());
        const AgentActivitySnapshot snapshot = readHost(path);
        EXPECT_EQ(folderEntries(home.path()), before);
        EXPECT_EQ(hostIDs(snapshot), c.ids);
        EXPECT_EQ(snapshot.checkedAt.has_value(), c.checked);
        EXPECT_EQ(snapshot.unavailableSources, c.unavailable);
    }
}

TEST(T3AgentActivityReader, StopsWhenToldOnEntryOrBetweenRows)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString path = home.filePath(QStringLiteral("state.sqlite"));
    makeHostDatabase(path, numberedThreads(3));
    struct Case {
        const char* name;
        bool onEntry;
        bool whileReading;
    };
    const Case cases[] = {{"told before the poll", true, false}, {"told once the statement runs", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The direct read takes a plain pointer to the flag, so the flag has to outlive the call.
        // In the first case it is already set when the read begins.
        std::atomic<bool> cancelled = c.onEntry;
        T3AgentActivityReader::Environment environment = hostEnvironment();
        // The read's clock is asked right after the statement is prepared,
        // before the first row.
        environment.now = [&cancelled, &c] {
            if (c.whileReading)
                cancelled = true;
            return hostReadAt;
        };
        // A cancelled read gives a failure and not a snapshot with the rows found so far. The
        // caller can thus tell it from a host with few threads or from an unavailable source.
        EXPECT_EQ(T3AgentActivityReader::read(hostDatabases, path, environment, &cancelled),
                  AgentActivitySnapshotResult(AgentActivityPollFailure::cancellation()));
    }
}

TEST(T3AgentActivityReader, PollsOnAWorkerAndAnswersOnTheCallersThread)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString path = home.filePath(QStringLiteral("state.sqlite"));
    makeHostDatabase(path, numberedThreads(2));
    struct Case {
        const char* name;
        QString path;
        QStringList ids;
        qint64 unavailable;
    };
    const std::vector<Case> cases{
        {"a database", path, {"t3:thread-00", "t3:thread-01"}, 0},
        {"no database", home.filePath(QStringLiteral("missing.sqlite")), {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        T3AgentActivityReader reader(sharedHostDatabases(), c.path, hostEnvironment());
        std::optional<AgentActivitySnapshotResult> answer;
        QThread* answeredOn = nullptr;
        reader.poll(makeTokenUsageCancelFlag(), [&](AgentActivitySnapshotResult result) {
            // Noted inside the callback, as the thread that runs it is the point of the test and
            // can no longer be told afterwards.
            answeredOn = QThread::currentThread();
            answer = std::move(result);
        });
        // The loop has to process events, or the worker's answer would never be delivered to this
        // thread. It gives up after 3,000 steps of 10 ms, about 30 seconds.
        for (int i = 0; i < 3000 && !answer; ++i) {
            QCoreApplication::processEvents();
            if (!answer)
                QThread::msleep(10);
        }
        ASSERT_TRUE(answer);
        // The thread of the QCoreApplication is also the one that runs this test and called poll,
        // so the callback may touch the caller's data without a lock.
        EXPECT_EQ(answeredOn, QCoreApplication::instance()->thread());
        const AgentActivitySnapshot snapshot = hostSnapshot(*answer);
        EXPECT_EQ(hostIDs(snapshot), c.ids);
        // A missing database is answered like any other read, with an empty list and no
        // unavailable source, so polling on a machine without the host raises no alarm.
        EXPECT_EQ(snapshot.unavailableSources, c.unavailable);
    }
}
