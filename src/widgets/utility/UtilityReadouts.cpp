/*
 * Turns system readings into short display texts and judges whether clipboard text may be shown.
 * Two functions read the system, the power supply folder and the interface list, and return plain
 * values; the others work only on what they are given, so they need no real system files. Unusable
 * input becomes an empty value or a fixed text such as "Unavailable", and counters or bytes end up
 * in one shared size formatter.
 */
#include "widgets/utility/UtilityReadouts.h"

#include "widgets/utility/UtilityText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace pierlane::utilityReadouts {

namespace {

// A sysfs or procfs attribute: small, trimmed; empty when unreadable.
QString readoutsSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Trimming matters because the kernel ends attributes with a newline, which would defeat exact
    // comparisons such as the one with "Battery". The read is capped at 4096 bytes.
    return QString::fromUtf8(file.read(4096)).trimmed();
}

// A whole number attribute of a power supply; nothing when absent or not a number.
std::optional<qint64> supplyNumber(const PowerSupply& supply, const char* name)
{
    const auto it = supply.attributes.constFind(QLatin1String(name));
    if (it == supply.attributes.constEnd())
        return std::nullopt;
    bool ok = false;
    const qint64 value = it->toLongLong(&ok);
    // An attribute stored as empty text, as after a failed read, fails the conversion and so
    // counts as absent.
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Minutes to empty (or to full) from the remaining amount and the rate;
// nothing when the rate is unknown or zero.
std::optional<qint64> minutesFromRate(std::optional<qint64> now, std::optional<qint64> full, std::optional<qint64> rate,
                                      bool charging)
{
    // A zero rate must stop here, as it is the divisor below.
    if (!now || !rate || *rate == 0)
        return std::nullopt;
    // Some drivers report a discharge as a negative current.
    const double perHour = double(std::abs(*rate));
    // Charging counts the gap up to full, otherwise what is left. With 30 now, 50 full and a rate
    // of 10, that is 20 / 10 * 60 = 120 minutes to full, or 180 to empty. A missing full value
    // becomes -1 and, like an amount above full, is turned away by the next test.
    const double amount = charging ? (full ? double(*full - *now) : -1.0) : double(*now);
    if (amount < 0)
        return std::nullopt;
    return qint64(amount / perHour * 60.0);
}

} // namespace

QString minutesText(int minutes)
{
    // For example 59 gives "59m", 60 gives "1h 0m" and 125 gives "2h 5m"; the minutes are not
    // padded.
    if (minutes < 60)
        return QString::number(minutes) + QLatin1Char('m');
    return QString::number(minutes / 60) + QStringLiteral("h ") + QString::number(minutes % 60) + QLatin1Char('m');
}

std::pair<QString, QString> powerSnapshot(const std::optional<QList<PowerSupply>>& supplies)
{
    // No list at all means the supplies could not be read; an empty list is a valid answer and
    // leads to "No battery" below.
    if (!supplies)
        return {QStringLiteral("Power"), QStringLiteral("Unavailable")};
    const PowerSupply* battery = nullptr;
    for (const PowerSupply& supply : *supplies) {
        if (supply.attributes.value(QStringLiteral("type")) != QLatin1String("Battery"))
            continue;
        // A wireless mouse's battery is not the computer's.
        if (supply.attributes.value(QStringLiteral("scope")) == QLatin1String("Device"))
            continue;
        // Only an explicit "0" rules the battery out. Many drivers leave attributes out, and a
        // missing one reads as an empty string here and passes.
        if (supply.attributes.value(QStringLiteral("present")) == QLatin1String("0"))
            continue;
        // The first match wins, so the order of the list decides between two batteries;
        // readPowerSupplies sorts by name. The pointer refers into the caller's list and is used
        // only within this call.
        battery = &supply;
        break;
    }
    if (!battery)
        return {QStringLiteral("Power"), QStringLiteral("No battery")};

    const bool charging = battery->attributes.value(QStringLiteral("status")) == QLatin1String("Charging");
    const QString label = charging ? QStringLiteral("Until full") : QStringLiteral("Remaining");

    // The driver's own estimate (seconds) first, then energy (µWh over µW),
    // then charge (µAh over µA).
    std::optional<qint64> minutes;
    if (const auto seconds = supplyNumber(*battery, charging ? "time_to_full_now" : "time_to_empty_now"))
        minutes = *seconds / 60;
    if (!minutes)
        minutes = minutesFromRate(supplyNumber(*battery, "energy_now"), supplyNumber(*battery, "energy_full"),
                                  supplyNumber(*battery, "power_now"), charging);
    if (!minutes)
        minutes = minutesFromRate(supplyNumber(*battery, "charge_now"), supplyNumber(*battery, "charge_full"),
                                  supplyNumber(*battery, "current_now"), charging);
    // The upper bound keeps the narrowing to int below lossless. Estimates of zero or less are
    // shown as still being calculated.
    if (!minutes || *minutes <= 0 || *minutes > std::numeric_limits<int>::max())
        return {charging ? QStringLiteral("Charging") : QStringLiteral("On battery"), QStringLiteral("Calculating")};
    return {label, minutesText(int(*minutes))};
}

std::optional<QList<PowerSupply>> readPowerSupplies(const QString& root)
{
    const QDir folder(root);
    if (!folder.exists())
        return std::nullopt;
    // These are the attributes powerSnapshot looks up. One that is used there but not listed here
    // would always look absent.
    static const QStringList names {
        QStringLiteral("type"),        QStringLiteral("scope"),            QStringLiteral("present"),
        QStringLiteral("status"),      QStringLiteral("time_to_empty_now"), QStringLiteral("time_to_full_now"),
        QStringLiteral("energy_now"),  QStringLiteral("energy_full"),       QStringLiteral("power_now"),
        QStringLiteral("charge_now"),  QStringLiteral("charge_full"),       QStringLiteral("current_now"),
    };
    QList<PowerSupply> supplies;
    // The entries are links into the device tree; that is how sysfs is laid out.
    for (const QString& name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        PowerSupply supply;
        supply.name = name;
        for (const QString& attribute : names) {
            const QString path = folder.filePath(name) + QLatin1Char('/') + attribute;
            if (QFileInfo::exists(path))
                supply.attributes.insert(attribute, readoutsSmallFile(path));
        }
        supplies.append(supply);
    }
    return supplies;
}

// Picks by rank: the primary interface, then one backed by hardware, then whatever else has an
// address. Loopback entries never count.
QString localIPv4(const QList<InterfaceAddress>& addresses, const QString& primary)
{
    QString physical;
    QString other;
    for (const InterfaceAddress& entry : addresses) {
        if (entry.loopback || entry.address.isEmpty() || entry.address.startsWith(QStringLiteral("127.")))
            continue;
        // The primary interface ends the search wherever it stands in the list. The test for empty
        // covers defaultRouteInterface, which answers an empty name when it finds no default
        // route.
        if (!primary.isEmpty() && entry.interface == primary)
            return entry.address;
        // A later candidate replaces an earlier one of its kind.
        (entry.physical ? physical : other) = entry.address;
    }
    if (!physical.isEmpty())
        return physical;
    return other.isEmpty() ? QStringLiteral("No address") : other;
}

QString defaultRouteInterface(const QString& procNetRoute)
{
    // "Iface Destination Gateway Flags ..." with hexadecimal fields; the
    // default route has destination 00000000 and mask 00000000.
    const QStringList lines = procNetRoute.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Starts at 1 because the first line holds the column titles.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        // The mask is the eighth column, so shorter lines cannot be indexed below.
        if (fields.size() < 8)
            continue;
        // The mask has to be zero as well: a route covering only half of the address space can
        // share the zero destination but has a non-zero mask.
        if (fields[1] == QLatin1String("00000000") && fields[7] == QLatin1String("00000000"))
            return fields[0];
    }
    return {};
}

QList<InterfaceAddress> readInterfaceAddresses()
{
    QList<InterfaceAddress> list;
    ifaddrs* head = nullptr;
    // A failure gives an empty list, which localIPv4 reports as "No address".
    if (::getifaddrs(&head) != 0)
        return list;
    for (const ifaddrs* entry = head; entry; entry = entry->ifa_next) {
        // An interface without an address has a null ifa_addr, so that test must come before the
        // family is read. The family test in turn is what makes the cast to sockaddr_in below
        // valid.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !entry->ifa_name)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (!::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text))
            continue;
        // The strings are copied into the item, so the list stays valid after the system's own
        // list is freed. An interface with several IPv4 addresses yields one item for each.
        InterfaceAddress item;
        item.interface = QString::fromUtf8(entry->ifa_name);
        item.address = QString::fromLatin1(text);
        item.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
        // A network device backed by hardware has a "device" link in sysfs;
        // bridges, tunnels and container links do not.
        item.physical = QFileInfo::exists(QStringLiteral("/sys/class/net/") + item.interface + QStringLiteral("/device"));
        list.append(item);
    }
    ::freeifaddrs(head);
    return list;
}

std::optional<NetCounters> parseNetDev(const QString& procNetDev)
{
    // "  eth0: 1234 10 0 0 0 0 0 0 5678 9 ..." : received bytes first, sent
    // bytes ninth, after the interface name and its colon.
    NetCounters counters;
    // Tells a file without a single usable line from one whose counters are truly zero.
    bool any = false;
    for (const QStringView line : QStringView(procNetDev).split(QLatin1Char('\n'))) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        // The two title lines hold no colon and drop out here.
        if (colon <= 0)
            continue;
        // The line is cut at the colon, not at blanks, because a large count can follow the colon
        // directly, as in "eth0:1234".
        const QList<QStringView> fields = line.mid(colon + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Sent bytes sit at index 8, so nine fields are the least that can be read.
        if (fields.size() < 9)
            continue;
        bool okReceived = false;
        bool okSent = false;
        const quint64 received = fields[0].toULongLong(&okReceived);
        const quint64 sent = fields[8].toULongLong(&okSent);
        // Both numbers must parse before either is added, so a damaged line never counts by half.
        if (!okReceived || !okSent)
            continue;
        // Sums wrap like the kernel's own counters rather than overflow.
        counters.received += received;
        counters.sent += sent;
        any = true;
    }
    return any ? std::optional<NetCounters>(counters) : std::nullopt;
}

QString netPulseText(const std::optional<NetCounters>& counters)
{
    if (!counters)
        return QStringLiteral("No counters");
    // Sent comes first with the up arrow, then received with the down arrow: 1500000 sent and 2000
    // received give "1.5 MB ↑ · 2 KB ↓".
    return byteLabel(counters->sent) + QStringLiteral(" \u2191 \u00b7 ") + byteLabel(counters->received) + QStringLiteral(" \u2193");
}

QString loadAverageText(const QString& procLoadavg)
{
    const QStringList fields = procLoadavg.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // "0.52 0.58 0.59 1/312 4242": three samples, then the tasks.
    if (fields.size() < 3)
        return QStringLiteral("Unavailable");
    bool ok = false;
    const double load = fields[0].toDouble(&ok);
    if (!ok || load < 0 || !std::isfinite(load))
        return QStringLiteral("Unavailable");
    return QString::number(load, 'f', 2);
}

QString processCountText(const QStringList& procNames)
{
    // Entries of /proc named by digits alone are processes. The empty name is excluded first
    // because all_of holds for an empty range, and the plain range test leaves out digits of other
    // scripts, which isDigit would accept.
    const auto count = std::count_if(procNames.begin(), procNames.end(), [](const QString& name) {
        return !name.isEmpty() && std::all_of(name.begin(), name.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    });
    return count > 0 ? QString::number(count) : QStringLiteral("Unavailable");
}

std::optional<qint64> parseUptime(const QString& procUptime)
{
    // The first of the two numbers; blanks of any kind separate them.
    const QString text = procUptime.trimmed();
    const auto blank = std::find_if(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
    // Without a blank the search stops at the end, so the whole text is taken as the number.
    const QString first = text.left(blank - text.begin());
    bool ok = false;
    const double seconds = first.toDouble(&ok);
    // The bound of 1e15 keeps the cast below within the range of qint64, outside which its result
    // would be undefined.
    if (!ok || !std::isfinite(seconds) || seconds < 0 || seconds > 1e15)
        return std::nullopt;
    return qint64(seconds);
}

QString uptimeText(qint64 secondsSinceBoot)
{
    const qint64 secs = std::max<qint64>(0, secondsSinceBoot);
    // Under a day the text is hours and padded minutes, so 3725 gives "1:02"; from 86400 on it is
    // days and whole hours, so 90000 gives "1d 1h".
    if (secs < 86400) {
        const qint64 minutes = (secs % 3600) / 60;
        return QString::number(secs / 3600) + QLatin1Char(':') + QStringLiteral("%1").arg(minutes, 2, 10, QLatin1Char('0'));
    }
    return QString::number(secs / 86400) + QStringLiteral("d ") + QString::number((secs % 86400) / 3600) + QLatin1Char('h');
}

QString diskFreeText(std::optional<qint64> bytesAvailable)
{
    if (!bytesAvailable)
        return QStringLiteral("Unavailable");
    // Negative values are raised to zero before the cast, as -1 would otherwise turn into an
    // enormous unsigned size.
    return byteLabel(quint64(std::max<qint64>(0, *bytesAvailable))) + QStringLiteral(" free");
}

QString byteLabel(quint64 bytes)
{
    // Units are decimal, in steps of 1000: 999 gives "999 B", 1234 gives "1 KB" and 1234567 gives
    // "1.2 MB". Gigabytes are the largest unit, so two million million bytes read "2000.0 GB".
    if (bytes < 1000)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes < 1000000)
        return QString::number(double(bytes) / 1e3, 'f', 0) + QStringLiteral(" KB");
    if (bytes < 1000000000)
        return QString::number(double(bytes) / 1e6, 'f', 1) + QStringLiteral(" MB");
    return QString::number(double(bytes) / 1e9, 'f', 1) + QStringLiteral(" GB");
}

// One private type vetoes the whole clipboard, wherever it stands. That is why finding a text type
// only sets a flag and the loop runs on; an empty list is refused.
bool hostPeekAllows(const QStringList& types)
{
    bool text = false;
    for (const QString& type : types) {
        // Lowering the case first lets names such as UTF8_STRING match the lower-case comparisons
        // below.
        const QString lower = type.toLower();
        if (utilityText::isPrivateClipboardType(lower))
            return false;
        if (lower.startsWith(QStringLiteral("text/")) || lower == QLatin1String("utf8_string")
            || lower == QLatin1String("string") || lower == QLatin1String("text"))
            text = true;
    }
    return text;
}

bool looksSensitive(const QString& text)
{
    // The patterns are built once, on the first call, and reused, since compiling them for each
    // text would be wasteful.
    static const QList<QRegularExpression> patterns = [] {
        QList<QRegularExpression> list;
        const auto add = [&list](const char* pattern, bool caseless) {
            list.append(QRegularExpression(QString::fromLatin1(pattern),
                                           caseless ? QRegularExpression::CaseInsensitiveOption
                                                    : QRegularExpression::NoPatternOption));
        };
        // Key and certificate blocks.
        add("-----BEGIN [A-Z ]*(PRIVATE KEY|KEY BLOCK|CERTIFICATE|PGP)", false);
        // password = ..., api_key: ..., secret=..., token: ...
        add("\\b(pass(word|wd)?|pwd|secret|api[_-]?key|access[_-]?key|private[_-]?key|client[_-]?secret|auth[_-]?token|"
            "token)\\b\\s*[:=]\\s*\\S+",
            true);
        // Well-known token forms.
        add("\\b(gh[pousr]_[A-Za-z0-9]{20,}|github_pat_[A-Za-z0-9_]{20,}|xox[abporsx]-[A-Za-z0-9-]{10,}|AKIA[0-9A-Z]{16}|"
            "AIza[0-9A-Za-z_-]{30,}|glpat-[A-Za-z0-9_-]{20,})",
            false);
        // Matches a short lower-case prefix, an optional lower-case word with its separator, and
        // then at least 16 key characters.
        add("\\b(sk|pk|rk)[-_]([a-z]+[-_])?[A-Za-z0-9_-]{16,}", false);
        // JSON web tokens.
        add("\\beyJ[A-Za-z0-9_-]{5,}\\.[A-Za-z0-9_-]{5,}\\.[A-Za-z0-9_-]*", false);
        // Bearer and basic credentials.
        add("\\b(bearer|basic)\\s+[A-Za-z0-9._~+/=-]{10,}", true);
        return list;
    }();
    // A pattern may match anywhere in the text, and one hit is enough.
    if (std::any_of(patterns.begin(), patterns.end(),
                    [&text](const QRegularExpression& pattern) { return pattern.match(text).hasMatch(); }))
        return true;
    // A long run of letters and digits that holds both reads as a key.
    static const QRegularExpression run(QStringLiteral("[A-Za-z0-9]{32,}"));
    QRegularExpressionMatchIterator runs = run.globalMatch(text);
    while (runs.hasNext()) {
        const QString found = runs.next().captured(0);
        // The flags start afresh for each run, so letters in one run and digits in another do not
        // add up. A 40-character hexadecimal hash with both is caught, a 32-digit number is not,
        // and a hyphenated UUID has no run long enough.
        bool letter = false;
        bool digit = false;
        for (QChar c : found) {
            letter = letter || c.isLetter();
            digit = digit || c.isDigit();
        }
        if (letter && digit)
            return true;
    }
    return false;
}

QString hostFrom(const QString& text)
{
    const QUrl url(text.trimmed());
    // The host is empty unless the text has a scheme or leading slashes: a bare example.com parses
    // as a path and gives the prompt instead.
    const QString host = url.host();
    return host.isEmpty() ? QStringLiteral("Copy a link") : host;
}

} // namespace pierlane::utilityReadouts
