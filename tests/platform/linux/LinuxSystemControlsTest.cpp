// The Linux switches: the readers of nmcli, rfkill, gsettings and pactl
// output (captured from the real programs), which programs each call runs
// with which arguments, through a runner that answers from a script, and do
// not disturb read and written in this process instead.
#include "platform/linux/LinuxSystemControls.h"

#include "platform/memory/MemoryDesktopSettings.h"

#include <gtest/gtest.h>

#include <map>

using namespace pierlane;

namespace {

// A system bus that is not there, so that no BlueZ of the machine running
// the tests answers for Bluetooth.
const QString kNoBus = QStringLiteral("unix:path=/nonexistent/pierlane-test-no-bus");

// Changes nothing but the bus address, so the other endpoints keep their defaults. With no bus to
// answer, the Bluetooth calls of these tests come down to rfkill.
LinuxSystemControls::Endpoints noSystemBus()
{
    LinuxSystemControls::Endpoints endpoints;
    endpoints.systemBusAddress = kNoBus;
    return endpoints;
}

// Answers each command line from `answers` (absent: the run fails) and logs
// every line it was asked to run.
struct ScriptedSystemRunner {
    // The key is the program and its arguments joined by single spaces, so it must match a command
    // to the letter. An argument that itself held a space would look the same as two arguments.
    std::map<QString, SystemCommandOutput> answers;
    QStringList log;
    // Filled in step with `log`: entry i is the environment that line i was run with.
    QList<QHash<QString, QString>> environments;

    // The returned function keeps a pointer to this object, so the script must outlive it. In
    // return, answers changed later are seen by a runner handed out earlier, which the tests that
    // rewrite `answers` halfway rely on.
    SystemCommandRunner runner()
    {
        // The unnamed number is neither logged nor checked, so nothing here pins the value a call
        // passes for it.
        return [this](const QString& program, const QStringList& arguments, double,
                      const QHash<QString, QString>& environment) {
            const QString line = (QStringList{program} + arguments).join(QLatin1Char(' '));
            log.append(line);
            environments.append(environment);
            const auto found = answers.find(line);
            // An unscripted line gives a default output, which counts as a failed run. That is not
            // the same as `answered({})`, a run that succeeded and printed nothing, as a
            // successful switch does.
            return found == answers.end() ? SystemCommandOutput{} : found->second;
        };
    }
};

// A run that succeeded with this output. The leading true is what sets it apart from the default,
// failed one.
SystemCommandOutput answered(const QString& output)
{
    return {true, output};
}

// None of these paths is ever executed: each becomes the first word of a scripted line. A test
// that wants a program to be missing clears its path.
LinuxSystemControls::Programs allSystemPrograms()
{
    LinuxSystemControls::Programs programs;
    programs.nmcli = QStringLiteral("/bin/nmcli");
    programs.rfkill = QStringLiteral("/bin/rfkill");
    programs.gsettings = QStringLiteral("/bin/gsettings");
    programs.pactl = QStringLiteral("/bin/pactl");
    programs.resolvectl = QStringLiteral("/bin/resolvectl");
    programs.loginctl = QStringLiteral("/bin/loginctl");
    programs.systemctl = QStringLiteral("/bin/systemctl");
    return programs;
}

const QString kNotifications = QStringLiteral("org.gnome.desktop.notifications");

// A settings store with GNOME's notification banners shown or not.
std::shared_ptr<MemoryDesktopSettings> bannersShown(bool shown)
{
    auto settings = std::make_shared<MemoryDesktopSettings>();
    // The pair is the value, then whether the key may be written. Banners are the inverse of do
    // not disturb: shown = false stands for do not disturb being on.
    settings->setKey(kNotifications, QStringLiteral("show-banners"), {shown, true});
    return settings;
}

} // namespace

TEST(LinuxSystemControlsTest, nmcliOutputIsRead)
{
    // An empty answer or an error message must come out as none, not as false; otherwise a machine
    // without a running NetworkManager would be reported as having its Wi-Fi switched off.
    const std::vector<std::pair<QString, std::optional<bool>>> radio = {
        {QStringLiteral("enabled\n"), true},
        {QStringLiteral("disabled\n"), false},
        {QString(), std::nullopt},
        {QStringLiteral("Error: NetworkManager is not running.\n"), std::nullopt},
    };
    for (const auto& [output, on] : radio)
        EXPECT_EQ(LinuxSystemControls::nmcliRadioEnabled(output), on) << output.toStdString();

    // Terse nmcli output puts a backslash before a colon or backslash inside a value, so
    // `yes:Cafe\: Free` has to be read as "Cafe: Free". The two empty-looking results differ:
    // `QString()` is an active network with an empty name, while `std::nullopt` means that no line
    // was active.
    const std::vector<std::pair<QString, std::optional<QString>>> networks = {
        {QStringLiteral("no:Neighbour\nyes:Home\nno:Other\n"), QStringLiteral("Home")},
        {QStringLiteral("yes:Cafe\\: Free\n"), QStringLiteral("Cafe: Free")},
        {QStringLiteral("yes:Back\\\\slash\n"), QStringLiteral("Back\\slash")},
        {QStringLiteral("yes:\n"), QString()},
        {QStringLiteral("no:A\nno:B\n"), std::nullopt},
        {QString(), std::nullopt},
        // A line whose SSID merely contains "yes:" is not the active one.
        {QStringLiteral("no:yes:trick\n"), std::nullopt},
    };
    for (const auto& [output, name] : networks)
        EXPECT_EQ(LinuxSystemControls::nmcliActiveNetwork(output), name) << output.toStdString();
}

TEST(LinuxSystemControlsTest, rfkillOutputIsRead)
{
    // One output with the power expected for each of the two device types; none means that the
    // output has no row for that type.
    struct Case {
        QString output;
        std::optional<bool> wlan;
        std::optional<bool> bluetooth;
    };
    // The columns are type, soft block and hard block, and a device is on when neither blocks it.
    // "blocked unblocked" and "unblocked blocked" are therefore both off. With two Bluetooth rows,
    // one blocked and one free, the answer is on: a single usable device is enough, whatever the
    // first row says.
    const std::vector<Case> cases = {
        {QStringLiteral("wlan      unblocked unblocked\nbluetooth blocked   unblocked\n"), true, false},
        {QStringLiteral("bluetooth unblocked blocked\n"), std::nullopt, false},
        {QStringLiteral("bluetooth blocked unblocked\nbluetooth unblocked unblocked\n"), std::nullopt, true},
        {QStringLiteral("wwan unblocked unblocked\n"), std::nullopt, std::nullopt},
        {QString(), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output.toStdString());
        // Both types are asked of the same text, so a row of one type that leaked into the answer
        // for the other would show.
        EXPECT_EQ(LinuxSystemControls::rfkillPower(c.output, QStringLiteral("wlan")), c.wlan);
        EXPECT_EQ(LinuxSystemControls::rfkillPower(c.output, QStringLiteral("bluetooth")), c.bluetooth);
    }
}

TEST(LinuxSystemControlsTest, gsettingsAndPactlOutputIsRead)
{
    // gsettings prints a boolean bare and a string in quotes, so `'true'` is a string setting and
    // must not pass for a switch. The line end is optional.
    const std::vector<std::pair<QString, std::optional<bool>>> booleans = {
        {QStringLiteral("true\n"), true},
        {QStringLiteral("false"), false},
        {QStringLiteral("'true'\n"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto& [output, value] : booleans)
        EXPECT_EQ(LinuxSystemControls::gsettingsBool(output), value) << output.toStdString();

    // The percentage is the mean of the channels, rounded: 30 and 35 give 32.5 and so 33, where
    // the first channel alone would give 30 and cutting off the fraction 32. Levels above 100 are
    // kept (150 stays 150), and silence is a real 0 even though its decibels read "-inf". Text
    // without a percentage gives none, not 0.
    const std::vector<std::pair<QString, std::optional<int>>> volumes = {
        {QStringLiteral("Volume: front-left: 27525 /  42% / -22.62 dB,   front-right: 27525 /  42% / -22.62 dB\n"
                        "        balance 0.00\n"),
         42},
        {QStringLiteral("Volume: mono: 65536 / 100% / 0.00 dB\n        balance 0.00\n"), 100},
        {QStringLiteral("Volume: front-left: 19661 /  30% / -31.37 dB,   front-right: 22938 /  35% / -27.36 dB\n"), 33},
        {QStringLiteral("Volume: front-left: 98304 / 150% / 10.57 dB,   front-right: 98304 / 150% / 10.57 dB\n"), 150},
        {QStringLiteral("Volume: front-left: 0 /   0% / -inf dB,   front-right: 0 /   0% / -inf dB\n"), 0},
        {QStringLiteral("Connection failure: Connection refused\n"), std::nullopt},
        {QStringLiteral("Volume:\n"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto& [output, percent] : volumes)
        EXPECT_EQ(LinuxSystemControls::pactlVolumePercent(output), percent) << output.toStdString();

    // The words are matched in English, so a translated line such as "Stumm: ja" is unreadable.
    // This is why the commands have to run in the C locale, which a later test checks.
    const std::vector<std::pair<QString, std::optional<bool>>> mutes = {
        {QStringLiteral("Mute: yes\n"), true},
        {QStringLiteral("Mute: no"), false},
        {QStringLiteral("Stumm: ja\n"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto& [output, muted] : mutes)
        EXPECT_EQ(LinuxSystemControls::pactlMute(output), muted) << output.toStdString();
}

TEST(LinuxSystemControlsTest, aMissingProgramMakesItsCallsUnavailableWithoutRunningAnything)
{
    // Empty program paths, an unreachable bus and no settings store given: each of the calls below
    // is left without anything to work with.
    LinuxSystemControls controls(LinuxSystemControls::Programs{}, noSystemBus());
    ScriptedSystemRunner script;
    // Made once and used for all the calls, so the single log at the end covers them together.
    const SystemCommandRunner run = script.runner();
    EXPECT_EQ(controls.wifiPower(run).outcome, SystemControlOutcome::unavailable);
    EXPECT_EQ(controls.setWifiPower(run, true), SystemControlOutcome::unavailable);
    EXPECT_EQ(controls.wifiNetworkName(run).outcome, SystemControlOutcome::unavailable);
    EXPECT_EQ(controls.bluetoothPower(run).outcome, SystemControlOutcome::unavailable);
    EXPECT_EQ(controls.setBluetoothPower(run, true), SystemControlOutcome::unavailable);
    EXPECT_EQ(controls.doNotDisturb(run).outcome, SystemControlOutcome::unavailable);
    EXPECT_EQ(controls.setHiddenFilesShown(run, true), SystemControlOutcome::unavailable);
    EXPECT_EQ(controls.flushDnsCache(run), SystemControlOutcome::unavailable);
    EXPECT_EQ(controls.setOutputVolume(run, 10).outcome, SystemControlOutcome::unavailable);
    EXPECT_EQ(controls.toggleInputMuted(run).outcome, SystemControlOutcome::unavailable);
    EXPECT_EQ(controls.lockSession(run), SystemControlOutcome::unavailable);
    EXPECT_EQ(controls.suspend(run), SystemControlOutcome::unavailable);
    // The outcomes alone would not show that nothing was tried. The empty log does: a call has to
    // notice the missing program before it reaches the runner.
    EXPECT_TRUE(script.log.isEmpty());
}

TEST(LinuxSystemControlsTest, eachCallRunsItsProgramInTheCLocale)
{
    // One call with its script. `answers` holds the runs that succeed, and `lines` the runs
    // expected in their order, so a line found in `lines` but not in `answers` is a run that is
    // made and fails.
    struct Case {
        const char* name;
        // The calls return different answer types; comparing inside the lambda turns each into a
        // bool, so that they fit into one table.
        std::function<bool(LinuxSystemControls&, const SystemCommandRunner&)> call; // answers success
        std::map<QString, SystemCommandOutput> answers;
        QStringList lines;
    };
    // Some rows rest on a missing answer. "volume clamped" asks for 250 and must send 100%; that
    // run and the volume reading after it fail, so the mute state is not asked for. "mute" is done
    // although the volume cannot be read back, because the switch itself succeeded.
    const std::vector<Case> cases = {
        {"wifi on", [](LinuxSystemControls& c, const SystemCommandRunner& r) { return c.setWifiPower(r, true) == SystemControlOutcome::done; },
         {{QStringLiteral("/bin/nmcli radio wifi on"), answered({})}},
         {QStringLiteral("/bin/nmcli radio wifi on")}},
        {"wifi state", [](LinuxSystemControls& c, const SystemCommandRunner& r) { return c.wifiPower(r) == SystemControlAnswer<bool>::done(false); },
         {{QStringLiteral("/bin/nmcli radio wifi"), answered(QStringLiteral("disabled\n"))}},
         {QStringLiteral("/bin/nmcli radio wifi")}},
        {"network name",
         [](LinuxSystemControls& c, const SystemCommandRunner& r) {
             // The inner optional leaves room for being connected to no network, which is a good
             // answer and not a failure. `--rescan no` makes nmcli list what it already knows
             // instead of starting a scan.
             return c.wifiNetworkName(r) == SystemControlAnswer<std::optional<QString>>::done(QStringLiteral("Home"));
         },
         {{QStringLiteral("/bin/nmcli -t -f ACTIVE,SSID device wifi list --rescan no"), answered(QStringLiteral("yes:Home\n"))}},
         {QStringLiteral("/bin/nmcli -t -f ACTIVE,SSID device wifi list --rescan no")}},
        {"bluetooth off", [](LinuxSystemControls& c, const SystemCommandRunner& r) { return c.setBluetoothPower(r, false) == SystemControlOutcome::done; },
         {{QStringLiteral("/bin/rfkill block bluetooth"), answered({})}},
         {QStringLiteral("/bin/rfkill block bluetooth")}},
        // Do not disturb is asked of the desktop's settings in this process:
        // no program runs.
        {"do not disturb on", [](LinuxSystemControls& c, const SystemCommandRunner& r) { return c.setDoNotDisturb(r, true) == SystemControlOutcome::done; },
         {},
         {}},
        {"do not disturb read",
         [](LinuxSystemControls& c, const SystemCommandRunner& r) { return c.doNotDisturb(r) == SystemControlAnswer<bool>::done(true); },
         {},
         {}},
        {"dns", [](LinuxSystemControls& c, const SystemCommandRunner& r) { return c.flushDnsCache(r) == SystemControlOutcome::done; },
         {{QStringLiteral("/bin/resolvectl flush-caches"), answered({})}},
         {QStringLiteral("/bin/resolvectl flush-caches")}},
        {"volume, read back",
         [](LinuxSystemControls& c, const SystemCommandRunner& r) {
             // 42 is requested but the sound server reports 41, and 41 is what must be answered:
             // the level comes from the reading, not from the request. The sink is unmuted before
             // its volume is set, then volume and mute state are read in that order.
             return c.setOutputVolume(r, 42) == SystemControlAnswer<SystemAudioLevel>::done({41, false});
         },
         {{QStringLiteral("/bin/pactl set-sink-mute @DEFAULT_SINK@ 0"), answered({})},
          {QStringLiteral("/bin/pactl set-sink-volume @DEFAULT_SINK@ 42%"), answered({})},
          {QStringLiteral("/bin/pactl get-sink-volume @DEFAULT_SINK@"),
           answered(QStringLiteral("Volume: front-left: 26870 /  41% / -23.2 dB,   front-right: 26870 /  41% / -23.2 dB\n"))},
          {QStringLiteral("/bin/pactl get-sink-mute @DEFAULT_SINK@"), answered(QStringLiteral("Mute: no\n"))}},
         {QStringLiteral("/bin/pactl set-sink-mute @DEFAULT_SINK@ 0"), QStringLiteral("/bin/pactl set-sink-volume @DEFAULT_SINK@ 42%"),
          QStringLiteral("/bin/pactl get-sink-volume @DEFAULT_SINK@"), QStringLiteral("/bin/pactl get-sink-mute @DEFAULT_SINK@")}},
        {"volume refused, old level read back",
         [](LinuxSystemControls& c, const SystemCommandRunner& r) {
             // The unmute has no scripted answer and fails, so the volume is not set at all. The
             // two readings still run, and the failure carries the level that really holds, 30
             // percent and muted, so that the caller can show it.
             return c.setOutputVolume(r, 42) == SystemControlAnswer<SystemAudioLevel>::failed(SystemAudioLevel{30, true});
         },
         {{QStringLiteral("/bin/pactl get-sink-volume @DEFAULT_SINK@"),
           answered(QStringLiteral("Volume: mono: 19661 /  30% / -31.37 dB\n"))},
          {QStringLiteral("/bin/pactl get-sink-mute @DEFAULT_SINK@"), answered(QStringLiteral("Mute: yes\n"))}},
         {QStringLiteral("/bin/pactl set-sink-mute @DEFAULT_SINK@ 0"), QStringLiteral("/bin/pactl get-sink-volume @DEFAULT_SINK@"),
          QStringLiteral("/bin/pactl get-sink-mute @DEFAULT_SINK@")}},
        {"volume clamped",
         [](LinuxSystemControls& c, const SystemCommandRunner& r) { return c.setOutputVolume(r, 250).outcome == SystemControlOutcome::failed; },
         {{QStringLiteral("/bin/pactl set-sink-mute @DEFAULT_SINK@ 0"), answered({})}},
         {QStringLiteral("/bin/pactl set-sink-mute @DEFAULT_SINK@ 0"), QStringLiteral("/bin/pactl set-sink-volume @DEFAULT_SINK@ 100%"),
          QStringLiteral("/bin/pactl get-sink-volume @DEFAULT_SINK@")}},
        {"mute", [](LinuxSystemControls& c, const SystemCommandRunner& r) { return c.setOutputMuted(r, true).outcome == SystemControlOutcome::done; },
         {{QStringLiteral("/bin/pactl set-sink-mute @DEFAULT_SINK@ 1"), answered({})}},
         {QStringLiteral("/bin/pactl set-sink-mute @DEFAULT_SINK@ 1"), QStringLiteral("/bin/pactl get-sink-volume @DEFAULT_SINK@")}},
        {"mic, read back",
         [](LinuxSystemControls& c, const SystemCommandRunner& r) { return c.toggleInputMuted(r) == SystemControlAnswer<bool>::done(true); },
         {{QStringLiteral("/bin/pactl set-source-mute @DEFAULT_SOURCE@ toggle"), answered({})},
          {QStringLiteral("/bin/pactl get-source-mute @DEFAULT_SOURCE@"), answered(QStringLiteral("Mute: yes\n"))}},
         {QStringLiteral("/bin/pactl set-source-mute @DEFAULT_SOURCE@ toggle"), QStringLiteral("/bin/pactl get-source-mute @DEFAULT_SOURCE@")}},
        {"lock", [](LinuxSystemControls& c, const SystemCommandRunner& r) { return c.lockSession(r) == SystemControlOutcome::done; },
         {{QStringLiteral("/bin/loginctl lock-session"), answered({})}},
         {QStringLiteral("/bin/loginctl lock-session")}},
        {"suspend refused", [](LinuxSystemControls& c, const SystemCommandRunner& r) { return c.suspend(r) == SystemControlOutcome::failed; },
         {},
         {QStringLiteral("/bin/systemctl suspend")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New controls for each row, so no state passes from one to the next. Banners start
        // hidden, which is why "do not disturb read" expects true.
        LinuxSystemControls controls(allSystemPrograms(), noSystemBus(), bannersShown(false));
        ScriptedSystemRunner script;
        script.answers = c.answers;
        EXPECT_TRUE(c.call(controls, script.runner()));
        // Compares the whole list, so an extra run, a missing one or a changed order fails as well
        // as a wrong argument.
        EXPECT_EQ(script.log, c.lines);
        // LC_ALL overrides the other locale variables, so the output stays in the English that the
        // readers above match. Rows that run no program have nothing to check here.
        for (const auto& environment : script.environments)
            EXPECT_EQ(environment.value(QStringLiteral("LC_ALL")), QStringLiteral("C"));
    }
}

TEST(LinuxSystemControlsTest, wifiFallsBackToTheRadioSwitchWithoutNetworkManager)
{
    LinuxSystemControls::Programs programs = allSystemPrograms();
    // With nmcli gone but rfkill present, Wi-Fi is still switchable, through the radio's block.
    programs.nmcli.clear();
    LinuxSystemControls controls(programs, {});
    ScriptedSystemRunner script;
    // Wi-Fi and Bluetooth are read from the same listing. A soft block alone turns wlan off here,
    // while bluetooth, blocked by neither column, is on.
    script.answers = {{QStringLiteral("/bin/rfkill --noheadings --output TYPE,SOFT,HARD"),
                       answered(QStringLiteral("wlan blocked unblocked\nbluetooth unblocked unblocked\n"))},
                      {QStringLiteral("/bin/rfkill unblock wlan"), answered({})}};
    const SystemCommandRunner run = script.runner();
    EXPECT_EQ(controls.wifiPower(run), SystemControlAnswer<bool>::done(false));
    EXPECT_EQ(controls.bluetoothPower(run), SystemControlAnswer<bool>::done(true));
    EXPECT_EQ(controls.setWifiPower(run, true), SystemControlOutcome::done);
    // rfkill knows radios but not networks, so the name has no second source and stays unavailable
    // even though the power can be read.
    EXPECT_EQ(controls.wifiNetworkName(run).outcome, SystemControlOutcome::unavailable);

    // A machine without the device has no such radio to switch.
    script.answers[QStringLiteral("/bin/rfkill --noheadings --output TYPE,SOFT,HARD")] = answered(QStringLiteral("wwan unblocked unblocked\n"));
    // The listing itself succeeded; it merely has no wlan or bluetooth row. That has to be
    // unavailable and not failed or off, and the wwan row must not be taken for Wi-Fi.
    EXPECT_EQ(controls.wifiPower(run).outcome, SystemControlOutcome::unavailable);
    EXPECT_EQ(controls.bluetoothPower(run).outcome, SystemControlOutcome::unavailable);
}

TEST(LinuxSystemControlsTest, aSettingWhoseSchemaIsNotInstalledIsUnavailable)
{
    // gsettings is installed here, so the outcomes below depend on what its runs answer and not on
    // a missing program.
    LinuxSystemControls controls(allSystemPrograms(), noSystemBus());
    ScriptedSystemRunner script;
    const SystemCommandRunner run = script.runner();
    // Neither read nor check answers: the schema is not there.
    EXPECT_EQ(controls.hiddenFilesShown(run).outcome, SystemControlOutcome::unavailable);
    // The order matters: the value is asked for first, and after that fails, `writable` decides
    // why. If it fails too, there is no such setting.
    EXPECT_EQ(script.log, (QStringList{QStringLiteral("/bin/gsettings get org.gtk.gtk4.Settings.FileChooser show-hidden"),
                                       QStringLiteral("/bin/gsettings writable org.gtk.gtk4.Settings.FileChooser show-hidden")}));
    // The schema is there but the read failed.
    script.answers[QStringLiteral("/bin/gsettings writable org.gtk.gtk4.Settings.FileChooser show-hidden")] = answered(QStringLiteral("true\n"));
    // `get` still has no answer, but `writable` now prints true. The key therefore exists, and the
    // same failed reading counts as failed instead of unavailable. `run` sees the added answer
    // because it looks it up on each call.
    EXPECT_EQ(controls.hiddenFilesShown(run).outcome, SystemControlOutcome::failed);
}

TEST(LinuxSystemControlsTest, doNotDisturbAnswersAsTheGsettingsProgramDidWithoutRunningIt)
{
    using Key = MemoryDesktopSettings::Key;
    // A starting state of the banner key, with what reading, then switching on, must answer and
    // what must be left in the store.
    struct Case {
        const char* name;
        // No key at all differs from a `Key` whose value is none: the latter is installed but
        // holds no boolean. Reading gives unavailable for the first and failed for the second.
        std::optional<Key> banners; // none: not installed
        // When false, the controls get a null store instead of an empty one.
        bool store;
        SystemControlAnswer<bool> read;
        SystemControlOutcome write; // do not disturb on
        // None both when the key does not exist and when it has no boolean value.
        std::optional<bool> bannersAfter;
    };
    // Switching on writes false to the banners, so a done write ends with false, also where they
    // were hidden already. For a schema that is not installed the two directions differ: reading
    // is unavailable but writing fails. Without a store both are unavailable.
    const std::vector<Case> cases = {
        {"banners shown", Key{true, true}, true, SystemControlAnswer<bool>::done(false), SystemControlOutcome::done, false},
        {"banners hidden", Key{false, true}, true, SystemControlAnswer<bool>::done(true), SystemControlOutcome::done, false},
        // `gsettings set` of a locked key fails; the reading is unchanged.
        {"locked", Key{true, false}, true, SystemControlAnswer<bool>::done(false), SystemControlOutcome::failed, true},
        // `gsettings get` printed no boolean, `writable` found the key.
        {"not a switch", Key{std::nullopt, true}, true, SystemControlAnswer<bool>::failed(), SystemControlOutcome::failed,
         std::nullopt},
        // Both `get` and `writable` failed: no such setting; `set` failed.
        {"schema not installed", std::nullopt, true, SystemControlAnswer<bool>::unavailable(),
         SystemControlOutcome::failed, std::nullopt},
        // No settings store at all, as without the program.
        {"no store", std::nullopt, false, SystemControlAnswer<bool>::unavailable(), SystemControlOutcome::unavailable,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto settings = std::make_shared<MemoryDesktopSettings>();
        if (c.banners)
            settings->setKey(kNotifications, QStringLiteral("show-banners"), *c.banners);
        // `settings` is created even for the row without a store, so the check after the write can
        // look into it either way.
        LinuxSystemControls controls(allSystemPrograms(), noSystemBus(),
                                     c.store ? settings : std::shared_ptr<MemoryDesktopSettings>());
        ScriptedSystemRunner script;
        const SystemCommandRunner run = script.runner();
        // Reading has to come before writing, as a successful write changes what would be read.
        EXPECT_EQ(controls.doNotDisturb(run), c.read);
        EXPECT_EQ(controls.setDoNotDisturb(run, true), c.write);
        const std::optional<Key> after = settings->key(kNotifications, QStringLiteral("show-banners"));
        EXPECT_EQ(after ? after->value : std::nullopt, c.bannersAfter);
        // The gsettings path is set in these controls, so an empty log shows that the program was
        // passed over and not that it was missing.
        EXPECT_TRUE(script.log.isEmpty()) << script.log.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(LinuxSystemControlsTest, pactlTalksToTheNamedServer)
{
    // The endpoints are filled by position: the second is the sound server, the fourth the system
    // bus. A change to the order of the fields in `Endpoints` would silently move these strings.
    LinuxSystemControls controls(allSystemPrograms(),
                                 {QString(), QStringLiteral("unix:/tmp/sound/native"), QString(), kNoBus});
    ScriptedSystemRunner script;
    // No answer is scripted, so the call fails and its result is ignored; the command line alone
    // is of interest.
    controls.inputMuted(script.runner());
    // The option stands before the subcommand. Where no server is named, as in the rows of the
    // table above, the lines carry no `--server` at all.
    EXPECT_EQ(script.log, QStringList{QStringLiteral("/bin/pactl --server=unix:/tmp/sound/native get-source-mute @DEFAULT_SOURCE@")});
}
