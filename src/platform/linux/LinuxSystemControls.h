#pragma once

// The system switches of this desktop:
// - Wi-Fi: NetworkManager (nmcli), else the kernel's radio switch (rfkill);
// - Bluetooth: the first adapter BlueZ offers on the system bus (its
//   Powered property); without the BlueZ service, rfkill; with BlueZ running
//   but no adapter, or neither, Bluetooth is unavailable;
// - do not disturb and hidden files: GNOME's settings, where the schema is
//   installed. Do not disturb is read and written in this process through
//   the DesktopSettings handed in: the dock reads it every half minute, and
//   a `gsettings` child each time cost more than the rest of its idle work.
//   Hidden files are read once at start-up in every dock, so they stay with
//   the `gsettings` program: GIO in the process would weigh on the resident
//   size of every dock, not only those that show a radio;
// - DNS cache: systemd-resolved (resolvectl);
// - sound: the PulseAudio (or PipeWire-Pulse) server through pactl, the
//   state read back after every change;
// - lock and suspend: logind (loginctl, systemctl);
// - idle holds: the freedesktop ScreenSaver service on the session bus, else
//   a logind idle inhibitor on the system bus;
// - showing the desktop: the window manager's _NET_SHOWING_DESKTOP.
// Every program is run by the absolute path found once at construction,
// through the caller's runner and in the C locale, so that its output reads
// the same in every language. A program that is missing makes its calls
// answer unavailable.

#include "platform/DesktopSettings.h"
#include "platform/SystemControls.h"

#include <QHash>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

namespace pierlane {

class LinuxSystemControls final : public SystemControls {
public:
    // Absolute paths; empty when the program is not installed.
    struct Programs {
        QString nmcli;
        QString rfkill;
        QString gsettings;
        QString pactl;
        QString resolvectl;
        QString loginctl;
        QString systemctl;

        // Each looked up once in the system's program folders (not $PATH).
        static Programs standard();
    };
    // What the calls talk to; empty means the session's own.
    struct Endpoints {
        QString display;           // ":0"
        QString soundServer;       // "unix:/run/user/1000/pulse/native", passed to pactl
        QString sessionBusAddress; // "unix:path=/run/user/1000/bus"
        QString systemBusAddress;  // "unix:path=/run/dbus/system_bus_socket"
    };

    // `settings`: the desktop's settings store, for do not disturb; none
    // means the desktop has none, and do not disturb is unavailable.
    explicit LinuxSystemControls(Programs programs = Programs::standard(), Endpoints endpoints = {},
                                 std::shared_ptr<DesktopSettings> settings = {});
    // Releases every idle hold still taken.
    ~LinuxSystemControls() override;

    // --- Output readers, pure -------------------------------------------------
    // `nmcli radio wifi`: "enabled" or "disabled".
    static std::optional<bool> nmcliRadioEnabled(const QString& output);
    // `nmcli -t -f ACTIVE,SSID device wifi list --rescan no`: the SSID of the
    // line marked active ("yes:Home"), with nmcli's "\:" and "\\" escapes
    // undone; nothing when no line is active.
    static std::optional<QString> nmcliActiveNetwork(const QString& output);
    // `rfkill --noheadings --output TYPE,SOFT,HARD`: whether some device of
    // `type` ("wlan", "bluetooth") is unblocked both ways; nothing when no
    // such device exists.
    static std::optional<bool> rfkillPower(const QString& output, const QString& type);
    // `gsettings get ...` of a boolean key: "true" or "false".
    static std::optional<bool> gsettingsBool(const QString& output);
    // `pactl get-sink-volume`: the channels' mean percentage, rounded.
    static std::optional<int> pactlVolumePercent(const QString& output);
    // `pactl get-sink-mute` / `get-source-mute`: "Mute: yes" or "Mute: no".
    static std::optional<bool> pactlMute(const QString& output);

    SystemControlAnswer<bool> wifiPower(const SystemCommandRunner& run) override;
    SystemControlOutcome setWifiPower(const SystemCommandRunner& run, bool on) override;
    SystemControlAnswer<std::optional<QString>> wifiNetworkName(const SystemCommandRunner& run) override;
    SystemControlAnswer<bool> bluetoothPower(const SystemCommandRunner& run) override;
    SystemControlOutcome setBluetoothPower(const SystemCommandRunner& run, bool on) override;
    SystemControlAnswer<bool> doNotDisturb(const SystemCommandRunner& run) override;
    SystemControlOutcome setDoNotDisturb(const SystemCommandRunner& run, bool on) override;
    SystemControlAnswer<bool> hiddenFilesShown(const SystemCommandRunner& run) override;
    SystemControlOutcome setHiddenFilesShown(const SystemCommandRunner& run, bool shown) override;
    SystemControlOutcome flushDnsCache(const SystemCommandRunner& run) override;
    SystemControlAnswer<SystemAudioLevel> outputLevel(const SystemCommandRunner& run) override;
    SystemControlAnswer<SystemAudioLevel> setOutputVolume(const SystemCommandRunner& run, int percent) override;
    SystemControlAnswer<SystemAudioLevel> setOutputMuted(const SystemCommandRunner& run, bool muted) override;
    SystemControlAnswer<bool> inputMuted(const SystemCommandRunner& run) override;
    SystemControlAnswer<bool> toggleInputMuted(const SystemCommandRunner& run) override;
    SystemControlOutcome lockSession(const SystemCommandRunner& run) override;
    SystemControlOutcome suspend(const SystemCommandRunner& run) override;
    SystemControlAnswer<quint32> inhibitIdle(const QString& reason) override;
    SystemControlOutcome releaseIdle(quint32 hold) override;
    SystemControlAnswer<bool> showingDesktop() override;
    SystemControlAnswer<bool> setShowingDesktop(bool showing) override;

private:
    struct Hold;
    SystemCommandOutput runProgram(const SystemCommandRunner& run, const QString& program, const QStringList& arguments,
                                   double timeout) const;
    SystemCommandOutput pactl(const SystemCommandRunner& run, const QStringList& arguments) const;
    SystemControlAnswer<bool> gsettingsRead(const SystemCommandRunner& run, const QString& schema, const QString& key);
    SystemControlOutcome gsettingsWrite(const SystemCommandRunner& run, const QString& schema, const QString& key,
                                        bool value);
    SystemControlAnswer<bool> settingRead(const QString& schema, const QString& key);
    SystemControlOutcome settingWrite(const QString& schema, const QString& key, bool value);
    QString sessionBusAddress() const;
    // What BlueZ says: whether its service runs, and the object path of its
    // first adapter (none without one).
    struct BluezAdapter {
        bool serviceRuns = false;
        QString path;
    };
    BluezAdapter bluezAdapter() const;
    // The adapter's Powered property; none when it cannot be read.
    std::optional<bool> bluezPowered(const QString& path) const;

    const Programs m_programs;
    const Endpoints m_endpoints;
    const std::shared_ptr<DesktopSettings> m_settings;
    std::mutex m_holdsMutex;
    QHash<quint32, std::shared_ptr<Hold>> m_holds;
    quint32 m_nextHold = 1;
    QString m_connectionName;
};

} // namespace pierlane
