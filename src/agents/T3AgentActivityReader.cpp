#include "agents/T3AgentActivityReader.h"

#include "agents/AgentActivityEventDecoder.h"
#include "foundation/SerialWorker.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <time.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pierlane {

namespace {

// The threads are filtered, ordered and cut to 17 first, and only those 17
// are joined with their latest turn, runtime and project and have their turns
// counted: counting the turns of every thread before the cut spends the
// instruction budget long before the first row on a host of a few hundred
// threads. The outer query orders by the same keys, so ties keep the order
// the cut gave them, and is cut to 17 again, because a thread with several
// runtime, latest-turn or project rows yields a row for each, as a one-pass
// join does before its cut.
//
// Every text is cut to one byte past the longest the reader takes, so no more
// than that is handed over. The project's title is not read here but by its
// own statement for each listed row (column 8 is the project's key): SQLite
// loads a value whole before any function sees it, so a title longer than
// the values the connection loads is refused there, costing that row its
// name instead of the whole read.
constexpr const char* hostThreadsStatement =
    "WITH listed AS (\n"
    "  SELECT t.thread_id, s.provider_name, s.provider_session_id, s.status,\n"
    "    t.pending_approval_count, t.pending_user_input_count, t.project_id, t.latest_turn_id,\n"
    "    s.updated_at AS session_updated_at,\n"
    "    (t.pending_approval_count+t.pending_user_input_count>0) AS waiting,\n"
    "    (s.status='running') AS running, t.updated_at AS updated\n"
    "  FROM projection_threads t\n"
    "  JOIN projection_thread_sessions s ON s.thread_id=t.thread_id\n"
    "  WHERE t.deleted_at IS NULL AND t.archived_at IS NULL\n"
    "    AND s.provider_name IN ('codex','claudeAgent')\n"
    "  ORDER BY (t.pending_approval_count+t.pending_user_input_count>0) DESC,\n"
    "    (s.status='running') DESC, t.updated_at DESC\n"
    "  LIMIT 17)\n"
    "SELECT substr(c.thread_id,1,257), substr(c.provider_name,1,257), substr(c.provider_session_id,1,257),\n"
    "  substr(c.status,1,257), substr(u.state,1,257), c.pending_approval_count, c.pending_user_input_count,\n"
    "  substr(r.last_seen_at,1,257), p.project_id,\n"
    "  (SELECT count(*) FROM projection_turns x WHERE x.thread_id=c.thread_id AND x.started_at IS NOT NULL),\n"
    "  (SELECT count(*) FROM projection_turns x WHERE x.thread_id=c.thread_id AND x.state='completed'),\n"
    "  substr(coalesce(u.completed_at,u.started_at,c.session_updated_at),1,257)\n"
    "FROM listed c\n"
    "LEFT JOIN projection_turns u ON u.thread_id=c.thread_id AND u.turn_id=c.latest_turn_id\n"
    "LEFT JOIN provider_session_runtime r ON r.thread_id=c.thread_id\n"
    "LEFT JOIN projection_projects p ON p.project_id=c.project_id\n"
    "ORDER BY c.waiting DESC, c.running DESC, c.updated DESC\n"
    "LIMIT 17";

// The title of the project whose key is bound to ?1.
constexpr const char* hostTitleStatement =
    "SELECT substr(title,1,257) FROM projection_projects WHERE project_id=?1 LIMIT 1";

bool hostPollCancelled(const std::atomic<bool>* cancelled)
{
    return cancelled && cancelled->load();
}

AgentActivitySnapshot unavailableHost()
{
    AgentActivitySnapshot snapshot;
    snapshot.unavailableSources = 1;
    return snapshot;
}

// Closes a descriptor when it goes out of scope.
class HostFileDescriptor {
public:
    explicit HostFileDescriptor(int fd)
        : m_fd(fd)
    {
    }
    ~HostFileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    HostFileDescriptor(const HostFileDescriptor&) = delete;
    HostFileDescriptor& operator=(const HostFileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Whether the database keeps its changes in a write-ahead log: the file
// format's read and write versions (header bytes 18 and 19) are 2 then.
bool hostUsesWriteAheadLog(int fd)
{
    std::array<unsigned char, 100> header{};
    const qint64 read = tokenUsageFiles::readAt(fd, reinterpret_cast<char*>(header.data()), header.size(), 0);
    return read == qint64(header.size()) && (header[18] == 2 || header[19] == 2);
}

bool isPlainHostFile(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A read-only connection to a database in write-ahead-log mode creates the
// log and its shared-memory index when they are missing (the host is not
// running), and leaves them behind: such a read would change the host's
// folder, so it is not made.
bool companionFilesPresent(const std::string& path)
{
    return isPlainHostFile(path + "-wal") && isPlainHostFile(path + "-shm");
}

// What one read may still spend: progress calls, and processor time up to a
// deadline on the work clock.
struct HostReadBudget {
    int callsLeft = T3AgentActivityReader::progressCalls;
    std::function<qint64()> work;
    qint64 deadline = 0;
    // Set when the budget stopped the read.
    bool spent = false;
};

// The processor time the calling thread has spent.
qint64 threadWorkNanoseconds()
{
    timespec spent {};
    if (::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent) != 0)
        return 0;
    return qint64(spent.tv_sec) * 1'000'000'000 + spent.tv_nsec;
}

// The interrupt budget of one read: true stops it.
bool spendHostProgress(HostReadBudget& budget)
{
    --budget.callsLeft;
    if (budget.callsLeft <= 0 || budget.work() >= budget.deadline)
        budget.spent = true;
    return budget.spent;
}

std::optional<std::string_view> hostText(DatabaseStatement& statement, int column)
{
    if (statement.isNull(column))
        return std::nullopt;
    if (statement.textBytes(column) > T3AgentActivityReader::maximumTextBytes)
        return std::nullopt;
    const char* text = statement.text(column);
    if (!text)
        return std::nullopt;
    return std::string_view(text);
}

std::optional<QString> hostString(const std::optional<std::string_view>& text)
{
    if (!text)
        return std::nullopt;
    return QString::fromUtf8(text->data(), qsizetype(text->size()));
}

std::optional<QDateTime> hostDate(DatabaseStatement& statement, int column)
{
    const std::optional<std::string_view> text = hostText(statement, column);
    if (!text)
        return std::nullopt;
    return AgentActivityEventDecoder::date(*text);
}

bool hostTurnIsCurrent(const std::optional<std::string_view>& sessionStatus, const std::optional<QDateTime>& lastSeen,
                      const QDateTime& now)
{
    if (sessionStatus != std::string_view("running") || !lastSeen)
        return false;
    const qint64 sinceSeen = lastSeen->msecsTo(now);
    return sinceSeen < T3AgentActivityReader::runningSeenWithinSeconds * 1000
        && -sinceSeen <= T3AgentActivityReader::trustedFutureSeconds * 1000;
}

AgentActivityStatus hostRowStatus(DatabaseStatement& statement, const QDateTime& now)
{
    const std::optional<std::string_view> sessionStatus = hostText(statement, 3);
    const std::optional<std::string_view> turnState = hostText(statement, 4);
    if (statement.integer(5) >= 1 || statement.integer(6) >= 1)
        return AgentActivityStatus::waiting;
    if (turnState == std::string_view("running") || turnState == std::string_view("pending"))
        return hostTurnIsCurrent(sessionStatus.value_or("unknown"), hostDate(statement, 7), now)
            ? AgentActivityStatus::running
            : AgentActivityStatus::stale;
    if (turnState == std::string_view("completed"))
        return AgentActivityStatus::finished;
    if (turnState == std::string_view("interrupted"))
        return AgentActivityStatus::interrupted;
    if (turnState == std::string_view("error"))
        return AgentActivityStatus::error;
    return sessionStatus == std::string_view("error") ? AgentActivityStatus::error : AgentActivityStatus::unknown;
}

// The session of one row, or nothing for a row without its thread or
// provider. Its project name is looked up apart (hostProjectTitle).
std::optional<AgentActivitySession> hostRowSession(DatabaseStatement& statement, const QDateTime& now)
{
    const std::optional<std::string_view> thread = hostText(statement, 0);
    const std::optional<std::string_view> provider = hostText(statement, 1);
    if (!thread || !provider)
        return std::nullopt;
    AgentActivitySession session;
    session.id = QStringLiteral("t3:") + *hostString(thread);
    session.provider = *provider == std::string_view("codex") ? TokenUsageProvider::codex : TokenUsageProvider::claude;
    session.sessionID = hostString(hostText(statement, 2));
    session.appName = QStringLiteral("T3 Code");
    session.status = hostRowStatus(statement, now);
    session.lastEvent = QStringLiteral("t3_projection");
    session.lastEventAt = session.status == AgentActivityStatus::running ? std::optional<QDateTime>(now)
                                                                         : hostDate(statement, 11);
    session.checkedAt = now;
    session.startedTurns = statement.integer(9);
    session.completedTurns = statement.integer(10);
    return session;
}

// The title of the project in column 8 of `row`: absent without a project,
// for a title longer than the reader takes, and for one longer than the
// values the connection loads (SQLite refuses it before reading its pages).
// False when the lookup failed (busy, out of budget, a damaged page).
bool hostProjectTitle(DatabaseStatement& row, DatabaseStatement& title, std::optional<QString>& name)
{
    name.reset();
    if (row.isNull(8))
        return true;
    title.reset();
    if (!title.bindColumn(1, row, 8))
        return false;
    const DatabaseStep step = title.step();
    if (step == DatabaseStep::row)
        name = hostString(hostText(title, 0));
    title.reset();
    return step == DatabaseStep::row || step == DatabaseStep::done || step == DatabaseStep::tooBig;
}

// The statements go before the connection they belong to.
AgentActivitySnapshotResult readHostThreads(ReadOnlyDatabase& db, const T3AgentActivityReader::Environment& environment,
                                            const std::atomic<bool>* cancelled)
{
    const std::unique_ptr<DatabaseStatement> statement = db.prepare(hostThreadsStatement);
    const std::unique_ptr<DatabaseStatement> title = statement ? db.prepare(hostTitleStatement) : nullptr;
    if (!statement || !title)
        return unavailableHost();
    const QDateTime now = environment.now ? environment.now() : QDateTime::currentDateTimeUtc();
    AgentActivitySnapshot snapshot;
    snapshot.checkedAt = now;
    DatabaseStep step = statement->step();
    bool complete = true;
    while (step == DatabaseStep::row) {
        if (hostPollCancelled(cancelled))
            return AgentActivityPollFailure::cancellation();
        if (qsizetype(snapshot.sessions.size()) == T3AgentActivityReader::maximumSessions) {
            snapshot.discoveryLimited = true;
            break;
        }
        if (std::optional<AgentActivitySession> session = hostRowSession(*statement, now)) {
            complete = hostProjectTitle(*statement, *title, session->projectName);
            snapshot.sessions.push_back(std::move(*session));
            if (!complete)
                break;
        }
        step = statement->step();
    }
    // Busy past the time-out, out of budget, a value over the bound or a
    // damaged page: the rows read so far stand, the source counts as
    // unavailable.
    if (!complete || (step != DatabaseStep::row && step != DatabaseStep::done))
        snapshot.unavailableSources = 1;
    return snapshot;
}

} // namespace

QString T3AgentActivityReader::databasePath(const QString& home)
{
    return QDir(home).filePath(QStringLiteral(".t3/userdata/state.sqlite"));
}

const char* T3AgentActivityReader::threadsStatement()
{
    return hostThreadsStatement;
}

const char* T3AgentActivityReader::titleStatement()
{
    return hostTitleStatement;
}

T3AgentActivityReader::T3AgentActivityReader(std::shared_ptr<ReadOnlyDatabases> databases, QString databasePath,
                                             Environment environment)
    : m_databases(std::move(databases))
    , m_databasePath(std::move(databasePath))
    , m_environment(std::move(environment))
    , m_backOff(std::make_shared<BackOff>())
    , m_worker(std::make_unique<SerialWorker>())
{
    m_worker->begin();
}

T3AgentActivityReader::~T3AgentActivityReader()
{
    // Drops the polls not yet started and waits for the running one; nothing
    // is delivered after this.
    m_worker.reset();
}

struct T3AgentActivityReader::BackOff {
    // How many polls the last read over budget let pass; 0 once a read fits.
    int span = 0;
    int pollsToSkip = 0;

    // Whether this poll passes without a read.
    bool skips()
    {
        if (pollsToSkip == 0)
            return false;
        --pollsToSkip;
        return true;
    }
    void record(bool overBudget)
    {
        span = overBudget ? std::min(std::max(1, span * 2), maximumSkippedPolls) : 0;
        pollsToSkip = span;
    }
};

AgentActivitySnapshotResult T3AgentActivityReader::read(ReadOnlyDatabases& databases, const QString& databasePath,
                                                        const Environment& environment,
                                                        const std::atomic<bool>* cancelled, bool* overBudget)
{
    if (overBudget)
        *overBudget = false;
    if (hostPollCancelled(cancelled))
        return AgentActivityPollFailure::cancellation();
    const QByteArray path = QFile::encodeName(databasePath);
    struct stat found {};
    if (::stat(path.constData(), &found) != 0) {
        // No host installed is not a failure.
        if (errno == ENOENT || errno == ENOTDIR)
            return AgentActivitySnapshot{};
        return AgentActivityPollFailure{};
    }
    // A linked folder is followed here, so that only a link at the
    // database's own name is refused.
    const QFileInfo named(databasePath);
    char resolved[PATH_MAX];
    if (!::realpath(QFile::encodeName(named.path()).constData(), resolved))
        return unavailableHost();
    const std::string target = std::string(resolved) + '/' + QFile::encodeName(named.fileName()).toStdString();
    {
        // The attributes come from the very file SQLite will open, opened
        // without following a link at its name and without waiting on a
        // FIFO. It is closed again before SQLite opens the file: closing any
        // descriptor of a file drops the process's locks on it, SQLite's
        // among them.
        const HostFileDescriptor file(tokenUsageFiles::openLogAt(AT_FDCWD, target.c_str()));
        if (file.get() < 0)
            return unavailableHost();
        struct stat info {};
        if (::fstat(file.get(), &info) != 0)
            return AgentActivityPollFailure{};
        if (!S_ISREG(info.st_mode) || info.st_size < 0 || info.st_size >= maximumDatabaseBytes)
            return unavailableHost();
        const bool local = environment.isLocalVolume ? environment.isLocalVolume(file.get())
                                                     : tokenUsageVolumes::isLocal(file.get());
        if (!local)
            return unavailableHost();
        if (hostUsesWriteAheadLog(file.get()) && !companionFilesPresent(target))
            return unavailableHost();
    }

    ReadOnlyDatabaseOptions options;
    options.busyTimeoutMilliseconds = busyTimeoutMilliseconds;
    options.maximumValueBytes = maximumValueBytes;
    const std::unique_ptr<ReadOnlyDatabase> db = databases.open(QByteArray::fromStdString(target), options);
    if (!db)
        return unavailableHost();
    HostReadBudget budget;
    budget.work = environment.workNanoseconds ? environment.workNanoseconds : threadWorkNanoseconds;
    budget.deadline = budget.work() + workBudgetMilliseconds * 1'000'000;
    db->setProgressHandler(progressInstructions, [&budget] { return spendHostProgress(budget); });
    AgentActivitySnapshotResult result = readHostThreads(*db, environment, cancelled);
    db->setProgressHandler(0, {});
    if (overBudget)
        *overBudget = budget.spent;
    return result;
}

AgentActivitySnapshotResult T3AgentActivityReader::pollOnce(ReadOnlyDatabases* databases, const QString& path,
                                                            const Environment& environment, BackOff& backOff,
                                                            const std::atomic<bool>* cancelled)
{
    if (hostPollCancelled(cancelled))
        return AgentActivityPollFailure::cancellation();
    if (backOff.skips())
        return unavailableHost();
    bool overBudget = false;
    AgentActivitySnapshotResult result =
        databases ? read(*databases, path, environment, cancelled, &overBudget) : unavailableHost();
    backOff.record(overBudget);
    return result;
}

void T3AgentActivityReader::poll(TokenUsageCancelFlag cancel, std::function<void(AgentActivitySnapshotResult)> done)
{
    m_worker->submit([databases = m_databases, path = m_databasePath, environment = m_environment,
                      backOff = m_backOff, cancel]() -> AgentActivitySnapshotResult {
                         return pollOnce(databases.get(), path, environment, *backOff, cancel.get());
                     },
                     [cancel, done = std::move(done)](AgentActivitySnapshotResult result) {
                         if (!cancel || !cancel->load())
                             done(std::move(result));
                     });
}

AgentActivitySnapshotResult T3AgentActivityReader::pollHere(const std::atomic<bool>* cancelled)
{
    return pollOnce(m_databases.get(), m_databasePath, m_environment, *m_backOff, cancelled);
}

} // namespace pierlane
