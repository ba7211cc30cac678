/*
 * Restores the habit days and the water deadline, keeps the stopwatch's sums and runs the chain of
 * water notices. remindWater() starts a cycle and rearmWater() continues it: both query the
 * notification centre's permission, whose answer leads to addWaterNotice(), and the delivery
 * signal brings the next rearmWater(). The answers come through callbacks, so both take a new
 * number from m_waterTask and drop an answer that carries an older one. A preview changes its
 * state and emits its signals, but leaves the defaults alone and schedules nothing.
 */
#include "widgets/personal/ProductivityService.h"

#include "platform/AudioCapture.h"
#include "platform/UserDefaults.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "platform/UserNotifications.h"

#include <QPointer>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

// Dates in the defaults are seconds since 1 January 2001 UTC, as the other
// stored dates of the program.
constexpr qint64 productivityReferenceEpochMs = 978307200000LL;

// Milliseconds are kept as a fraction: 2 January 2001, 00:00 UTC gives 86400.0.
// productivityStoredDate() reverses this, so both need the same reference.
double productivityReferenceSeconds(const QDateTime& date)
{
    return double(date.toMSecsSinceEpoch() - productivityReferenceEpochMs) / 1000.0;
}

std::optional<QDateTime> productivityStoredDate(const QVariant& stored)
{
    if (!stored.isValid())
        return std::nullopt;
    if (stored.metaType().id() == QMetaType::QDateTime) {
        const QDateTime date = stored.toDateTime();
        return date.isValid() ? std::optional<QDateTime>(date) : std::nullopt;
    }
    const std::optional<double> seconds = UserDefaults::toDouble(stored);
    // Anything beyond some 280,000 years either side is not a date we wrote.
    if (!seconds || !std::isfinite(*seconds) || std::abs(*seconds) > 1e13)
        return std::nullopt;
    // The limit above keeps this conversion in range: 1e13 seconds become 1e16 milliseconds, which
    // still fits a qint64.
    return QDateTime::fromMSecsSinceEpoch(productivityReferenceEpochMs + qint64(std::llround(*seconds * 1000.0)),
                                          Qt::UTC);
}

double productivitySecondsBetween(const QDateTime& from, const QDateTime& to)
{
    return double(from.msecsTo(to)) / 1000.0;
}

} // namespace

ProductivityService::ProductivityService(bool preview, QObject* parent)
    : ProductivityService(preview, nullptr, Environment{}, parent)
{
}

ProductivityService::ProductivityService(bool preview, UserDefaults* defaults, Environment environment,
                                         QObject* parent)
    : QObject(parent)
    , m_preview(preview)
    , m_defaults(defaults ? defaults : new MemoryUserDefaults(this))
    , m_environment(std::move(environment))
{
    if (m_preview)
        return;
    // The order matters: rearmWater() needs the deadline that restore() reads, and the delivery
    // signals are connected before a notice is asked for.
    restore();
    watchDeliveries();
    if (m_waterDeadline)
        rearmWater(now());
}

ProductivityService::~ProductivityService() = default;

QDateTime ProductivityService::now() const
{
    return m_environment.now ? m_environment.now() : QDateTime::currentDateTimeUtc();
}

void ProductivityService::restore()
{
    if (const std::optional<QStringList> days = m_defaults->stringListValue(habitDaysKey))
        m_habitDays = QSet<QString>(days->cbegin(), days->cend());
    // A deadline that has passed is kept as it is: the face counts the
    // following cycles from it.
    m_waterDeadline = productivityStoredDate(m_defaults->value(waterDeadlineKey));
}

void ProductivityService::setNotifications(UserNotifications* notifications)
{
    if (notifications == m_environment.notifications)
        return;
    // The old connections go first, because watchDeliveries() overwrites the handles to them; left
    // in place, the old centre's deliveries would still rearm the cycle.
    QObject::disconnect(m_deliveredConnection);
    QObject::disconnect(m_failedConnection);
    m_environment.notifications = notifications;
    if (m_preview)
        return;
    watchDeliveries();
    if (m_waterDeadline)
        rearmWater(now());
}

void ProductivityService::watchDeliveries()
{
    UserNotifications* centre = m_environment.notifications;
    if (!centre)
        return;
    // The desktop shows a notice once; the next one of the cycle is asked for
    // as soon as this one was shown (or could not be).
    auto next = [this](const QString& identifier) {
        // Counting from one second ahead keeps a notice shown slightly early from being repeated
        // at once. Shown 0.4 s early, the reference lies 0.6 s past due, so 1799.4 s remain from
        // there; rearmWater() adds the second back and asks for 1800.4 s.
        if (identifier == waterIdentifier && m_waterDeadline)
            rearmWater(now().addSecs(1));
    };
    m_deliveredConnection = connect(centre, &UserNotifications::delivered, this,
                                    [next](const QString& identifier, quint32) { next(identifier); });
    m_failedConnection = connect(centre, &UserNotifications::deliveryFailed, this,
                                 [next](const QString& identifier, const QString&) { next(identifier); });
}

void ProductivityService::setStatus(const std::optional<QString>& status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

// Stopwatch

void ProductivityService::setStopwatchStart(const std::optional<QDateTime>& start)
{
    // Clearing the start here drops the running segment; toggleStopwatch() is what adds it to the
    // total.
    if (start == m_stopwatchStart)
        return;
    m_stopwatchStart = start;
    emit stopwatchChanged();
}

void ProductivityService::setStopwatchElapsed(double seconds)
{
    if (seconds == m_stopwatchElapsed)
        return;
    m_stopwatchElapsed = seconds;
    emit stopwatchChanged();
}

void ProductivityService::toggleStopwatch()
{
    const QDateTime moment = now();
    if (!m_stopwatchStart) {
        m_stopwatchStart = moment;
    } else {
        // With 60 s accumulated and a segment of 30 s the total becomes 90. The sum has to be
        // taken before the start is cleared, and one signal covers both changes.
        m_stopwatchElapsed += productivitySecondsBetween(*m_stopwatchStart, moment);
        m_stopwatchStart.reset();
    }
    emit stopwatchChanged();
}

double ProductivityService::elapsed(const QDateTime& at) const
{
    if (!m_stopwatchStart)
        return m_stopwatchElapsed;
    return m_stopwatchElapsed + productivitySecondsBetween(*m_stopwatchStart, at);
}

// Habits

QString ProductivityService::dayKey(const QDate& day)
{
    return QString::number(day.year()) + QLatin1Char('-') + QString::number(day.month()) + QLatin1Char('-')
        + QString::number(day.day());
}

QString ProductivityService::dayKey(const QDateTime& moment)
{
    // The local date decides: 23:30 UTC on 7 March 2026 gives 2026-3-8 in a zone one hour ahead.
    return dayKey(moment.toLocalTime().date());
}

void ProductivityService::toggleHabit(const QDateTime& moment)
{
    const QString key = dayKey(moment);
    if (!m_habitDays.remove(key))
        m_habitDays.insert(key);
    emit habitDaysChanged();
    if (m_preview)
        return;
    // A QSet has no fixed order, so sorting makes equal sets store alike. It is text order, not
    // date order: 2026-10-1 comes before 2026-3-7.
    QStringList stored(m_habitDays.cbegin(), m_habitDays.cend());
    stored.sort();
    m_defaults->setStringList(habitDaysKey, stored);
}

// Water

void ProductivityService::setWaterDeadline(const std::optional<QDateTime>& deadline)
{
    if (deadline == m_waterDeadline)
        return;
    m_waterDeadline = deadline;
    emit waterDeadlineChanged();
}

double ProductivityService::waterNoticeInterval(const QDateTime& deadline, const QDateTime& now)
{
    const double ahead = productivitySecondsBetween(now, deadline);
    double interval = ahead;
    if (!(ahead > 0)) {
        // The remainder tells how far the current cycle has run. With the deadline at 10:00 and
        // now at 11:10, 4200 s are over, 4200 mod 1800 is 600, and 1200 s remain until 11:30.
        // Exactly at the deadline the result is a full 1800 s, not 0.
        const double over = std::fmod(-ahead, waterInterval);
        interval = waterInterval - over;
    }
    return std::max(interval, 1.0);
}

void ProductivityService::remindWater()
{
    const QDateTime deadline = now().addMSecs(qint64(waterInterval * 1000));
    setWaterDeadline(deadline);
    // From here on, answers for earlier reminders or rearms are outdated. The deadline is already
    // published and stays even when the notice is refused or fails.
    const quint64 task = ++m_waterTask;
    if (m_preview)
        return;
    m_defaults->setValue(waterDeadlineKey, productivityReferenceSeconds(deadline));

    UserNotifications* centre = m_environment.notifications;
    if (!centre) {
        setStatus(waterFailedMessage);
        return;
    }
    QPointer<ProductivityService> self(this);
    // The QPointer is tested before any member is read, as the service may be gone by then. An
    // empty answer counts as a failure, an explicit false as a refusal.
    centre->requestAuthorization([self, task](std::optional<bool> granted) {
        if (!self || task != self->m_waterTask)
            return;
        if (!granted) {
            self->setStatus(waterFailedMessage);
            return;
        }
        if (!*granted) {
            self->setStatus(waterRefusedMessage);
            return;
        }
        self->addWaterNotice(task, waterInterval);
    });
}

void ProductivityService::rearmWater(const QDateTime& from)
{
    UserNotifications* centre = m_environment.notifications;
    if (m_preview || !centre || !m_waterDeadline)
        return;
    const quint64 task = ++m_waterTask;
    // The first part is counted from `from`, so the gap between now and `from` is added: about 0
    // at launch, about 1 s after a delivery.
    const double interval = waterNoticeInterval(*m_waterDeadline, from) + productivitySecondsBetween(now(), from);
    QPointer<ProductivityService> self(this);
    centre->readAuthorization([self, task, interval](UserNotifications::Authorization authorization) {
        using Authorization = UserNotifications::Authorization;
        if (!self || task != self->m_waterTask)
            return;
        // Launches and repeats never ask; without permission nothing is shown.
        if (authorization == Authorization::authorized || authorization == Authorization::provisional
            || authorization == Authorization::ephemeral)
            self->addWaterNotice(task, interval);
    });
}

void ProductivityService::addWaterNotice(quint64 task, double interval)
{
    UserNotifications* centre = m_environment.notifications;
    if (!centre || !m_waterDeadline)
        return;
    UserNotifications::Request request;
    request.identifier = waterIdentifier;
    request.title = waterTitle;
    request.body = waterBody;
    request.defaultSound = true;
    request.interval = std::max(interval, 1.0);
    QPointer<ProductivityService> self(this);
    QPointer<UserNotifications> notifications(centre);
    centre->add(request, [self, notifications, task](bool added) {
        if (!self)
            return;
        if (!added) {
            // A failed older request stays silent, since a newer reminder or a cancel has taken
            // its place.
            if (task == self->m_waterTask)
                self->setStatus(waterFailedMessage);
            return;
        }
        // Reminders were stopped while the notice was on its way.
        if (!self->m_waterDeadline && notifications)
            notifications->removePending(waterIdentifier);
    });
}

void ProductivityService::cancelWater()
{
    ++m_cancelWaterCount;
    // The new number voids a permission answer still on its way; a notice already handed to add()
    // is caught in addWaterNotice() by the cleared deadline.
    ++m_waterTask;
    setWaterDeadline(std::nullopt);
    if (m_preview)
        return;
    m_defaults->remove(waterDeadlineKey);
    if (m_environment.notifications)
        m_environment.notifications->removePending(waterIdentifier);
}

// Recording (the rest is in ProductivityRecording.cpp)

void ProductivityService::setMetersVisible(bool visible)
{
    if (visible == m_metersVisible)
        return;
    // updateMeterTimer() reads this flag; the setter itself neither starts nor ends the timer.
    m_metersVisible = visible;
    emit metersVisibleChanged();
}

} // namespace pierlane
