/*
 * Keeps one GitHub account's calendar current through either a stored token or gh, one task at a
 * time, and turns the outcomes into member changes, signals and a status line. Each task carries
 * the generation it began in; cancel() raises that number, so late answers find a mismatch and
 * change nothing. A successful fetch goes through accept(), which updates the budget, the shown
 * values and the cache file; the status follows, and finishWork() ends the busy state. A preview
 * turns back before the network, the keychain or the saved settings.
 */
#include "widgets/personal/GitHubService.h"

#include "foundation/Json.h"
#include "foundation/SafeFileRead.h"
#include "platform/DataFolder.h"
#include "platform/UserDefaults.h"
#include "platform/memory/MemoryUserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTimeZone>
#include <QTimer>

namespace pierlane {

namespace {

const char* const gitHubUsernameKey = "githubUsername";
const char* const gitHubUseCLIKey = "githubUseCLI";

QString gitHubNotConnectedText()
{
    return QStringLiteral("Connect GitHub in Settings");
}

// Where the platform's default date coding counts from.
const QDateTime& gitHubReferenceDate()
{
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return reference;
}

struct GitHubSnapshot {
    QString username;
    QList<ContributionDay> days;
    qint64 total = 0;
    QDateTime updated;
};

std::optional<GitHubSnapshot> decodeGitHubSnapshot(const QByteArray& bytes)
{
    try {
        const QJsonObject object = json::parseObject(bytes);
        GitHubSnapshot snapshot;
        snapshot.username = json::requiredString(object, QStringLiteral("username"));
        for (const QJsonValue& value : json::requiredArray(object, QStringLiteral("days"))) {
            std::optional<ContributionDay> day = ContributionDay::fromJson(value);
            if (!day)
                return std::nullopt;
            snapshot.days.append(*day);
        }
        snapshot.total = json::requiredInteger(object, QStringLiteral("total"));
        const double seconds = json::requiredDouble(object, QStringLiteral("updated"));
        // The bound keeps the milliseconds within 1e15, which fits qint64, so llround() gets a
        // value it can return. A stored 86400.5 becomes 86400500 ms, that is 2001-01-02 00:00:00.5
        // UTC.
        if (!std::isfinite(seconds) || std::fabs(seconds) > 1e12)
            return std::nullopt;
        snapshot.updated = gitHubReferenceDate().addMSecs(qint64(std::llround(seconds * 1000)));
        return snapshot;
    } catch (const JsonDecodeError&) {
        return std::nullopt;
    }
}

// A task that stands for a step with nothing to cancel (a keychain job).
class GitHubIdleTask : public GitHubTask {
public:
    // The job itself runs on; cancelling takes effect through the raised generation, which makes
    // its answer be dropped.
    void cancel() override {}
};

} // namespace

GitHubService::GitHubService(bool preview, QObject* parent)
    : GitHubService(preview, Environment{}, parent)
{
}

GitHubService::GitHubService(bool preview, Environment environment, QObject* parent)
    : QObject(parent)
    , m_preview(preview)
    , m_environment(std::move(environment))
    , m_status(gitHubNotConnectedText())
{
    m_defaults = m_environment.defaults ? m_environment.defaults : new MemoryUserDefaults(this);
    if (m_environment.cacheFile) {
        m_cache = *m_environment.cacheFile;
    } else if (const std::optional<QString> folder = DataFolder::applicationSupport()) {
        m_cache = *folder + QStringLiteral("/github-activity.json");
    }
    // A preview keeps m_storage null and reads no saved account or cache, so code that uses the
    // storage must rule out a preview first.
    if (m_preview)
        return;
    m_storage = m_environment.storage;
    if (!m_storage) {
        m_ownStorage = std::make_unique<ConnectorStorage>(m_environment.keychain, m_environment.access);
        m_storage = m_ownStorage.get();
    }
    m_usesCLI = m_defaults->boolValue(QString::fromLatin1(gitHubUseCLIKey)).value_or(false);
    m_username = m_defaults->stringValue(QString::fromLatin1(gitHubUsernameKey)).value_or(QString());
    restoreCache();
}

GitHubService::~GitHubService()
{
    cancel();
}

QDateTime GitHubService::now() const
{
    return m_environment.now ? m_environment.now() : QDateTime::currentDateTimeUtc();
}

void GitHubService::restoreCache()
{
    if (m_cache.isEmpty())
        return;
    const std::optional<QByteArray> bytes = SafeFileRead::readRegularFile(m_cache, GitHubClient::maximumReplyBytes * 2);
    if (!bytes)
        return;
    const std::optional<GitHubSnapshot> snapshot = decodeGitHubSnapshot(*bytes);
    // The names must match exactly, so a cache written for another account is ignored. This is why
    // the constructor reads the user name first.
    if (!snapshot || snapshot->username != m_username)
        return;
    m_days = snapshot->days;
    m_total = snapshot->total;
    m_updated = snapshot->updated;
    m_status = QStringLiteral("Saved activity");
    // The restored calendar counts as fetched when it was; a time stamp
    // ahead of the clock proves nothing about freshness, so it counts as stale.
    if (snapshot->updated <= now())
        m_budget.lastSuccess = snapshot->updated;
}

// The text is put together by hand because QJsonObject would sort the keys by name.
QByteArray GitHubService::encodeSnapshot(const QString& username, const QList<ContributionDay>& days, qint64 total,
                                         const QDateTime& updated)
{
    QByteArray out = "{\"username\":" + gitHubJsonString(username) + ",\"days\":[";
    for (qsizetype i = 0; i < days.size(); ++i) {
        if (i > 0)
            out += ',';
        out += days[i].encoded();
    }
    const double seconds = double(gitHubReferenceDate().msecsTo(updated)) / 1000.0;
    // QJsonDocument writes an array or object, not a bare number, so the value goes through a
    // one-element array and loses its brackets: [86400.5] has 9 bytes, and mid(1, 7) leaves
    // 86400.5.
    const QByteArray number = QJsonDocument(QJsonArray{seconds}).toJson(QJsonDocument::Compact);
    out += "],\"total\":" + QByteArray::number(total) + ",\"updated\":" + number.mid(1, number.size() - 2) + "}";
    return out;
}

// Like the setters below, it stores before it signals, so a slot reads the new value, and an equal
// value emits nothing.
void GitHubService::setStatus(const QString& status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

void GitHubService::setUsername(const QString& username)
{
    if (username == m_username)
        return;
    m_username = username;
    emit usernameChanged();
}

void GitHubService::setDays(const QList<ContributionDay>& days)
{
    if (days == m_days)
        return;
    m_days = days;
    emit daysChanged();
}

void GitHubService::setTotal(qint64 total)
{
    if (total == m_total)
        return;
    m_total = total;
    emit totalChanged();
}

void GitHubService::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void GitHubService::setUpdated(std::optional<QDateTime> updated)
{
    if (updated == m_updated)
        return;
    m_updated = updated;
    emit updatedChanged();
}

void GitHubService::setUsesCLI(bool usesCLI)
{
    if (usesCLI == m_usesCLI)
        return;
    m_usesCLI = usesCLI;
    emit usesCLIChanged();
}

// Expects m_timer to be null, or the earlier timer would run on with no pointer left to stop it. A
// coarse timer may drift by 5 percent, here 45 seconds in 15 minutes, and each tick still has to
// pass the budget.
void GitHubService::startTimer()
{
    m_timer = new QTimer(this);
    m_timer->setTimerType(Qt::CoarseTimer);
    m_timer->setInterval(refreshIntervalMs);
    QObject::connect(m_timer, &QTimer::timeout, this, [this] { refresh(false); });
    m_timer->start();
}

void GitHubService::stopTimer()
{
    if (!m_timer)
        return;
    m_timer->stop();
    // Deleted later because a slot reached from this timer's own timeout may call here; the
    // cleared pointer makes isActive() false at once.
    m_timer->deleteLater();
    m_timer = nullptr;
}

void GitHubService::setActive(bool active)
{
    if (m_preview)
        return;
    if (!active) {
        stopTimer();
        return;
    }
    if (m_timer)
        return;
    refresh(false);
    startTimer();
}

void GitHubService::stop()
{
    ++m_stopCount;
    if (!m_preview)
        stopTimer();
    cancel();
}

void GitHubService::cancel()
{
    // Raised before the task is told to stop, so a callback running during its cancel() already
    // sees an old generation. m_work is emptied first as well, so a nested call doesn't cancel the
    // same task twice.
    ++m_generation;
    if (std::shared_ptr<GitHubTask> work = std::exchange(m_work, nullptr))
        work->cancel();
    m_working = false;
    setLoading(false);
}

// Ends a task normally, leaving the generation alone. The check matters because callers may emit
// signals just before: a slot may have cancelled this task and begun another, whose busy state
// must stay.
void GitHubService::finishWork(qint64 generation)
{
    if (generation != m_generation)
        return;
    m_work.reset();
    m_working = false;
    setLoading(false);
}

// m_username must already name the calendar's owner, since it is written into the cache with it.
// The clock is read once so the budget, the shown time and the cache agree.
void GitHubService::accept(const ContributionCalendar& calendar)
{
    const QDateTime at = now();
    m_budget.succeeded(at);
    setDays(calendar.days());
    setTotal(calendar.totalContributions);
    setUpdated(at);
    if (m_storage && !m_cache.isEmpty())
        m_storage->write(encodeSnapshot(m_username, m_days, m_total, at), m_cache);
}

void GitHubService::connect(const QString& username, const QString& token)
{
    if (m_preview)
        return;
    const QString user = username.trimmed();
    const QString secret = token.trimmed();
    if (!GitHubClient::validUsername(user)) {
        setStatus(GitHubError::invalidUser().errorDescription());
        return;
    }
    if (secret.isEmpty()) {
        setStatus(QStringLiteral("Enter a GitHub personal access token."));
        return;
    }
    // Only input that passed both checks replaces a running task, so a malformed name leaves it
    // alone. The budget isn't asked here.
    cancel();
    setLoading(true);
    m_working = true;
    // Read after cancel(), which raised it; an earlier copy would make the handler drop its own
    // result.
    const qint64 g = m_generation;
    m_work = GitHubClient::fetch(
        user, secret, this,
        [this, g, user, secret](GitHubResult<ContributionCalendar> result) {
            if (g != m_generation)
                return;
            if (!result.succeeded()) {
                if (!result.failure.cancelled)
                    setStatus(result.failure.description());
                finishWork(g);
                return;
            }
            // The fetch is over but the task is not: m_working stays true during the keychain
            // step, which keeps refresh() out.
            m_work = std::make_shared<GitHubIdleTask>();
            const ContributionCalendar calendar = std::move(*result.value);
            // The token is kept only once GitHub has accepted it.
            QPointer<GitHubService> self(this);
            m_storage->saveToken(secret, [this, self, g, user, calendar](std::optional<GitHubError> error) {
                if (!self || g != m_generation)
                    return;
                if (error) {
                    setStatus(error->errorDescription());
                    finishWork(g);
                    return;
                }
                // The name comes first because accept() writes it into the cache; clearing the gh
                // flag sends later refreshes through the token.
                setUsername(user);
                m_defaults->setValue(QString::fromLatin1(gitHubUsernameKey), user);
                setUsesCLI(false);
                m_defaults->setValue(QString::fromLatin1(gitHubUseCLIKey), false);
                accept(calendar);
                setStatus(QStringLiteral("Connected"));
                finishWork(g);
            });
        },
        m_environment.client);
}

// Unlike connect(), this gives way to a running task instead of replacing it, and takes the user
// name from the account gh reports.
void GitHubService::connectCLI()
{
    if (m_preview || m_loading)
        return;
    cancel();
    setLoading(true);
    m_working = true;
    const qint64 g = m_generation;
    m_work = GitHubCLI::fetch(
        this,
        [this, g](GitHubResult<GitHubCLI::Account> result) {
            if (g != m_generation)
                return;
            if (!result.succeeded()) {
                if (result.failure.cancelled)
                    return;
                setStatus(result.failure.description());
                finishWork(g);
                emit cliConnectFinished(false);
                return;
            }
            setUsername(result.value->login);
            setUsesCLI(true);
            m_defaults->setValue(QString::fromLatin1(gitHubUsernameKey), m_username);
            m_defaults->setValue(QString::fromLatin1(gitHubUseCLIKey), true);
            accept(result.value->calendar);
            setStatus(QStringLiteral("Connected with GitHub CLI"));
            finishWork(g);
            // Comes after finishWork() so a slot may call connectCLI() again without being turned
            // away by m_loading.
            emit cliConnectFinished(true);
        },
        m_environment.cli);
}

// Only failed refreshes are reported to the budget; a failed connect attempt just changes the
// status. A cancellation is neither counted nor shown.
void GitHubService::failRefresh(qint64 generation, const GitHubFailure& failure)
{
    if (generation != m_generation)
        return;
    if (!failure.cancelled) {
        m_budget.failed(now());
        setStatus(failure.description());
    }
    finishWork(generation);
}

void GitHubService::refresh(bool force)
{
    // The budget is asked last, so a call refused for another reason never reaches it.
    if (m_preview || m_username.isEmpty() || m_working || !m_budget.begin(now(), force))
        return;
    const QString user = m_username;
    const qint64 g = m_generation;
    setLoading(true);
    m_working = true;
    if (m_usesCLI) {
        m_work = GitHubCLI::fetch(
            this,
            [this, g, user](GitHubResult<GitHubCLI::Account> result) {
                if (g != m_generation)
                    return;
                if (!result.succeeded()) {
                    failRefresh(g, result.failure);
                    return;
                }
                // gh may have been switched to another account since connecting; its calendar must
                // not appear under the stored name.
                if (result.value->login != user) {
                    failRefresh(g, GitHubFailure::of(GitHubError::authentication()));
                    return;
                }
                accept(result.value->calendar);
                setStatus(QStringLiteral("Up to date \u00B7 GitHub CLI"));
                finishWork(g);
            },
            m_environment.cli);
        return;
    }
    // Set before the token is asked for: if the answer came inside the call, a later assignment
    // would overwrite the fetch it started.
    m_work = std::make_shared<GitHubIdleTask>();
    // The storage may outlive this service: its answer checks first.
    QPointer<GitHubService> self(this);
    m_storage->token([this, self, g, user](std::optional<QString> token) {
        if (!self || g != m_generation)
            return;
        if (!token) {
            failRefresh(g, GitHubFailure::of(GitHubError::authentication()));
            return;
        }
        // The fetch keeps the generation of the token step, so one cancel() covers both.
        m_work = GitHubClient::fetch(
            user, *token, this,
            [this, g](GitHubResult<ContributionCalendar> result) {
                if (g != m_generation)
                    return;
                if (!result.succeeded()) {
                    failRefresh(g, result.failure);
                    return;
                }
                accept(*result.value);
                setStatus(QStringLiteral("Up to date"));
                finishWork(g);
            },
            m_environment.client);
    });
}

void GitHubService::disconnect()
{
    // Comes first so a running task can't bring the account back after it is cleared.
    cancel();
    if (!m_preview)
        stopTimer();
    m_budget.reset();
    setUsername(QString());
    setDays({});
    setTotal(0);
    setUpdated(std::nullopt);
    setStatus(gitHubNotConnectedText());
    // A preview clears only the values it shows; m_storage is null there and must not be used.
    if (m_preview)
        return;
    m_defaults->remove(QString::fromLatin1(gitHubUsernameKey));
    m_defaults->remove(QString::fromLatin1(gitHubUseCLIKey));
    setUsesCLI(false);
    if (!m_cache.isEmpty())
        m_storage->clear(m_cache);
}

} // namespace pierlane
