/*
 * Holds each notification request in a single-shot timer and sends it to the desktop's daemon when
 * the timer fires. add() checks for a daemon, replaces a pending request with the same identifier
 * and starts the timer; the timeout drops the entry from `m_timers` and calls show(). The callback
 * given to add() tells only whether the request was scheduled, while the later outcome arrives as
 * `delivered` or `deliveryFailed`. Every use of the bus goes through notificationBus(), which
 * connects on first need.
 */
#include "platform/linux/FreedesktopUserNotifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>
#include <QVariantMap>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace pierlane {

namespace {

const QString notificationsPath = QStringLiteral("/org/freedesktop/Notifications");

} // namespace

FreedesktopUserNotifications::FreedesktopUserNotifications(QString busAddress, QObject* parent)
    : UserNotifications(parent)
{
    // The counter gives each object its own connection name, so that one object's destructor
    // cannot close the connection of another.
    static std::atomic<quint64> connections{0};
    m_connectionName = QStringLiteral("pierlane-notifications-%1").arg(++connections);
    if (busAddress.isEmpty())
        busAddress = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    m_busAddress = std::move(busAddress);
}

void FreedesktopUserNotifications::open() const
{
    if (m_opened)
        return;
    // Set before connecting and whatever the outcome, so a failed attempt is not repeated by later
    // calls.
    m_opened = true;
    if (!m_busAddress.isEmpty())
        QDBusConnection::connectToBus(m_busAddress, m_connectionName);
}

QDBusConnection FreedesktopUserNotifications::notificationBus() const
{
    open();
    // When open() made no connection under this name, the object returned is simply not connected,
    // which callers find out through isConnected().
    return QDBusConnection(m_connectionName);
}

FreedesktopUserNotifications::~FreedesktopUserNotifications()
{
    qDeleteAll(m_timers);
    if (m_opened)
        QDBusConnection::disconnectFromBus(m_connectionName);
}

bool FreedesktopUserNotifications::reachesSessionBus() const
{
    return notificationBus().isConnected();
}

bool FreedesktopUserNotifications::daemonPresent() const
{
    const QDBusConnection bus = notificationBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                       QStringLiteral("/org/freedesktop/DBus"),
                                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    call << serviceName;
    // Blocks the calling thread until the bus answers or the deadline passes. An error or a
    // timeout is not a ReplyMessage and so counts as no daemon.
    const QDBusMessage answer = bus.call(call, QDBus::Block, callDeadlineMs);
    return answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty()
        && answer.arguments().constFirst().toBool();
}

void FreedesktopUserNotifications::readAuthorization(std::function<void(Authorization)> done)
{
    // The callback runs before this method returns, after the blocking query.
    done(daemonPresent() ? Authorization::authorized : Authorization::notDetermined);
}

void FreedesktopUserNotifications::requestAuthorization(std::function<void(std::optional<bool>)> done)
{
    // Nobody to ask on this desktop: a daemon shows what it is sent.
    if (daemonPresent())
        done(true);
    else
        done(std::nullopt);
}

void FreedesktopUserNotifications::add(const Request& request, std::function<void(bool)> done)
{
    if (request.identifier.isEmpty() || !daemonPresent()) {
        done(false);
        return;
    }
    removePending(request.identifier);
    // Whole milliseconds, at least one second, and within a timer's range.
    const double seconds = std::isfinite(request.interval) ? std::max(request.interval, 1.0) : 1.0;
    const double limit = double(std::numeric_limits<int>::max()) / 1000.0;
    // An interval of 0.2 becomes 1000 ms and 2.5 becomes 2500 ms; NaN and infinity become 1000 ms.
    // A huge finite one is cut to 2147483647 ms, about 24.8 days, so the cast to int cannot
    // overflow.
    const int interval = int(std::llround(std::min(seconds, limit) * 1000.0));
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(interval);
    connect(timer, &QTimer::timeout, this, [this, request] {
        // Taken out before sending, so the identifier is no longer pending once the notice is on
        // its way. The timer is still emitting here, hence deleteLater() rather than delete.
        if (QTimer* due = m_timers.take(request.identifier))
            due->deleteLater();
        show(request);
    });
    m_timers.insert(request.identifier, timer);
    timer->start();
    done(true);
}

void FreedesktopUserNotifications::removePending(const QString& identifier)
{
    if (QTimer* timer = m_timers.take(identifier)) {
        // Deletion waits for the event loop, so the timer is stopped first; otherwise it could
        // still fire in between. An unknown identifier is ignored.
        timer->stop();
        timer->deleteLater();
    }
}

void FreedesktopUserNotifications::show(const Request& request)
{
    const QDBusConnection bus = notificationBus();
    if (!bus.isConnected()) {
        emit deliveryFailed(request.identifier, QStringLiteral("No session bus."));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName, notificationsPath, serviceName,
                                                       QStringLiteral("Notify"));
    QVariantMap hints;
    if (!request.defaultSound)
        hints.insert(QStringLiteral("suppress-sound"), true);
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("pierlane"));
    // In the order Notify expects: application name, id to replace (0 for a new notice), icon,
    // title, body, actions, hints and expiry, where -1 leaves the duration to the daemon.
    call << applicationName << quint32(0) << QString() << request.title << request.body << QStringList() << hints
         << qint32(-1);
    QDBusPendingCallWatcher* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, callDeadlineMs), this);
    const QString identifier = request.identifier;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, identifier](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        // The typed reply also turns into an error when the answer does not carry an unsigned
        // 32-bit id.
        const QDBusPendingReply<quint32> reply = *done;
        if (reply.isError())
            emit deliveryFailed(identifier, reply.error().message());
        else
            emit delivered(identifier, reply.value());
    });
}

} // namespace pierlane
