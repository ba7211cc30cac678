#pragma once

// The script reader's scripted exercise inside the running application:
// it hands the script four times between the editor window and the notch's
// script tab, checks each time that the window and the reading tab really
// appeared, flashes two sound notices into the notch while the script is on
// show and checks they leave the tab alone, measures the idle processor use
// for 5 seconds, writes a JSON report and puts the notch back as it found
// it. It changes no script. Runs on the main thread between the
// application's own events.

#include <QJsonArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace pierlane {

class DeskTools;
class DockStore;
class NotchPanelController;
class TeleprompterModel;

class ScriptReaderRecoveryProbe : public QObject {
    Q_OBJECT

public:
    // `ready` says whether the application is ready (no presentation mode,
    // no permission request, no settings hand-off). `reader` is the
    // application's script reader the editor and the notch's tab show.
    ScriptReaderRecoveryProbe(DockStore& store, TeleprompterModel& reader, NotchPanelController& notch,
                              DeskTools& tools, QString output, std::function<bool()> ready,
                              QObject* parent = nullptr);

    // Starts the run; finished() follows once the report is written and
    // the notch restored.
    void run();

signals:
    void finished();

private:
    void after(double seconds, std::function<void()> next);
    void waitUntilReady(int tests);
    void cycle(int index);
    void waitForNotch(int index, int tests);
    void sample(int index);
    void idle();
    void finish(double wallStart, double cpuStart);
    void restore();

    DockStore& m_store;
    TeleprompterModel& m_reader;
    NotchPanelController& m_notch;
    DeskTools& m_tools;
    QString m_output;
    std::function<bool()> m_ready;
    bool m_enabledAtStart = false;
    bool m_expandedAtStart = false;
    std::optional<int> m_activityAtStart;
    QString m_scriptAtStart;
    QJsonArray m_cycles;
    std::optional<QString> m_error;
    bool m_editorVisible = false;
};

} // namespace pierlane
