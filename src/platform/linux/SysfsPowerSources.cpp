/*
 * Reports battery charge, charging state and external power from the kernel's supply folders, and
 * over D-Bus whether the power-saver profile is active. read() goes through the supply tree afresh
 * on every call, and udev events only raise changed(), so a listener has to call read() for the
 * new values. lowPowerMode() asks the profile service once and keeps the answer in m_lowPowerMode,
 * which takeProfileChange() updates from then on. The profile is not followed until lowPowerMode()
 * has been called.
 */
#include "platform/linux/SysfsPowerSources.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include <cmath>
#include <libudev.h>

namespace pierlane {

namespace {

// power-profiles-daemon answers under its current name and, on older
// systems, under the one it was first published with.
struct PowerProfilesAddress {
    // The service name doubles as the name of the D-Bus interface that holds ActiveProfile.
    // takeProfileChange() tests the entries by index, so a new entry needs a test there too.
    const char* service;
    const char* path;
};
constexpr PowerProfilesAddress powerProfilesAddresses[] = {
    {"org.freedesktop.UPower.PowerProfiles", "/org/freedesktop/UPower/PowerProfiles"},
    {"net.hadess.PowerProfiles", "/net/hadess/PowerProfiles"},
};
// The limit for one blocking call; with two addresses lowPowerMode() can hold its thread for about
// a second.
constexpr int powerProfilesCallMs = 500;
const QString powerSaverProfile = QStringLiteral("power-saver");

// One attribute file of a supply, without its trailing newline; absent
// when unreadable. Attributes are short; more than a page is no attribute.
std::optional<QByteArray> readSupplyAttribute(const QString& folder, const char* name)
{
    QFile file(folder + QLatin1Char('/') + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = file.read(4096);
    // A sysfs file can open and still fail on reading. Empty text without an error is a present
    // but empty attribute.
    if (text.isEmpty() && file.error() != QFileDevice::NoError)
        return std::nullopt;
    return text.trimmed();
}

std::optional<double> supplyNumber(const QString& folder, const char* name)
{
    const std::optional<QByteArray> text = readSupplyAttribute(folder, name);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const double value = text->toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The battery's charge in percent from the first complete pair of its
// counters: the kernel's own percentage, else energy or charge against full.
std::optional<double> batteryPercent(const QString& folder)
{
    if (const auto capacity = supplyNumber(folder, "capacity"))
        return std::min(std::max(*capacity, 0.0), 100.0);
    const char* pairs[][2] = {{"energy_now", "energy_full"}, {"charge_now", "charge_full"}};
    for (const auto& pair : pairs) {
        const auto current = supplyNumber(folder, pair[0]);
        const auto maximum = supplyNumber(folder, pair[1]);
        // The units cancel out: energy_now 30000000 against energy_full 40000000 gives 75. A pair
        // with a missing half or a full value of zero is passed over, and a counter above full is
        // held at 100.
        if (current && maximum && *maximum > 0)
            return std::min(std::max(*current / *maximum * 100.0, 0.0), 100.0);
    }
    return std::nullopt;
}

// The prefix covers variants such as USB_C and USB_PD as well as plain USB.
bool isExternalAdapterType(const QByteArray& type)
{
    return type == "Mains" || type.startsWith("USB");
}

} // namespace

SysfsPowerSources::SysfsPowerSources(QString root, QObject* parent)
    : PowerSources(parent)
    , m_root(std::move(root))
{
}

SysfsPowerSources::~SysfsPowerSources()
{
    stopWatching();
    // The bus forgets this receiver's subscriptions by itself; only a
    // private connection needs closing.
    if (!m_busName.isEmpty())
        dropProfilesBus();
}

void SysfsPowerSources::setBusAddress(const QString& address)
{
    dropProfilesBus();
    m_lowPowerMode.reset();
    if (address.isEmpty())
        return;
    // A connection name of this object's own, so that two instances never
    // share (or close) each other's connection.
    m_busName = QStringLiteral("pierlane-power-profiles-%1").arg(quintptr(this), 0, 16);
    QDBusConnection::connectToBus(address, m_busName);
}

void SysfsPowerSources::dropProfilesBus()
{
    // Signals are disconnected first, while m_busName still leads to the private connection; once
    // the name is cleared, profilesBus() returns the system bus.
    if (m_profilesWatched) {
        QDBusConnection bus = profilesBus();
        for (const PowerProfilesAddress& address : powerProfilesAddresses)
            bus.disconnect(QLatin1String(address.service), QLatin1String(address.path),
                           QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
                           this, SLOT(takeProfileChange(QString, QVariantMap, QStringList)));
        m_profilesWatched = false;
    }
    if (!m_busName.isEmpty()) {
        QDBusConnection::disconnectFromBus(m_busName);
        m_busName.clear();
    }
}

QDBusConnection SysfsPowerSources::profilesBus() const
{
    return m_busName.isEmpty() ? QDBusConnection::systemBus() : QDBusConnection(m_busName);
}

// Absent means the tree could not be listed; a machine without a battery gives a reading without a
// percentage. Adapters are gathered in the same pass but judged after it, because they can come
// before or after the battery in name order.
std::optional<PowerSourceReading> SysfsPowerSources::readTree(const QString& root)
{
    const QDir folder(root);
    if (!folder.exists() || !folder.isReadable())
        return std::nullopt;
    // Entries are links into the device tree; list them in name order so the
    // same battery wins every time.
    const QStringList names =
        folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);

    PowerSourceReading reading;
    bool batteryFound = false;
    std::optional<QByteArray> batteryStatus;
    bool adapterSeen = false;
    bool adapterOnline = false;
    for (const QString& name : names) {
        const QString supply = root + QLatin1Char('/') + name;
        const std::optional<QByteArray> type = readSupplyAttribute(supply, "type");
        if (!type)
            continue;
        if (*type == "Battery") {
            // Later batteries are skipped, but the loop goes on for the adapters.
            if (batteryFound)
                continue;
            // Mice, keyboards and headsets report batteries of their own
            // with the "Device" scope; only the system's battery counts.
            if (readSupplyAttribute(supply, "scope").value_or(QByteArray()) == "Device")
                continue;
            if (const auto present = readSupplyAttribute(supply, "present"); present && *present == "0")
                continue;
            // A battery without usable counters does not end the search; the next one may have
            // them.
            const std::optional<double> percent = batteryPercent(supply);
            if (!percent)
                continue;
            batteryFound = true;
            reading.percent = percent;
            batteryStatus = readSupplyAttribute(supply, "status");
            reading.charging = batteryStatus && *batteryStatus == "Charging";
        } else if (isExternalAdapterType(*type)) {
            if (const auto online = readSupplyAttribute(supply, "online")) {
                adapterSeen = true;
                // One online adapter is enough: a mains supply at 0 and a USB supply at 1 give
                // connected.
                adapterOnline = adapterOnline || *online == "1";
            }
        }
    }
    if (!batteryFound)
        return reading; // no battery: no percent, not charging, connection unknown

    // An adapter entry outranks the battery's status: with the adapter at 0 the machine counts as
    // unplugged even if the status is Full. Without an adapter, a status not named below, such as
    // Unknown, leaves connected as it was.
    if (adapterSeen) {
        reading.connected = adapterOnline;
    } else if (batteryStatus) {
        // Without an adapter entry the battery's own status tells: it only
        // discharges on battery power.
        if (*batteryStatus == "Discharging")
            reading.connected = false;
        else if (*batteryStatus == "Charging" || *batteryStatus == "Full" || *batteryStatus == "Not charging")
            reading.connected = true;
    }
    return reading;
}

std::optional<PowerSourceReading> SysfsPowerSources::read()
{
    return readTree(m_root);
}

// Calling it again while watching changes nothing and returns true. A failure after udev_new()
// goes through stopWatching(), which releases whatever has been made so far.
bool SysfsPowerSources::startWatching()
{
    if (m_monitor)
        return true;
    m_udev = udev_new();
    if (!m_udev)
        return false;
    m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    if (!m_monitor || udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "power_supply", nullptr) < 0
        || udev_monitor_enable_receiving(m_monitor) < 0) {
        stopWatching();
        return false;
    }
    const int fd = udev_monitor_get_fd(m_monitor);
    if (fd < 0) {
        stopWatching();
        return false;
    }
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SysfsPowerSources::receiveUdevEvents);
    return true;
}

void SysfsPowerSources::stopWatching()
{
    // The notifier goes before the monitor, whose last unref closes the descriptor being watched.
    // The pointers are nulled so that a second call, or the one from the destructor, does nothing.
    delete m_notifier;
    m_notifier = nullptr;
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    m_monitor = nullptr;
    if (m_udev)
        udev_unref(m_udev);
    m_udev = nullptr;
}

void SysfsPowerSources::receiveUdevEvents()
{
    if (!m_monitor)
        return;
    // Drain what is queued; one notice covers a burst of events.
    bool any = false;
    // The event's content is dropped, since read() looks at the whole tree anyway.
    while (udev_device* device = udev_monitor_receive_device(m_monitor)) {
        udev_device_unref(device);
        any = true;
    }
    if (any)
        emit changed();
}

void SysfsPowerSources::watchProfiles()
{
    // Subscribes once per bus, to both addresses, whether or not a service is running there yet.
    if (m_profilesWatched)
        return;
    m_profilesWatched = true;
    QDBusConnection bus = profilesBus();
    if (!bus.isConnected())
        return;
    for (const PowerProfilesAddress& address : powerProfilesAddresses)
        bus.connect(QLatin1String(address.service), QLatin1String(address.path),
                    QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"), this,
                    SLOT(takeProfileChange(QString, QVariantMap, QStringList)));
}

// Asks the addresses in order and takes the first reply. No reply counts as not saving, and that
// answer is kept too, until a change notice or setBusAddress() replaces it.
bool SysfsPowerSources::lowPowerMode()
{
    if (m_lowPowerMode)
        return *m_lowPowerMode;
    // Subscribing before asking leaves no gap in which a change of profile could be missed.
    watchProfiles();
    bool saving = false;
    QDBusConnection bus = profilesBus();
    if (bus.isConnected()) {
        for (const PowerProfilesAddress& address : powerProfilesAddresses) {
            QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(address.service),
                                                               QLatin1String(address.path),
                                                               QStringLiteral("org.freedesktop.DBus.Properties"),
                                                               QStringLiteral("Get"));
            call << QLatin1String(address.service) << QStringLiteral("ActiveProfile");
            const QDBusMessage answer = bus.call(call, QDBus::Block, powerProfilesCallMs);
            if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty())
                continue;
            saving = answer.arguments().constFirst().value<QDBusVariant>().variant().toString() == powerSaverProfile;
            break;
        }
    }
    m_lowPowerMode = saving;
    return saving;
}

void SysfsPowerSources::takeProfileChange(const QString& interface, const QVariantMap& changed, const QStringList&)
{
    if (interface != QLatin1String(powerProfilesAddresses[0].service)
        && interface != QLatin1String(powerProfilesAddresses[1].service))
        return;
    // The notice lists just the properties that changed; one about another property is ignored.
    const auto profile = changed.constFind(QStringLiteral("ActiveProfile"));
    if (profile == changed.constEnd())
        return;
    const bool saving = profile->toString() == powerSaverProfile;
    // An unset m_lowPowerMode equals neither true nor false, so the first notice after a reset is
    // passed on whatever it says.
    if (m_lowPowerMode == saving)
        return;
    m_lowPowerMode = saving;
    emit lowPowerModeChanged(saving);
}

} // namespace pierlane
