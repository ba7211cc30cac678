#include "platform/linux/LinuxPermissionProvider.h"

#include "platform/DataFolder.h"
#include "platform/linux/V4l2Cameras.h"
#include "platform/linux/X11ShortConnection.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>

#include <dirent.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <utility>

namespace pierlane {

namespace {

const QString notificationsService = QStringLiteral("org.freedesktop.Notifications");

// ---- Window access ----

bool windowManagerAnswers(const QString& display)
{
    X11ShortConnection connection(display);
    if (!connection.isOpen())
        return false;
    const xcb_atom_t check = connection.existingAtom("_NET_SUPPORTING_WM_CHECK");
    const xcb_atom_t clientList = connection.existingAtom("_NET_CLIENT_LIST");
    // Atoms nobody has interned yet cannot be set on any window.
    if (check == XCB_ATOM_NONE || clientList == XCB_ATOM_NONE)
        return false;
    const auto named = connection.property32(connection.root(), check, XCB_ATOM_WINDOW);
    if (!named || named->empty() || named->front() == XCB_WINDOW_NONE)
        return false;
    // A manager that left keeps its claim on the root window; the window it
    // named is gone then (or belongs to someone else and names nothing).
    const xcb_window_t manager = named->front();
    const auto self = connection.property32(manager, check, XCB_ATOM_WINDOW);
    if (!self || self->empty() || self->front() != manager)
        return false;
    return connection.property32(connection.root(), clientList, XCB_ATOM_WINDOW).has_value();
}

// ---- Calendars and reminders ----

PermissionProvider::Status calendarStore(const std::optional<QString>& dataFolder)
{
    if (!dataFolder)
        return PermissionProvider::Status::notDetermined;
    const QByteArray path = QFile::encodeName(*dataFolder + QStringLiteral("/Calendars"));
    struct stat entry {};
    // lstat: a link that leads nowhere is something in the store's place,
    // not a missing store.
    if (::lstat(path.constData(), &entry) != 0)
        return errno == ENOENT || errno == ENOTDIR ? PermissionProvider::Status::notDetermined
                                                   : PermissionProvider::Status::denied;
    // A folder we can really list; a link to one counts as the folder.
    DIR* folder = ::opendir(path.constData());
    if (!folder)
        return PermissionProvider::Status::denied;
    ::closedir(folder);
    return PermissionProvider::Status::authorized;
}

// ---- Notifications ----

bool nameHasOwner(const QString& address, const QString& service)
{
    if (address.isEmpty())
        return false;
    // A connection of its own per read: shared connections belong to the
    // thread that made them, and reads come from worker threads.
    static std::atomic<quint64> reads{0};
    const QString name = QStringLiteral("pierlane-permission-read-%1").arg(++reads);
    bool owned = false;
    {
        QDBusConnection connection = QDBusConnection::connectToBus(address, name);
        if (connection.isConnected()) {
            QDBusMessage call =
                QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                               QStringLiteral("/org/freedesktop/DBus"),
                                               QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
            call << service;
            const QDBusMessage answer =
                connection.call(call, QDBus::Block, int(LinuxPermissionProvider::deadline.count()));
            owned = answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty()
                && answer.arguments().constFirst().toBool();
        }
    }
    QDBusConnection::disconnectFromBus(name);
    return owned;
}

} // namespace

LinuxPermissionProvider::LinuxPermissionProvider(Endpoints endpoints, CaptureSourceRead captureSources)
    : m_endpoints(std::move(endpoints))
    , m_captureSources(std::move(captureSources))
{
}

bool LinuxPermissionProvider::windowAccess()
{
    return windowManagerAnswers(m_endpoints.display);
}

PermissionProvider::Status LinuxPermissionProvider::microphone()
{
    return m_captureSources && m_captureSources(m_endpoints.soundServer, deadline) ? Status::authorized
                                                                                  : Status::notDetermined;
}

PermissionProvider::Status LinuxPermissionProvider::camera()
{
    const QString folder = m_endpoints.deviceFolder.isEmpty() ? QStringLiteral("/dev") : m_endpoints.deviceFolder;
    return V4l2Cameras::present(folder) ? Status::authorized : Status::notDetermined;
}

PermissionProvider::Status LinuxPermissionProvider::calendar()
{
    return calendarStore(DataFolder::applicationSupport());
}

PermissionProvider::Status LinuxPermissionProvider::reminders()
{
    // Events and to-dos live in the same store.
    return calendarStore(DataFolder::applicationSupport());
}

PermissionProvider::Status LinuxPermissionProvider::notifications()
{
    return nameHasOwner(sessionBusAddress(), notificationsService) ? Status::authorized : Status::notDetermined;
}

PermissionProvider::Status LinuxPermissionProvider::requestMicrophone()
{
    return microphone();
}

PermissionProvider::Status LinuxPermissionProvider::requestCamera()
{
    return camera();
}

bool LinuxPermissionProvider::requestNotifications(QString* failure)
{
    if (notifications() == Status::authorized)
        return true;
    if (failure)
        *failure = noNotificationServiceText;
    return false;
}

bool LinuxPermissionProvider::openSettings(const QUrl&)
{
    return false;
}

QString LinuxPermissionProvider::sessionBusAddress() const
{
    if (!m_endpoints.sessionBusAddress.isEmpty())
        return m_endpoints.sessionBusAddress;
    const QString fromEnvironment = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    // The per-user bus of systemd sessions. Nothing else is tried: the
    // library's own fallback would start a bus daemon through the display.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return {};
    const QString socket = runtime + QStringLiteral("/bus");
    struct stat entry {};
    if (::stat(QFile::encodeName(socket).constData(), &entry) != 0 || !S_ISSOCK(entry.st_mode))
        return {};
    return QStringLiteral("unix:path=") + socket;
}

} // namespace pierlane
