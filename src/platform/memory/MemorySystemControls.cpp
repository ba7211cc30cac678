/*
 * Every control call goes through enter(), which records it, may make it wait, and returns the
 * lock that the caller keeps while it reads or changes the in-memory state. read() and change()
 * run under that lock and turn a facility's scripted absence or failure into the answer. A test
 * can block callers with pause() or holdThreadAfter(), look at what has been asked so far, and let
 * them go on with resume().
 */
#include "platform/memory/MemorySystemControls.h"

#include <algorithm>

namespace pierlane {

namespace {

// These words become part of the recorded call, as in "setWifiPower on", and holdThreadAfter()
// compares against the same text.
QString onOff(bool on)
{
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

} // namespace

MemorySystemControls::State MemorySystemControls::state() const
{
    std::lock_guard lock(m_mutex);
    return m_state;
}

void MemorySystemControls::setState(const State& state)
{
    std::lock_guard lock(m_mutex);
    m_state = state;
}

void MemorySystemControls::setAvailable(Facility facility, bool available)
{
    std::lock_guard lock(m_mutex);
    // The set holds the absent facilities, so making one available means removing it.
    if (available)
        m_absent.remove(int(facility));
    else
        m_absent.insert(int(facility));
}

// Affects changes only: the facility can still be read unless setReadFails() is set as well.
void MemorySystemControls::setChangeFails(Facility facility, bool fails)
{
    std::lock_guard lock(m_mutex);
    if (fails)
        m_changeFails.insert(int(facility));
    else
        m_changeFails.remove(int(facility));
}

void MemorySystemControls::setReadFails(Facility facility, bool fails)
{
    std::lock_guard lock(m_mutex);
    if (fails)
        m_readFails.insert(int(facility));
    else
        m_readFails.remove(int(facility));
}

void MemorySystemControls::setDesktopIgnoresRequests(bool ignores)
{
    std::lock_guard lock(m_mutex);
    m_desktopIgnores = ignores;
}

QStringList MemorySystemControls::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

QSet<quint32> MemorySystemControls::heldIdle() const
{
    std::lock_guard lock(m_mutex);
    return m_held;
}

void MemorySystemControls::pause()
{
    // Taking the lock lets a call that is already past its wait finish first; waiting calls made
    // later block until resume().
    std::lock_guard lock(m_mutex);
    m_paused = true;
}

void MemorySystemControls::resume()
{
    {
        std::lock_guard lock(m_mutex);
        m_paused = false;
        // An armed hold that has not caught a thread yet is dropped too, so resume() leaves
        // nothing that could block a later call.
        m_holdAfter.clear();
        m_heldThread.reset();
    }
    // All waiters are woken, since several threads may be blocked at once, some by the pause and
    // one by the hold.
    m_resumed.notify_all();
}

void MemorySystemControls::holdThreadAfter(const QString& call)
{
    std::lock_guard lock(m_mutex);
    // The match is exact and includes the argument: "setWifiPower on" catches that call,
    // "setWifiPower" alone catches none.
    m_holdAfter = call;
}

// The caller must keep the returned lock in a variable until its work is done; a discarded one
// would unlock at once and leave the state unguarded.
std::unique_lock<std::mutex> MemorySystemControls::enter(const QString& call, bool waits)
{
    std::unique_lock lock(m_mutex);
    // Recorded before the wait, so calls() already shows a call that is still blocked.
    m_calls.append(call);
    if (waits) {
        const std::thread::id self = std::this_thread::get_id();
        // Waiting releases the mutex, so the test can still use calls(), state() and resume()
        // meanwhile. The condition is checked again after each wake-up.
        m_resumed.wait(lock, [&] { return !m_paused && m_heldThread != self; });
        // The matching call itself goes through; the thread's next waiting call is the one that
        // blocks. After holdThreadAfter("wifiPower"), a thread's wifiPower() answers and its
        // following bluetoothPower() waits for resume(), while other threads carry on. Clearing
        // the text makes the hold catch one thread only.
        if (!m_holdAfter.isEmpty() && call == m_holdAfter) {
            m_holdAfter.clear();
            m_heldThread = self;
        }
    }
    return lock;
}

template <typename T>
SystemControlAnswer<T> MemorySystemControls::read(Facility facility, const T& value) const
{
    // Absence is checked before failure, so a facility that is both absent and failing answers
    // unavailable.
    if (!available(facility))
        return SystemControlAnswer<T>::unavailable();
    if (readFails(facility))
        return SystemControlAnswer<T>::failed();
    return SystemControlAnswer<T>::done(value);
}

SystemControlOutcome MemorySystemControls::change(Facility facility, const std::function<void()>& apply)
{
    if (!available(facility))
        return SystemControlOutcome::unavailable;
    if (changeFails(facility))
        return SystemControlOutcome::failed;
    // Reached only when the change is allowed, so an unavailable or failed change leaves the state
    // as it was.
    apply();
    return SystemControlOutcome::done;
}

SystemControlAnswer<bool> MemorySystemControls::wifiPower(const SystemCommandRunner&)
{
    auto lock = enter(QStringLiteral("wifiPower"));
    return read(Facility::wifi, m_state.wifiOn);
}

SystemControlOutcome MemorySystemControls::setWifiPower(const SystemCommandRunner&, bool on)
{
    auto lock = enter(QStringLiteral("setWifiPower ") + onOff(on));
    return change(Facility::wifi, [&] { m_state.wifiOn = on; });
}

SystemControlAnswer<std::optional<QString>> MemorySystemControls::wifiNetworkName(const SystemCommandRunner&)
{
    auto lock = enter(QStringLiteral("wifiNetworkName"));
    // With Wi-Fi off the read still succeeds, but with no name. The stored name is kept and shows
    // again once Wi-Fi is on.
    return read(Facility::wifi, m_state.wifiOn ? m_state.wifiName : std::nullopt);
}

SystemControlAnswer<bool> MemorySystemControls::bluetoothPower(const SystemCommandRunner&)
{
    auto lock = enter(QStringLiteral("bluetoothPower"));
    return read(Facility::bluetooth, m_state.bluetoothOn);
}

SystemControlOutcome MemorySystemControls::setBluetoothPower(const SystemCommandRunner&, bool on)
{
    auto lock = enter(QStringLiteral("setBluetoothPower ") + onOff(on));
    return change(Facility::bluetooth, [&] { m_state.bluetoothOn = on; });
}

SystemControlAnswer<bool> MemorySystemControls::doNotDisturb(const SystemCommandRunner&)
{
    auto lock = enter(QStringLiteral("doNotDisturb"));
    return read(Facility::focus, m_state.doNotDisturb);
}

SystemControlOutcome MemorySystemControls::setDoNotDisturb(const SystemCommandRunner&, bool on)
{
    auto lock = enter(QStringLiteral("setDoNotDisturb ") + onOff(on));
    return change(Facility::focus, [&] { m_state.doNotDisturb = on; });
}

SystemControlAnswer<bool> MemorySystemControls::hiddenFilesShown(const SystemCommandRunner&)
{
    auto lock = enter(QStringLiteral("hiddenFilesShown"));
    return read(Facility::hiddenFiles, m_state.hiddenFiles);
}

SystemControlOutcome MemorySystemControls::setHiddenFilesShown(const SystemCommandRunner&, bool shown)
{
    auto lock = enter(QStringLiteral("setHiddenFilesShown ") + onOff(shown));
    return change(Facility::hiddenFiles, [&] { m_state.hiddenFiles = shown; });
}

SystemControlOutcome MemorySystemControls::flushDnsCache(const SystemCommandRunner&)
{
    auto lock = enter(QStringLiteral("flushDnsCache"));
    // There is no state to change, but the call is recorded and the facility's scripted absence or
    // failure still applies.
    return change(Facility::dns, [] {});
}

SystemControlAnswer<SystemAudioLevel> MemorySystemControls::outputLevel(const SystemCommandRunner&)
{
    auto lock = enter(QStringLiteral("outputLevel"));
    return read(Facility::output, m_state.output);
}

SystemControlAnswer<SystemAudioLevel> MemorySystemControls::setOutputVolume(const SystemCommandRunner&, int percent)
{
    // The record keeps the percentage as asked, while the state gets it clamped: 150 is recorded
    // as "setOutputVolume 150" and stored as 100.
    auto lock = enter(QStringLiteral("setOutputVolume ") + QString::number(percent));
    const SystemControlOutcome outcome = change(Facility::output, [&] {
        m_state.output.percent = std::clamp(percent, 0, 100);
        // Setting a volume also unmutes the output, even when the volume is 0.
        m_state.output.muted = false;
    });
    if (outcome == SystemControlOutcome::unavailable)
        return SystemControlAnswer<SystemAudioLevel>::unavailable();
    // The level is read back after a failed change too, so that answer pairs failed with the old
    // level. The outcome reported stays that of the change, even if the read fails.
    const SystemControlAnswer<SystemAudioLevel> back = read(Facility::output, m_state.output);
    return {outcome, back.value};
}

SystemControlAnswer<SystemAudioLevel> MemorySystemControls::setOutputMuted(const SystemCommandRunner&, bool muted)
{
    auto lock = enter(QStringLiteral("setOutputMuted ") + onOff(muted));
    const SystemControlOutcome outcome = change(Facility::output, [&] { m_state.output.muted = muted; });
    if (outcome == SystemControlOutcome::unavailable)
        return SystemControlAnswer<SystemAudioLevel>::unavailable();
    const SystemControlAnswer<SystemAudioLevel> back = read(Facility::output, m_state.output);
    return {outcome, back.value};
}

SystemControlAnswer<bool> MemorySystemControls::inputMuted(const SystemCommandRunner&)
{
    auto lock = enter(QStringLiteral("inputMuted"));
    return read(Facility::input, m_state.inputMuted);
}

SystemControlAnswer<bool> MemorySystemControls::toggleInputMuted(const SystemCommandRunner&)
{
    auto lock = enter(QStringLiteral("toggleInputMuted"));
    // The flip and the read below happen under one lock, so two threads toggling at once flip it
    // twice and each gets the value it set.
    const SystemControlOutcome outcome = change(Facility::input, [&] { m_state.inputMuted = !m_state.inputMuted; });
    if (outcome == SystemControlOutcome::unavailable)
        return SystemControlAnswer<bool>::unavailable();
    const SystemControlAnswer<bool> back = read(Facility::input, m_state.inputMuted);
    return {outcome, back.value};
}

SystemControlOutcome MemorySystemControls::lockSession(const SystemCommandRunner&)
{
    auto lock = enter(QStringLiteral("lockSession"));
    return change(Facility::lock, [] {});
}

SystemControlOutcome MemorySystemControls::suspend(const SystemCommandRunner&)
{
    auto lock = enter(QStringLiteral("suspend"));
    return change(Facility::suspend, [] {});
}

SystemControlAnswer<quint32> MemorySystemControls::inhibitIdle(const QString& reason)
{
    // Idle calls do not wait, so they get through during a pause and from a held thread. For the
    // same reason they never trigger holdThreadAfter().
    auto lock = enter(QStringLiteral("inhibitIdle ") + reason, false);
    if (!available(Facility::inhibitor))
        return SystemControlAnswer<quint32>::unavailable();
    if (changeFails(Facility::inhibitor))
        return SystemControlAnswer<quint32>::failed();
    // Each call takes a new number, so asking twice with the same reason gives two holds that must
    // be released separately.
    const quint32 hold = m_nextHold++;
    m_held.insert(hold);
    return SystemControlAnswer<quint32>::done(hold);
}

SystemControlOutcome MemorySystemControls::releaseIdle(quint32 hold)
{
    auto lock = enter(QStringLiteral("releaseIdle ") + QString::number(hold), false);
    if (!available(Facility::inhibitor))
        return SystemControlOutcome::unavailable;
    // A hold that is unknown or already released answers failed. setChangeFails() is not consulted
    // here, so it stops new holds but not releases.
    return m_held.remove(hold) ? SystemControlOutcome::done : SystemControlOutcome::failed;
}

SystemControlAnswer<bool> MemorySystemControls::showingDesktop()
{
    auto lock = enter(QStringLiteral("showingDesktop"));
    return read(Facility::desktop, m_state.showingDesktop);
}

SystemControlAnswer<bool> MemorySystemControls::setShowingDesktop(bool showing)
{
    auto lock = enter(QStringLiteral("setShowingDesktop ") + onOff(showing));
    const SystemControlOutcome outcome = change(Facility::desktop, [&] {
        // An ignored request still counts as done, and only the value read back shows it: asking
        // for true while the desktop is hidden answers done with false.
        if (!m_desktopIgnores)
            m_state.showingDesktop = showing;
    });
    if (outcome == SystemControlOutcome::unavailable)
        return SystemControlAnswer<bool>::unavailable();
    const SystemControlAnswer<bool> back = read(Facility::desktop, m_state.showingDesktop);
    return {outcome, back.value};
}

} // namespace pierlane
