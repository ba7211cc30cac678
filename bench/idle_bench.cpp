// What the running dock costs while nobody touches it: the real `pierlane`
// executable on a real X server (Xvfb with openbox) and a private session
// bus, with a fresh home whose welcome was already finished, so that the
// default dock is what shows. Once the dock is on screen and has settled,
// the pointer rests far from it and the process is watched for a while:
// CPU ticks, CPU time and wake-ups (voluntary and involuntary context
// switches of all its threads), scaled to 30 s, and its resident memory at
// the end (all of it, and the part no other process shares); the memory and
// wake-ups of the system Dock watchdog it starts, when it does. The second
// case turns on "Automatically hide dock": the dock slides away and waits
// for the pointer at the bottom edge, which must cost no more than a shown
// dock (the edge is watched through pointer events, never by polling).

#include "app/dbus/PrivateSessionBus.h"
#include "support/TestEnvironment.h"
#include "platform/x11/RunningDock.h"
#include "platform/x11/XServer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <unistd.h>

#include <cstdlib>
#include <optional>

using namespace pierlane::testsupport;

namespace {

constexpr int idleLaunchTimeoutMs = 30000;
// Start-up work (icons, the application list, first layouts) ends well
// within this.
constexpr int idleSettleMs = 10000;
// How often the watched process's threads are looked at.
constexpr int idleLookIntervalMs = 20;

QByteArray readProcFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// A "Name:   value kB" line of a status file.
std::optional<qint64> statusField(const QByteArray& status, const QByteArray& name)
{
    for (const QByteArray& line : status.split('\n')) {
        if (line.startsWith(name + ':')) {
            bool ok = false;
            const qint64 value = line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong(&ok);
            return ok ? std::optional<qint64>(value) : std::nullopt;
        }
    }
    return std::nullopt;
}

// What one thread has used so far.
struct IdleThreadUsage {
    qint64 cpuNs = 0;   // time on a CPU, from the scheduler
    qint64 wakeUps = 0; // voluntary + involuntary context switches
};

// What one process has used so far: CPU ticks for the whole process (its
// ended threads included), resident memory, and each live thread's share.
struct IdleUsage {
    qint64 ticks = 0; // user + system, in clock ticks
    qint64 residentKb = 0;
    QHash<QString, IdleThreadUsage> threads;
    bool ok = false;
};

IdleUsage readIdleUsage(qint64 pid)
{
    IdleUsage usage;
    const QString base = QStringLiteral("/proc/%1").arg(pid);
    // The fields after the command name, whose parentheses may hold spaces.
    const QByteArray stat = readProcFile(base + QStringLiteral("/stat"));
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return usage;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // utime and stime are fields 14 and 15 of the whole line.
    if (fields.size() < 13)
        return usage;
    usage.ticks = fields.at(11).toLongLong() + fields.at(12).toLongLong();
    usage.residentKb = statusField(readProcFile(base + QStringLiteral("/status")), "VmRSS").value_or(0);
    const QStringList tasks = QDir(base + QStringLiteral("/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& task : tasks) {
        const QString taskBase = base + QStringLiteral("/task/") + task;
        const QByteArray status = readProcFile(taskBase + QStringLiteral("/status"));
        if (status.isEmpty())
            continue; // ended meanwhile
        IdleThreadUsage thread;
        thread.wakeUps = statusField(status, "voluntary_ctxt_switches").value_or(0)
            + statusField(status, "nonvoluntary_ctxt_switches").value_or(0);
        thread.cpuNs = readProcFile(taskBase + QStringLiteral("/schedstat")).split(' ').value(0).toLongLong();
        usage.threads.insert(task, thread);
    }
    usage.ok = !usage.threads.isEmpty();
    return usage;
}

// Watches a process over a stretch of time. Threads come and go (worker
// pools let idle threads end), and what an ended thread did can no longer
// be read: the threads are therefore looked at every few milliseconds, and
// each one counts with what it had done when last seen.
class IdleWatch {
public:
    explicit IdleWatch(qint64 pid)
        : m_pid(pid)
        , m_start(readIdleUsage(pid))
    {
        m_last = m_start.threads;
        m_end = m_start;
    }

    bool ok() const { return m_start.ok && m_end.ok; }

    void look()
    {
        const IdleUsage now = readIdleUsage(m_pid);
        if (!now.ok)
            return;
        m_end = now;
        for (auto it = now.threads.cbegin(); it != now.threads.cend(); ++it)
            m_last.insert(it.key(), it.value());
    }

    qint64 ticks() const { return m_end.ticks - m_start.ticks; }
    qint64 residentKb() const { return m_end.residentKb; }
    qint64 threadCount() const { return m_end.threads.size(); }
    qint64 wakeUps() const { return sum(&IdleThreadUsage::wakeUps); }
    qint64 cpuNs() const { return sum(&IdleThreadUsage::cpuNs); }

private:
    qint64 sum(qint64 IdleThreadUsage::*field) const
    {
        qint64 total = 0;
        for (auto it = m_last.cbegin(); it != m_last.cend(); ++it)
            total += it.value().*field - m_start.threads.value(it.key()).*field;
        return total;
    }

    qint64 m_pid;
    IdleUsage m_start;
    IdleUsage m_end;
    QHash<QString, IdleThreadUsage> m_last;
};

// Memory that only this process holds (no page shared with another
// process, such as the program and libraries a parent maps as well).
qint64 privateKb(qint64 pid)
{
    const QByteArray rollup = readProcFile(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    return statusField(rollup, "Private_Clean").value_or(0) + statusField(rollup, "Private_Dirty").value_or(0);
}

// The system Dock watchdog the dock started, when there is one.
std::optional<qint64> watchdogOf(qint64 parent)
{
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        const QByteArray status = readProcFile(QStringLiteral("/proc/%1/status").arg(pid));
        if (statusField(status, "PPid") != parent)
            continue;
        if (readProcFile(QStringLiteral("/proc/%1/cmdline").arg(pid)).contains("--dock-watchdog"))
            return pid;
    }
    return std::nullopt;
}

// Puts the pointer in the top-left corner, away from the dock and its
// switcher, where it then rests.
bool parkPointer(const QString& display)
{
    xcb_connection_t* connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    const bool ok = !xcb_connection_has_error(connection);
    if (ok) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_warp_pointer(connection, XCB_WINDOW_NONE, root, 0, 0, 0, 0, 10, 10);
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    xcb_disconnect(connection);
    return ok;
}

void BM_IdleDefaultDock(benchmark::State& state)
{
    const int seconds = int(state.range(0));
    const bool autoHide = state.range(1) != 0;
    XServer server(XServer::WindowManager::openbox, {QStringLiteral("1920x1080x24")});
    PrivateSessionBus bus;
    QTemporaryDir home;
    if (server.display().isEmpty() || !server.windowManagerRunning() || bus.address().isEmpty() || !home.isValid()) {
        state.SkipWithError("no X server, window manager or session bus");
        return;
    }
    // What a user has after finishing the welcome once.
    const QString defaults = home.path() + QStringLiteral("/config/PierLane/defaults.ini");
    QDir().mkpath(QFileInfo(defaults).path());
    {
        QSettings settings(defaults, QSettings::IniFormat);
        settings.setValue(QStringLiteral("guidedOnboardingVersion"), 1);
        if (autoHide)
            settings.setValue(QStringLiteral("autoHideDock"), true);
    }

    QProcessEnvironment environment = server.environment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), home.path() + QStringLiteral("/state"));
    const QString runtime = home.path() + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    if (!parkPointer(server.display())) {
        state.SkipWithError("cannot reach the X server");
        return;
    }

    // Another build of the program may be measured in its place, for a
    // before-and-after comparison on the same machine.
    const QString program = qEnvironmentVariableIsSet("PIERLANE_IDLE_EXECUTABLE")
        ? qEnvironmentVariable("PIERLANE_IDLE_EXECUTABLE")
        : pierlane::testsupport::buildPath("pierlane");
    QProcess app;
    if (!startQuietly(app, program, environment)) {
        state.SkipWithError("pierlane did not start");
        return;
    }
    const qint64 pid = app.processId();
    QElapsedTimer launch;
    launch.start();
    // A dock that hides itself may never be mapped before the pointer comes
    // to the edge: then the launch gets the whole time-out instead.
    while ((autoHide || !markedPanel(server.display())) && launch.elapsed() < idleLaunchTimeoutMs
           && app.state() == QProcess::Running)
        QThread::msleep(autoHide ? 1000 : 50);
    if (app.state() != QProcess::Running || (!autoHide && !markedPanel(server.display()))) {
        state.SkipWithError("the dock never appeared");
        stopGently(app);
        return;
    }
    QThread::msleep(idleSettleMs);

    for (auto _ : state) {
        const std::optional<qint64> watchdog = watchdogOf(pid);
        IdleWatch dock(pid);
        std::optional<IdleWatch> watchdogWatch;
        if (watchdog)
            watchdogWatch.emplace(*watchdog);
        QElapsedTimer watched;
        watched.start();
        while (watched.elapsed() < seconds * 1000LL) {
            QThread::msleep(idleLookIntervalMs);
            dock.look();
            if (watchdogWatch)
                watchdogWatch->look();
        }
        if (!dock.ok() || app.state() != QProcess::Running) {
            state.SkipWithError("pierlane ended while it was watched");
            break;
        }
        const double per30s = 30000.0 / double(watched.elapsed());
        state.counters["cpu_ticks_per_30s"] = double(dock.ticks()) * per30s;
        state.counters["cpu_ms_per_30s"] = double(dock.cpuNs()) / 1e6 * per30s;
        state.counters["wakeups_per_30s"] = double(dock.wakeUps()) * per30s;
        state.counters["rss_MB"] = double(dock.residentKb()) / 1024.0;
        state.counters["private_MB"] = double(privateKb(pid)) / 1024.0;
        state.counters["threads"] = double(dock.threadCount());
        state.counters["clock_ticks_per_s"] = double(sysconf(_SC_CLK_TCK));
        if (watchdogWatch && watchdogWatch->ok()) {
            state.counters["watchdog_rss_MB"] = double(watchdogWatch->residentKb()) / 1024.0;
            state.counters["watchdog_private_MB"] = double(privateKb(*watchdog)) / 1024.0;
            state.counters["watchdog_wakeups_per_30s"] = double(watchdogWatch->wakeUps()) * per30s;
        }
        state.SetIterationTime(double(watched.elapsed()) / 1000.0);
    }
    stopGently(app);
}
BENCHMARK(BM_IdleDefaultDock)
    ->ArgNames({"seconds", "autoHide"})
    ->Args({30, 0})
    ->Args({30, 1})
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
