// The utility kit's system side: radio and setting toggles, the commands it
// runs as keyed background jobs, and the small readouts of this computer.
// Where the desktop offers no equivalent of an action, the action says so in
// its status instead of pretending.

#include "widgets/utility/UtilityKit.h"

#include "platform/ChildProcess.h"
#include "platform/FileReveal.h"
#include "widgets/utility/UtilityProcessWorker.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QSysInfo>
#include <QUrl>

namespace pierlane {

namespace {

const QString kNotAvailable = QStringLiteral("Not available on this system");
const QString kClipboardEmptyText = QStringLiteral("Clipboard empty");
const QString kHiddenFilesSchema = QStringLiteral("org.gtk.gtk4.Settings.FileChooser");
const QString kDefaultSource = QStringLiteral("@DEFAULT_SOURCE@");
constexpr int kMaximumPorts = 8;
constexpr qint64 kDiskFreeIntervalMs = 1000;

qint64 monotonicMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

UtilityProcessResult runCommand(const QString& program, const QStringList& arguments, double timeout,
                                UtilityProcessCancellation& token)
{
    UtilityProcess::Options options;
    options.timeout = timeout;
    return UtilityProcess::run(program, arguments, options, token);
}

QString readSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.read(65536)).trimmed();
}

bool isIPv4(const QString& host)
{
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString& part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return false;
        for (QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        }
        if (part.toInt() > 255)
            return false;
    }
    return true;
}

// An IPv6 literal in its canonical text, or nothing.
std::optional<QString> ipv6(const QString& host)
{
    if (!host.contains(QLatin1Char(':')))
        return std::nullopt;
    for (QChar c : host) {
        const bool hex = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
        if (!hex && c != QLatin1Char(':') && c != QLatin1Char('.'))
            return std::nullopt;
    }
    const QUrl url(QStringLiteral("http://[") + host + QStringLiteral("]/"), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url.host();
}

// A host name in its ASCII (IDNA) form when every label is letters, digits
// and inner hyphens; nothing otherwise.
std::optional<QString> asciiHostName(const QString& host)
{
    const QString ace = QString::fromLatin1(QUrl::toAce(host));
    if (ace.isEmpty() || ace.size() > 253)
        return std::nullopt;
    const QStringList labels = ace.split(QLatin1Char('.'));
    for (const QString& label : labels) {
        if (label.isEmpty() || label.size() > 63 || label.startsWith(QLatin1Char('-')) || label.endsWith(QLatin1Char('-')))
            return std::nullopt;
        for (QChar c : label) {
            const bool ok = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-');
            if (!ok)
                return std::nullopt;
        }
    }
    // All-numeric names that are not valid addresses ("999.1.1.1") are no host.
    static const QRegularExpression numeric(QStringLiteral("^[0-9.]+$"));
    if (numeric.match(ace).hasMatch())
        return std::nullopt;
    return ace.toLower();
}

// "0100007F:0BB8" of /proc/net/tcp (or its 32-digit IPv6 form) as "127.0.0.1:3000".
QString socketAddress(const QString& field)
{
    const QStringList parts = field.split(QLatin1Char(':'));
    if (parts.size() != 2)
        return {};
    bool ok = false;
    const int port = parts[1].toInt(&ok, 16);
    if (!ok)
        return {};
    const QByteArray raw = QByteArray::fromHex(parts[0].toLatin1());
    QString address;
    if (raw.size() == 4) {
        // One 32-bit word in the machine's (little-endian) order.
        address = QStringLiteral("%1.%2.%3.%4")
                      .arg(quint8(raw[3]))
                      .arg(quint8(raw[2]))
                      .arg(quint8(raw[1]))
                      .arg(quint8(raw[0]));
    } else if (raw.size() == 16) {
        QByteArray bytes;
        for (int word = 0; word < 4; ++word) {
            for (int i = 3; i >= 0; --i)
                bytes.append(raw[word * 4 + i]);
        }
        QStringList groups;
        for (int i = 0; i < 16; i += 2)
            groups.append(QString::number((quint8(bytes[i]) << 8) | quint8(bytes[i + 1]), 16));
        address = QStringLiteral("[") + groups.join(QLatin1Char(':')) + QStringLiteral("]");
    } else {
        return {};
    }
    return address + QLatin1Char(':') + QString::number(port);
}

QStringList readListeningPorts()
{
    QStringList entries;
    for (const QString& table : {QStringLiteral("/proc/net/tcp"), QStringLiteral("/proc/net/tcp6")}) {
        QFile file(table);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QStringList lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QStringList fields = lines[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // State 0A is LISTEN.
            if (fields.size() < 4 || fields[3] != QLatin1String("0A"))
                continue;
            const QString entry = socketAddress(fields[1]);
            if (!entry.isEmpty() && !entries.contains(entry))
                entries.append(entry);
            if (entries.size() >= kMaximumPorts)
                return entries;
        }
    }
    return entries;
}

std::pair<QString, QString> readPower()
{
    const QDir supplies(QStringLiteral("/sys/class/power_supply"));
    if (!supplies.exists())
        return {QStringLiteral("Power"), QStringLiteral("Unavailable")};
    for (const QString& name : supplies.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString folder = supplies.filePath(name) + QLatin1Char('/');
        if (readSmallFile(folder + QStringLiteral("type")) != QLatin1String("Battery"))
            continue;
        const bool charging = readSmallFile(folder + QStringLiteral("status")) == QLatin1String("Charging");
        const QString label = charging ? QStringLiteral("Until full") : QStringLiteral("Remaining");
        // Energy in µWh and power in µW, or charge in µAh and current in µA.
        double now = readSmallFile(folder + QStringLiteral("energy_now")).toDouble();
        double full = readSmallFile(folder + QStringLiteral("energy_full")).toDouble();
        double rate = readSmallFile(folder + QStringLiteral("power_now")).toDouble();
        if (rate <= 0) {
            now = readSmallFile(folder + QStringLiteral("charge_now")).toDouble();
            full = readSmallFile(folder + QStringLiteral("charge_full")).toDouble();
            rate = readSmallFile(folder + QStringLiteral("current_now")).toDouble();
        }
        const double hours = rate > 0 ? (charging ? (full - now) : now) / rate : 0;
        const int minutes = int(hours * 60);
        if (minutes <= 0)
            return {charging ? QStringLiteral("Charging") : QStringLiteral("On battery"), QStringLiteral("Calculating")};
        const QString detail = minutes < 60
            ? QString::number(minutes) + QLatin1Char('m')
            : QString::number(minutes / 60) + QStringLiteral("h ") + QString::number(minutes % 60) + QLatin1Char('m');
        return {label, detail};
    }
    return {QStringLiteral("Power"), QStringLiteral("No battery")};
}

QString executable(const QString& name)
{
    return QStandardPaths::findExecutable(name);
}

} // namespace

UtilityPrograms UtilityPrograms::standard()
{
    UtilityPrograms programs;
    programs.ping = executable(QStringLiteral("ping"));
    programs.pactl = executable(QStringLiteral("pactl"));
    programs.terminal = executable(QStringLiteral("x-terminal-emulator"));
    programs.resolvectl = executable(QStringLiteral("resolvectl"));
    programs.nmcli = executable(QStringLiteral("nmcli"));
    programs.rfkill = executable(QStringLiteral("rfkill"));
    programs.gsettings = executable(QStringLiteral("gsettings"));
    programs.loginctl = executable(QStringLiteral("loginctl"));
    programs.systemctl = executable(QStringLiteral("systemctl"));
    programs.systemdInhibit = executable(QStringLiteral("systemd-inhibit"));
    programs.sleep = executable(QStringLiteral("sleep"));
    programs.ip = executable(QStringLiteral("ip"));
    programs.brew = executable(QStringLiteral("brew"));
    const QString linuxbrew = QStringLiteral("/home/linuxbrew/.linuxbrew/bin/brew");
    if (programs.brew.isEmpty() && QFileInfo(linuxbrew).isExecutable())
        programs.brew = linuxbrew;
    return programs;
}

void UtilityKit::applySamples()
{
    m_hiddenFiles = true;
    m_micMuted = true;
    m_trashCount = 12;
    m_trashSnapshot = UtilityTrashSnapshot::full(12, true);
    m_listeningPorts = {QStringLiteral("127.0.0.1:3000")};
    m_userName = QStringLiteral("demo");
    m_hostName = QStringLiteral("demo-host.local");
    m_dnsStatus = QStringLiteral("Ready");
    m_pingStatus = QStringLiteral("12 ms");
    m_terminalStatus = QStringLiteral("~/Desktop");
    m_diskFree = QStringLiteral("128 GB free");
    m_randomHex = QStringLiteral("#AB12CD");
    m_qrStatus = QStringLiteral("Ready");
    m_lastShot = QStringLiteral("Desktop");
    m_portsStatus = QStringLiteral("1 local listener");
    m_netPulse = QStringLiteral("12 sent \u00b7 8 recv");
    m_loadAverage = QStringLiteral("1.24");
    m_processCount = QStringLiteral("312");
    m_finderPath = QStringLiteral("~/Desktop");
    m_revealStatus = QStringLiteral("Ready");
    m_fileURIStatus = QStringLiteral("file:///home/demo");
    m_shotsStatus = QStringLiteral("~/Desktop");
    m_brewStatus = QStringLiteral("2 outdated");
    m_ejectStatus = QStringLiteral("1 disk");
    m_downloadsStatus = QStringLiteral("3 files");
    m_caffeinateStatus = QStringLiteral("Ready");
}

void UtilityKit::setFlag(bool& field, bool value)
{
    if (field == value)
        return;
    field = value;
    emit togglesChanged();
}

void UtilityKit::copyToClipboard(const QString& text)
{
    writeClipboard(text, false);
}

bool UtilityKit::command(const QString& key, const QString& program, const QStringList& arguments, double timeout,
                         std::function<void(UtilityKit&, const UtilityProcessResult&)> receive)
{
    QPointer<UtilityKit> self(this);
    return m_commands->request(
        key,
        [program, arguments, timeout](UtilityProcessCancellation& token) {
            return runCommand(program, arguments, timeout, token);
        },
        [self, receive = std::move(receive)](const UtilityProcessResult& result) {
            if (self)
                receive(*self, result);
        });
}

QString UtilityKit::frontFolder() const
{
    return frontFolderReader ? frontFolderReader() : QDir::homePath();
}

// --- Toggles --------------------------------------------------------------------

void UtilityKit::toggleWiFi()
{
    const bool target = !m_wifiOn;
    command(QStringLiteral("wifi"), programs.nmcli,
            {QStringLiteral("radio"), QStringLiteral("wifi"), target ? QStringLiteral("on") : QStringLiteral("off")}, 3,
            [target](UtilityKit& kit, const UtilityProcessResult& result) {
                if (result.succeeded())
                    kit.setFlag(kit.m_wifiOn, target);
            });
}

void UtilityKit::toggleBluetooth()
{
    const bool target = !m_bluetoothOn;
    command(QStringLiteral("bluetooth"), programs.rfkill,
            {target ? QStringLiteral("unblock") : QStringLiteral("block"), QStringLiteral("bluetooth")}, 2,
            [target](UtilityKit& kit, const UtilityProcessResult& result) {
                if (result.succeeded())
                    kit.setFlag(kit.m_bluetoothOn, target);
            });
}

void UtilityKit::toggleFocus()
{
    // Focus on means the desktop shows no notification banners.
    const bool target = !m_focusOn;
    command(QStringLiteral("focus"), programs.gsettings,
            {QStringLiteral("set"), QStringLiteral("org.gnome.desktop.notifications"), QStringLiteral("show-banners"),
             target ? QStringLiteral("false") : QStringLiteral("true")},
            2, [target](UtilityKit& kit, const UtilityProcessResult& result) {
                if (result.succeeded())
                    kit.setFlag(kit.m_focusOn, target);
            });
}

bool UtilityKit::toggleHiddenFiles()
{
    // The file manager's and file chooser's "show hidden files" setting.
    const QString gsettings = programs.gsettings;
    QPointer<UtilityKit> self(this);
    return m_commands->request(
        QStringLiteral("hiddenFiles"),
        [gsettings](UtilityProcessCancellation& token) -> std::optional<bool> {
            const UtilityProcessResult current = runCommand(
                gsettings, {QStringLiteral("get"), kHiddenFilesSchema, QStringLiteral("show-hidden")}, 2, token);
            const bool shown = current.succeeded() && current.output.trimmed() == QLatin1String("true");
            const UtilityProcessResult written = runCommand(
                gsettings,
                {QStringLiteral("set"), kHiddenFilesSchema, QStringLiteral("show-hidden"),
                 shown ? QStringLiteral("false") : QStringLiteral("true")},
                2, token);
            if (!written.succeeded())
                return std::nullopt;
            return !shown;
        },
        [self](std::optional<bool> shown) {
            if (self && shown)
                self->setFlag(self->m_hiddenFiles, *shown);
        });
}

bool UtilityKit::flushDNS()
{
    if (programs.resolvectl.isEmpty()) {
        setText(m_dnsStatus, kNotAvailable);
        return false;
    }
    const bool accepted = command(QStringLiteral("dns"), programs.resolvectl, {QStringLiteral("flush-caches")}, 2,
                                  [](UtilityKit& kit, const UtilityProcessResult& result) {
                                      kit.setText(kit.m_dnsStatus, result.succeeded() ? QStringLiteral("Flushed")
                                                                                      : QStringLiteral("Flush failed"));
                                  });
    if (accepted)
        setText(m_dnsStatus, QStringLiteral("Flushing\u2026"));
    return accepted;
}

std::optional<bool> UtilityKit::muteState(const QString& pactlOutput)
{
    static const QRegularExpression answer(QStringLiteral("^\\s*Mute:\\s*(yes|no)\\s*$"));
    const QRegularExpressionMatch match = answer.match(pactlOutput);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1) == QLatin1String("yes");
}

void UtilityKit::toggleMicMute()
{
    if (programs.pactl.isEmpty()) {
        setText(m_micStatus, QStringLiteral("Microphone control is not available on this system"));
        return;
    }
    struct Outcome {
        bool toggled = false;
        std::optional<bool> muted; // the state read back afterwards
    };
    const QString pactl = programs.pactl;
    QPointer<UtilityKit> self(this);
    m_commands->request(
        QStringLiteral("mic"),
        [pactl](UtilityProcessCancellation& token) {
            Outcome outcome;
            outcome.toggled = runCommand(pactl, {QStringLiteral("set-source-mute"), kDefaultSource, QStringLiteral("toggle")},
                                         2, token)
                                  .succeeded();
            const UtilityProcessResult read
                = runCommand(pactl, {QStringLiteral("get-source-mute"), kDefaultSource}, 2, token);
            if (read.succeeded())
                outcome.muted = muteState(read.output);
            return outcome;
        },
        [self](const Outcome& outcome) {
            if (!self)
                return;
            // The published state is only ever what the system reports.
            if (outcome.muted)
                self->setFlag(self->m_micMuted, *outcome.muted);
            if (!outcome.toggled)
                self->setText(self->m_micStatus, QStringLiteral("Could not change the microphone"));
            else if (!outcome.muted)
                self->setText(self->m_micStatus, QStringLiteral("Microphone state unknown"));
            else
                self->setText(self->m_micStatus, *outcome.muted ? QStringLiteral("Muted") : QStringLiteral("Live"));
        });
}

void UtilityKit::toggleDesktopIcons()
{
    setText(m_systemStatus, QStringLiteral("Hiding windows is not available on this system"));
}

void UtilityKit::lockScreen()
{
    if (programs.loginctl.isEmpty()) {
        setText(m_systemStatus, QStringLiteral("Locking is not available on this system"));
        return;
    }
    command(QStringLiteral("lock"), programs.loginctl, {QStringLiteral("lock-session")}, 2,
            [](UtilityKit& kit, const UtilityProcessResult& result) {
                if (!result.succeeded())
                    kit.setText(kit.m_systemStatus, QStringLiteral("Could not lock the screen"));
            });
}

void UtilityKit::suspendSystem()
{
    if (programs.systemctl.isEmpty()) {
        setText(m_systemStatus, QStringLiteral("Sleep is not available on this system"));
        return;
    }
    command(QStringLiteral("sleep"), programs.systemctl, {QStringLiteral("suspend")}, 5,
            [](UtilityKit& kit, const UtilityProcessResult& result) {
                if (!result.succeeded())
                    kit.setText(kit.m_systemStatus, QStringLiteral("Could not put the computer to sleep"));
            });
}

void UtilityKit::openDisplays()
{
    setText(m_systemStatus, QStringLiteral("System Settings is not available on this system"));
}

void UtilityKit::openNightShift()
{
    openDisplays();
}

void UtilityKit::openSound()
{
    openDisplays();
}

void UtilityKit::startCaffeinate()
{
    if (m_caffeinate)
        return;
    if (programs.systemdInhibit.isEmpty() || programs.sleep.isEmpty()) {
        setText(m_caffeinateStatus, QStringLiteral("Failed"));
        return;
    }
    // The login manager keeps the screen from idling while the inhibitor's
    // command runs: fifteen minutes of sleep.
    ChildProcess::Options options;
    options.discardOutput = true;
    std::unique_ptr<ChildProcess> child = ChildProcess::start(
        programs.systemdInhibit,
        {QStringLiteral("--what=idle"), QStringLiteral("--who=PierLane"), QStringLiteral("--why=15-minute hold"),
         programs.sleep, QStringLiteral("900")},
        options);
    if (!child) {
        setText(m_caffeinateStatus, QStringLiteral("Failed"));
        return;
    }
    ChildProcess* hold = child.get();
    m_launched.push_back(std::move(child));
    m_caffeinate = hold;
    setText(m_caffeinateStatus, QStringLiteral("Awake 15m"));
    hold->setTerminationHandler([this, hold] {
        QMetaObject::invokeMethod(
            this,
            [this, hold] {
                if (m_caffeinate != hold)
                    return;
                m_caffeinate = nullptr;
                // A hold the login manager refused ends at once with a failure.
                setText(m_caffeinateStatus,
                        hold->exitStatus() == 0 ? QStringLiteral("15-minute hold") : QStringLiteral("Failed"));
            },
            Qt::QueuedConnection);
    });
}

// --- Files, disks and readouts -----------------------------------------------------

QString UtilityTrashSnapshot::help() const
{
    switch (kind) {
    case Kind::full:
        return complete ? QStringLiteral("Trash \u00b7 %1 items").arg(count)
                        : QStringLiteral("Trash \u00b7 at least %1 items; some locations unavailable").arg(count);
    case Kind::empty:
        return QStringLiteral("Trash empty");
    case Kind::unavailable:
        break;
    }
    return QStringLiteral("Trash status unavailable");
}

UtilityTrashSnapshot UtilityTrashSnapshot::read(const QStringList& locations, bool locationsComplete,
                                                const std::function<Listing(const QString& location)>& contents)
{
    bool complete = locationsComplete && !locations.isEmpty();
    int total = 0;
    QSet<QString> seen;
    for (const QString& location : locations) {
        const QString clean = QDir::cleanPath(location);
        if (seen.contains(clean))
            continue;
        seen.insert(clean);
        const Listing listing = contents(clean);
        switch (listing.result) {
        case Listing::Result::listed:
            total += int(listing.names.size());
            break;
        case Listing::Result::missing:
            break;
        case Listing::Result::failed:
            complete = false;
            break;
        }
    }
    if (total > 0)
        return full(total, complete);
    return complete ? empty() : unavailable();
}

UtilityTrashSnapshot::Listing UtilityTrashSnapshot::trashItems(const QString& trashFolder)
{
    Listing listing;
    const QFileInfo trash(trashFolder);
    if (trash.isSymLink() || (trash.exists() && !trash.isDir()))
        return listing;
    if (!trash.exists()) {
        listing.result = Listing::Result::missing;
        return listing;
    }
    const QFileInfo files(trashFolder + QStringLiteral("/files"));
    if (files.isSymLink())
        return listing;
    if (!files.exists()) {
        // A Trash that never held anything may have no "files" folder yet.
        listing.result = Listing::Result::listed;
        return listing;
    }
    if (!files.isDir() || !files.isReadable() || !files.isExecutable())
        return listing;
    listing.names = QDir(files.filePath())
                        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    listing.result = Listing::Result::listed;
    return listing;
}

void UtilityKit::setTrashSurfaceVisible(bool visible, const QUuid& id)
{
    if (visible)
        m_trashSurfaces.insert(id);
    else
        m_trashSurfaces.remove(id);
    applyTrashGate();
}

void UtilityKit::applyTrashGate()
{
    const bool on = !m_preview && m_active && m_surfaceVisible && !m_trashSurfaces.isEmpty();
    if (on == m_trashPolling)
        return;
    m_trashPolling = on;
    ++m_trashGeneration;
    if (on) {
        refreshTrash();
        m_trashTimer->start();
    } else {
        m_trashTimer->stop();
    }
    emit trashPollingChanged();
}

void UtilityKit::receiveTrashSnapshot(const UtilityTrashSnapshot& snapshot)
{
    bool changed = false;
    // An unavailable reading says nothing about the count: it stays.
    const std::optional<int> count = snapshot.kind == UtilityTrashSnapshot::Kind::full ? std::optional<int>(snapshot.count)
        : snapshot.kind == UtilityTrashSnapshot::Kind::empty                          ? std::optional<int>(0)
                                                                                       : std::nullopt;
    if (count && *count != m_trashCount) {
        m_trashCount = *count;
        changed = true;
    }
    if (snapshot != m_trashSnapshot) {
        m_trashSnapshot = snapshot;
        changed = true;
    }
    // Nothing left in the Trash: a failed emptying no longer describes it.
    if (snapshot.kind == UtilityTrashSnapshot::Kind::empty && m_trashEmptyFailed) {
        m_trashEmptyFailed = false;
        changed = true;
    }
    if (changed)
        emit textsChanged();
}

void UtilityKit::refreshTrash()
{
    if (m_preview || !m_trashPolling)
        return;
    const QString homeTrash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
    const quint64 generation = m_trashGeneration;
    QPointer<UtilityKit> self(this);
    // A reading still running when the next poll comes makes that poll wait
    // for the one after (the key is refused while busy).
    m_commands->request(
        QStringLiteral("trash"),
        [homeTrash, reader = trashFoldersReader](UtilityProcessCancellation&) {
            // The home Trash is always a location: missing, it is simply empty.
            QStringList locations {homeTrash};
            locations += reader(homeTrash);
            return UtilityTrashSnapshot::read(locations, true, &UtilityTrashSnapshot::trashItems);
        },
        [self, generation](UtilityTrashSnapshot snapshot) {
            if (!self || !self->m_trashPolling || self->m_trashGeneration != generation)
                return;
            self->receiveTrashSnapshot(snapshot);
        });
}

void UtilityKit::openTrash()
{
    if (urlOpener)
        urlOpener(QUrl(QStringLiteral("trash:///")));
    refreshTrash();
}

void UtilityKit::ejectAllDisks()
{
    setText(m_ejectStatus, kNotAvailable);
}

void UtilityKit::emptyDownloads()
{
    if (m_preview)
        return;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir() || info.isSymLink() || QDir(folder) == QDir::home() || QDir(folder).isRoot()) {
        setText(m_downloadsStatus, QStringLiteral("No Downloads"));
        return;
    }
    int moved = 0;
    const QDir downloads(folder);
    for (const QString& name :
         downloads.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        if (name.startsWith(QLatin1Char('.')))
            continue;
        // Moving renames the entry itself; a link is moved as a link.
        if (QFile::moveToTrash(downloads.filePath(name)))
            ++moved;
    }
    setText(m_downloadsStatus, moved > 0 ? QStringLiteral("Trashed %1").arg(moved) : QStringLiteral("Already empty"));
}

void UtilityKit::refreshDiskFree()
{
    if (m_preview)
        return;
    if (m_diskFreeDeliveredMs >= 0 && monotonicMs() - m_diskFreeDeliveredMs < kDiskFreeIntervalMs)
        return;
    QPointer<UtilityKit> self(this);
    m_commands->request(
        QStringLiteral("diskFree"),
        [](UtilityProcessCancellation&) {
            const QStorageInfo root(QDir::rootPath());
            if (!root.isValid() || root.bytesAvailable() < 0)
                return QStringLiteral("Unavailable");
            return byteLabel(quint64(root.bytesAvailable())) + QStringLiteral(" free");
        },
        [self](const QString& text) {
            if (!self)
                return;
            self->m_diskFreeDeliveredMs = monotonicMs();
            self->setText(self->m_diskFree, text);
        });
}

void UtilityKit::refreshPorts()
{
    if (m_preview)
        return;
    QPointer<UtilityKit> self(this);
    m_commands->request(
        QStringLiteral("ports"), [](UtilityProcessCancellation&) { return readListeningPorts(); },
        [self](const QStringList& ports) {
            if (!self)
                return;
            if (self->m_listeningPorts != ports) {
                self->m_listeningPorts = ports;
                emit self->textsChanged();
            }
            self->setText(self->m_portsStatus, ports.isEmpty() ? QStringLiteral("No local listeners")
                                                               : QStringLiteral("%1 listening").arg(ports.size()));
        });
}

void UtilityKit::refreshPower()
{
    if (m_preview)
        return;
    const auto [label, detail] = readPower();
    setText(m_powerLabel, label);
    setText(m_powerDetail, detail);
}

QString UtilityKit::hostFrom(const QString& text)
{
    const QUrl url(text.trimmed());
    const QString host = url.host();
    return host.isEmpty() ? QStringLiteral("Copy a link") : host;
}

void UtilityKit::refreshHostPeek()
{
    if (m_preview)
        return;
    const ClipboardText clip = readClipboard();
    if (clip.concealed || clip.text.isEmpty()) {
        setText(m_hostPeek, QStringLiteral("Copy a public link"));
        return;
    }
    setText(m_hostPeek, hostFrom(clip.text));
}

void UtilityKit::refreshLocalIP()
{
    if (m_preview)
        return;
    command(QStringLiteral("localIP"), programs.ip,
            {QStringLiteral("-4"), QStringLiteral("-o"), QStringLiteral("addr"), QStringLiteral("show"), QStringLiteral("scope"),
             QStringLiteral("global")},
            2, [](UtilityKit& kit, const UtilityProcessResult& result) {
                QString address = QStringLiteral("No address");
                if (result.succeeded()) {
                    // "2: eth0    inet 192.168.1.20/24 brd ... scope global eth0"
                    for (const QString& line : result.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
                        const qsizetype inet = fields.indexOf(QStringLiteral("inet"));
                        if (inet < 0 || inet + 1 >= fields.size())
                            continue;
                        const QString candidate = fields[inet + 1].section(QLatin1Char('/'), 0, 0);
                        if (!candidate.startsWith(QStringLiteral("127."))) {
                            address = candidate;
                            break;
                        }
                    }
                }
                kit.setText(kit.m_localAddress, address);
            });
}

void UtilityKit::refreshNetPulse()
{
    if (m_preview)
        return;
    QFile file(QStringLiteral("/proc/net/dev"));
    if (!file.open(QIODevice::ReadOnly)) {
        setText(m_netPulse, QStringLiteral("No counters"));
        return;
    }
    quint64 received = 0;
    quint64 sent = 0;
    const QStringList lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QStringList fields = line.mid(colon + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() < 9)
            continue;
        received += fields[0].toULongLong();
        sent += fields[8].toULongLong();
    }
    setText(m_netPulse, byteLabel(sent) + QStringLiteral(" \u2191 \u00b7 ") + byteLabel(received) + QStringLiteral(" \u2193"));
}

void UtilityKit::refreshLoadAverage()
{
    if (m_preview)
        return;
    bool ok = false;
    const double load = readSmallFile(QStringLiteral("/proc/loadavg")).section(QLatin1Char(' '), 0, 0).toDouble(&ok);
    setText(m_loadAverage, ok ? QString::number(load, 'f', 2) : QStringLiteral("Unavailable"));
}

void UtilityKit::refreshProcessCount()
{
    if (m_preview)
        return;
    int count = 0;
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        name.toLongLong(&numeric);
        if (numeric)
            ++count;
    }
    setText(m_processCount, count > 0 ? QString::number(count) : QStringLiteral("Unavailable"));
}

void UtilityKit::refreshBrewOutdated()
{
    if (programs.brew.isEmpty()) {
        setText(m_brewStatus, QStringLiteral("brew missing"));
        return;
    }
    const bool accepted = command(
        QStringLiteral("brew"), programs.brew, {QStringLiteral("outdated"), QStringLiteral("--quiet")}, 15,
        [](UtilityKit& kit, const UtilityProcessResult& result) {
            QString text;
            if (result.outcome == UtilityProcessOutcome::timedOut) {
                text = QStringLiteral("brew timed out");
            } else if (!result.succeeded()) {
                text = QStringLiteral("brew failed");
            } else {
                const qsizetype count = result.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size();
                text = count == 0 ? QStringLiteral("Up to date") : QStringLiteral("%1 outdated").arg(count);
            }
            kit.setText(kit.m_brewStatus, text);
        });
    if (accepted)
        setText(m_brewStatus, QStringLiteral("Checking brew\u2026"));
}

QString UtilityKit::byteLabel(quint64 bytes)
{
    if (bytes < 1000)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes < 1000000)
        return QString::number(double(bytes) / 1e3, 'f', 0) + QStringLiteral(" KB");
    if (bytes < 1000000000)
        return QString::number(double(bytes) / 1e6, 'f', 1) + QStringLiteral(" MB");
    return QString::number(double(bytes) / 1e9, 'f', 1) + QStringLiteral(" GB");
}

// --- Capture, generators and identity ---------------------------------------------

void UtilityKit::captureScreen()
{
    setText(m_lastShot, QStringLiteral("Capture is not available on this system"));
}

static QString shotsFolder()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return !desktop.isEmpty() && QFileInfo(desktop).isDir() ? desktop : QDir::homePath();
}

void UtilityKit::openShotsFolder()
{
    const QString folder = shotsFolder();
    if (urlOpener)
        urlOpener(QUrl::fromLocalFile(folder));
    setText(m_shotsStatus, QFileInfo(folder).fileName());
}

void UtilityKit::makeQR()
{
    if (readClipboard().text.trimmed().isEmpty()) {
        setText(m_qrStatus, kClipboardEmptyText);
        return;
    }
    setText(m_qrStatus, QStringLiteral("QR codes are not available on this system"));
}

void UtilityKit::copyTimestamp()
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    setText(m_lastStamp, stamp);
    copyToClipboard(stamp);
}

void UtilityKit::copyHostName()
{
    const QString name = QSysInfo::machineHostName();
    setText(m_hostName, name);
    copyToClipboard(name);
}

void UtilityKit::makeRandomHex()
{
    const quint32 value = QRandomGenerator::system()->bounded(0x1000000u);
    const QString hex = QStringLiteral("#") + QStringLiteral("%1").arg(value, 6, 16, QLatin1Char('0')).toUpper();
    setText(m_randomHex, hex);
    copyToClipboard(hex);
}

QString UtilityKit::shortUserName()
{
    for (const char* variable : {"USER", "LOGNAME"}) {
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty())
            return name;
    }
    return QDir::home().dirName();
}

// --- The front folder ----------------------------------------------------------------

void UtilityKit::copyFinderPath()
{
    const QString folder = frontFolder();
    setText(m_finderPath, folder);
    copyToClipboard(folder);
}

void UtilityKit::copyFileURI()
{
    const QString folder = frontFolder();
    setText(m_finderPath, folder);
    QString path = folder;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    const QString uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    setText(m_fileURIStatus, uri);
    copyToClipboard(uri);
}

void UtilityKit::revealFinderFolder()
{
    const QString folder = frontFolder();
    setText(m_finderPath, folder);
    defaultFileReveal().reveal(folder);
    setText(m_revealStatus, folder);
}

void UtilityKit::openTerminalHere()
{
    const QString folder = frontFolder();
    setText(m_finderPath, folder);
    if (!QDir::isAbsolutePath(folder) || !QFileInfo(folder).isDir()) {
        setText(m_terminalStatus, QStringLiteral("No folder"));
        return;
    }
    if (programs.terminal.isEmpty()) {
        setText(m_terminalStatus, QStringLiteral("No terminal found"));
        return;
    }
    // Ended terminals are reaped by their handles; forget those.
    std::erase_if(m_launched, [this](const std::unique_ptr<ChildProcess>& child) {
        return child.get() != m_caffeinate && !child->isRunning();
    });
    // The folder is the terminal's working directory, never part of a
    // command line: no character of its name is ever interpreted.
    ChildProcess::Options options;
    options.workingDirectory = folder;
    options.discardOutput = true;
    std::unique_ptr<ChildProcess> terminal = ChildProcess::start(programs.terminal, {}, options);
    if (!terminal) {
        setText(m_terminalStatus, QStringLiteral("Could not open a terminal"));
        return;
    }
    m_launched.push_back(std::move(terminal));
    setText(m_terminalStatus, folder);
}

// --- Ping ------------------------------------------------------------------------------

std::optional<QString> UtilityKit::pingHost(const QString& text)
{
    QString host = text.trimmed();
    if (host.isEmpty() || host.size() > 255)
        return std::nullopt;
    const QUrl url(host, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        host = url.host();
    else if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    if (host.isEmpty() || host.startsWith(QLatin1Char('-')))
        return std::nullopt;
    if (isIPv4(host))
        return host;
    if (const std::optional<QString> address = ipv6(host))
        return address;
    return asciiHostName(host);
}

QString UtilityKit::pingText(const UtilityProcessResult& result)
{
    if (result.outcome == UtilityProcessOutcome::launchFailed)
        return QStringLiteral("Ping failed");
    static const QRegularExpression time(QStringLiteral("time[=<]([0-9.]+ ?ms)"));
    const QRegularExpressionMatch match = time.match(result.output);
    if (!match.hasMatch())
        return result.succeeded() ? QStringLiteral("Reached") : QStringLiteral("No reply");
    QString text = match.captured(0);
    text.replace(QStringLiteral("time="), QString());
    text.replace(QStringLiteral("time<"), QStringLiteral("<"));
    return text;
}

void UtilityKit::pingClipboardHost()
{
    const ClipboardText clip = readClipboard();
    // A concealed item (a password) is never sent anywhere.
    const std::optional<QString> host = clip.concealed ? std::nullopt : pingHost(clip.text);
    if (!host) {
        setText(m_pingStatus, QStringLiteral("Copy a host"));
        return;
    }
    const bool accepted = command(QStringLiteral("ping"), programs.ping,
                                  {QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-W"), QStringLiteral("2"),
                                   QStringLiteral("--"), *host},
                                  3, [](UtilityKit& kit, const UtilityProcessResult& result) {
                                      kit.setText(kit.m_pingStatus, pingText(result));
                                  });
    if (accepted)
        setText(m_pingStatus, QStringLiteral("Pinging\u2026"));
}

} // namespace pierlane
