// The utility faces of the readouts of this computer, the link host on the
// clipboard and the front folder.

#include "widgets/UtilityFaces.h"
#include "widgets/utility/UtilityKit.h"

#include <QMenu>

namespace pierlane::UtilityFaces {

namespace {

using Read = QString (UtilityKit::*)() const;
using Run = void (UtilityKit::*)();

// A live value of the kit over a fixed caption.
Spec readoutValue(WidgetKind kind, const char* view, const char* glyph, Accent accent, Read value,
                  const char* caption, Layout layout = Layout::valueClipped)
{
    Spec row;
    row.kind = kind;
    row.view = QString::fromLatin1(view);
    row.glyph = QString::fromLatin1(glyph);
    row.accent = accent;
    row.layout = layout;
    row.firstLine = [value](const UtilityKit& kit) { return (kit.*value)(); };
    const QString fixed = QString::fromUtf8(caption);
    row.secondLine = [fixed](const UtilityKit&) { return fixed; };
    return row;
}

// A fixed title over a status of the kit.
Spec readoutStatus(WidgetKind kind, const char* view, const char* glyph, Accent accent, const char* title,
                   Read status, Layout layout)
{
    Spec row;
    row.kind = kind;
    row.view = QString::fromLatin1(view);
    row.glyph = QString::fromLatin1(glyph);
    row.accent = accent;
    row.layout = layout;
    const QString fixed = QString::fromUtf8(title);
    row.firstLine = [fixed](const UtilityKit&) { return fixed; };
    row.secondLine = [status](const UtilityKit& kit) { return (kit.*status)(); };
    return row;
}

std::function<void(UtilityKit&)> call(Run operation)
{
    return [operation](UtilityKit& kit) { (kit.*operation)(); };
}

} // namespace

std::vector<Spec> readoutRows()
{
    std::vector<Spec> rows;

    // The listeners are a menu under the face.
    Spec ports = readoutStatus(WidgetKind::ports, "PortsWidget", "point.3.connected.trianglepath.dotted", Accent::cyan,
                               "Open ports", &UtilityKit::portsStatus, Layout::standard);
    ports.appear = call(&UtilityKit::refreshPorts);
    ports.menu = [](UtilityKit& kit, QMenu& menu) {
        if (kit.listeningPorts().isEmpty())
            menu.addAction(kit.portsStatus())->setEnabled(false);
        for (const QString& entry : kit.listeningPorts()) {
            QAction* item = menu.addAction(entry);
            item->setObjectName(entry);
            item->setEnabled(false);
        }
        menu.addSeparator();
        QObject::connect(menu.addAction(QStringLiteral("Refresh")), &QAction::triggered, &kit,
                         [&kit] { kit.refreshPorts(); });
    };
    rows.push_back(std::move(ports));

    Spec power;
    power.kind = WidgetKind::powerTime;
    power.view = QStringLiteral("PowerTimeWidget");
    power.glyph = QStringLiteral("bolt.batteryblock");
    power.accent = Accent::green;
    power.readoutFont = true;
    power.firstLine = [](const UtilityKit& kit) { return kit.powerDetail(); };
    power.secondLine = [](const UtilityKit& kit) { return kit.powerLabel(); };
    power.tap = call(&UtilityKit::refreshPower);
    rows.push_back(std::move(power));

    Spec peek = readoutValue(WidgetKind::hostPeek, "HostPeekWidget", "network", Accent::blue, &UtilityKit::hostPeek,
                             "Clipboard host");
    peek.tap = call(&UtilityKit::refreshHostPeek);
    rows.push_back(std::move(peek));

    Spec address = readoutValue(WidgetKind::localIP, "LocalIPWidget", "laptopcomputer", Accent::green,
                                &UtilityKit::localAddress, "Tap to copy");
    address.monospacedValue = true;
    address.tap = [](UtilityKit& kit) {
        // The placeholder is no address: the user's clipboard is left alone
        // and the address is measured again.
        if (kit.localAddress() != QLatin1String("No address"))
            kit.copyToClipboard(kit.localAddress());
        kit.refreshLocalIP();
    };
    rows.push_back(std::move(address));

    Spec pulse = readoutValue(WidgetKind::netPulse, "NetPulseWidget", "waveform.path.ecg", Accent::green,
                              &UtilityKit::netPulse, "Interface totals");
    pulse.tap = call(&UtilityKit::refreshNetPulse);
    pulse.appear = pulse.tap;
    rows.push_back(std::move(pulse));

    Spec path = readoutValue(WidgetKind::finderPath, "FinderPathWidget", "folder.badge.gearshape", Accent::blue,
                             &UtilityKit::finderPath, "Copy front path");
    path.tap = call(&UtilityKit::copyFinderPath);
    rows.push_back(std::move(path));

    Spec load = readoutValue(WidgetKind::loadAvg, "LoadAvgWidget", "chart.bar.fill", Accent::orange,
                             &UtilityKit::loadAverage, "1-min load", Layout::standard);
    load.readoutFont = true;
    load.tap = call(&UtilityKit::refreshLoadAverage);
    load.appear = load.tap;
    rows.push_back(std::move(load));

    Spec processes = readoutValue(WidgetKind::processCount, "ProcessCountWidget", "cpu", Accent::orange,
                                  &UtilityKit::processCount, "Running processes", Layout::standard);
    processes.readoutFont = true;
    processes.tap = call(&UtilityKit::refreshProcessCount);
    processes.appear = processes.tap;
    rows.push_back(std::move(processes));

    Spec uri = readoutValue(WidgetKind::fileURI, "FileURIWidget", "link", Accent::green, &UtilityKit::fileURIStatus,
                            "Front file manager URI");
    uri.tap = call(&UtilityKit::copyFileURI);
    rows.push_back(std::move(uri));

    Spec ping = readoutValue(WidgetKind::pingHost, "PingHostWidget", "dot.radiowaves.left.and.right", Accent::green,
                             &UtilityKit::pingStatus, "Ping copied host");
    ping.tap = call(&UtilityKit::pingClipboardHost);
    rows.push_back(std::move(ping));

    Spec brew = readoutValue(WidgetKind::brewOutdated, "BrewOutdatedWidget", "shippingbox", Accent::orange,
                             &UtilityKit::brewStatus, "Homebrew");
    brew.tap = call(&UtilityKit::refreshBrewOutdated);
    rows.push_back(std::move(brew));

    Spec disk = readoutValue(WidgetKind::diskFree, "DiskFreeWidget", "externaldrive", Accent::green,
                             &UtilityKit::diskFree, "System disk");
    disk.tap = call(&UtilityKit::refreshDiskFree);
    disk.appear = disk.tap;
    rows.push_back(std::move(disk));

    Spec terminal = readoutStatus(WidgetKind::terminalHere, "TerminalHereWidget", "terminal", Accent::secondary,
                                  "Terminal here", &UtilityKit::terminalStatus, Layout::statusClipped);
    terminal.tap = call(&UtilityKit::openTerminalHere);
    rows.push_back(std::move(terminal));

    Spec host = readoutValue(WidgetKind::hostName, "HostNameWidget", "desktopcomputer", Accent::green,
                             &UtilityKit::hostName, "Tap to copy");
    host.tap = call(&UtilityKit::copyHostName);
    rows.push_back(std::move(host));

    Spec reveal = readoutStatus(WidgetKind::revealFinder, "RevealFinderWidget", "eye", Accent::orange, "Reveal file manager",
                                &UtilityKit::revealStatus, Layout::statusClipped);
    reveal.tap = call(&UtilityKit::revealFinderFolder);
    rows.push_back(std::move(reveal));

    Spec user = readoutValue(WidgetKind::userName, "UserNameWidget", "person.fill", Accent::blue,
                             &UtilityKit::userName, "Tap to copy");
    user.tap = [](UtilityKit& kit) {
        kit.setUserName(UtilityKit::shortUserName());
        kit.copyToClipboard(kit.userName());
    };
    rows.push_back(std::move(user));

    // The time since the system started, from the clock; no tap.
    Spec uptime;
    uptime.kind = WidgetKind::uptime;
    uptime.view = QStringLiteral("UptimeWidget");
    uptime.glyph = QStringLiteral("clock.arrow.circlepath");
    uptime.accent = Accent::cyan;
    uptime.readoutFont = true;
    uptime.timelineSeconds = 30;
    uptime.firstLine = [](const UtilityKit&) { return UtilityKit::uptimeText(QDateTime::currentDateTime()); };
    uptime.secondLine = [](const UtilityKit&) { return QStringLiteral("Since last boot"); };
    rows.push_back(std::move(uptime));

    // The week of the year, from the clock; no tap.
    Spec week;
    week.kind = WidgetKind::weekNumber;
    week.view = QStringLiteral("WeekNumberWidget");
    week.glyph = QStringLiteral("calendar");
    week.accent = Accent::blue;
    week.readoutFont = true;
    week.timelineSeconds = 60;
    week.firstLine = [](const UtilityKit&) { return UtilityKit::weekNumber(QDate::currentDate()); };
    week.secondLine = [](const UtilityKit&) { return QStringLiteral("ISO week"); };
    rows.push_back(std::move(week));
    return rows;
}

} // namespace pierlane::UtilityFaces
