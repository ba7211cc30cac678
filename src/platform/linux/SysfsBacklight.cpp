#include "platform/linux/SysfsBacklight.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>

#include <fcntl.h>
#include <unistd.h>

namespace pierlane {

namespace {

const QString backlightLoginService = QStringLiteral("org.freedesktop.login1");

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
    QDir root(m_options.root);
    QStringList names = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    // sysfs lists the devices as links to their folders.
    names += root.entryList(QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    names.removeDuplicates();
    QList<QPair<int, QString>> ranked;
    for (const QString& name : names) {
        if (!readNumber(name, QStringLiteral("max_brightness")).value_or(0))
            continue;
        QFile type(root.filePath(name + QStringLiteral("/type")));
        QString kind;
        if (type.open(QIODevice::ReadOnly))
            kind = QString::fromUtf8(type.read(64)).trimmed();
        ranked.append({backlightKindRank(kind), name});
    }
    std::sort(ranked.begin(), ranked.end());
    QStringList ordered;
    for (const auto& [rank, name] : ranked)
        ordered.append(name);
    return ordered;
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
    const qint64 value = QString::fromLatin1(handle.read(32)).trimmed().toLongLong(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

QString SysfsBacklight::deviceFor(quint32 display) const
{
    const QStringList list = devices();
    if (display == 0 || display > quint32(list.size()))
        return {};
    return list.at(int(display - 1));
}

bool SysfsBacklight::available() const
{
    return !devices().isEmpty();
}

std::optional<quint32> SysfsBacklight::display(const std::optional<QPointF>&) const
{
    if (devices().isEmpty())
        return std::nullopt;
    return 1;
}

std::optional<double> SysfsBacklight::brightness(quint32 display) const
{
    const QString device = deviceFor(display);
    const std::optional<qint64> maximum = readNumber(device, QStringLiteral("max_brightness"));
    const std::optional<qint64> current = readNumber(device, QStringLiteral("brightness"));
    if (!maximum || !current || *maximum <= 0)
        return std::nullopt;
    return std::clamp(double(*current) / double(*maximum), 0.0, 1.0);
}

bool SysfsBacklight::logindAnswers() const
{
    QDBusConnection bus = backlightBus(m_options.systemBusAddress);
    if (!bus.isConnected() || !bus.interface())
        return false;
    // Answered by the bus daemon from its own table: quick.
    return bus.interface()->isServiceRegistered(backlightLoginService).value();
}

bool SysfsBacklight::setBrightness(quint32 display, double level)
{
    const QString device = deviceFor(display);
    const std::optional<qint64> maximum = readNumber(device, QStringLiteral("max_brightness"));
    if (!maximum || *maximum <= 0 || !std::isfinite(level))
        return false;
    const quint32 value = quint32(std::lround(std::clamp(level, 0.0, 1.0) * double(*maximum)));

    if (logindAnswers()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            backlightLoginService,
            m_options.sessionPath.isEmpty() ? QStringLiteral("/org/freedesktop/login1/session/auto")
                                            : m_options.sessionPath,
            QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("SetBrightness"));
        call << QStringLiteral("backlight") << device << value;
        return backlightBus(m_options.systemBusAddress).send(call);
    }

    // No logind: the device file itself, where this process may write it.
    // O_NOFOLLOW on the last part only; sysfs attributes are plain files.
    const QByteArray path = QFile::encodeName(QDir(m_options.root).filePath(device + QStringLiteral("/brightness")));
    const int fd = ::open(path.constData(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    const QByteArray text = QByteArray::number(value) + '\n';
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return written;
}

} // namespace pierlane
