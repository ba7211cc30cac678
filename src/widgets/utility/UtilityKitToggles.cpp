// The utility kit's toggles and one-tap system commands: radios, hidden
// files, sound, the session and staying awake.

#include "widgets/utility/UtilityKit.h"
#include "widgets/utility/UtilityKitSystemSupport.h"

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

using namespace utilitysystem;

namespace {

const QString kHiddenFilesSchema = QStringLiteral("org.gtk.gtk4.Settings.FileChooser");
const QString kDefaultSource = QStringLiteral("@DEFAULT_SOURCE@");

} // namespace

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

} // namespace pierlane
