/*
 * Exercises the script editor and the notch reader in the running application, then writes a JSON
 * report and puts the notch back as it was. The work is one chain of single-shot timers, so the
 * event loop keeps running between steps: run, waitUntilReady, four rounds of cycle, waitForNotch
 * and sample, then idle and finish. Failed checks don't stop the chain; they set m_error, which
 * turns the final status to failed. The state that run saves is what restore and the script
 * comparison in finish rely on, so run must come first.
 */
#include "app/ScriptReaderRecoveryProbe.h"

#include "dock/model/DeskTools.h"
#include "dock/model/DockStore.h"
#include "dock/model/NotchActivity.h"
#include "dock/model/NotchPreferences.h"
#include "tools/script/TeleprompterModel.h"
#include "foundation/MonotonicClock.h"
#include "music/NotchAudioFeedback.h"
#include "notch/CompanionNotchPanel.h"
#include "notch/NotchActions.h"
#include "notch/NotchPanelController.h"
#include "notch/NotchPresentation.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLayout>
#include <QSaveFile>
#include <QTimer>
#include <QWidget>

#include <ctime>

namespace pierlane {

namespace {

// Processor time used by the whole process, not wall time. Only the difference between two
// readings is used.
double processSeconds()
{
    return double(std::clock()) / double(CLOCKS_PER_SEC);
}

// The resident memory from /proc/self/status, in units of 1,048,576 bytes.
std::optional<double> residentMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            bool ok = false;
            // A line such as "VmRSS:  204800 kB" loses its six-character label and padding,
            // leaving 204800 as the first word, which comes out as 200.
            const double kilobytes = line.mid(6).trimmed().split(' ').value(0).toDouble(&ok);
            if (ok)
                return kilobytes / 1024.0;
        }
    }
    return std::nullopt;
}

QWidget* visibleWindowTitled(const QString& title)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowTitle() == title)
            return window;
    }
    return nullptr;
}

// Windows are recognised by this title alone, so it must match the one the editor window sets.
const QString scriptWindowTitle = QStringLiteral("Script Reader");

} // namespace

ScriptReaderRecoveryProbe::ScriptReaderRecoveryProbe(DockStore& store, TeleprompterModel& reader,
                                                     NotchPanelController& notch, DeskTools& tools, QString output,
                                                     std::function<bool()> ready, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_reader(reader)
    , m_notch(notch)
    , m_tools(tools)
    , m_output(std::move(output))
    , m_ready(std::move(ready))
{
}

// Passing this as the timer's context drops a pending step if the probe is destroyed, so the
// lambdas that capture this never run on a dead object. Fractions of a millisecond are cut off.
void ScriptReaderRecoveryProbe::after(double seconds, std::function<void()> next)
{
    QTimer::singleShot(int(seconds * 1000), Qt::PreciseTimer, this, std::move(next));
}

void ScriptReaderRecoveryProbe::run()
{
    m_enabledAtStart = m_store.notchPreferences().enabled();
    m_expandedAtStart = m_store.notchExpanded();
    if (const std::optional<NotchActivity> activity = m_store.notchActivity())
        m_activityAtStart = int(*activity);
    // Kept for the comparison in finish; restore does not write it back.
    m_scriptAtStart = m_reader.script();
    waitUntilReady(0);
}

void ScriptReaderRecoveryProbe::waitUntilReady(int tests)
{
    // Gives up waiting after 100 retries of 0.1 s, about ten seconds, and starts the cycles
    // anyway. Without a ready callback there is no polling, only the two-second pause.
    if ((m_ready && m_ready()) || tests >= 100 || !m_ready) {
        after(2, [this] { cycle(0); });
        return;
    }
    after(0.1, [this, tests] { waitUntilReady(tests + 1); });
}

void ScriptReaderRecoveryProbe::cycle(int index)
{
    if (index >= 4) {
        idle();
        return;
    }
    // The argument alternates over the four rounds: true for 0 and 2, false for 1 and 3.
    m_tools.showTeleprompter(index % 2 == 0);
    after(0.4, [this, index] {
        QWidget* editor = visibleWindowTitled(scriptWindowTitle);
        // Remembered in a member because the editor is hidden just below, well before sample
        // writes the entry.
        m_editorVisible = editor != nullptr;
        if (editor && editor->layout())
            editor->layout()->activate();
        // What the editor's read action does.
        m_reader.pause();
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->windowTitle() == scriptWindowTitle)
                window->hide();
        }
        NotchActions::open(NotchActivity::script, m_store.notchPreferences(), m_store.notifications());
        waitForNotch(index, 0);
    });
}

void ScriptReaderRecoveryProbe::waitForNotch(int index, int tests)
{
    const bool open = m_store.notchExpanded() && m_store.notchActivity() == NotchActivity::script;
    // Polls up to 20 times, with 19 waits of 0.1 s between them. When the reader never opens,
    // sample still runs and records the miss, so the chain can't hang here.
    if (open || tests >= 19) {
        after(0.3, [this, index] { sample(index); });
        return;
    }
    after(0.1, [this, index, tests] { waitForNotch(index, tests + 1); });
}

void ScriptReaderRecoveryProbe::sample(int index)
{
    CompanionNotchPanel* panel = m_notch.panel();
    const bool panelVisible = panel && panel->isVisible();
    if (panelVisible && panel->layout())
        panel->layout()->activate();
    const bool readerVisible =
        panelVisible && m_store.notchExpanded() && m_store.notchActivity() == NotchActivity::script;
    const NotchPresentation& presentation = m_notch.presentation();
    // Copied before the two feedback calls, since presentation is a reference and is read again
    // afterwards to see whether the size moved.
    const QSizeF size = presentation.size();
    m_notch.showAudioFeedback({QStringLiteral("Test Bluetooth"), QStringLiteral("headphones"), std::nullopt});
    m_notch.showAudioFeedback({QStringLiteral("Test volume"), QStringLiteral("speaker.wave.2"), 0.5});
    // Feedback passes only if the open reader wins over it: still expanded on the script activity,
    // no feedback held, and the size exactly as before.
    const bool preserved = panelVisible && presentation.expanded() && presentation.activity() == NotchActivity::script
                           && !presentation.audioFeedback().has_value() && presentation.size() == size;
    QJsonObject entry;
    entry.insert(QStringLiteral("editorVisible"), m_editorVisible);
    entry.insert(QStringLiteral("readerVisible"), readerVisible);
    entry.insert(QStringLiteral("notch"), QJsonObject::fromVariantMap(m_notch.readerDiagnostic()));
    entry.insert(QStringLiteral("feedbackPreservedTool"), preserved);
    entry.insert(QStringLiteral("microphoneActive"), m_reader.isRunning());
    m_cycles.append(entry);
    // Later failures overwrite earlier messages, so the report's error names the last one, while
    // the entries in cycles keep the details of each round.
    if (!m_editorVisible || !readerVisible)
        m_error = QStringLiteral("A requested editor or reader was not visible");
    if (!preserved)
        m_error = QStringLiteral("Hardware feedback changed the open reader");
    // Closes the notch so that the next round has to open it again; left open, waitForNotch would
    // succeed at once on the old state.
    m_notch.collapse();
    after(0.2, [this, index] { cycle(index + 1); });
}

void ScriptReaderRecoveryProbe::idle()
{
    // Both clocks are read together, before the five-second wait, so that finish can compare
    // processor time with wall time over the same span.
    const double wall = monotonicSeconds();
    const double cpu = processSeconds();
    after(5, [this, wall, cpu] { finish(wall, cpu); });
}

void ScriptReaderRecoveryProbe::finish(double wallStart, double cpuStart)
{
    const double wall = monotonicSeconds() - wallStart;
    const double cpu = processSeconds() - cpuStart;
    const bool preserved = m_reader.script() == m_scriptAtStart;
    if (!preserved)
        m_error = QStringLiteral("Script changed during the probe");
    QJsonObject report;
    report.insert(QStringLiteral("status"), m_error ? QStringLiteral("failed") : QStringLiteral("passed"));
    report.insert(QStringLiteral("error"), m_error ? QJsonValue(*m_error) : QJsonValue(QJsonValue::Null));
    report.insert(QStringLiteral("cycles"), m_cycles);
    report.insert(QStringLiteral("scriptPreserved"), preserved);
    // Using 0.1 s of processor time over 5 s gives 2. Several busy threads can push it past 100,
    // as the base is one core.
    report.insert(QStringLiteral("idleCPUPercentOfOneCore"), wall > 0 ? cpu * 100 / wall : 0);
    const std::optional<double> resident = residentMB();
    report.insert(QStringLiteral("residentMB"), resident ? QJsonValue(*resident) : QJsonValue(QJsonValue::Null));
    report.insert(QStringLiteral("captureStarted"), false);
    // Every cycle ran and the idle period was measured.
    report.insert(QStringLiteral("completed"), true);
    // Keys are written sorted (QJsonObject keeps them so), pretty-printed.
    QSaveFile file(m_output);
    // QSaveFile puts the report in place only on commit, so a reader of the output path doesn't
    // meet a half-written one.
    bool written = file.open(QIODevice::WriteOnly);
    if (written) {
        file.write(QJsonDocument(report).toJson(QJsonDocument::Indented));
        written = file.commit();
    }
    if (!written) {
        // Second attempt, writing straight to the path: a short failed report carrying the save
        // error, so that whoever reads the file still learns of the failure. If this open fails
        // too, nothing is written.
        QFile fallback(m_output);
        if (fallback.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            QJsonObject failure;
            failure.insert(QStringLiteral("status"), QStringLiteral("failed"));
            failure.insert(QStringLiteral("error"), file.errorString());
            fallback.write(QJsonDocument(failure).toJson(QJsonDocument::Compact));
        }
    }
    restore();
    // Emitted after restore, so listeners find the notch already put back.
    emit finished();
}

void ScriptReaderRecoveryProbe::restore()
{
    m_reader.pause();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->windowTitle() == scriptWindowTitle)
            window->hide();
    }
    // Reopens on the saved activity, or on home when none was set at the start.
    if (m_expandedAtStart)
        m_notch.requestOpen(m_activityAtStart ? NotchActivity(*m_activityAtStart) : NotchActivity::home, false);
    else
        m_notch.collapse();
    m_store.notchPreferences().setEnabled(m_enabledAtStart);
    // Comes last so that the notch is synchronised with the restored enabled setting.
    m_notch.sync();
}

} // namespace pierlane
