#pragma once

// The system switches behind the dock's one-tap widgets: the radios, the
// notification banners, the file choosers' hidden files, the DNS cache,
// sound output and input, the session (lock, suspend), idle inhibitors and
// the window manager's "show the desktop" mode.
//
// Every call but the idle inhibitors is blocking and meant for a background
// worker. Programs are run through the `SystemCommandRunner` the caller hands
// in, so that the caller's deadline, output limit and cancellation reach each
// child. Each call answers whether it was done, failed, or cannot be done on
// this system at all (the program or service is absent), and for a change,
// the state read back from the system afterwards.

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <optional>

namespace pierlane {

enum class SystemControlOutcome { done, failed, unavailable };

template <typename T>
struct SystemControlAnswer {
    SystemControlOutcome outcome = SystemControlOutcome::unavailable;
    // A reading: present exactly when done. A change: the state read back
    // after it, when the read succeeded (even if the change itself failed).
    std::optional<T> value;

    bool isDone() const { return outcome == SystemControlOutcome::done; }
    static SystemControlAnswer done(T value) { return {SystemControlOutcome::done, std::move(value)}; }
    static SystemControlAnswer failed(std::optional<T> readBack = std::nullopt)
    {
        return {SystemControlOutcome::failed, std::move(readBack)};
    }
    static SystemControlAnswer unavailable() { return {SystemControlOutcome::unavailable, std::nullopt}; }
    bool operator==(const SystemControlAnswer&) const = default;
};

// The default output's level in whole percent (100 is full scale) and
// whether it is muted.
struct SystemAudioLevel {
    int percent = 0;
    bool muted = false;
    bool operator==(const SystemAudioLevel&) const = default;
};

// What one program run gave: whether it ran to an exit status of 0, and its
// standard output then.
struct SystemCommandOutput {
    bool succeeded = false;
    QString output;
};

// Runs `program` (an absolute path) with `arguments`, never through a shell,
// for at most `timeout` seconds, with `environment` set on top of the
// helpers' sanitised environment.
using SystemCommandRunner = std::function<SystemCommandOutput(const QString& program, const QStringList& arguments,
                                                              double timeout, const QHash<QString, QString>& environment)>;

class SystemControls {
public:
    virtual ~SystemControls() = default;

    // --- Radios and notifications ------------------------------------------
    virtual SystemControlAnswer<bool> wifiPower(const SystemCommandRunner& run) = 0;
    virtual SystemControlOutcome setWifiPower(const SystemCommandRunner& run, bool on) = 0;
    // The joined Wi-Fi network's name; done with no value inside the
    // optional when no network is joined.
    virtual SystemControlAnswer<std::optional<QString>> wifiNetworkName(const SystemCommandRunner& run) = 0;
    virtual SystemControlAnswer<bool> bluetoothPower(const SystemCommandRunner& run) = 0;
    virtual SystemControlOutcome setBluetoothPower(const SystemCommandRunner& run, bool on) = 0;
    // "Do not disturb": the desktop shows no notification banners.
    virtual SystemControlAnswer<bool> doNotDisturb(const SystemCommandRunner& run) = 0;
    virtual SystemControlOutcome setDoNotDisturb(const SystemCommandRunner& run, bool on) = 0;

    // --- Files and network -------------------------------------------------
    // Whether file choosers and the file manager show hidden files.
    virtual SystemControlAnswer<bool> hiddenFilesShown(const SystemCommandRunner& run) = 0;
    virtual SystemControlOutcome setHiddenFilesShown(const SystemCommandRunner& run, bool shown) = 0;
    virtual SystemControlOutcome flushDnsCache(const SystemCommandRunner& run) = 0;

    // --- Sound -------------------------------------------------------------
    virtual SystemControlAnswer<SystemAudioLevel> outputLevel(const SystemCommandRunner& run) = 0;
    // Sets the output to `percent` (0 to 100) and unmutes it; answers the
    // level read back.
    virtual SystemControlAnswer<SystemAudioLevel> setOutputVolume(const SystemCommandRunner& run, int percent) = 0;
    virtual SystemControlAnswer<SystemAudioLevel> setOutputMuted(const SystemCommandRunner& run, bool muted) = 0;
    virtual SystemControlAnswer<bool> inputMuted(const SystemCommandRunner& run) = 0;
    // Flips the default input's mute; answers the state read back.
    virtual SystemControlAnswer<bool> toggleInputMuted(const SystemCommandRunner& run) = 0;

    // --- Session -------------------------------------------------------------
    virtual SystemControlOutcome lockSession(const SystemCommandRunner& run) = 0;
    virtual SystemControlOutcome suspend(const SystemCommandRunner& run) = 0;

    // --- Idle inhibitors (quick; callable on the main thread) ---------------
    // Keeps the display from idling until released; answers the hold's
    // identity. `reason` is shown by the desktop where it lists inhibitors.
    virtual SystemControlAnswer<quint32> inhibitIdle(const QString& reason) = 0;
    virtual SystemControlOutcome releaseIdle(quint32 hold) = 0;

    // --- The window manager's "show the desktop" mode (other windows hidden) -
    virtual SystemControlAnswer<bool> showingDesktop() = 0;
    // Answers the mode read back once the window manager took the request.
    virtual SystemControlAnswer<bool> setShowingDesktop(bool showing) = 0;
};

// Answers every call with `unavailable`: what a kit without a system uses.
class UnavailableSystemControls final : public SystemControls {
public:
    SystemControlAnswer<bool> wifiPower(const SystemCommandRunner&) override { return {}; }
    SystemControlOutcome setWifiPower(const SystemCommandRunner&, bool) override { return none(); }
    SystemControlAnswer<std::optional<QString>> wifiNetworkName(const SystemCommandRunner&) override { return {}; }
    SystemControlAnswer<bool> bluetoothPower(const SystemCommandRunner&) override { return {}; }
    SystemControlOutcome setBluetoothPower(const SystemCommandRunner&, bool) override { return none(); }
    SystemControlAnswer<bool> doNotDisturb(const SystemCommandRunner&) override { return {}; }
    SystemControlOutcome setDoNotDisturb(const SystemCommandRunner&, bool) override { return none(); }
    SystemControlAnswer<bool> hiddenFilesShown(const SystemCommandRunner&) override { return {}; }
    SystemControlOutcome setHiddenFilesShown(const SystemCommandRunner&, bool) override { return none(); }
    SystemControlOutcome flushDnsCache(const SystemCommandRunner&) override { return none(); }
    SystemControlAnswer<SystemAudioLevel> outputLevel(const SystemCommandRunner&) override { return {}; }
    SystemControlAnswer<SystemAudioLevel> setOutputVolume(const SystemCommandRunner&, int) override { return {}; }
    SystemControlAnswer<SystemAudioLevel> setOutputMuted(const SystemCommandRunner&, bool) override { return {}; }
    SystemControlAnswer<bool> inputMuted(const SystemCommandRunner&) override { return {}; }
    SystemControlAnswer<bool> toggleInputMuted(const SystemCommandRunner&) override { return {}; }
    SystemControlOutcome lockSession(const SystemCommandRunner&) override { return none(); }
    SystemControlOutcome suspend(const SystemCommandRunner&) override { return none(); }
    SystemControlAnswer<quint32> inhibitIdle(const QString&) override { return {}; }
    SystemControlOutcome releaseIdle(quint32) override { return none(); }
    SystemControlAnswer<bool> showingDesktop() override { return {}; }
    SystemControlAnswer<bool> setShowingDesktop(bool) override { return {}; }

private:
    static SystemControlOutcome none() { return SystemControlOutcome::unavailable; }
};

} // namespace pierlane
