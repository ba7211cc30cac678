#pragma once

// The utility kit's readouts of this computer as pure functions of what the
// kernel reports (/sys/class/power_supply, /proc/net/dev, /proc/loadavg,
// /proc/uptime, the interface address list), plus the blocking readers that
// gather those texts. The readers may run on any thread and touch no shared
// state; the parsers never fail, they answer the readout's fixed text.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace pierlane::utilityReadouts {

// One entry of /sys/class/power_supply: its folder name and the attribute
// files that were read (name -> trimmed content).
struct PowerSupply {
    QString name;
    QHash<QString, QString> attributes;
};

// (label, detail) of the internal battery. No supply list at all (the folder
// is absent) gives ("Power", "Unavailable"); no internal battery gives
// ("Power", "No battery"). Peripheral batteries (scope "Device": a mouse, a
// headset) are not the computer's.
std::pair<QString, QString> powerSnapshot(const std::optional<QList<PowerSupply>>& supplies);
// The minutes left on a battery: "45m", "1h 0m", "2h 15m".
QString minutesText(int minutes);
// Reads the supplies under `root` (normally /sys/class/power_supply).
std::optional<QList<PowerSupply>> readPowerSupplies(const QString& root);

// One IPv4 address of an interface.
struct InterfaceAddress {
    QString interface;
    QString address; // numeric text, "192.168.1.20"
    bool loopback = false;
    bool physical = false; // backed by a device (not a bridge, tunnel or container link)
};

// The address to show: the first address of `primary` (the interface of the
// default route) at once; otherwise the last address of a physical
// interface, else the last of any other. Loopback interfaces and 127.*
// addresses never count. None: "No address".
QString localIPv4(const QList<InterfaceAddress>& addresses, const QString& primary);
// The interface of the default route in /proc/net/route text; empty when none.
QString defaultRouteInterface(const QString& procNetRoute);
// The system's IPv4 addresses (getifaddrs), in the kernel's order.
QList<InterfaceAddress> readInterfaceAddresses();

// Bytes sent and received over every interface (loopback included) in
// /proc/net/dev text, summed as 64-bit counters; nothing when no interface
// line could be read.
struct NetCounters {
    quint64 sent = 0;
    quint64 received = 0;
    bool operator==(const NetCounters&) const = default;
};
std::optional<NetCounters> parseNetDev(const QString& procNetDev);
// "12.3 MB ↑ · 4.5 GB ↓", or "No counters".
QString netPulseText(const std::optional<NetCounters>& counters);

// The one-minute load in /proc/loadavg text with two decimals, or "Unavailable".
QString loadAverageText(const QString& procLoadavg);

// The number of process folders (all digits) among the names of /proc, or
// "Unavailable" when there is none.
QString processCountText(const QStringList& procNames);

// Whole seconds since boot in /proc/uptime text; nothing when unreadable.
std::optional<qint64> parseUptime(const QString& procUptime);
// "5:07" under a day, "3d 4h" from a day on; a negative count is 0.
QString uptimeText(qint64 secondsSinceBoot);

// "<byteLabel> free", or "Unavailable" without a value; negative counts are 0.
QString diskFreeText(std::optional<qint64> bytesAvailable);

// Decimal byte sizes: "999 B", "1 KB", "1.0 MB", "1.5 GB".
QString byteLabel(quint64 bytes);

// Whether the clipboard's types may be read for the host peek: there is at
// least one type, one of them is text, and none marks the item as private
// (concealed, transient, auto-generated, a password or a password manager's).
bool hostPeekAllows(const QStringList& types);
// Whether text looks like a secret: a key block, a password or key
// assignment, a known token form, a JSON web token or a bearer credential.
bool looksSensitive(const QString& text);
// The host of a link in text, "Copy a link" when it has none.
QString hostFrom(const QString& text);

} // namespace pierlane::utilityReadouts
