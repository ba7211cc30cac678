#include "platform/linux/LinuxPermissionProvider.h"

#include "platform/DataFolder.h"
#include "platform/linux/X11ShortConnection.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>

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

// ---- Microphone ----

struct SourceSearch {
    bool finished = false;
    bool captureSource = false;
};

void onSource(pa_context*, const pa_source_info* info, int endOfList, void* userdata)
{
    auto* search = static_cast<SourceSearch*>(userdata);
    if (endOfList != 0) {
        // 1: the list is complete; negative: the server refused the list.
        search->finished = true;
        return;
    }
    if (info && info->monitor_of_sink == PA_INVALID_INDEX)
        search->captureSource = true;
}

// Whether the sound server lists a capture source, asked on a main loop of
// this thread that runs only until the deadline.
bool soundServerHasCaptureSource(const QString& server)
{
    pa_mainloop* loop = pa_mainloop_new();
    if (!loop)
        return false;
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "PierLane");
    SourceSearch search;
    if (context) {
        const QByteArray address = server.toLocal8Bit();
        // Never starts a server of its own: no server is an answer too.
        if (pa_context_connect(context, address.isEmpty() ? nullptr : address.constData(), PA_CONTEXT_NOAUTOSPAWN,
                               nullptr)
            >= 0) {
            const auto deadline = std::chrono::steady_clock::now() + LinuxPermissionProvider::deadline;
            pa_operation* listing = nullptr;
            while (!search.finished) {
                const pa_context_state_t state = pa_context_get_state(context);
                if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED)
                    break;
                if (state == PA_CONTEXT_READY && !listing) {
                    listing = pa_context_get_source_info_list(context, onSource, &search);
                    if (!listing)
                        break;
                }
                const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
                    deadline - std::chrono::steady_clock::now());
                if (left.count() <= 0)
                    break;
                if (pa_mainloop_prepare(loop, int(left.count())) < 0 || pa_mainloop_poll(loop) < 0
                    || pa_mainloop_dispatch(loop) < 0)
                    break;
            }
            if (listing) {
                if (pa_operation_get_state(listing) == PA_OPERATION_RUNNING)
                    pa_operation_cancel(listing);
                pa_operation_unref(listing);
            }
            pa_context_disconnect(context);
        }
        pa_context_unref(context);
    }
    pa_mainloop_free(loop);
    return search.finished && search.captureSource;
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

LinuxPermissionProvider::LinuxPermissionProvider(Endpoints endpoints)
    : m_endpoints(std::move(endpoints))
{
}

bool LinuxPermissionProvider::windowAccess()
{
    return windowManagerAnswers(m_endpoints.display);
}

PermissionProvider::Status LinuxPermissionProvider::microphone()
{
    return soundServerHasCaptureSource(m_endpoints.soundServer) ? Status::authorized : Status::notDetermined;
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
