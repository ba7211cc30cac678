// The dock's visibility: one decision of the visibility rules, one frame of
// the slide, and what the real program costs under Xvfb with openbox while
// auto-hide waits, the dock hidden and the pointer resting (motion arrives
// as events; nothing is polled meanwhile).

#include "dock/visibility/DockSlideAnimator.h"
#include "dock/visibility/DockVisibilityIntent.h"
#include "platform/x11/RunningDock.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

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

#include <unistd.h>

#include <array>
#include <optional>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Measures the dock's visibility at three levels: the pure decision function over a fixed set of
// inputs, the slide's frame calculation, and the running program watched from outside through
// /proc. The first two are plain loops without a display. The third starts an X server and the
// program with a settings folder of its own, waits until start-up is over, then compares processor
// ticks and context switches before and after a watched span. Its results are the counters, scaled
// to 30 seconds, rather than the iteration time.
void BM_VisibilityDecision(benchmark::State& state)
{
    // A spread of situations, so that every rule is reached.
    std::array<DockVisibilityIntent::Input, 8> inputs{};
    // The index spreads the flags. Input 3, for example, has auto-hide on, no fullscreen, the
    // pointer at the edge, the dock not visible and 0.3 of reveal delay left; input 0 alone has
    // its window state not ready.
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        DockVisibilityIntent::Input& input = inputs[i];
        input.windowStateReady = i != 0;
        input.autoHide = i % 2 == 1;
        input.fullscreen = i >= 4;
        input.hideFullscreen = true;
        input.pointerAtEdge = i % 3 == 0;
        input.pointerInside = i == 5;
        input.visible = i % 4 < 2;
        input.remainingRevealDelay = 0.1 * double(i);
    }
    std::size_t index = 0;
    for (auto _ : state) {
        const DockVisibilityIntent::Action action = DockVisibilityIntent::action(inputs[index]);
        benchmark::DoNotOptimize(action);
        // Wraps from 7 to 0, so the reported time is an average over the eight inputs.
        index = (index + 1) % inputs.size();
    }
}
BENCHMARK(BM_VisibilityDecision);

void BM_SlideFrame(benchmark::State& state)
{
    DockSlide slide;
    slide.from = QRectF(16, 772, 992, 64);
    slide.to = QRectF(16, 704, 992, 64);
    slide.start = 0;
    slide.duration = 0.22;
    slide.initialVelocity = DockSlideVelocity{0, -120, 0, 0};
    slide.finalVelocity = DockSlideVelocity{0, -40, 0, 0};
    double t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(slide.frame(t));
        // Steps as a 60 Hz display would: the times run from 0 to 13/60 (about 0.217), and the
        // next, 14/60 (about 0.233), is past the duration and starts over, which gives 14 frames
        // per slide.
        t += 1.0 / 60.0;
        if (t > 0.22)
            t = 0;
    }
}
BENCHMARK(BM_SlideFrame);

// Gives empty bytes when the file can't be opened, as happens when a process or thread ends
// between being listed and being read. The callers treat empty as gone.
QByteArray visibilityProcFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// CPU ticks of the whole process and the context switches of each live thread.
struct VisibilityUsage {
    qint64 ticks = 0;
    // Keyed by thread id, as the name of its folder under /proc.
    QHash<QString, qint64> switches;
};

std::optional<VisibilityUsage> readVisibilityUsage(qint64 pid)
{
    const QString base = QStringLiteral("/proc/%1").arg(pid);
    const QByteArray stat = visibilityProcFile(base + QStringLiteral("/stat"));
    // The program's name stands in parentheses and may itself hold spaces or parentheses, so the
    // fields are counted from the last closing one.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    if (fields.size() < 13)
        return std::nullopt;
    VisibilityUsage usage;
    // The split begins at the third field of stat, the process state, so index 11 is field 14
    // (user time) and index 12 is field 15 (system time), both in clock ticks.
    usage.ticks = fields.at(11).toLongLong() + fields.at(12).toLongLong();
    const QStringList tasks = QDir(base + QStringLiteral("/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& task : tasks) {
        qint64 switches = 0;
        const QByteArray status = visibilityProcFile(base + QStringLiteral("/task/") + task + QStringLiteral("/status"));
        for (const QByteArray& line : status.split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
                switches += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
        // A thread that ended meanwhile is left out instead of entered as 0, since a 0 would
        // overwrite its last known count in the caller and make its difference negative.
        if (!status.isEmpty())
            usage.switches.insert(task, switches);
    }
    return usage;
}

bool runVisibilityTool(const XServer& server, const QStringList& arguments)
{
    QProcess process;
    process.setProcessEnvironment(server.environment());
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(10000) && process.exitCode() == 0;
}

void BM_IdleAutoHideWaiting(benchmark::State& state)
{
    const int seconds = int(state.range(0));
    XServer server(XServer::WindowManager::openbox, {QStringLiteral("1920x1080x24")});
    QTemporaryDir home;
    if (server.display().isEmpty() || !server.windowManagerRunning() || !home.isValid()) {
        state.SkipWithError("no X server or window manager");
        return;
    }
    // Must agree with XDG_CONFIG_HOME below, which points the program at this home's config
    // folder.
    const QString defaults = home.path() + QStringLiteral("/config/PierLane/defaults.ini");
    QDir().mkpath(QFileInfo(defaults).path());
    {
        // The inner scope ends before the program starts: the destructor of QSettings writes the
        // file out.
        QSettings file(defaults, QSettings::IniFormat);
        file.setValue(QStringLiteral("guidedOnboardingVersion"), 1);
        file.setValue(QStringLiteral("autoHideDock"), true);
    }
    QProcessEnvironment environment = server.environment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/cache"));
    // Keeps the program from inheriting the session bus of whoever runs the benchmark.
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    // The pointer rests in the middle, away from the bottom edge.
    runVisibilityTool(server, {QStringLiteral("mousemove"), QStringLiteral("960"), QStringLiteral("400")});

    QProcess app;
    if (!startQuietly(app, buildPath("pierlane"), environment)) {
        state.SkipWithError("pierlane did not start");
        return;
    }
    // Start-up work (icons, the application list) ends well within this.
    QThread::msleep(10000);
    // A marked panel found at this point means the dock is showing, and the figures would not be
    // those of a hidden dock.
    if (app.state() != QProcess::Running || markedPanel(server.display())) {
        state.SkipWithError("the dock did not start hidden");
        stopGently(app);
        return;
    }
    for (auto _ : state) {
        // Threads come and go: each counts with what it had done when last
        // seen, looked at every 20 ms.
        const std::optional<VisibilityUsage> before = readVisibilityUsage(app.processId());
        // Starts from the first reading, so a thread that ends before the next look still has an
        // entry and adds 0.
        QHash<QString, qint64> lastSeen = before ? before->switches : QHash<QString, qint64>();
        std::optional<VisibilityUsage> after = before;
        QElapsedTimer watched;
        watched.start();
        while (watched.elapsed() < seconds * 1000LL) {
            QThread::msleep(20);
            // A failed reading changes nothing: the last good one stays in use.
            if (const std::optional<VisibilityUsage> now = readVisibilityUsage(app.processId())) {
                after = now;
                for (auto it = now->switches.cbegin(); it != now->switches.cend(); ++it)
                    lastSeen.insert(it.key(), it.value());
            }
        }
        if (!before || !after || app.state() != QProcess::Running) {
            state.SkipWithError("pierlane ended while it was watched");
            break;
        }
        qint64 wakeUps = 0;
        for (auto it = lastSeen.cbegin(); it != lastSeen.cend(); ++it)
            wakeUps += it.value() - before->switches.value(it.key());
        // Uses the time really watched, which runs a little over the requested span. A 10-second
        // watch would give a factor of 3, so 4 ticks would be reported as 12.
        const double per30s = 30000.0 / double(watched.elapsed());
        state.counters["cpu_ticks_per_30s"] = double(after->ticks - before->ticks) * per30s;
        state.counters["wakeups_per_30s"] = double(wakeUps) * per30s;
        // Lets a reader turn ticks into time: at 100 per second, 3 ticks are 30 ms.
        state.counters["clock_ticks_per_s"] = double(sysconf(_SC_CLK_TCK));
        state.SetIterationTime(double(watched.elapsed()) / 1000.0);
    }
    // The loop leaves with break, not return, so that the program is stopped here on failure too.
    stopGently(app);
}
// The argument is the watched span in seconds. One iteration, since the span is fixed and
// repeating it would only lengthen the run; manual time takes the value set in the loop.
BENCHMARK(BM_IdleAutoHideWaiting)->Arg(30)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

// Has its own main so that a QCoreApplication exists for as long as the benchmarks run.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
