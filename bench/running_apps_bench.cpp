// One refresh of the running-apps list on a real X server (Xvfb with
// openbox) holding 60 client windows of 12 applications: the window list is
// read from the window manager, grouped into applications, and the service
// orders and publishes them.

#include "dock/model/RunningAppsService.h"
#include "platform/WindowServerWorkspace.h"
#include "platform/linux/X11WindowServer.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "platform/x11/X11TestClient.h"
#include "platform/x11/XServer.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

using namespace pierlane;

namespace {

constexpr int applicationCount = 12;
constexpr int windowsPerApplication = 5;

void BM_RefreshWith60Windows(benchmark::State& state)
{
    // Declared first and so destroyed last: the client, the window server and the service go while
    // the X server is still there.
    testsupport::XServer server;
    testsupport::X11TestClient client(server.display());
    if (!server.windowManagerRunning() || !client.ready()) {
        state.SkipWithError("no X server");
        return;
    }
    // Each application has a desktop entry that names its window class.
    QTemporaryDir folder;
    for (int app = 0; app < applicationCount; ++app) {
        QFile entry(folder.filePath(QStringLiteral("bench-app-%1.desktop").arg(app)));
        entry.open(QIODevice::WriteOnly);
        // Every %1 takes the application's number, so number 3 gets StartupWMClass=BenchApp3, the
        // same text that setClass() puts on its five windows below. Without that match the entries
        // would not name the windows.
        entry.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=App %1\nExec=app%1\n"
                                   "StartupWMClass=BenchApp%1\n").arg(app).toUtf8());
        entry.close();
        for (int window = 0; window < windowsPerApplication; ++window) {
            const QByteArray title = QStringLiteral("App %1 window %2").arg(app).arg(window).toUtf8();
            const xcb_window_t id =
                client.createWindow(QRect(20 * app, 10 * window, 300, 200), quint32(40000 + app), title.constData());
            client.setClass(id, "benchapp", QStringLiteral("BenchApp%1").arg(app).toUtf8());
        }
    }
    X11WindowServer windows(server.display());
    if (!windows.open()) {
        state.SkipWithError("could not open the window server");
        return;
    }
    // The window manager lists new windows in its own time, so timing must not begin before all 60
    // (12 x 5) are seen.
    if (!client.waitUntilHandled(
            [&] { return windows.windows().size() >= applicationCount * windowsPerApplication; }, 20000)) {
        state.SkipWithError("the window manager did not list the windows");
        return;
    }

    WindowServerWorkspace::Environment environment = WindowServerWorkspace::systemEnvironment();
    const QString only = folder.path();
    // Scans the temporary folder alone, so the desktop entries installed on the machine affect
    // neither the grouping nor the time. The path is captured by value.
    environment.scanEntries = [only] { return DesktopEntryIndex::scan({only}); };
    WindowServerWorkspace workspace(&windows, environment);
    MemoryUserDefaults defaults;
    RunningAppsService::Environment serviceEnvironment;
    serviceEnvironment.workspace = &workspace;
    serviceEnvironment.defaults = &defaults;
    RunningAppsService service(serviceEnvironment, nullptr);
    service.start();

    // Order matters: the workspace reads the windows, the signal asks for a refresh, and
    // processEvents() gives the service the turn in which it does it. Without that turn the
    // snapshot would be the one from before.
    for (auto _ : state) {
        workspace.update();
        emit workspace.didWake(); // the service refreshes on its next turn
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(service.snapshot());
    }
    // Printed so that a reader can check the load: 60 windows and 12 applications are expected.
    state.counters["windows"] = double(windows.windows().size());
    state.counters["apps"] = double(service.snapshot().apps.size());
}
BENCHMARK(BM_RefreshWith60Windows)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Has to be set before QApplication is built, which picks its platform then. Qt itself needs
    // no display this way; the X connections go to the server that the benchmark starts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
