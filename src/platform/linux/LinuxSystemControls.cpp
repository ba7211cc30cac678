/*
 * Turns system switches (radios, Bluetooth, sound, desktop settings, idle holds, lock, suspend,
 * showing the desktop) into calls to command-line programs, D-Bus services or the X display, and
 * brings the replies down to done, failed or unavailable. Most methods check first that their
 * program or service is there (if not, unavailable), then run it with a short limit and parse its
 * text. The program paths and endpoints are set at construction, and the runner is handed in with
 * each call. State that changes between calls is the map of idle holds, guarded by m_holdsMutex,
 * and the session bus connection named m_connectionName, over which ScreenSaver holds are taken
 * and given back. System bus and display connections are opened for one call and dropped after it.
 */
#include "platform/linux/LinuxSystemControls.h"

#include "platform/linux/LogindInhibitor.h"
#include "platform/linux/X11ShortConnection.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QXmlStreamReader>
#include <QFileInfo>
#include <QStandardPaths>

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace pierlane {

namespace {

// This schema is read and written through the DesktopSettings object, while the file chooser's
// below goes through the gsettings program.
const QString kNotificationsSchema = QStringLiteral("org.gnome.desktop.notifications");
const QString kFileChooserSchema = QStringLiteral("org.gtk.gtk4.Settings.FileChooser");
// pactl resolves these two names at each command, so a change of the default device between two
// calls is followed without any state here.
const QString kDefaultSink = QStringLiteral("@DEFAULT_SINK@");
const QString kDefaultSource = QStringLiteral("@DEFAULT_SOURCE@");
const QString kScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kBluezService = QStringLiteral("org.bluez");
// The interface the adapter objects carry, not a bus name: it is the first argument of the
// Properties calls that are sent to kBluezService.
const QString kBluezAdapter = QStringLiteral("org.bluez.Adapter1");
// How long a D-Bus call of an idle hold may wait for its service.
constexpr int kBusCallMs = 2000;
// How long a "show the desktop" request may take to show in the root
// window's property.
constexpr std::chrono::milliseconds kDesktopSettleTime{1000};

QString systemProgram(const QString& name)
{
    // The system's own folders only: a program of the same name earlier in
    // $PATH is never taken.
    static const QStringList folders = {QStringLiteral("/usr/local/sbin"), QStringLiteral("/usr/local/bin"),
                                        QStringLiteral("/usr/sbin"),       QStringLiteral("/usr/bin"),
                                        QStringLiteral("/sbin"),           QStringLiteral("/bin")};
    // The folders are searched in the order listed, so a copy in /usr/local/bin wins over one in
    // /usr/bin. When none has the program the result is an empty string, which the methods below
    // read as "not installed" and answer with unavailable.
    return QStandardPaths::findExecutable(name, folders);
}

// The argument nmcli expects after "radio wifi"; rfkill has its own words, block and unblock.
QString onOffWord(bool on)
{
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

} // namespace

namespace {

// A connection of its own to the system bus (or the one at `address`) for
// one call's time: the calls come from worker threads, at times two at once.
struct SystemControlsSystemBus {
    // Declared before the connection because members are initialised in declaration order and the
    // connection is opened under this name.
    QString name;
    QDBusConnection bus;
    // QtDBus keeps connections in a process-wide table by name, and connecting under a name
    // already in use hands back the existing connection. The number keeps two calls at once apart:
    // with the prefix "pierlane-system-controls-1" the first name is
    // "pierlane-system-controls-1-system-1", the next ends in 2, whichever object asks.
    SystemControlsSystemBus(const QString& address, const QString& prefix)
        : name(prefix + QStringLiteral("-system-%1").arg(nextNumber()))
        , bus(address.isEmpty() ? QDBusConnection::connectToBus(QDBusConnection::SystemBus, name)
                                : QDBusConnection::connectToBus(address, name))
    {
    }
    // QtDBus holds on to a named connection until it is disconnected by name, so without this each
    // call would leave one open.
    ~SystemControlsSystemBus() { QDBusConnection::disconnectFromBus(name); }
    // A copy would share the name, and the first of the two to go would take the name away from
    // the other.
    SystemControlsSystemBus(const SystemControlsSystemBus&) = delete;
    SystemControlsSystemBus& operator=(const SystemControlsSystemBus&) = delete;

    static quint64 nextNumber()
    {
        // Atomic because worker threads may open connections at the same time; the pre-increment
        // makes 1 the first number given.
        static std::atomic<quint64> number{0};
        return ++number;
    }
};

} // namespace

// One idle hold: a ScreenSaver cookie on the session bus, or a logind
// inhibitor's descriptor (the hold lasts while it is open).
struct LinuxSystemControls::Hold {
    // Set for a ScreenSaver hold and empty for a logind one. releaseIdle() tells the two kinds
    // apart by this alone, so a stored hold has either a cookie or an open descriptor.
    std::optional<quint32> cookie;
    OwnedDescriptor descriptor;
};

// The paths are looked up once, when this is called. A program installed or removed later is
// noticed only by an object built from a new lookup.
LinuxSystemControls::Programs LinuxSystemControls::Programs::standard()
{
    Programs programs;
    programs.nmcli = systemProgram(QStringLiteral("nmcli"));
    programs.rfkill = systemProgram(QStringLiteral("rfkill"));
    programs.gsettings = systemProgram(QStringLiteral("gsettings"));
    programs.pactl = systemProgram(QStringLiteral("pactl"));
    programs.resolvectl = systemProgram(QStringLiteral("resolvectl"));
    programs.loginctl = systemProgram(QStringLiteral("loginctl"));
    programs.systemctl = systemProgram(QStringLiteral("systemctl"));
    return programs;
}

LinuxSystemControls::LinuxSystemControls(Programs programs, Endpoints endpoints,
                                         std::shared_ptr<DesktopSettings> settings)
    : m_programs(std::move(programs))
    , m_endpoints(std::move(endpoints))
    , m_settings(std::move(settings))
{
    static std::atomic<quint64> instances{0};
    // The instance number gives each object its own session bus connection. With a shared name,
    // the destructor of one object would disconnect the bus under the holds of another.
    m_connectionName = QStringLiteral("pierlane-system-controls-%1").arg(++instances);
}

LinuxSystemControls::~LinuxSystemControls()
{
    // The ids are copied out first because releaseIdle() takes m_holdsMutex itself and removes the
    // entry from the map, so it can be called neither under the lock nor while walking m_holds.
    QList<quint32> holds;
    {
        std::lock_guard lock(m_holdsMutex);
        holds = m_holds.keys();
    }
    for (quint32 hold : holds)
        releaseIdle(hold);
    // Comes after the releases: giving back a ScreenSaver cookie needs this connection to be open
    // still.
    QDBusConnection::disconnectFromBus(m_connectionName);
}

// --- Commands -----------------------------------------------------------------

SystemCommandOutput LinuxSystemControls::runProgram(const SystemCommandRunner& run, const QString& program,
                                                    const QStringList& arguments, double timeout) const
{
    // Covers a missing program and an empty runner alike with a default result. The public methods
    // test the path before they get here, because only they can tell unavailable from failed.
    if (program.isEmpty() || !run)
        return {};
    // The C locale keeps the programs' words untranslated, which the parsers of their output
    // depend on.
    return run(program, arguments, timeout, {{QStringLiteral("LC_ALL"), QStringLiteral("C")}});
}

SystemCommandOutput LinuxSystemControls::pactl(const SystemCommandRunner& run, const QStringList& arguments) const
{
    // The server option has to stand before the subcommand, as in
    // "--server=unix:/run/user/1000/pulse/native get-sink-mute @DEFAULT_SINK@". Without an
    // endpoint it is left out and pactl finds the server by itself.
    QStringList full;
    if (!m_endpoints.soundServer.isEmpty())
        full << QStringLiteral("--server=") + m_endpoints.soundServer;
    full << arguments;
    return runProgram(run, m_programs.pactl, full, 2);
}

SystemControlAnswer<bool> LinuxSystemControls::wifiPower(const SystemCommandRunner& run)
{
    // Where nmcli is installed its answer is final: a failed run or unreadable output gives
    // failed, and rfkill is not tried as a second opinion. setWifiPower() chooses in the same
    // order, so reading and writing go through the same program.
    if (!m_programs.nmcli.isEmpty()) {
        const SystemCommandOutput out
            = runProgram(run, m_programs.nmcli, {QStringLiteral("radio"), QStringLiteral("wifi")}, 2);
        const std::optional<bool> on = out.succeeded ? nmcliRadioEnabled(out.output) : std::nullopt;
        return on ? SystemControlAnswer<bool>::done(*on) : SystemControlAnswer<bool>::failed();
    }
    if (m_programs.rfkill.isEmpty())
        return SystemControlAnswer<bool>::unavailable();
    const SystemCommandOutput out = runProgram(
        run, m_programs.rfkill, {QStringLiteral("--noheadings"), QStringLiteral("--output"), QStringLiteral("TYPE,SOFT,HARD")}, 2);
    if (!out.succeeded)
        return SystemControlAnswer<bool>::failed();
    // The same listing serves Wi-Fi and Bluetooth; the type name picks the rows. No value for
    // "wlan" counts as unavailable, not failed, since the program itself did run.
    const std::optional<bool> on = rfkillPower(out.output, QStringLiteral("wlan"));
    return on ? SystemControlAnswer<bool>::done(*on) : SystemControlAnswer<bool>::unavailable();
}

SystemControlOutcome LinuxSystemControls::setWifiPower(const SystemCommandRunner& run, bool on)
{
    if (!m_programs.nmcli.isEmpty()) {
        return runProgram(run, m_programs.nmcli, {QStringLiteral("radio"), QStringLiteral("wifi"), onOffWord(on)}, 3).succeeded
            ? SystemControlOutcome::done
            : SystemControlOutcome::failed;
    }
    if (m_programs.rfkill.isEmpty())
        return SystemControlOutcome::unavailable;
    // rfkill speaks of blocking, so the sense turns round: on becomes "unblock", off becomes
    // "block".
    return runProgram(run, m_programs.rfkill,
                      {on ? QStringLiteral("unblock") : QStringLiteral("block"), QStringLiteral("wlan")}, 3)
               .succeeded
        ? SystemControlOutcome::done
        : SystemControlOutcome::failed;
}

// The answer has two layers: done with an empty name means the question was answered and no active
// network was found, while unavailable and failed mean it was not answered. There is no rfkill
// fallback, as rfkill knows switches and not networks.
SystemControlAnswer<std::optional<QString>> LinuxSystemControls::wifiNetworkName(const SystemCommandRunner& run)
{
    using Answer = SystemControlAnswer<std::optional<QString>>;
    if (m_programs.nmcli.isEmpty())
        return Answer::unavailable();
    // Terse output with just two fields is what nmcliActiveNetwork() parses. "--rescan no" takes
    // the list NetworkManager already has, since a fresh scan could outlast the limit of 2.
    const SystemCommandOutput out = runProgram(run, m_programs.nmcli,
                                               {QStringLiteral("-t"), QStringLiteral("-f"), QStringLiteral("ACTIVE,SSID"),
                                                QStringLiteral("device"), QStringLiteral("wifi"), QStringLiteral("list"),
                                                QStringLiteral("--rescan"), QStringLiteral("no")},
                                               2);
    if (!out.succeeded)
        return Answer::failed();
    return Answer::done(nmcliActiveNetwork(out.output));
}

// Finds the adapter in three steps: is the service on the bus, which children does /org/bluez
// have, and which of them answers for the adapter interface. The result separates two cases for
// the callers: serviceRuns false sends them to rfkill, while serviceRuns true with an empty path
// means BlueZ is there without a usable adapter, and they answer unavailable. Each call has its
// own limit of kBusCallMs, so the waits can add up.
LinuxSystemControls::BluezAdapter LinuxSystemControls::bluezAdapter() const
{
    BluezAdapter adapter;
    const SystemControlsSystemBus system(m_endpoints.systemBusAddress, m_connectionName);
    const QDBusConnection& bus = system.bus;
    if (!bus.isConnected())
        return adapter;
    // This asks the bus daemon, not BlueZ. A call addressed to org.bluez directly could make the
    // bus start the service where it is set up for activation, and a mere read would then change
    // the system.
    const QDBusMessage owner = bus.call(
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"))
            << kBluezService,
        QDBus::Block, kBusCallMs);
    if (owner.type() != QDBusMessage::ReplyMessage || owner.arguments().isEmpty() || !owner.arguments().first().toBool())
        return adapter;
    adapter.serviceRuns = true;
    // The adapters are the children of /org/bluez ("hci0", ...) that carry
    // the adapter interface.
    const QDBusMessage listing = bus.call(
        QDBusMessage::createMethodCall(kBluezService, QStringLiteral("/org/bluez"),
                                       QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect")),
        QDBus::Block, kBusCallMs);
    // From here on serviceRuns stays true even when the listing fails, so the callers answer
    // unavailable and do not turn to rfkill.
    if (listing.type() != QDBusMessage::ReplyMessage || listing.arguments().isEmpty())
        return adapter;
    QXmlStreamReader xml(listing.arguments().first().toString());
    QStringList children;
    // Depth 1 is the outer node that stands for /org/bluez itself, and depth 2 holds its direct
    // children. An interface element at depth 2 is passed over by its name, and nodes nested
    // deeper by their depth. Malformed XML ends the loop through atEnd(), keeping the names found
    // up to there.
    int depth = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 2 && xml.name() == QLatin1String("node"))
                children.append(xml.attributes().value(QLatin1String("name")).toString());
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    // Sorting makes the choice independent of the order in the listing, so reads and writes settle
    // on the same adapter while the set stays the same. The order is by text: "hci0" comes before
    // "hci1", but "hci10" before "hci2".
    children.sort();
    for (const QString& child : children) {
        const QString path = QStringLiteral("/org/bluez/") + child;
        // Only a probe: a child without the adapter interface answers with an error and is
        // skipped. The value is not looked at here; bluezPowered() reads it again over a
        // connection of its own.
        const QDBusMessage powered = bus.call(
            QDBusMessage::createMethodCall(kBluezService, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                           QStringLiteral("Get"))
                << kBluezAdapter << QStringLiteral("Powered"),
            QDBus::Block, kBusCallMs);
        if (powered.type() == QDBusMessage::ReplyMessage) {
            adapter.path = path;
            break;
        }
    }
    return adapter;
}

// Empty on an error reply, a timeout, a missing connection or a value that is not a boolean;
// bluetoothPower() turns that into failed. No separate connection test is needed, because a call
// on an unconnected bus comes back as an error message.
std::optional<bool> LinuxSystemControls::bluezPowered(const QString& path) const
{
    const SystemControlsSystemBus system(m_endpoints.systemBusAddress, m_connectionName);
    const QDBusConnection& bus = system.bus;
    const QDBusMessage answer = bus.call(
        QDBusMessage::createMethodCall(kBluezService, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                       QStringLiteral("Get"))
            << kBluezAdapter << QStringLiteral("Powered"),
        QDBus::Block, kBusCallMs);
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty())
        return std::nullopt;
    // Properties.Get wraps its result in a D-Bus variant, so the value is unwrapped twice. If the
    // argument is something else, the unwrapping yields an invalid QVariant, which the type test
    // below turns away.
    const QVariant value = answer.arguments().first().value<QDBusVariant>().variant();
    if (value.typeId() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}

SystemControlAnswer<bool> LinuxSystemControls::bluetoothPower(const SystemCommandRunner& run)
{
    const BluezAdapter adapter = bluezAdapter();
    // A running BlueZ decides alone, even when it has no adapter or does not answer the read.
    // rfkill is asked only when the service is not on the bus or the bus cannot be reached.
    if (adapter.serviceRuns) {
        if (adapter.path.isEmpty())
            return SystemControlAnswer<bool>::unavailable();
        const std::optional<bool> powered = bluezPowered(adapter.path);
        return powered ? SystemControlAnswer<bool>::done(*powered) : SystemControlAnswer<bool>::failed();
    }
    if (m_programs.rfkill.isEmpty())
        return SystemControlAnswer<bool>::unavailable();
    const SystemCommandOutput out = runProgram(
        run, m_programs.rfkill, {QStringLiteral("--noheadings"), QStringLiteral("--output"), QStringLiteral("TYPE,SOFT,HARD")}, 2);
    if (!out.succeeded)
        return SystemControlAnswer<bool>::failed();
    const std::optional<bool> on = rfkillPower(out.output, QStringLiteral("bluetooth"));
    return on ? SystemControlAnswer<bool>::done(*on) : SystemControlAnswer<bool>::unavailable();
}

SystemControlOutcome LinuxSystemControls::setBluetoothPower(const SystemCommandRunner& run, bool on)
{
    const BluezAdapter adapter = bluezAdapter();
    if (adapter.serviceRuns) {
        if (adapter.path.isEmpty())
            return SystemControlOutcome::unavailable;
        const SystemControlsSystemBus system(m_endpoints.systemBusAddress, m_connectionName);
        const QDBusConnection& bus = system.bus;
        // Set takes its third argument as a D-Bus variant. A plain bool would go out with the
        // wrong signature and be refused, hence the QDBusVariant inside the QVariant.
        const QDBusMessage answer = bus.call(
            QDBusMessage::createMethodCall(kBluezService, adapter.path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                           QStringLiteral("Set"))
                << kBluezAdapter << QStringLiteral("Powered") << QVariant::fromValue(QDBusVariant(on)),
            QDBus::Block, kBusCallMs);
        // Done means that BlueZ accepted the change; the property is not read back here.
        return answer.type() == QDBusMessage::ReplyMessage ? SystemControlOutcome::done : SystemControlOutcome::failed;
    }
    if (m_programs.rfkill.isEmpty())
        return SystemControlOutcome::unavailable;
    return runProgram(run, m_programs.rfkill,
                      {on ? QStringLiteral("unblock") : QStringLiteral("block"), QStringLiteral("bluetooth")}, 2)
               .succeeded
        ? SystemControlOutcome::done
        : SystemControlOutcome::failed;
}

// Needs a second command only when the first gave no boolean. If "get" fails and "writable" fails
// too, the key is not there and the answer is unavailable; if "writable" succeeds, the key exists
// but could not be read as a boolean, and the answer is failed.
SystemControlAnswer<bool> LinuxSystemControls::gsettingsRead(const SystemCommandRunner& run, const QString& schema,
                                                             const QString& key)
{
    if (m_programs.gsettings.isEmpty())
        return SystemControlAnswer<bool>::unavailable();
    const SystemCommandOutput out = runProgram(run, m_programs.gsettings, {QStringLiteral("get"), schema, key}, 2);
    if (const std::optional<bool> value = out.succeeded ? gsettingsBool(out.output) : std::nullopt)
        return SystemControlAnswer<bool>::done(*value);
    // A schema that is not installed is a setting this desktop does not have.
    const bool known
        = runProgram(run, m_programs.gsettings, {QStringLiteral("writable"), schema, key}, 2).succeeded;
    // Only the success of "writable" counts, not the true or false it prints: a locked key still
    // exists.
    return known ? SystemControlAnswer<bool>::failed() : SystemControlAnswer<bool>::unavailable();
}

// Unlike the read, this does not look into why the program failed, so a schema that is not
// installed gives failed here.
SystemControlOutcome LinuxSystemControls::gsettingsWrite(const SystemCommandRunner& run, const QString& schema,
                                                         const QString& key, bool value)
{
    if (m_programs.gsettings.isEmpty())
        return SystemControlOutcome::unavailable;
    return runProgram(run, m_programs.gsettings,
                      {QStringLiteral("set"), schema, key, value ? QStringLiteral("true") : QStringLiteral("false")}, 2)
               .succeeded
        ? SystemControlOutcome::done
        : SystemControlOutcome::failed;
}

// The answers are those of the `gsettings` program for the same state:
// a schema or key that is not installed is a setting this desktop does not
// have, but a write to one fails.
SystemControlAnswer<bool> LinuxSystemControls::settingRead(const QString& schema, const QString& key)
{
    // The settings object is handed in at construction and may be null; that counts as a desktop
    // without a settings store.
    if (!m_settings)
        return SystemControlAnswer<bool>::unavailable();
    const DesktopSettingRead read = m_settings->readBool(schema, key);
    // The value is dereferenced only under done. There is no default label, so a compiler that
    // warns about unhandled enumerators can point here when a status is added; until then it would
    // fall through to failed.
    switch (read.status) {
    case DesktopSettingStatus::done:
        return SystemControlAnswer<bool>::done(*read.value);
    case DesktopSettingStatus::noStore:
    case DesktopSettingStatus::noSuchKey:
        return SystemControlAnswer<bool>::unavailable();
    case DesktopSettingStatus::notBoolean:
    case DesktopSettingStatus::notWritable:
        break;
    }
    return SystemControlAnswer<bool>::failed();
}

SystemControlOutcome LinuxSystemControls::settingWrite(const QString& schema, const QString& key, bool value)
{
    if (!m_settings)
        return SystemControlOutcome::unavailable;
    switch (m_settings->writeBool(schema, key, value)) {
    case DesktopSettingStatus::done:
        return SystemControlOutcome::done;
    case DesktopSettingStatus::noStore:
        return SystemControlOutcome::unavailable;
    case DesktopSettingStatus::noSuchKey:
    case DesktopSettingStatus::notBoolean:
    case DesktopSettingStatus::notWritable:
        break;
    }
    return SystemControlOutcome::failed;
}

SystemControlAnswer<bool> LinuxSystemControls::doNotDisturb(const SystemCommandRunner&)
{
    // The stored setting says whether banners are shown, the opposite of do-not-disturb:
    // show-banners false reads as on. An answer that is not done is passed through as it is,
    // because there is no value to turn round.
    const SystemControlAnswer<bool> banners = settingRead(kNotificationsSchema, QStringLiteral("show-banners"));
    if (!banners.isDone())
        return banners;
    return SystemControlAnswer<bool>::done(!*banners.value);
}

SystemControlOutcome LinuxSystemControls::setDoNotDisturb(const SystemCommandRunner&, bool on)
{
    // Turned round like the read: switching do-not-disturb on writes false.
    return settingWrite(kNotificationsSchema, QStringLiteral("show-banners"), !on);
}

SystemControlAnswer<bool> LinuxSystemControls::hiddenFilesShown(const SystemCommandRunner& run)
{
    return gsettingsRead(run, kFileChooserSchema, QStringLiteral("show-hidden"));
}

SystemControlOutcome LinuxSystemControls::setHiddenFilesShown(const SystemCommandRunner& run, bool shown)
{
    return gsettingsWrite(run, kFileChooserSchema, QStringLiteral("show-hidden"), shown);
}

SystemControlOutcome LinuxSystemControls::flushDnsCache(const SystemCommandRunner& run)
{
    if (m_programs.resolvectl.isEmpty())
        return SystemControlOutcome::unavailable;
    return runProgram(run, m_programs.resolvectl, {QStringLiteral("flush-caches")}, 2).succeeded
        ? SystemControlOutcome::done
        : SystemControlOutcome::failed;
}

// Volume and mute come from two pactl runs, so they are not one snapshot: a change between the
// runs can show in one and not in the other. If either cannot be read the whole answer is failed,
// never half a level.
SystemControlAnswer<SystemAudioLevel> LinuxSystemControls::outputLevel(const SystemCommandRunner& run)
{
    using Answer = SystemControlAnswer<SystemAudioLevel>;
    if (m_programs.pactl.isEmpty())
        return Answer::unavailable();
    const SystemCommandOutput volume = pactl(run, {QStringLiteral("get-sink-volume"), kDefaultSink});
    const std::optional<int> percent = volume.succeeded ? pactlVolumePercent(volume.output) : std::nullopt;
    if (!percent)
        return Answer::failed();
    const SystemCommandOutput mute = pactl(run, {QStringLiteral("get-sink-mute"), kDefaultSink});
    const std::optional<bool> muted = mute.succeeded ? pactlMute(mute.output) : std::nullopt;
    if (!muted)
        return Answer::failed();
    return Answer::done({*percent, *muted});
}

SystemControlAnswer<SystemAudioLevel> LinuxSystemControls::setOutputVolume(const SystemCommandRunner& run, int percent)
{
    using Answer = SystemControlAnswer<SystemAudioLevel>;
    if (m_programs.pactl.isEmpty())
        return Answer::unavailable();
    // Out-of-range requests are pulled in and not refused: 140 is sent as "100%" and -5 as "0%".
    // Levels above 100% cannot be set from here.
    const int level = std::clamp(percent, 0, 100);
    // Setting a volume also unmutes, even for level 0. The unmute goes first, and when it fails
    // the volume is left alone; when only the second step fails, the output stays unmuted at its
    // old level.
    const bool unmuted = pactl(run, {QStringLiteral("set-sink-mute"), kDefaultSink, QStringLiteral("0")}).succeeded;
    const bool set
        = unmuted && pactl(run, {QStringLiteral("set-sink-volume"), kDefaultSink, QString::number(level) + QLatin1Char('%')})
                         .succeeded;
    // The outcome comes from the writes alone and the value from this read, so a caller can get
    // failed together with the level that is really in force, or done without a level when only
    // the reading back went wrong.
    const Answer back = outputLevel(run);
    return {set ? SystemControlOutcome::done : SystemControlOutcome::failed, back.value};
}

SystemControlAnswer<SystemAudioLevel> LinuxSystemControls::setOutputMuted(const SystemCommandRunner& run, bool muted)
{
    using Answer = SystemControlAnswer<SystemAudioLevel>;
    if (m_programs.pactl.isEmpty())
        return Answer::unavailable();
    // Only the mute flag is sent, so the volume is kept for the next unmute. The outcome and the
    // value are put together as in setOutputVolume().
    const bool set = pactl(run, {QStringLiteral("set-sink-mute"), kDefaultSink, muted ? QStringLiteral("1") : QStringLiteral("0")})
                         .succeeded;
    const Answer back = outputLevel(run);
    return {set ? SystemControlOutcome::done : SystemControlOutcome::failed, back.value};
}

SystemControlAnswer<bool> LinuxSystemControls::inputMuted(const SystemCommandRunner& run)
{
    if (m_programs.pactl.isEmpty())
        return SystemControlAnswer<bool>::unavailable();
    const SystemCommandOutput out = pactl(run, {QStringLiteral("get-source-mute"), kDefaultSource});
    const std::optional<bool> muted = out.succeeded ? pactlMute(out.output) : std::nullopt;
    return muted ? SystemControlAnswer<bool>::done(*muted) : SystemControlAnswer<bool>::failed();
}

SystemControlAnswer<bool> LinuxSystemControls::toggleInputMuted(const SystemCommandRunner& run)
{
    if (m_programs.pactl.isEmpty())
        return SystemControlAnswer<bool>::unavailable();
    // The sound server does the flipping, so there is no gap between a read and a write in which
    // another program's change could be undone. The new state is known only from the read that
    // follows.
    const bool toggled
        = pactl(run, {QStringLiteral("set-source-mute"), kDefaultSource, QStringLiteral("toggle")}).succeeded;
    const SystemControlAnswer<bool> back = inputMuted(run);
    return {toggled ? SystemControlOutcome::done : SystemControlOutcome::failed, back.value};
}

SystemControlOutcome LinuxSystemControls::lockSession(const SystemCommandRunner& run)
{
    if (m_programs.loginctl.isEmpty())
        return SystemControlOutcome::unavailable;
    // Without a session id, loginctl acts on the session of its caller. Done says that the request
    // was taken, not that a locker has covered the screen.
    return runProgram(run, m_programs.loginctl, {QStringLiteral("lock-session")}, 2).succeeded
        ? SystemControlOutcome::done
        : SystemControlOutcome::failed;
}

SystemControlOutcome LinuxSystemControls::suspend(const SystemCommandRunner& run)
{
    if (m_programs.systemctl.isEmpty())
        return SystemControlOutcome::unavailable;
    // The limit is 5 here, longer than for the other commands of this class.
    return runProgram(run, m_programs.systemctl, {QStringLiteral("suspend")}, 5).succeeded
        ? SystemControlOutcome::done
        : SystemControlOutcome::failed;
}

// --- Idle holds -----------------------------------------------------------------

QString LinuxSystemControls::sessionBusAddress() const
{
    // The first source that is set wins: the endpoint, the environment's address, then the usual
    // socket in the runtime folder. The first two are returned unchecked; only the last, being a
    // guess, must exist. XDG_RUNTIME_DIR=/run/user/1000 gives "unix:path=/run/user/1000/bus". An
    // empty result makes inhibitIdle() skip the ScreenSaver service.
    if (!m_endpoints.sessionBusAddress.isEmpty())
        return m_endpoints.sessionBusAddress;
    const QString fromEnvironment = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !QFileInfo::exists(runtime + QStringLiteral("/bus")))
        return {};
    return QStringLiteral("unix:path=") + runtime + QStringLiteral("/bus");
}

// Tries the desktop's ScreenSaver service first and logind second, and answers unavailable only
// when neither gave a hold. The id handed out is this object's own number, since a logind hold has
// no cookie to show; it means something only to releaseIdle() of the same object.
SystemControlAnswer<quint32> LinuxSystemControls::inhibitIdle(const QString& reason)
{
    auto hold = std::make_shared<Hold>();
    // The ScreenSaver service drops a hold when its connection closes, so the
    // connection stays open for the life of this object.
    const QString address = sessionBusAddress();
    if (!address.isEmpty()) {
        // Under a name already connected, this returns the existing connection, so later holds
        // share the one opened by the first.
        QDBusConnection bus = QDBusConnection::connectToBus(address, m_connectionName);
        if (bus.isConnected()) {
            QDBusMessage call = QDBusMessage::createMethodCall(kScreenSaverService, QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                               kScreenSaverService, QStringLiteral("Inhibit"));
            call << QStringLiteral("PierLane") << reason;
            const QDBusMessage answer = bus.call(call, QDBus::Block, kBusCallMs);
            // An error reply, such as the one for a session without a ScreenSaver service, leaves
            // the cookie empty, and that is what leads on to logind.
            if (answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty())
                hold->cookie = answer.arguments().constFirst().toUInt();
        }
    }
    if (!hold->cookie) {
        // logind keeps an idle inhibitor while its descriptor is open; the
        // descriptor outlives the connection it came over.
        const SystemControlsSystemBus system(m_endpoints.systemBusAddress, m_connectionName);
        const QDBusMessage call = LogindInhibitor::call(QStringLiteral("idle"), reason, QStringLiteral("block"));
        hold->descriptor = LogindInhibitor::lock(system.bus.call(call, QDBus::Block, kBusCallMs));
    }
    if (!hold->cookie && !hold->descriptor.isOpen())
        return SystemControlAnswer<quint32>::unavailable();
    // Taken only after the bus calls, which can block for kBusCallMs each, so a slow service does
    // not hold up a release on another thread.
    std::lock_guard lock(m_holdsMutex);
    const quint32 id = m_nextHold++;
    m_holds.insert(id, hold);
    return SystemControlAnswer<quint32>::done(id);
}

SystemControlOutcome LinuxSystemControls::releaseIdle(quint32 id)
{
    std::shared_ptr<Hold> hold;
    {
        std::lock_guard lock(m_holdsMutex);
        // Looking up and removing are one step under the lock, so when two threads release the
        // same id only one gets the hold. The other, like a caller with an unknown id, gets a null
        // pointer and the answer failed. The bus call below then runs without the lock.
        hold = m_holds.take(id);
    }
    if (!hold)
        return SystemControlOutcome::failed;
    if (!hold->cookie)
        return SystemControlOutcome::done; // the descriptor closes with the hold
    // Looks up the connection that inhibitIdle() opened and does not open a new one. The cookie
    // belongs to that connection, so a fresh one could not stand in for it.
    QDBusConnection bus(m_connectionName);
    if (!bus.isConnected())
        return SystemControlOutcome::failed;
    QDBusMessage call = QDBusMessage::createMethodCall(kScreenSaverService, QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                       kScreenSaverService, QStringLiteral("UnInhibit"));
    call << *hold->cookie;
    const QDBusMessage answer = bus.call(call, QDBus::Block, kBusCallMs);
    return answer.type() == QDBusMessage::ReplyMessage ? SystemControlOutcome::done : SystemControlOutcome::failed;
}

// --- Showing the desktop ---------------------------------------------------------

namespace {

// The root window's _NET_SHOWING_DESKTOP, when the window manager offers it.
std::optional<bool> readShowingDesktop(X11ShortConnection& x, xcb_atom_t showing)
{
    // No reply gives an empty result, which callers treat as a failed read; a reply without values
    // counts as "not showing".
    const auto values = x.property32(x.root(), showing, XCB_ATOM_CARDINAL, 1);
    if (!values)
        return std::nullopt;
    return !values->empty() && values->front() != 0;
}

// An atom that exists on the server proves only that some client once used the name. The list the
// window manager keeps on the root tells whether the present one acts on it; without that, a
// request would go unheard.
bool managerSupports(X11ShortConnection& x, xcb_atom_t atom)
{
    const xcb_atom_t supported = x.existingAtom("_NET_SUPPORTED");
    const auto atoms = x.property32(x.root(), supported, XCB_ATOM_ATOM, 4096);
    return atoms && std::find(atoms->begin(), atoms->end(), atom) != atoms->end();
}

} // namespace

SystemControlAnswer<bool> LinuxSystemControls::showingDesktop()
{
    // A new connection for each call, closed on return, so nothing about the display or its window
    // manager is carried over from one call to the next.
    X11ShortConnection x(m_endpoints.display);
    const xcb_atom_t atom = x.existingAtom("_NET_SHOWING_DESKTOP");
    if (atom == XCB_ATOM_NONE || !managerSupports(x, atom))
        return SystemControlAnswer<bool>::unavailable();
    const std::optional<bool> showing = readShowingDesktop(x, atom);
    return showing ? SystemControlAnswer<bool>::done(*showing) : SystemControlAnswer<bool>::failed();
}

SystemControlAnswer<bool> LinuxSystemControls::setShowingDesktop(bool showing)
{
    // The connection is given 3 x 1000 = 3000 ms here, where showingDesktop() takes the default:
    // the lookups, the request and up to 1000 ms of polling all go over it.
    X11ShortConnection x(m_endpoints.display, kDesktopSettleTime * 3);
    const xcb_atom_t atom = x.existingAtom("_NET_SHOWING_DESKTOP");
    if (atom == XCB_ATOM_NONE || !managerSupports(x, atom))
        return SystemControlAnswer<bool>::unavailable();
    // The braces zero the whole event, so the data words after the first go out as 0 and not as
    // leftover memory. The struct fills the 32 bytes that xcb_send_event() reads.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = x.root();
    event.type = atom;
    event.data.data32[0] = showing ? 1 : 0;
    // The mode is asked for and not written: the property belongs to the window manager. A message
    // sent to the root with these two masks reaches the client that has selected substructure
    // redirection there, which is the window manager.
    xcb_send_event(x.xcb(), 0, x.root(), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    // xcb only queues requests; flushing sends this one before the settle time starts to run.
    xcb_flush(x.xcb());
    // The window manager answers in its own time: read until the mode shows
    // the request or the settle time is over, and answer what was read last.
    const auto until = std::chrono::steady_clock::now() + kDesktopSettleTime;
    // Read once before any sleep, so a desktop already in the wanted mode is answered without
    // waiting.
    std::optional<bool> now = readShowingDesktop(x, atom);
    // An empty optional differs from both true and false, so a failed read is tried again like a
    // wrong value. With 20 ms between reads, the 1000 ms allow about 50 at most.
    while (now != showing && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        now = readShowingDesktop(x, atom);
    }
    if (!now)
        return SystemControlAnswer<bool>::failed();
    // The last value read goes along with the outcome: if true was asked for and the property
    // still says false when the time is up, the caller gets failed with the value false.
    return {*now == showing ? SystemControlOutcome::done : SystemControlOutcome::failed, now};
}

} // namespace pierlane
