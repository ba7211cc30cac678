// The utility kit's toggles and one-tap system commands: radios, do not
// disturb, hidden files, the DNS cache, sound, the session, showing the
// desktop and staying awake. Each runs on the system's switches (handed in
// as SystemControls) as a keyed job of the kit's workers; what a toggle
// publishes is what the system reports, and a switch the system lacks says
// so in the action's status.

#include "widgets/utility/UtilityKit.h"
#include "widgets/utility/UtilityKitSystemSupport.h"

#include "widgets/utility/UtilityBackgroundSnapshot.h"
#include "widgets/utility/UtilityProcessWorker.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <cmath>

namespace pierlane {

using namespace utilitysystem;

namespace {

// The worker takes a new reading of the radios at most once in this many
// seconds; a follow-up reading waits a little longer than that so it is
// not refused.
constexpr double radioReadingMinimumGapSeconds = 1.0;
// The sum is in milliseconds: 1.0 s gives 1000, and 100 more makes 1100, so a follow-up timer
// fires after the gap has passed.
constexpr int radioFollowUpDelayMs = int(radioReadingMinimumGapSeconds * 1000) + 100;

// Every program of a tap action runs under its job's token, so cancelling
// the job kills it.
SystemCommandRunner toggleJobRunner(UtilityProcessCancellation& token)
{
    // The runner keeps a reference to the token, not a copy, so it may be used only while the
    // job's function runs. Handing it to anything that outlives the job would leave the reference
    // dangling.
    return [&token](const QString& program, const QStringList& arguments, double timeout,
                    const QHash<QString, QString>& environment) -> SystemCommandOutput {
        UtilityProcess::Options options;
        options.timeout = timeout;
        options.environment = environment;
        const UtilityProcessResult result = UtilityProcess::run(program, arguments, options, token);
        // The output of a program that did not succeed is dropped, so a switch cannot parse a
        // half-written answer as a real one.
        return {result.succeeded(), result.succeeded() ? result.output : QString()};
    };
}

// Readings run their programs in the kit's registry of captures, which the
// kit's stop closes.
SystemCommandRunner toggleReadingRunner(std::shared_ptr<UtilityProcessLifetime> captures)
{
    // The registry is captured by value as a shared pointer: a reading still under way keeps it
    // alive even when the kit has let go of its own.
    return [captures](const QString& program, const QStringList& arguments, double timeout,
                      const QHash<QString, QString>& environment) -> SystemCommandOutput {
        // A reading has no job token to borrow, so each program it runs gets a fresh one, known to
        // the registry for as long as the program runs.
        auto token = std::make_shared<UtilityProcessCancellation>();
        UtilityProcessLifetime& lifetime = *captures;
        // A registry that refuses the token ends the run here: no program is started, and the
        // switch gets a default answer without output.
        if (!lifetime.insert(token))
            return {};
        UtilityProcess::Options options;
        options.timeout = timeout;
        options.environment = environment;
        const UtilityProcessResult result = UtilityProcess::run(program, arguments, options, *token);
        // The token leaves the registry once the run has returned, whether it succeeded or not;
        // otherwise the registry would grow by one token with each program.
        lifetime.remove(token);
        return {result.succeeded(), result.succeeded() ? result.output : QString()};
    };
}

// The texts follow the outcome of a switch: an "unavailable" text for a switch the system lacks, a
// "failed" text for one that exists but did not do what was asked.
const QString kWifiUnavailableText = QStringLiteral("Wi-Fi control is not available on this system");
const QString kBluetoothUnavailableText = QStringLiteral("Bluetooth control is not available on this system");
const QString kWifiFailedText = QStringLiteral("Could not change Wi-Fi");
const QString kBluetoothFailedText = QStringLiteral("Could not change Bluetooth");
const QString kFocusFailedText = QStringLiteral("Could not change do not disturb");
const QString kHiddenFilesFailedText = QStringLiteral("Could not change the hidden files setting");
const QString kLockUnavailableText = QStringLiteral("Locking is not available on this system");
const QString kLockFailedText = QStringLiteral("Could not lock the screen");
const QString kSleepUnavailableText = QStringLiteral("Sleep is not available on this system");
const QString kSleepFailedText = QStringLiteral("Could not put the computer to sleep");
const QString kFocusUnavailableText = QStringLiteral("Do not disturb is not available on this system");
const QString kHiddenFilesUnavailableText = QStringLiteral("Hidden files setting is not available on this system");
const QString kVolumeUnavailableText = QStringLiteral("Volume control is not available on this system");
const QString kVolumeFailedText = QStringLiteral("Could not change the volume");
const QString kMuteFailedText = QStringLiteral("Could not change mute");
const QString kDesktopUnavailableText = QStringLiteral("Hiding windows is not available on this system");
const QString kDesktopFailedText = QStringLiteral("Could not hide the other windows");
const QString kStayAwakeUnavailableText = QStringLiteral("Staying awake is not available on this system");
const QString kStayAwakeFailedText = QStringLiteral("Could not keep the display awake");
const QString kStayAwakeReason = QStringLiteral("PierLane Stay Awake");
const QString kCaffeinateReason = QStringLiteral("PierLane 15-minute hold");
// Shown while no timed hold is running: it is put back when the hold expires and when the switches
// are replaced during a hold.
const QString kCaffeinateIdleText = QStringLiteral("15-minute hold");
const QString kCaffeinateUnavailableText = QStringLiteral("Not available on this system");

} // namespace

// --- The switches -----------------------------------------------------------------

void UtilityKit::setSystemControls(std::shared_ptr<SystemControls> controls)
{
    // Holds belong to the switches that gave them.
    releaseStayAwakeHold();
    // A set timer pointer marks a running timed hold. It has to end before m_systemControls is
    // replaced below, because endCaffeinate gives the hold's number back through that pointer, and
    // the number means nothing to other switches.
    if (m_caffeinateExpiry) {
        endCaffeinate();
        setText(m_caffeinateStatus, kCaffeinateIdleText);
    }
    // The hold itself is already released above, so only the flag and its signal are left to do
    // here.
    if (m_stayAwake) {
        m_stayAwake = false;
        emit stayAwakeChanged();
    }
    setActionStatus(Action::stayAwake, {});
    // A null argument becomes an object that stands for a system without switches, so the jobs can
    // dereference their copy unchecked. Jobs requested earlier captured the former pointer and
    // finish on those switches.
    m_systemControls = controls ? std::move(controls) : std::make_shared<UnavailableSystemControls>();
}

// Asks the switches one after another and gathers the answers in a plain value. It touches no
// member of the kit, which is what lets it run in the snapshot worker; receiveRadios brings the
// result into the kit.
UtilityRadioSnapshot UtilityRadioSnapshot::capture(SystemControls& controls, const SystemCommandRunner& run)
{
    UtilityRadioSnapshot snapshot;
    const SystemControlAnswer<bool> wifi = controls.wifiPower(run);
    // A failed reading and a missing switch both count as off, but they differ in presence: a
    // failure gives off and present, an unavailable switch gives off and not present.
    snapshot.wifiOn = wifi.isDone() && *wifi.value;
    snapshot.wifiPresent = wifi.outcome != SystemControlOutcome::unavailable;
    const SystemControlAnswer<std::optional<QString>> name = controls.wifiNetworkName(run);
    const SystemControlAnswer<bool> bluetooth = controls.bluetoothPower(run);
    snapshot.bluetoothOn = bluetooth.isDone() && *bluetooth.value;
    snapshot.bluetoothPresent = bluetooth.outcome != SystemControlOutcome::unavailable;
    // Do not disturb has no such fallback: without a done answer focusOn stays empty, and
    // receiveRadios then keeps the state shown before instead of turning it off.
    const SystemControlAnswer<bool> focus = controls.doNotDisturb(run);
    if (focus.isDone())
        snapshot.focusOn = *focus.value;
    // Two layers are unwrapped: the answer may hold no value, and a done answer may still hold no
    // name. Without a name the text follows the power state, so a radio that is on reads "Wi-Fi"
    // and one that is off reads "Off".
    if (name.isDone() && name.value->has_value())
        snapshot.wifiName = **name.value;
    else
        snapshot.wifiName = snapshot.wifiOn ? QStringLiteral("Wi-Fi") : QStringLiteral("Off");
    return snapshot;
}

// --- Radios and do not disturb ------------------------------------------------------

void UtilityKit::refreshRadios()
{
    if (m_preview)
        return;
    // This is done on the first call only, as the flag is set right below. With a reading every 30
    // s the expiry comes to 3 * 30 * 1000 = 90000 ms, three periods, so one late reading does not
    // cost the thread.
    if (!m_radiosRequested) {
        // From now on the radios are read every 30 s: a probe thread waits
        // past that for the next reading, so none is started for each.
        m_snapshots->setThreadExpiry(int(3 * radioRefreshSeconds * 1000));
    }
    m_radiosRequested = true;
    applyTickGate();
    requestRadioReading();
}

void UtilityKit::requestRadioReading()
{
    if (m_preview)
        return;
    QPointer<UtilityKit> self(this);
    // The first function runs in the worker and uses only its captured copies. The second one
    // touches the kit, so it goes through the QPointer, which is null once the kit is gone.
    // m_radioChanges is copied here, at the request, to be compared on arrival.
    m_snapshots->request(
        UtilitySnapshotWorker::Key::radios, radioReadingMinimumGapSeconds,
        [controls = m_systemControls, captures = m_captures] {
            return UtilityRadioSnapshot::capture(*controls, toggleReadingRunner(captures));
        },
        [self, changes = m_radioChanges](const UtilityRadioSnapshot& snapshot) {
            if (self)
                self->receiveRadios(snapshot, changes);
        });
}

// Publishes a reading unless a switch was changed after it was requested. For example, a reading
// requested at count 4 is dropped if a finished toggle has raised the count to 5, since it could
// flip the face back to the old state.
void UtilityKit::receiveRadios(const UtilityRadioSnapshot& snapshot, quint64 changesAtRequest)
{
    if (changesAtRequest != m_radioChanges) {
        // A switch changed while this reading ran; what it saw may be the
        // old state. Ask again once the worker takes a new reading of the
        // radios again.
        if (!m_radioFollowUpPending) {
            // One follow-up at a time: further stale readings that arrive before the timer fires
            // add none. The flag is cleared before the new request, so that a follow-up which
            // turns out stale as well can schedule the next.
            m_radioFollowUpPending = true;
            // With the kit as context object, the timer's function is not called after the kit is
            // destroyed. The new request takes the count as it is then, so the change that spoiled
            // this reading does not spoil the next.
            QTimer::singleShot(radioFollowUpDelayMs, this, [this] {
                m_radioFollowUpPending = false;
                requestRadioReading();
            });
        }
        return;
    }
    setFlag(m_wifiOn, snapshot.wifiOn);
    // The name is text, so it is compared and announced here instead of through setFlag. The
    // comparison keeps the periodic readings from signalling when nothing changed.
    if (m_wifiName != snapshot.wifiName) {
        m_wifiName = snapshot.wifiName;
        emit togglesChanged();
    }
    setFlag(m_bluetoothOn, snapshot.bluetoothOn);
    setFlag(m_wifiPresent, snapshot.wifiPresent);
    setFlag(m_bluetoothPresent, snapshot.bluetoothPresent);
    if (snapshot.focusOn)
        setFlag(m_focusOn, *snapshot.focusOn);
}

// Shared by both radios. The member pointers say which flag is shown and which switch is thrown;
// the flag is read now for the target and written again when the outcome arrives.
void UtilityKit::toggleRadio(const QString& key, Action action, bool UtilityKit::*field,
                             SystemControlOutcome (SystemControls::*set)(const SystemCommandRunner&, bool),
                             const QString& unavailableText, const QString& failedText)
{
    // The target comes from what the face shows at the tap.
    const bool target = !(this->*field);
    QPointer<UtilityKit> self(this);
    m_commands->request(
        key,
        [controls = m_systemControls, set, target](UtilityProcessCancellation& token) {
            // Calls the chosen setter on the captured switches. The target was fixed at the tap,
            // so a reading that arrives in the meantime cannot reverse what the job does.
            return ((*controls).*set)(toggleJobRunner(token), target);
        },
        [self, action, field, target, unavailableText, failedText](SystemControlOutcome outcome) {
            if (!self)
                return;
            // A done outcome passes an empty text, which clears a failure left by an earlier tap.
            self->setActionStatus(action, outcome == SystemControlOutcome::unavailable ? unavailableText
                                          : outcome == SystemControlOutcome::failed    ? failedText
                                                                                       : QString());
            // A missing switch is also told on the general status line, while a failure shows in
            // the action's status only. Neither touches the flag, so the face keeps the state it
            // had.
            if (outcome == SystemControlOutcome::unavailable) {
                self->setText(self->m_systemStatus, unavailableText);
            } else if (outcome == SystemControlOutcome::done) {
                // Shown at once; the reading that follows corrects it.
                ++self->m_radioChanges;
                self->setFlag((*self).*field, target);
                // The count has to go up before this request: the new reading then carries the new
                // count and is accepted, while readings requested before the change are recognised
                // as stale.
                self->requestRadioReading();
            }
        });
}

void UtilityKit::toggleWiFi()
{
    toggleRadio(QStringLiteral("wifi"), Action::wifi, &UtilityKit::m_wifiOn, &SystemControls::setWifiPower,
                kWifiUnavailableText, kWifiFailedText);
}

void UtilityKit::toggleBluetooth()
{
    toggleRadio(QStringLiteral("bluetooth"), Action::bluetooth, &UtilityKit::m_bluetoothOn,
                &SystemControls::setBluetoothPower, kBluetoothUnavailableText, kBluetoothFailedText);
}

// Sets the state and reads it back within one job, so the two steps share a token and the
// published value comes from after the change.
void UtilityKit::toggleFocus()
{
    // Focus on means the desktop shows no notification banners. The state
    // shown is only ever the one read back.
    const bool target = !m_focusOn;
    QPointer<UtilityKit> self(this);
    m_commands->request(
        QStringLiteral("focus"),
        [controls = m_systemControls, target](UtilityProcessCancellation& token) {
            const SystemCommandRunner run = toggleJobRunner(token);
            const SystemControlOutcome outcome = controls->setDoNotDisturb(run, target);
            if (outcome == SystemControlOutcome::unavailable)
                return SystemControlAnswer<bool>::unavailable();
            const SystemControlAnswer<bool> back = controls->doNotDisturb(run);
            // The outcome is that of the change, the value that of the reading after it. A failed
            // change can thus still carry a value: the face shows the failure text together with
            // the state the system is really in.
            return SystemControlAnswer<bool>{outcome, back.value};
        },
        [self](const SystemControlAnswer<bool>& answer) {
            if (!self)
                return;
            self->setActionStatus(Action::focus, answer.outcome == SystemControlOutcome::unavailable ? kFocusUnavailableText
                                                 : answer.outcome == SystemControlOutcome::failed  ? kFocusFailedText
                                                                                                   : QString());
            if (answer.outcome == SystemControlOutcome::unavailable)
                self->setText(self->m_systemStatus, kFocusUnavailableText);
            // Without a value read back the flag stays as it was, even if the change itself was
            // reported as done.
            if (answer.value) {
                // Radio readings carry the do not disturb state too, so one requested before this
                // point has to be made stale or it could overwrite the fresh value. No new reading
                // is requested here because the value was just read back.
                ++self->m_radioChanges;
                self->setFlag(self->m_focusOn, *answer.value);
            }
        });
}

void UtilityKit::setActionStatus(Action action, const QString& failure)
{
    // An empty text stands for "no failure" and is never stored: the map holds failing actions
    // only. A missing key yields an empty string, so clearing an action that has no failure
    // returns here without a signal.
    if (m_actionStatus.value(int(action)) == failure)
        return;
    if (failure.isEmpty())
        m_actionStatus.remove(int(action));
    else
        m_actionStatus.insert(int(action), failure);
    emit textsChanged();
}

// --- Hidden files and DNS -------------------------------------------------------------

bool UtilityKit::toggleHiddenFiles()
{
    // The return value tells whether the job was accepted, not whether the setting changed; that
    // arrives later through the second function.
    QPointer<UtilityKit> self(this);
    return m_commands->request(
        QStringLiteral("hiddenFiles"),
        [controls = m_systemControls](UtilityProcessCancellation& token) {
            // The target is worked out inside the job from the setting as it is now, not from
            // m_hiddenFiles, so a change made outside the kit since the last reading is respected.
            const SystemCommandRunner run = toggleJobRunner(token);
            // A setting that cannot be read counts as "not shown".
            const SystemControlAnswer<bool> current = controls->hiddenFilesShown(run);
            if (current.outcome == SystemControlOutcome::unavailable)
                return SystemControlAnswer<bool>::unavailable();
            // A failed reading therefore leads to writing "shown": shown is false, and !shown is
            // what gets set. An unavailable setting never gets this far.
            const bool shown = current.isDone() && *current.value;
            const SystemControlOutcome written = controls->setHiddenFilesShown(run, !shown);
            // A write that did not succeed carries no value, so the flag on the face is left
            // alone.
            if (written != SystemControlOutcome::done)
                return SystemControlAnswer<bool>{written, std::nullopt};
            // The value published is the one just written; the setting is not read a second time.
            return SystemControlAnswer<bool>::done(!shown);
        },
        [self](const SystemControlAnswer<bool>& answer) {
            if (!self)
                return;
            self->setActionStatus(Action::hiddenFiles,
                                  answer.outcome == SystemControlOutcome::unavailable ? kHiddenFilesUnavailableText
                                  : answer.outcome == SystemControlOutcome::failed    ? kHiddenFilesFailedText
                                                                                      : QString());
            if (answer.outcome == SystemControlOutcome::unavailable)
                self->setText(self->m_systemStatus, kHiddenFilesUnavailableText);
            else if (answer.isDone())
                self->setFlag(self->m_hiddenFiles, *answer.value);
        });
}

// Unlike the do not disturb reading, a failed or unavailable one is published as false, so the
// flag falls back to "not shown". The 0 asks for no minimum gap between readings.
void UtilityKit::requestHiddenFilesReading()
{
    QPointer<UtilityKit> self(this);
    m_snapshots->request(
        UtilitySnapshotWorker::Key::hiddenFiles, 0,
        [controls = m_systemControls, captures = m_captures] {
            const SystemControlAnswer<bool> shown = controls->hiddenFilesShown(toggleReadingRunner(captures));
            return shown.isDone() && *shown.value;
        },
        [self](bool shown) {
            if (self)
                self->setFlag(self->m_hiddenFiles, shown);
        });
}

bool UtilityKit::flushDNS()
{
    QPointer<UtilityKit> self(this);
    const bool accepted = m_commands->request(
        QStringLiteral("dns"),
        [controls = m_systemControls](UtilityProcessCancellation& token) {
            return controls->flushDnsCache(toggleJobRunner(token));
        },
        [self](SystemControlOutcome outcome) {
            if (!self)
                return;
            // The cases cover the outcomes without a default, so a compiler that checks enum
            // switches can point here when an outcome is added.
            switch (outcome) {
            case SystemControlOutcome::done:
                self->setText(self->m_dnsStatus, QStringLiteral("Flushed"));
                break;
            case SystemControlOutcome::failed:
                self->setText(self->m_dnsStatus, QStringLiteral("Flush failed"));
                break;
            case SystemControlOutcome::unavailable:
                self->setText(self->m_dnsStatus, kNotAvailable);
                break;
            }
        });
    // The progress text is set only for an accepted request; a refused one leaves the text as it
    // was. This relies on the outcome arriving after request has returned: delivered any earlier,
    // the final text would be overwritten by "Flushing…" and stay that way.
    if (accepted)
        setText(m_dnsStatus, QStringLiteral("Flushing\u2026"));
    return accepted;
}

// --- Sound ------------------------------------------------------------------------------

std::optional<bool> UtilityKit::muteState(const QString& pactlOutput)
{
    // The whole output has to be the one answer, apart from white space around it: "Mute: yes"
    // with a line end gives true, "Mute: no" gives false. Empty output, additional lines or "Yes"
    // with a capital match nothing and give no state, which callers must keep apart from "not
    // muted".
    static const QRegularExpression answer(QStringLiteral("^\\s*Mute:\\s*(yes|no)\\s*$"));
    const QRegularExpressionMatch match = answer.match(pactlOutput);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1) == QLatin1String("yes");
}

// Turns a slider level into whole percent: 0.456 gives 46, 1.7 gives 100 and -0.2 gives 0. Not a
// number is sorted out before the clamp, because clamping would pass it through and lround has no
// defined result for it.
int UtilityKit::volumePercent(double level)
{
    // Not a number, and everything below 0, is silence.
    const double clamped = std::isnan(level) ? 0.0 : std::clamp(level, 0.0, 1.0);
    return int(std::lround(clamped * 100));
}

// Takes over a level the system reported, as a fraction: 45 percent becomes 0.45, and a boosted
// 130 percent is shown as 1.0. Volume and mute are compared first and announced with one signal,
// so a face never sees one updated without the other.
void UtilityKit::publishAudioLevel(const SystemAudioLevel& level)
{
    const double volume = std::clamp(level.percent, 0, 100) / 100.0;
    bool changed = false;
    // Comparing doubles exactly works here because both sides come from the same division: equal
    // percentages give the same bits.
    if (volume != m_volume) {
        m_volume = volume;
        changed = true;
    }
    if (level.muted != m_muted) {
        m_muted = level.muted;
        changed = true;
    }
    if (changed)
        emit togglesChanged();
}

void UtilityKit::refreshVolume()
{
    if (m_preview)
        return;
    QPointer<UtilityKit> self(this);
    // The 1 is the minimum gap between readings in seconds. A reading that is not done publishes
    // nothing, so the last known level stays.
    m_snapshots->request(
        UtilitySnapshotWorker::Key::volume, 1,
        [controls = m_systemControls, captures = m_captures] {
            return controls->outputLevel(toggleReadingRunner(captures));
        },
        [self](const SystemControlAnswer<SystemAudioLevel>& answer) {
            if (self && answer.isDone())
                self->publishAudioLevel(*answer.value);
        });
}

// Keeps at most one volume job and one level behind it. With 20 percent under way and 30, 40 and
// 50 asked for meanwhile, each replaces the one before, and only 50 is sent when the job for 20
// ends.
void UtilityKit::setVolume(double level)
{
    const int percent = volumePercent(level);
    // Both states are checked, since a job that is accepted but not yet started would also be
    // followed by a later level.
    if (m_commands->isWaiting(QStringLiteral("volume")) || m_commands->isRunning(QStringLiteral("volume"))) {
        // A slider moves faster than the server answers: the last level
        // asked for is set once the one under way is done.
        m_nextVolumePercent = percent;
        return;
    }
    startVolumeJob(percent);
}

void UtilityKit::startVolumeJob(int percent)
{
    // The remembered level is cleared as the job starts. If it stayed, the end of this job would
    // find it again and start the same level over and over.
    m_nextVolumePercent.reset();
    QPointer<UtilityKit> self(this);
    m_commands->request(
        QStringLiteral("volume"),
        [controls = m_systemControls, percent](UtilityProcessCancellation& token) {
            return controls->setOutputVolume(toggleJobRunner(token), percent);
        },
        [self](const SystemControlAnswer<SystemAudioLevel>& answer) {
            if (!self)
                return;
            // Only what the server reports is shown; a failure leaves the
            // level as it was read last and says so.
            if (answer.value)
                self->publishAudioLevel(*answer.value);
            // A done outcome clears the volume action's status. toggleMute writes to the same
            // action, so a success of either also clears the failure text of the other.
            self->setActionStatus(Action::volume, answer.outcome == SystemControlOutcome::unavailable ? kVolumeUnavailableText
                                                  : answer.outcome == SystemControlOutcome::failed  ? kVolumeFailedText
                                                                                                    : QString());
            if (answer.outcome == SystemControlOutcome::unavailable)
                self->setText(self->m_systemStatus, kVolumeUnavailableText);
            else if (answer.outcome == SystemControlOutcome::failed)
                self->setText(self->m_systemStatus, kVolumeFailedText);
            // The chain goes on after a failure too, so the last position of the slider is still
            // tried. The level is passed by value, which is why the reset at the start of
            // startVolumeJob does not disturb it.
            if (self->m_nextVolumePercent)
                self->startVolumeJob(*self->m_nextVolumePercent);
        });
}

// The target is the opposite of the mute state shown at the tap. The answer carries the whole
// audio level, so a volume changed elsewhere is brought up to date along with mute.
void UtilityKit::toggleMute()
{
    const bool target = !m_muted;
    QPointer<UtilityKit> self(this);
    m_commands->request(
        QStringLiteral("mute"),
        [controls = m_systemControls, target](UtilityProcessCancellation& token) {
            return controls->setOutputMuted(toggleJobRunner(token), target);
        },
        [self](const SystemControlAnswer<SystemAudioLevel>& answer) {
            if (!self)
                return;
            if (answer.value)
                self->publishAudioLevel(*answer.value);
            self->setActionStatus(Action::volume, answer.outcome == SystemControlOutcome::unavailable ? kVolumeUnavailableText
                                                  : answer.outcome == SystemControlOutcome::failed  ? kMuteFailedText
                                                                                                    : QString());
            if (answer.outcome == SystemControlOutcome::unavailable)
                self->setText(self->m_systemStatus, kVolumeUnavailableText);
            else if (answer.outcome == SystemControlOutcome::failed)
                self->setText(self->m_systemStatus, kMuteFailedText);
        });
}

// No target is passed: the switch turns the input over by itself, so m_micMuted need not be right
// beforehand and is only written from the answer.
void UtilityKit::toggleMicMute()
{
    QPointer<UtilityKit> self(this);
    m_commands->request(
        QStringLiteral("mic"),
        [controls = m_systemControls](UtilityProcessCancellation& token) {
            return controls->toggleInputMuted(toggleJobRunner(token));
        },
        [self](const SystemControlAnswer<bool>& answer) {
            if (!self)
                return;
            // The published state is only ever what the system reports.
            if (answer.value)
                self->setFlag(self->m_micMuted, *answer.value);
            // The order of the tests matters: a failure is told even when the answer carries a
            // value. Only a done outcome gets to the last two branches, where a missing value
            // reads "Microphone state unknown" and the flag keeps its former state.
            if (answer.outcome == SystemControlOutcome::unavailable)
                self->setText(self->m_micStatus, QStringLiteral("Microphone control is not available on this system"));
            else if (answer.outcome == SystemControlOutcome::failed)
                self->setText(self->m_micStatus, QStringLiteral("Could not change the microphone"));
            else if (!answer.value)
                self->setText(self->m_micStatus, QStringLiteral("Microphone state unknown"));
            else
                self->setText(self->m_micStatus, *answer.value ? QStringLiteral("Muted") : QStringLiteral("Live"));
        });
}

// --- Windows and the session ------------------------------------------------------------

void UtilityKit::toggleDesktopIcons()
{
    const bool target = !m_desktopHidden;
    QPointer<UtilityKit> self(this);
    // This switch takes no command runner, so the job's token goes unused and cancelling it does
    // not reach into the call.
    m_commands->request(
        QStringLiteral("desktop"),
        [controls = m_systemControls, target](UtilityProcessCancellation&) {
            return controls->setShowingDesktop(target);
        },
        [self](const SystemControlAnswer<bool>& answer) {
            if (!self)
                return;
            // The flag follows the reported value, not the target, so a desktop that stayed as it
            // was is shown that way.
            if (answer.value)
                self->setFlag(self->m_desktopHidden, *answer.value);
            self->setActionStatus(Action::desktop, answer.outcome == SystemControlOutcome::unavailable ? kDesktopUnavailableText
                                                   : answer.outcome == SystemControlOutcome::failed  ? kDesktopFailedText
                                                                                                     : QString());
            if (answer.outcome == SystemControlOutcome::unavailable)
                self->setText(self->m_systemStatus, kDesktopUnavailableText);
            else if (answer.outcome == SystemControlOutcome::failed)
                self->setText(self->m_systemStatus, kDesktopFailedText);
        });
}

void UtilityKit::lockScreen()
{
    QPointer<UtilityKit> self(this);
    // Locking leaves no state to publish, so the outcome only becomes a status text.
    m_commands->request(
        QStringLiteral("lock"),
        [controls = m_systemControls](UtilityProcessCancellation& token) {
            return controls->lockSession(toggleJobRunner(token));
        },
        [self](SystemControlOutcome outcome) {
            if (!self)
                return;
            const QString failure = outcome == SystemControlOutcome::unavailable ? kLockUnavailableText
                : outcome == SystemControlOutcome::failed                        ? kLockFailedText
                                                                                 : QString();
            self->setActionStatus(Action::lock, failure);
            // The general status line is written on failure only; a success clears the action's
            // own status but leaves whatever that line says.
            if (!failure.isEmpty())
                self->setText(self->m_systemStatus, failure);
        });
}

void UtilityKit::suspendSystem()
{
    QPointer<UtilityKit> self(this);
    m_commands->request(
        QStringLiteral("sleep"),
        [controls = m_systemControls](UtilityProcessCancellation& token) {
            return controls->suspend(toggleJobRunner(token));
        },
        [self](SystemControlOutcome outcome) {
            if (!self)
                return;
            // As with locking, an empty text stands for done: it clears the action's status and
            // skips the general line.
            const QString failure = outcome == SystemControlOutcome::unavailable ? kSleepUnavailableText
                : outcome == SystemControlOutcome::failed                        ? kSleepFailedText
                                                                                 : QString();
            self->setActionStatus(Action::sleep, failure);
            if (!failure.isEmpty())
                self->setText(self->m_systemStatus, failure);
        });
}

// Opens nothing: it puts a fixed text on the status line. The three methods below go through here,
// so a change to this one changes them all.
void UtilityKit::openDisplays()
{
    setText(m_systemStatus, settingsUnavailableText);
}

void UtilityKit::openKeyboard()
{
    openDisplays();
}

void UtilityKit::openNightShift()
{
    openDisplays();
}

void UtilityKit::openSound()
{
    openDisplays();
}

// --- Staying awake ------------------------------------------------------------------------

void UtilityKit::setStayAwake(bool stayAwake)
{
    // Holds the state really reached, which may differ from the one asked for. The switch is
    // called directly here, not as a job, so the answer is known before the method returns.
    bool on = stayAwake;
    // One hold however often it is turned on; released once when turned off.
    if (on && !m_stayAwakeHold) {
        const SystemControlAnswer<quint32> hold = m_systemControls->inhibitIdle(kStayAwakeReason);
        if (hold.isDone()) {
            m_stayAwakeHold = *hold.value;
            setActionStatus(Action::stayAwake, {});
        } else {
            // Turning on failed, so the state falls back to off. If it was off before, the
            // comparison at the end finds no change and emits nothing; the status texts alone tell
            // of the attempt.
            on = false;
            // The face says why it stays off, not only the status line.
            const QString failure = hold.outcome == SystemControlOutcome::unavailable ? kStayAwakeUnavailableText
                                                                                      : kStayAwakeFailedText;
            setActionStatus(Action::stayAwake, failure);
            setText(m_systemStatus, failure);
        }
    } else if (!on) {
        releaseStayAwakeHold();
        setActionStatus(Action::stayAwake, {});
    }
    // Turning on while a hold exists takes neither branch above and ends here, without a second
    // hold or a signal.
    if (on == m_stayAwake)
        return;
    m_stayAwake = on;
    emit stayAwakeChanged();
}

void UtilityKit::releaseStayAwakeHold()
{
    if (!m_stayAwakeHold)
        return;
    const quint32 hold = *m_stayAwakeHold;
    // The member is cleared before the release, so a second call returns at the top and the same
    // number is not given back twice.
    m_stayAwakeHold.reset();
    if (m_systemControls)
        m_systemControls->releaseIdle(hold);
}

// Takes a hold of its own, apart from the one of setStayAwake. The two can run side by side, and
// ending one leaves the other in force.
void UtilityKit::startCaffeinate()
{
    // A tap while the hold runs does not extend it.
    if (m_caffeinateExpiry)
        return;
    const SystemControlAnswer<quint32> hold = m_systemControls->inhibitIdle(kCaffeinateReason);
    if (!hold.isDone()) {
        // A system without any inhibitor service is no failure of the hold.
        setText(m_caffeinateStatus, hold.outcome == SystemControlOutcome::unavailable ? kCaffeinateUnavailableText
                                                                                      : QStringLiteral("Failed"));
        // No timer has been created at this point, so the next tap counts as a first one and tries
        // again.
        return;
    }
    m_caffeinateHold = *hold.value;
    setText(m_caffeinateStatus, QStringLiteral("Awake 15m"));
    m_caffeinateExpiry = new QTimer(this);
    m_caffeinateExpiry->setSingleShot(true);
    // Qt's default coarse timer may be off by 5 percent, which on fifteen minutes is 45 seconds;
    // the precise type keeps to the millisecond range.
    m_caffeinateExpiry->setTimerType(Qt::PreciseTimer);
    m_caffeinateExpiry->setInterval(m_caffeinateDurationMs);
    // endCaffeinate leaves the status text alone, so whoever calls it has to put the idle text
    // back, as is done here and in setSystemControls.
    connect(m_caffeinateExpiry, &QTimer::timeout, this, [this] {
        endCaffeinate();
        setText(m_caffeinateStatus, kCaffeinateIdleText);
    });
    m_caffeinateExpiry->start();
}

// Stops the timer and gives back the hold, each only if present, so a repeated call does nothing.
void UtilityKit::endCaffeinate()
{
    if (m_caffeinateExpiry) {
        m_caffeinateExpiry->stop();
        // This can run inside the timer's own timeout signal, where deleting the sender at once
        // would pull it away under the running call. deleteLater waits for the event loop, and the
        // null pointer set next lets startCaffeinate begin a new hold right away.
        m_caffeinateExpiry->deleteLater();
        m_caffeinateExpiry = nullptr;
    }
    if (m_caffeinateHold) {
        const quint32 hold = *m_caffeinateHold;
        m_caffeinateHold.reset();
        if (m_systemControls)
            m_systemControls->releaseIdle(hold);
    }
}

} // namespace pierlane
