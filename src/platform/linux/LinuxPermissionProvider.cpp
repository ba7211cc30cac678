#include "platform/linux/LinuxPermissionProvider.h"

#include "platform/DataFolder.h"
#include "platform/linux/V4l2Cameras.h"
#include "platform/linux/X11ShortConnection.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QThread>

#include <dirent.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

namespace pierlane {

namespace {

const QString notificationsService = QStringLiteral("org.freedesktop.Notifications");
// What a sound server that publishes itself on the display sets on its root.
constexpr const char* soundServerAtom = "PULSE_SERVER";

// The first window a property of type WINDOW names; nothing when the
// property is missing, of another type or empty.
std::optional<xcb_window_t> firstWindow(const xcb_get_property_reply_t* reply)
{
    if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32
        || xcb_get_property_value_length(reply) < int(sizeof(xcb_window_t)))
        return std::nullopt;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(const_cast<xcb_get_property_reply_t*>(reply)));
}

// Whether a property of type WINDOW is there, even with no windows in it.
bool isWindowList(const xcb_get_property_reply_t* reply)
{
    return reply && reply->type == XCB_ATOM_WINDOW && reply->format == 32;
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

} // namespace

LinuxPermissionProvider::LinuxPermissionProvider()
    : LinuxPermissionProvider(Endpoints{})
{
}

LinuxPermissionProvider::LinuxPermissionProvider(Endpoints endpoints, CaptureSourceRead captureSources,
                                                 DisplayOpen openDisplay)
    : m_endpoints(std::move(endpoints))
    , m_captureSources(std::move(captureSources))
    , m_openDisplay(std::move(openDisplay))
    , m_home(QThread::currentThread())
{
    if (!m_openDisplay) {
        m_openDisplay = [](const QString& display) {
            return std::make_unique<X11ShortConnection>(display, LinuxPermissionProvider::deadline);
        };
    }
    // Connections are named per process; each provider keeps its own.
    static std::atomic<quint64> providers{0};
    m_busName = QStringLiteral("pierlane-permission-reads-%1").arg(++providers);
}

LinuxPermissionProvider::~LinuxPermissionProvider()
{
    dropWatch();
    if (!m_busAddress.isEmpty())
        QDBusConnection::disconnectFromBus(m_busName);
}

bool LinuxPermissionProvider::windowAccess()
{
    return windowManagerAnswers();
}

bool LinuxPermissionProvider::windowManagerAnswers()
{
    const std::lock_guard lock(m_displayLock);
    X11ShortConnection& connection = keptDisplay();
    if (!connection.isOpen())
        return false;
    if (m_checkAtom == XCB_ATOM_NONE)
        m_checkAtom = connection.existingAtom("_NET_SUPPORTING_WM_CHECK");
    if (m_clientListAtom == XCB_ATOM_NONE)
        m_clientListAtom = connection.existingAtom("_NET_CLIENT_LIST");
    // Atoms nobody has interned yet cannot be set on any window.
    if (m_checkAtom == XCB_ATOM_NONE || m_clientListAtom == XCB_ATOM_NONE)
        return false;
    xcb_connection_t* x = connection.xcb();
    const xcb_window_t root = connection.root();
    // The guide reads every 2.5 s, and each answer waited for wakes the
    // reader. The display tells of every change to the root's properties
    // and to the manager's window found last, unasked; while it has told of
    // none, the last answer stands and the read waits for nothing.
    if (m_answerKept && !displayToldOfChange(connection)) {
        m_soundServerAsked = std::chrono::steady_clock::now();
        return m_keptAnswer;
    }
    m_answerKept = false;
    if (!m_followingRoot) {
        const quint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
        m_followingRoot = true;
    }
    // Otherwise the whole read is one round trip: with the root's two
    // properties go the claim of the manager the last read found, and
    // whether a sound server published itself on the display (for the
    // microphone's read that follows), until one has.
    const xcb_window_t known = m_manager;
    const auto rootCheck = xcb_get_property(x, 0, root, m_checkAtom, XCB_ATOM_WINDOW, 0, 1);
    const auto rootClients = xcb_get_property(x, 0, root, m_clientListAtom, XCB_ATOM_WINDOW, 0, 1);
    std::optional<xcb_get_property_cookie_t> knownCheck;
    if (known != XCB_WINDOW_NONE)
        knownCheck = xcb_get_property(x, 0, known, m_checkAtom, XCB_ATOM_WINDOW, 0, 1);
    std::optional<xcb_intern_atom_cookie_t> soundServer;
    if (!m_soundServerNamed)
        soundServer = xcb_intern_atom(x, 1, uint16_t(std::strlen(soundServerAtom)), soundServerAtom);

    // Every reply is taken, in order, whatever the answer turns out to be.
    const std::optional<xcb_window_t> named =
        firstWindow(connection.reply<xcb_get_property_reply_t>(rootCheck.sequence).get());
    const bool clientList = isWindowList(connection.reply<xcb_get_property_reply_t>(rootClients.sequence).get());
    std::optional<xcb_window_t> knownNames;
    if (knownCheck)
        knownNames = firstWindow(connection.reply<xcb_get_property_reply_t>(knownCheck->sequence).get());
    if (soundServer) {
        const auto answer = connection.reply<xcb_intern_atom_reply_t>(soundServer->sequence);
        m_soundServerNamed = answer && answer->atom != XCB_ATOM_NONE;
        m_soundServerAsked = std::chrono::steady_clock::now();
    }

    const bool answer = [&] {
        if (!named || *named == XCB_WINDOW_NONE) {
            m_manager = XCB_WINDOW_NONE;
            return false;
        }
        // A manager that left keeps its claim on the root window; the
        // window it named is gone then (or belongs to someone else and
        // names nothing).
        const xcb_window_t manager = *named;
        std::optional<xcb_window_t> self = knownNames;
        if (manager != known) {
            // Followed before its claim is read, so no change falls between.
            const quint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            xcb_change_window_attributes(x, manager, XCB_CW_EVENT_MASK, &mask);
            const auto claim = connection.property32(manager, m_checkAtom, XCB_ATOM_WINDOW);
            self = claim && !claim->empty() ? std::optional<xcb_window_t>(claim->front()) : std::nullopt;
        }
        if (!self || *self != manager) {
            m_manager = XCB_WINDOW_NONE;
            return false;
        }
        m_manager = manager;
        return clientList;
    }();
    // An answer the display did not fully give (no reply in time) is asked
    // again next time.
    m_answerKept = connection.usable();
    m_keptAnswer = answer;
    return answer;
}

bool LinuxPermissionProvider::displayToldOfChange(X11ShortConnection& connection)
{
    if (!connection.usable())
        return true;
    // Reads what arrived without waiting: a property that changed, a
    // window that went, or an error of a window asked about.
    bool told = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection.xcb())) {
        told = true;
        std::free(event);
    }
    return told || xcb_connection_has_error(connection.xcb());
}

bool LinuxPermissionProvider::nameHasOwner(const QString& service)
{
    const QString address = sessionBusAddress();
    if (address.isEmpty())
        return false;
    const std::lock_guard lock(m_busLock);
    // One connection for every read, made by whichever thread reads first:
    // a blocking call may come from any thread. A bus that went away, or
    // another bus, gets a new connection.
    QDBusConnection connection(m_busName);
    if (!m_busAddress.isEmpty() && (address != m_busAddress || !connection.isConnected())) {
        dropWatch();
        QDBusConnection::disconnectFromBus(m_busName);
        m_busAddress.clear();
    }
    if (m_busAddress.isEmpty()) {
        connection = QDBusConnection::connectToBus(address, m_busName);
        m_busAddress = address;
    }
    if (!connection.isConnected())
        return false;
    const auto now = std::chrono::steady_clock::now();
    // The guide's poll reads from a worker: the followed owner answers it
    // without a call, which would wake the worker and the bus's thread.
    if (m_watch && service == m_watchedService && QThread::currentThread() != m_home
        && now - m_lastAsked < watchTrust)
        return m_watchedOwned->load();
    if (!m_watch && m_home) {
        // Watched before the first call, so no change falls between the two.
        m_watchedService = service;
        m_watchedOwned = std::make_shared<std::atomic<bool>>(false);
        m_watch = new QDBusServiceWatcher(service, connection, QDBusServiceWatcher::WatchForOwnerChange);
        const std::shared_ptr<std::atomic<bool>> owned = m_watchedOwned;
        QObject::connect(m_watch, &QDBusServiceWatcher::serviceOwnerChanged, m_watch,
                         [owned](const QString&, const QString&, const QString& newOwner) {
                             owned->store(!newOwner.isEmpty());
                         });
        if (m_watch->thread() != m_home)
            m_watch->moveToThread(m_home);
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                       QStringLiteral("/org/freedesktop/DBus"),
                                                       QStringLiteral("org.freedesktop.DBus"),
                                                       QStringLiteral("NameHasOwner"));
    call << service;
    const QDBusMessage answer = connection.call(call, QDBus::Block, int(deadline.count()));
    const bool owned = answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty()
        && answer.arguments().constFirst().toBool();
    if (m_watch && service == m_watchedService) {
        m_watchedOwned->store(owned);
        m_lastAsked = now;
    }
    return owned;
}

void LinuxPermissionProvider::dropWatch()
{
    if (!m_watch)
        return;
    // It lives on the provider's thread; the last owner of the provider may
    // be a worker.
    m_watch->deleteLater();
    m_watch = nullptr;
    m_watchedService.clear();
    m_watchedOwned.reset();
}

PermissionProvider::Status LinuxPermissionProvider::microphone()
{
    if (!m_captureSources || !soundServerFindable())
        return Status::notDetermined;
    return m_captureSources(m_endpoints.soundServer, deadline) ? Status::authorized : Status::notDetermined;
}

bool LinuxPermissionProvider::soundServerFindable()
{
    if (!m_endpoints.soundServer.isEmpty() || !qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QStringList sockets{QStringLiteral("/run/pulse/native"), QStringLiteral("/var/run/pulse/native")};
    if (!runtime.isEmpty())
        sockets.prepend(runtime + QStringLiteral("/pulse/native"));
    for (const QString& socket : std::as_const(sockets)) {
        struct stat entry {};
        if (::stat(QFile::encodeName(socket).constData(), &entry) == 0)
            return true;
    }
    // The client configurations the library reads, with what would make it
    // look elsewhere.
    QStringList configurations;
    if (const QString chosen = qEnvironmentVariable("PULSE_CLIENTCONFIG"); !chosen.isEmpty())
        configurations.append(chosen);
    const QString config = qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME")
        ? QDir::homePath() + QStringLiteral("/.config")
        : qEnvironmentVariable("XDG_CONFIG_HOME");
    configurations << config + QStringLiteral("/pulse/client.conf") << QDir::homePath() + QStringLiteral("/.pulse/client.conf")
                   << QStringLiteral("/etc/pulse/client.conf");
    // The drop folder's visible files (or links to files) named *.conf, read
    // straight from the directory: a listing with a name filter compiles its
    // pattern afresh every time, which was most of what a quiet poll cost.
    // The order does not matter, since any one file that names a server
    // counts.
    if (DIR* drop = ::opendir("/etc/pulse/client.conf.d")) {
        while (const dirent* entry = ::readdir(drop)) {
            // Matched as a listing's name filter matches: in any case.
            const QByteArray name = QByteArray(entry->d_name).toLower();
            if (name.startsWith('.') || !name.endsWith(".conf"))
                continue;
            const QByteArray path = QByteArrayLiteral("/etc/pulse/client.conf.d/") + entry->d_name;
            struct stat file {};
            if (::stat(path.constData(), &file) == 0 && S_ISREG(file.st_mode))
                configurations.append(QFile::decodeName(path));
        }
        ::closedir(drop);
    }
    for (const QString& path : std::as_const(configurations)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& raw : file.read(64 * 1024).split('\n')) {
            const QByteArray line = raw.trimmed();
            if (line.isEmpty() || line.startsWith('#') || line.startsWith(';'))
                continue;
            const qsizetype equals = line.indexOf('=');
            if (equals < 0)
                continue;
            const QByteArray key = line.left(equals).trimmed();
            const QByteArray value = line.mid(equals + 1).trimmed().toLower();
            if (key == "default-server" && !value.isEmpty())
                return true;
            if ((key == "auto-connect-localhost" || key == "auto-connect-display")
                && (value == "yes" || value == "true" || value == "on" || value == "1"))
                return true;
        }
    }
    return displayNamesSoundServer();
}

bool LinuxPermissionProvider::displayNamesSoundServer()
{
    if (m_endpoints.display.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    const std::lock_guard lock(m_displayLock);
    X11ShortConnection& connection = keptDisplay();
    if (!connection.isOpen())
        return false;
    // A server that publishes itself on the display interns the name first
    // (a name no one interned is on no window), and a name once there stays
    // for the display's life. The window read just before asked along.
    if (m_soundServerNamed)
        return true;
    const auto now = std::chrono::steady_clock::now();
    if (m_soundServerAsked && now - *m_soundServerAsked < soundServerTrust)
        return false;
    m_soundServerNamed = connection.existingAtom(soundServerAtom) != XCB_ATOM_NONE;
    m_soundServerAsked = now;
    return m_soundServerNamed;
}

X11ShortConnection& LinuxPermissionProvider::keptDisplay()
{
    const QString display = m_endpoints.display.isEmpty() ? qEnvironmentVariable("DISPLAY") : m_endpoints.display;
    if (m_display && (display != m_displayName || !m_display->usable()))
        m_display.reset();
    if (!m_display) {
        m_display = m_openDisplay(display);
        m_displayName = display;
        m_checkAtom = XCB_ATOM_NONE;
        m_clientListAtom = XCB_ATOM_NONE;
        m_manager = XCB_WINDOW_NONE;
        m_soundServerNamed = false;
        m_soundServerAsked.reset();
        m_followingRoot = false;
        m_answerKept = false;
    }
    m_display->renewBudget(deadline);
    return *m_display;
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
    return nameHasOwner(notificationsService) ? Status::authorized : Status::notDetermined;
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
