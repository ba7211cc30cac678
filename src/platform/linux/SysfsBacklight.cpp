/*
 * Reads and sets display brightness through the kernel's backlight folders, ranking the devices
 * and numbering them from 1 as display ids. The current level is read from its file on each
 * request, while the ranking and the maxima are cached by rankedDevices() and dropped by
 * forgetDevices() when a device file fails. Writes go over D-Bus if logindAnswers() finds the
 * service, and into the device file otherwise. The const methods change these caches without a
 * lock, so calls from several threads have to be serialised by the caller.
 */
#include "platform/linux/SysfsBacklight.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <tuple>

#include <fcntl.h>
#include <unistd.h>

namespace pierlane {

namespace {

const QString backlightLoginService = QStringLiteral("org.freedesktop.login1");

// Lower ranks sort first; a type that is missing or not recognised comes last.
int backlightKindRank(const QString& kind)
{
    if (kind == QLatin1String("firmware"))
        return 0;
    if (kind == QLatin1String("platform"))
        return 1;
    if (kind == QLatin1String("raw"))
        return 2;
    return 3;
}

QDBusConnection backlightBus(const QString& address)
{
    if (address.isEmpty())
        return QDBusConnection::systemBus();
    // One named connection per bus: a second backlight on another bus must
    // not be handed the first one's connection.
    return QDBusConnection::connectToBus(address, QStringLiteral("pierlane-backlight:") + address);
}

} // namespace

SysfsBacklight::SysfsBacklight()
    : SysfsBacklight(Options{})
{
}

SysfsBacklight::SysfsBacklight(Options options)
    : m_options(std::move(options))
{
}

QStringList SysfsBacklight::devices() const
{
    QStringList ordered;
    for (const Device& device : rankedDevices())
        ordered.append(device.name);
    return ordered;
}

// Reads the device files only if the folder's names differ from the last listing. The reference
// points at the cache, so its contents go with forgetDevices() or a new ranking.
const QList<SysfsBacklight::Device>& SysfsBacklight::rankedDevices() const
{
    // sysfs lists the devices as links to their folders. One listing per
    // call is cheap; reading every device's files is what is kept.
    const QStringList names =
        QDir(m_options.root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    if (m_rankedValid && names == m_names)
        return m_ranked;
    QList<std::tuple<int, QString, qint64>> ranked;
    for (const QString& name : names) {
        const qint64 maximum = readNumber(name, QStringLiteral("max_brightness")).value_or(0);
        // A maximum of zero would make brightness() divide by zero, so such a device gets no
        // display id.
        if (maximum <= 0)
            continue;
        QFile type(QDir(m_options.root).filePath(name + QStringLiteral("/type")));
        QString kind;
        if (type.open(QIODevice::ReadOnly))
            kind = QString::fromUtf8(type.read(64)).trimmed();
        ranked.append({backlightKindRank(kind), name, maximum});
    }
    // Tuples compare rank first and name second: a firmware device named b comes before a raw one
    // named a.
    std::sort(ranked.begin(), ranked.end());
    m_ranked.clear();
    for (const auto& [rank, name, maximum] : ranked)
        m_ranked.append(Device{name, maximum});
    m_names = names;
    m_rankedValid = true;
    return m_ranked;
}

void SysfsBacklight::forgetDevices() const
{
    m_rankedValid = false;
    m_ranked.clear();
    m_names.clear();
}

std::optional<qint64> SysfsBacklight::readNumber(const QString& device, const QString& file) const
{
    // A device name never leaves the folder.
    if (device.isEmpty() || device.contains(QLatin1Char('/')) || device == QLatin1String("..")
        || device == QLatin1String("."))
        return std::nullopt;
    QFile handle(QDir(m_options.root).filePath(device + QLatin1Char('/') + file));
    if (!handle.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool ok = false;
    // Trimming takes off the newline the kernel writes. An empty file, other text or a negative
    // number gives nothing.
    const qint64 value = QString::fromLatin1(handle.read(32)).trimmed().toLongLong(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

// Returns a copy, so the caller's device outlives forgetDevices(). With two devices, display 1 is
// index 0, display 2 is index 1, and 0 or 3 gives nothing.
std::optional<SysfsBacklight::Device> SysfsBacklight::deviceFor(quint32 display) const
{
    const QList<Device>& list = rankedDevices();
    if (display == 0 || display > quint32(list.size()))
        return std::nullopt;
    return list.at(int(display - 1));
}

bool SysfsBacklight::available() const
{
    return !rankedDevices().isEmpty();
}

std::optional<quint32> SysfsBacklight::display(const std::optional<QPointF>&) const
{
    if (rankedDevices().isEmpty())
        return std::nullopt;
    return 1;
}

std::optional<double> SysfsBacklight::brightness(quint32 display) const
{
    const std::optional<Device> device = deviceFor(display);
    if (!device)
        return std::nullopt;
    const std::optional<qint64> current = readNumber(device->name, QStringLiteral("brightness"));
    // A failed read may mean that the device has changed under the same name, so the next call
    // reads the maxima again.
    if (!current) {
        forgetDevices();
        return std::nullopt;
    }
    return std::clamp(double(*current) / double(device->maximum), 0.0, 1.0);
}

// Keeps a definite answer, yes or no, but not a failure to ask, so an unreachable bus is tried
// again on the next call.
bool SysfsBacklight::logindAnswers() const
{
    if (m_logindAnswers)
        return *m_logindAnswers;
    QDBusConnection bus = backlightBus(m_options.systemBusAddress);
    if (!bus.isConnected() || !bus.interface())
        return false;
    // Answered by the bus daemon from its own table, but still a round trip:
    // asked once per bus.
    const QDBusReply<bool> registered = bus.interface()->isServiceRegistered(backlightLoginService);
    if (!registered.isValid())
        return false;
    m_logindAnswers = registered.value();
    return *m_logindAnswers;
}

bool SysfsBacklight::setBrightness(quint32 display, double level)
{
    const std::optional<Device> chosen = deviceFor(display);
    // NaN would pass through std::clamp unchanged and has no integer value, so it is refused
    // beforehand.
    if (!chosen || !std::isfinite(level))
        return false;
    const QString& device = chosen->name;
    // A level of 0.5 on a maximum of 255 is 127.5 and rounds to 128; levels outside 0 to 1 are
    // held at the ends.
    const quint32 value = quint32(std::lround(std::clamp(level, 0.0, 1.0) * double(chosen->maximum)));

    if (logindAnswers()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            backlightLoginService,
            m_options.sessionPath.isEmpty() ? QStringLiteral("/org/freedesktop/login1/session/auto")
                                            : m_options.sessionPath,
            QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("SetBrightness"));
        call << QStringLiteral("backlight") << device << value;
        // True means that the message was queued, not that the light has changed.
        if (backlightBus(m_options.systemBusAddress).send(call))
            return true;
        m_logindAnswers.reset();
        return false;
    }

    // No logind: the device file itself, where this process may write it.
    // O_NOFOLLOW on the last part only; sysfs attributes are plain files.
    const QByteArray path = QFile::encodeName(QDir(m_options.root).filePath(device + QStringLiteral("/brightness")));
    const int fd = ::open(path.constData(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        forgetDevices();
        return false;
    }
    const QByteArray text = QByteArray::number(value) + '\n';
    // The number and its newline go in one write, because sysfs takes each write as a complete
    // value; a short write counts as failed.
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    if (!written)
        forgetDevices();
    return written;
}

} // namespace pierlane
