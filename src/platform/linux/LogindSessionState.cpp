#include "platform/linux/LogindSessionState.h"

#include "foundation/OneOffThreads.h"
#include "foundation/SerialWorker.h"
#include "platform/linux/LogindInhibitor.h"
#include "platform/linux/X11ShortConnection.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QUuid>

#include <xcb/dpms.h>

#include <cstring>

namespace pierlane {

namespace {

const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString freedesktopSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString freedesktopSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString gnomeSaverService = QStringLiteral("org.gnome.ScreenSaver");
const QString gnomeSaverPath = QStringLiteral("/org/gnome/ScreenSaver");

// How long one DPMS question may take on the background thread.
constexpr std::chrono::milliseconds displayQueryBudget{1500};

// The session's own buses are the process's shared connections: a private
// connection to the session bus looks its address up again, and where the
// session has no bus address that starts dbus-launch once more during
// start-up. A bus given by address gets a connection of its own.
QDBusConnection sessionStateBus(const QString& address, QDBusConnection::BusType type, const QString& name)
{
    if (address.isEmpty())
        return type == QDBusConnection::SystemBus ? QDBusConnection::systemBus() : QDBusConnection::sessionBus();
    return QDBusConnection::connectToBus(address, name);
}

// The DPMS answer of the display: none when there is no display or it has
// no DPMS extension; otherwise whether the displays are powered down.
std::optional<bool> readDisplayAsleep(const QString& displayName)
{
    X11ShortConnection connection(displayName, displayQueryBudget);
    if (!connection.isOpen())
        return std::nullopt;
    xcb_connection_t* xcb = connection.xcb();
    const char* name = "DPMS";
    const auto extension =
        connection.reply<xcb_query_extension_reply_t>(xcb_query_extension(xcb, uint16_t(std::strlen(name)), name).sequence);
    if (!extension || !extension->present)
        return std::nullopt;
    const auto capable = connection.reply<xcb_dpms_capable_reply_t>(xcb_dpms_capable(xcb).sequence);
    if (!capable)
        return std::nullopt;
    const auto info = connection.reply<xcb_dpms_info_reply_t>(xcb_dpms_info(xcb).sequence);
    if (!info)
        return std::nullopt;
    return LogindSessionState::displayAsleep(capable->capable != 0, info->state != 0, info->power_level);
}

} // namespace

struct LogindSessionState::DisplayProbe {
    QString displayName;
};

bool LogindSessionState::displayAsleep(bool capable, bool enabled, quint16 powerLevel)
{
    if (!capable || !enabled)
        return false;
    switch (powerLevel) {
    case XCB_DPMS_DPMS_MODE_STANDBY:
    case XCB_DPMS_DPMS_MODE_SUSPEND:
    case XCB_DPMS_DPMS_MODE_OFF:
        return true;
    default:
        return false;
    }
}

LogindSessionState::LogindSessionState(Options options, QObject* parent)
    : SessionState(parent)
    , m_options(std::move(options))
    , m_worker(std::make_unique<SerialWorker>())
{
    if (m_options.sessionId.isEmpty())
        m_options.sessionId = qEnvironmentVariable("XDG_SESSION_ID", QStringLiteral("auto"));
    if (m_options.displayName.isEmpty())
        m_options.displayName = qEnvironmentVariable("DISPLAY");
    const QString unique = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_systemName = QStringLiteral("pierlane-session-system-") + unique;
    m_sessionName = QStringLiteral("pierlane-session-user-") + unique;

    // The constructor holds one read of its own, so that the state turns
    // ready only after every first read has been asked and answered.
    beginRead();

    m_systemBus = sessionStateBus(m_options.systemBusAddress, QDBusConnection::SystemBus, m_systemName);
    QDBusConnection& system = m_systemBus;
    if (system.isConnected()) {
        // Naming the service makes the bus deliver only logind's signals.
        system.connect(loginService, loginPath, managerInterface, QStringLiteral("PrepareForSleep"), this,
                       SLOT(onPrepareForSleep(bool)));
        readProperty(true, loginService, loginPath, managerInterface, QStringLiteral("PreparingForSleep"), m_sleeping);
        QDBusMessage call =
            QDBusMessage::createMethodCall(loginService, loginPath, managerInterface, QStringLiteral("GetSession"));
        call << m_options.sessionId;
        beginRead();
        auto* watcher = new QDBusPendingCallWatcher(system.asyncCall(call, readTimeoutMs), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
            const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
            if (!reply.isError())
                followSession(reply.value().path());
            watcher->deleteLater();
            endRead();
        });
    }

    m_sessionBus = sessionStateBus(m_options.sessionBusAddress, QDBusConnection::SessionBus, m_sessionName);
    QDBusConnection& session = m_sessionBus;
    if (session.isConnected()) {
        session.connect(freedesktopSaverService, freedesktopSaverPath, freedesktopSaverService,
                        QStringLiteral("ActiveChanged"), this, SLOT(onFreedesktopScreenSaver(bool)));
        session.connect(gnomeSaverService, gnomeSaverPath, gnomeSaverService, QStringLiteral("ActiveChanged"), this,
                        SLOT(onGnomeScreenSaver(bool)));
        readScreenSaver(freedesktopSaverService, freedesktopSaverPath, m_freedesktopSaver);
        readScreenSaver(gnomeSaverService, gnomeSaverPath, m_gnomeSaver);
    }

    if (!m_options.displayName.isEmpty()) {
        m_probe = std::make_shared<DisplayProbe>(DisplayProbe{m_options.displayName});
        m_displayPoll.setInterval(displayPollMs);
        m_displayPoll.setTimerType(Qt::CoarseTimer);
        connect(&m_displayPoll, &QTimer::timeout, this, &LogindSessionState::pollDisplay);
        // Without DPMS the first question is the only one: its thread ends
        // soon after the launch, not half a minute into the dock's rest.
        m_worker->setThreadExpiry(oneOffThreadExpiryMilliseconds);
        m_worker->begin();
        beginRead();
        pollDisplay();
    }

    endRead();
}

LogindSessionState::~LogindSessionState()
{
    m_displayPoll.stop();
    // Waits for a DPMS question under way; nothing is delivered afterwards.
    m_worker.reset();
    // Closes the private connections made for a bus given by address; the
    // names were never registered when the shared buses were used.
    QDBusConnection::disconnectFromBus(m_systemName);
    QDBusConnection::disconnectFromBus(m_sessionName);
}

namespace {

// A delay inhibitor asked of logind: held from logind's answer until the
// lock is released. A lock released before the answer came never holds:
// logind's descriptor closes with its answer.
class LogindSleepDelay final : public SleepDelayLock {
public:
    struct Held {
        OwnedDescriptor descriptor;
        bool released = false;
    };

    explicit LogindSleepDelay(std::shared_ptr<Held> held)
        : m_held(std::move(held))
    {
    }
    ~LogindSleepDelay() override
    {
        m_held->released = true;
        m_held->descriptor.reset();
    }

private:
    std::shared_ptr<Held> m_held;
};

} // namespace

std::unique_ptr<SleepDelayLock> LogindSessionState::delaySleep(const QString& reason)
{
    if (!m_systemBus.isConnected())
        return nullptr;
    auto held = std::make_shared<LogindSleepDelay::Held>();
    const QDBusMessage call = LogindInhibitor::call(QStringLiteral("sleep"), reason, QStringLiteral("delay"));
    auto* watcher = new QDBusPendingCallWatcher(m_systemBus.asyncCall(call, readTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, held] {
        if (!held->released)
            held->descriptor = LogindInhibitor::lock(watcher->reply());
        watcher->deleteLater();
    });
    return std::make_unique<LogindSleepDelay>(std::move(held));
}

void LogindSessionState::followSession(const QString& path)
{
    m_sessionPath = path;
    QDBusConnection& system = m_systemBus;
    system.connect(loginService, path, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                   SLOT(onSessionPropertiesChanged(QString, QVariantMap, QStringList)));
    system.connect(loginService, path, sessionInterface, QStringLiteral("Lock"), this, SLOT(onSessionLock()));
    system.connect(loginService, path, sessionInterface, QStringLiteral("Unlock"), this, SLOT(onSessionUnlock()));
    readSessionProperties();
}

void LogindSessionState::readSessionProperties()
{
    readProperty(true, loginService, m_sessionPath, sessionInterface, QStringLiteral("Active"), m_sessionActive);
    readProperty(true, loginService, m_sessionPath, sessionInterface, QStringLiteral("LockedHint"), m_sessionLocked);
}

void LogindSessionState::readProperty(bool system, const QString& service, const QString& path,
                                      const QString& interface, const QString& name, Input& input)
{
    const QDBusConnection& bus = system ? m_systemBus : m_sessionBus;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, propertiesInterface, QStringLiteral("Get"));
    call << interface << name;
    const quint64 serial = input.serial;
    beginRead();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, readTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, serial, &input] {
        const QDBusPendingReply<QDBusVariant> reply = *watcher;
        // A signal that came while the read was under way is newer than
        // the read's answer.
        if (!reply.isError() && input.serial == serial) {
            const QVariant value = reply.value().variant();
            if (value.metaType().id() == QMetaType::Bool)
                input.value = value.toBool();
        }
        watcher->deleteLater();
        recompute();
        endRead();
    });
}

void LogindSessionState::readScreenSaver(const QString& service, const QString& path, Input& input)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("GetActive"));
    // Asking must not start a screen saver that is not running.
    call.setAutoStartService(false);
    const quint64 serial = input.serial;
    beginRead();
    auto* watcher = new QDBusPendingCallWatcher(m_sessionBus.asyncCall(call, readTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, serial, &input] {
        const QDBusPendingReply<bool> reply = *watcher;
        if (!reply.isError() && input.serial == serial)
            input.value = reply.value();
        watcher->deleteLater();
        recompute();
        endRead();
    });
}

void LogindSessionState::announce(Input& input, bool value)
{
    ++input.serial;
    input.value = value;
    recompute();
}

void LogindSessionState::onPrepareForSleep(bool start)
{
    announce(m_sleeping, start);
    noticeSleep(start);
}

void LogindSessionState::onSessionLock()
{
    announce(m_sessionLocked, true);
}

void LogindSessionState::onSessionUnlock()
{
    announce(m_sessionLocked, false);
}

void LogindSessionState::onSessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                                    const QStringList& invalidated)
{
    if (interface != sessionInterface)
        return;
    const auto take = [&](const QString& name, Input& input) {
        const auto found = changed.constFind(name);
        if (found != changed.constEnd() && found->metaType().id() == QMetaType::Bool)
            announce(input, found->toBool());
        else if (invalidated.contains(name))
            readProperty(true, loginService, m_sessionPath, sessionInterface, name, input);
    };
    take(QStringLiteral("Active"), m_sessionActive);
    take(QStringLiteral("LockedHint"), m_sessionLocked);
}

void LogindSessionState::onFreedesktopScreenSaver(bool active)
{
    announce(m_freedesktopSaver, active);
}

void LogindSessionState::onGnomeScreenSaver(bool active)
{
    announce(m_gnomeSaver, active);
}

void LogindSessionState::pollDisplay()
{
    std::shared_ptr<DisplayProbe> probe = m_probe;
    m_worker->submit([probe] { return readDisplayAsleep(probe->displayName); },
                     [this](std::optional<bool> asleep) {
                         m_displayAsleep = asleep.value_or(false);
                         recompute();
                         if (m_displayFollowed)
                             return;
                         // The first answer: without a display or DPMS on it
                         // there is nothing to follow.
                         m_displayFollowed = true;
                         if (asleep) {
                             // A question every few seconds keeps its thread
                             // from one to the next.
                             m_worker->setThreadExpiry(3 * displayPollMs);
                             m_displayPoll.start();
                         }
                         endRead();
                     });
}

void LogindSessionState::beginRead()
{
    ++m_pendingReads;
}

void LogindSessionState::endRead()
{
    if (m_pendingReads > 0)
        --m_pendingReads;
    if (m_pendingReads == 0)
        markReady();
}

void LogindSessionState::recompute()
{
    SessionConditions conditions;
    conditions.sleeping = m_sleeping.value;
    conditions.displayAsleep = m_displayAsleep;
    conditions.sessionActive = m_sessionActive.value;
    conditions.locked = m_sessionLocked.value || m_freedesktopSaver.value || m_gnomeSaver.value;
    publish(conditions);
}

std::unique_ptr<SessionState> makeLoginSessionState()
{
    return std::make_unique<LogindSessionState>();
}

} // namespace pierlane
