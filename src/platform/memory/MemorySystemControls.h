#pragma once

// System switches kept in memory for tests. Each facility can be made absent
// (its calls answer unavailable), its changes can be made to fail (the state
// stays and the failure is answered with the state read back) and its
// readings can be made to fail. Every call is written to a log. Thread-safe:
// the kit calls it from its workers. `pause()` makes every blocking call (not the idle holds) wait
// until `resume()`, so that tests can hold a job while it runs.

#include "platform/SystemControls.h"

#include <QSet>
#include <QStringList>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace pierlane {

class MemorySystemControls final : public SystemControls {
public:
    enum class Facility { wifi, bluetooth, focus, hiddenFiles, dns, output, input, lock, suspend, inhibitor, desktop };

    struct State {
        bool wifiOn = true;
        std::optional<QString> wifiName = QStringLiteral("Home");
        bool bluetoothOn = true;
        bool doNotDisturb = false;
        bool hiddenFiles = false;
        SystemAudioLevel output{50, false};
        bool inputMuted = false;
        bool showingDesktop = false;
    };

    State state() const;
    void setState(const State& state);
    void setAvailable(Facility facility, bool available);
    void setChangeFails(Facility facility, bool fails);
    void setReadFails(Facility facility, bool fails);
    // The window manager takes "show the desktop" requests but ignores them.
    void setDesktopIgnoresRequests(bool ignores);

    // Every call so far, e.g. "setWifiPower off", "inhibitIdle PierLane Stay Awake".
    QStringList calls() const;
    // The idle holds taken and not yet released.
    QSet<quint32> heldIdle() const;

    void pause();
    void resume();
    // Once a call named `call` has read or changed its state, the next call
    // from the same thread waits until `resume()`; calls from other threads
    // go on. Holds a reading half-way while a change runs beside it.
    void holdThreadAfter(const QString& call);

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
    // Logs `call` and, when `waits`, waits while paused; answers the lock
    // held afterwards.
    std::unique_lock<std::mutex> enter(const QString& call, bool waits = true);
    bool available(Facility facility) const { return !m_absent.contains(int(facility)); }
    bool changeFails(Facility facility) const { return m_changeFails.contains(int(facility)); }
    bool readFails(Facility facility) const { return m_readFails.contains(int(facility)); }
    template <typename T>
    SystemControlAnswer<T> read(Facility facility, const T& value) const;
    SystemControlOutcome change(Facility facility, const std::function<void()>& apply);

    mutable std::mutex m_mutex;
    std::condition_variable m_resumed;
    bool m_paused = false;
    QString m_holdAfter;
    std::optional<std::thread::id> m_heldThread;
    State m_state;
    QSet<int> m_absent;
    QSet<int> m_changeFails;
    QSet<int> m_readFails;
    bool m_desktopIgnores = false;
    QStringList m_calls;
    QSet<quint32> m_held;
    quint32 m_nextHold = 0; // the first hold is 0, as a real cookie may be
};

} // namespace pierlane
