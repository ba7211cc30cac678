#include "widgets/live/FocusService.h"

#include "platform/UserDefaults.h"

#include <QTimer>
#include <QTimeZone>
#include <QVariantMap>

#include <algorithm>

namespace pierlane {

FocusService::FocusService(bool preview, UserDefaults* defaults, QObject* parent)
    : QObject(parent)
    , m_preview(preview)
    , m_defaults(defaults)
{
    load();
}

FocusService::~FocusService() = default;

void FocusService::resume()
{
    m_suspended = false;
    ++m_resumeCount;
    armCompletion();
}

void FocusService::suspend()
{
    m_suspended = true;
    ++m_suspendCount;
    if (m_completion)
        m_completion->stop();
}

void FocusService::setSession(const FocusSession& session)
{
    if (m_session == session)
        return;
    m_session = session;
    emit sessionChanged();
}

bool FocusService::running() const
{
    return isRunning(QDateTime::currentDateTimeUtc());
}

bool FocusService::isRunning(const QDateTime& date) const
{
    return m_session.deadline && *m_session.deadline > date;
}

double FocusService::progress(const QDateTime& date) const
{
    const double left = m_session.secondsLeft(date);
    return std::clamp(1.0 - left / double(std::max(m_session.duration, 1)), 0.0, 1.0);
}

QString FocusService::text(const QDateTime& date) const
{
    const int left = m_session.secondsLeft(date);
    return QStringLiteral("%1:%2").arg(left / 60, 2, 10, QLatin1Char('0')).arg(left % 60, 2, 10, QLatin1Char('0'));
}

void FocusService::cancelAlert() {}

void FocusService::scheduleAlert(bool requestPermission)
{
    Q_UNUSED(requestPermission);
}

void FocusService::save()
{
    if (m_preview || !m_defaults)
        return;
    QVariantMap stored{{QStringLiteral("duration"), m_session.duration},
                       {QStringLiteral("remaining"), m_session.remaining},
                       {QStringLiteral("completed"), m_session.completed}};
    if (m_session.deadline)
        stored.insert(QStringLiteral("deadline"), m_session.deadline->toMSecsSinceEpoch());
    if (m_session.notificationID)
        stored.insert(QStringLiteral("notificationID"), *m_session.notificationID);
    m_defaults->setValue(sessionKey, stored);
}

void FocusService::load()
{
    if (!m_defaults)
        return;
    const QVariantMap stored = m_defaults->value(sessionKey).toMap();
    if (stored.isEmpty())
        return;
    FocusSession session;
    session.duration = std::clamp(stored.value(QStringLiteral("duration"), session.duration).toInt(), 60, 120 * 60);
    session.remaining = std::clamp(stored.value(QStringLiteral("remaining"), session.duration).toInt(), 0,
                                   session.duration);
    session.completed = stored.value(QStringLiteral("completed")).toBool();
    if (stored.contains(QStringLiteral("deadline")))
        session.deadline = QDateTime::fromMSecsSinceEpoch(stored.value(QStringLiteral("deadline")).toLongLong(),
                                                          QTimeZone::utc());
    if (stored.contains(QStringLiteral("notificationID")))
        session.notificationID = stored.value(QStringLiteral("notificationID")).toString();
    m_session = session;
}

void FocusService::armCompletion()
{
    if (m_completion)
        m_completion->stop();
    if (!m_session.deadline || m_suspended)
        return;
    if (!m_completion) {
        m_completion = new QTimer(this);
        m_completion->setSingleShot(true);
        connect(m_completion, &QTimer::timeout, this, &FocusService::complete);
    }
    const qint64 due = QDateTime::currentDateTimeUtc().msecsTo(*m_session.deadline);
    m_completion->start(int(std::clamp<qint64>(due, 0, 24LL * 3600 * 1000)));
}

void FocusService::complete()
{
    if (!m_session.deadline)
        return;
    FocusSession session = m_session;
    session.remaining = 0;
    session.deadline.reset();
    session.notificationID.reset();
    session.completed = true;
    setSession(session);
    save();
}

void FocusService::reset(std::optional<int> minutes)
{
    cancelAlert();
    FocusSession session = m_session;
    if (minutes)
        session.duration = std::clamp(*minutes, 1, 120) * 60;
    session.remaining = session.duration;
    session.deadline.reset();
    session.notificationID.reset();
    session.completed = false;
    if (m_completion)
        m_completion->stop();
    setSession(session);
    save();
}

} // namespace pierlane
