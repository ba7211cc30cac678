/*
 * Runs one countdown against an absolute deadline and keeps a stored copy, a single-shot timer and
 * a pending notification in step with it. Operations that alter the session work on a copy and
 * pass it to changeSession, so listeners get one signal for a real change and none for an equal
 * session. Notification answers arrive through callbacks, and the number in m_alertTask tells them
 * whether their attempt is still current. In preview nothing is loaded, saved, timed or scheduled.
 */
#include "widgets/live/FocusService.h"

#include "platform/UserDefaults.h"
#include "platform/UserNotifications.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pierlane {

FocusService::FocusService(bool preview, UserDefaults* defaults, QObject* parent)
    : FocusService(preview, defaults, Environment{}, parent)
{
}

FocusService::FocusService(bool preview, UserDefaults* defaults, Environment environment, QObject* parent)
    : QObject(parent)
    , m_preview(preview)
    , m_defaults(defaults)
    , m_environment(std::move(environment))
{
    // load() asks now() for the moment, so m_environment has to be in place before it runs.
    if (!m_preview)
        load();
}

FocusService::~FocusService() = default;

void FocusService::setNotifications(UserNotifications* notifications, bool installed)
{
    m_environment.notifications = notifications;
    m_environment.installed = installed;
}

QDateTime FocusService::now() const
{
    return m_environment.now ? m_environment.now() : QDateTime::currentDateTimeUtc();
}

void FocusService::changeSession(const FocusSession& session)
{
    if (session == m_session)
        return;
    m_session = session;
    emit sessionChanged();
}

void FocusService::setSession(const FocusSession& session)
{
    changeSession(session);
}

void FocusService::setStatus(const std::optional<QString>& status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

// Fills the members directly and emits nothing, as it runs during construction. A session whose
// deadline passed while the program was closed comes out completed here.
void FocusService::load()
{
    if (!m_defaults)
        return;
    if (m_defaults->contains(sessionKey)) {
        const std::optional<QByteArray> data = m_defaults->dataValue(sessionKey);
        const std::optional<FocusSession> decoded = data ? FocusSession::decode(*data) : std::nullopt;
        if (decoded) {
            FocusSession session = *decoded;
            const QDateTime moment = now();
            // Normalizing first drops an impossible deadline, so that expireIfDue judges only a
            // plausible one. A deadline in the past survives normalizing and is then completed.
            session.normalize(moment);
            session.expireIfDue(moment);
            m_session = session;
        } else {
            // Kept so that the first save does not lose what was there.
            const QVariant stored = m_defaults->value(sessionKey);
            m_unreadableSession = data ? *data : stored.toString().toUtf8();
        }
    }
    m_alerts = m_defaults->boolValue(alertsKey).value_or(false);
}

void FocusService::save()
{
    if (m_preview || !m_defaults)
        return;
    // The unreadable bytes move to their own key before sessionKey is overwritten. Resetting the
    // member makes this happen once per load, so later saves leave the backup alone.
    if (m_unreadableSession) {
        m_defaults->setValue(unreadableSessionKey, *m_unreadableSession);
        m_unreadableSession.reset();
    }
    m_defaults->setValue(sessionKey, m_session.encoded());
}

bool FocusService::expireIfDue(const QDateTime& at)
{
    FocusSession session = m_session;
    if (!session.expireIfDue(at))
        return false;
    changeSession(session);
    return true;
}

void FocusService::toggle(std::optional<QDateTime> at)
{
    const QDateTime moment = at.value_or(now());
    // This must come before the session changes: cancelAlert reads the identifier from m_session,
    // and both starting and pausing replace or clear it.
    cancelAlert();
    FocusSession session = m_session;
    session.toggle(moment);
    changeSession(session);
    save();
    // After a pause there is no deadline, so this call merely drops the old timer and
    // scheduleAlert issues no request.
    armCompletion();
    scheduleAlert(false);
}

void FocusService::reset(std::optional<int> minutes)
{
    cancelAlert();
    FocusSession session = m_session;
    // The clamp precedes the conversion to seconds: 200 minutes become 120, stored as 7200, and 0
    // becomes 1, stored as 60. Without a value the previous length is kept.
    if (minutes)
        session.duration = qint64(std::clamp(*minutes, 1, 120)) * 60;
    session.remaining = session.duration;
    session.deadline.reset();
    session.notificationID.reset();
    session.completed = false;
    changeSession(session);
    setStatus(std::nullopt);
    delete m_completionTimer;
    m_completionTimer = nullptr;
    save();
}

void FocusService::setAlerts(bool on)
{
    if (m_alerts != on) {
        m_alerts = on;
        emit alertsChanged();
    }
    if (!on)
        cancelAlert();
    // The choice is stored even when it did not change, but the signal above is sent only for a
    // change.
    if (!m_preview && m_defaults)
        m_defaults->setValue(alertsKey, on);
    // Only this path may prompt the user for permission. It does so even with no session running,
    // in which case the request itself is later dropped for lack of a deadline.
    if (on)
        scheduleAlert(true);
}

QString FocusService::text(const QDateTime& at) const
{
    const qint64 seconds = m_session.seconds(at);
    const QChar zero(u'0');
    // Two digits are a minimum width, not a limit: 65 seconds give "01:05", while 7200 give
    // "120:00".
    return QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, zero).arg(seconds % 60, 2, 10, zero);
}

double FocusService::progress(const QDateTime& at) const
{
    const double seconds = double(m_session.seconds(at));
    // With 375 of 1500 seconds left this is 1 - 0.25 = 0.75. The lower bound of 1 keeps a zero
    // duration from dividing by zero.
    const double value = 1.0 - seconds / double(std::max(m_session.duration, qint64(1)));
    return std::clamp(value, 0.0, 1.0);
}

void FocusService::resume()
{
    m_suspended = false;
    ++m_resumeCount;
    if (expireIfDue(now()))
        save();
    armCompletion();
    if (m_session.deadline)
        scheduleAlert(false);
}

void FocusService::suspend()
{
    m_suspended = true;
    ++m_suspendCount;
    delete m_completionTimer;
    m_completionTimer = nullptr;
    save();
}

bool FocusService::completionArmed() const
{
    return m_completionTimer && m_completionTimer->isActive();
}

void FocusService::completeIfDue()
{
    if (expireIfDue(now()))
        save();
    if (m_completionTimer) {
        // The timer's own timeout signal leads here, so the timer may still be emitting. It is
        // therefore released later, from the event loop, instead of being deleted on the spot.
        m_completionTimer->deleteLater();
        m_completionTimer = nullptr;
    }
}

void FocusService::cancelAlert()
{
    // Raising the number makes every outstanding callback stale, even when the return below leaves
    // the notification centre untouched.
    ++m_alertTask;
    m_alertTaskActive = false;
    if (m_preview || !m_environment.installed || !m_environment.notifications || !m_session.notificationID)
        return;
    m_environment.notifications->removePending(*m_session.notificationID);
}

void FocusService::armCompletion()
{
    delete m_completionTimer;
    m_completionTimer = nullptr;
    if (m_preview || !m_session.deadline)
        return;
    const double ahead = (*m_session.deadline - FocusSession::referenceSeconds(now())) * 1000.0;
    // The deadline is at most one session ahead; the bound only keeps a
    // clock that jumped from overflowing the timer.
    const double bounded = std::clamp(std::isfinite(ahead) ? ahead : 0.0, 0.0,
                                      double(std::numeric_limits<int>::max()));
    m_completionTimer = new QTimer(this);
    m_completionTimer->setSingleShot(true);
    m_completionTimer->setTimerType(Qt::PreciseTimer);
    QPointer<FocusService> self(this);
    connect(m_completionTimer, &QTimer::timeout, this, [self] {
        if (self)
            self->completeIfDue();
    });
    // Rounding up keeps a fraction of a millisecond from shortening the wait: 1499.2 becomes 1500.
    // A deadline already past gives 0, which fires on the next pass of the event loop.
    m_completionTimer->start(int(std::ceil(bounded)));
}

void FocusService::scheduleAlert(bool requestPermission)
{
    UserNotifications* centre = m_environment.notifications;
    if (m_preview || !m_alerts || !m_environment.installed || !centre)
        return;
    // A running session gets a new identifier for each attempt, saved before the request goes out.
    // The old identifier is withdrawn first, while m_session still holds it.
    if (m_session.deadline) {
        cancelAlert();
        FocusSession session = m_session;
        session.notificationID = FocusSession::newIdentifier();
        changeSession(session);
        save();
    }
    const std::optional<QString> identifier = m_session.notificationID;
    const std::optional<double> deadline = m_session.deadline;
    // The number is taken after cancelAlert, which raises it too; taken earlier, this attempt
    // would count as cancelled from the start.
    const quint64 task = ++m_alertTask;
    m_alertTaskActive = true;
    QPointer<FocusService> self(this);
    QPointer<UserNotifications> notifications(centre);

    // The check for a destroyed service comes first, because the other two conditions read its
    // members.
    auto cancelled = [self, task] { return !self || self->m_alertTask != task || !self->m_alertTaskActive; };

    // Time may have passed while the user answered the permission prompt, so session, alerts
    // setting and remaining time are all checked again before anything is posted.
    auto addRequest = [self, notifications, identifier, deadline, cancelled] {
        if (!self || !notifications || cancelled() || !self->m_alerts || !identifier || !deadline
            || self->m_session.notificationID != identifier)
            return;
        const double ahead = *deadline - FocusSession::referenceSeconds(self->now());
        if (!(ahead > 0))
            return;
        UserNotifications::Request request;
        request.identifier = *identifier;
        request.title = alertTitle;
        request.body = alertBody;
        request.defaultSound = true;
        // The interval is at least one second, so 0.3 seconds left are requested as 1.
        request.interval = std::max(ahead, 1.0);
        notifications->add(request, [self, notifications, identifier, cancelled](bool added) {
            if (!added) {
                if (!cancelled())
                    self->setStatus(failedMessage);
                return;
            }
            // An attempt overtaken while the request was being added must not announce anything,
            // so the other branch withdraws the notification that has just been accepted.
            if (!cancelled() && self->m_alerts && self->m_session.notificationID == identifier) {
                self->setStatus(std::nullopt);
                self->m_alertTaskActive = false;
            } else if (notifications) {
                notifications->removePending(*identifier);
            }
        });
    };

    centre->readAuthorization([self, notifications, requestPermission, cancelled, addRequest](
                                  UserNotifications::Authorization authorization) {
        using Authorization = UserNotifications::Authorization;
        if (!self)
            return;
        if (authorization == Authorization::notDetermined && requestPermission && notifications) {
            notifications->requestAuthorization([self, cancelled, addRequest](std::optional<bool> granted) {
                if (!self)
                    return;
                // An empty answer means the request itself failed, while false means the user
                // refused; each has its own message.
                if (!granted) {
                    if (!cancelled())
                        self->setStatus(failedMessage);
                    return;
                }
                if (!*granted) {
                    self->setStatus(deniedMessage);
                    return;
                }
                addRequest();
            });
            return;
        }
        if (authorization != Authorization::authorized && authorization != Authorization::provisional) {
            self->setStatus(deniedMessage);
            return;
        }
        addRequest();
    });
}

} // namespace pierlane
