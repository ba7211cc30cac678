// One reading of do not disturb, as the utility kit takes it every 30 s on
// a dock with a radio face: GNOME's show-banners read in this process
// through GIO, beside the `gsettings get` child that read it before.
// Reported beside the time: the CPU each reading costs this process and its
// children together (what the idle dock's ticks count). Both read GIO's
// memory store over this machine's schemas, with private XDG folders, so no
// user setting is read or touched.

#include "platform/UtilityProcess.h"
#include "platform/linux/GioDesktopSettings.h"
#include "platform/linux/LinuxSystemControls.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/resource.h>

using namespace pierlane;

namespace {

double cpuSeconds()
{
    double total = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        getrusage(who, &usage);
        total += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
            + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

const QString kSchema = QStringLiteral("org.gnome.desktop.notifications");
const QString kKey = QStringLiteral("show-banners");

void BM_DoNotDisturbInProcess(benchmark::State& state)
{
    LinuxSystemControls controls({}, {}, std::make_shared<GioDesktopSettings>());
    const SystemCommandRunner none;
    if (controls.doNotDisturb(none).outcome == SystemControlOutcome::unavailable) {
        state.SkipWithError("org.gnome.desktop.notifications is not installed");
        return;
    }
    const double before = cpuSeconds();
    for (auto _ : state)
        benchmark::DoNotOptimize(controls.doNotDisturb(none));
    state.counters["CPU ms per reading"] = (cpuSeconds() - before) * 1000 / double(state.iterations());
}
BENCHMARK(BM_DoNotDisturbInProcess)->Unit(benchmark::kMicrosecond);

void BM_DoNotDisturbGsettingsChild(benchmark::State& state)
{
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"), {QStringLiteral("/usr/bin")});
    if (gsettings.isEmpty()) {
        state.SkipWithError("gsettings is not installed");
        return;
    }
    UtilityProcess::Options options;
    options.environment = {{QStringLiteral("LC_ALL"), QStringLiteral("C")},
                           {QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory")}};
    const double before = cpuSeconds();
    for (auto _ : state) {
        UtilityProcessCancellation token;
        const UtilityProcessResult result
            = UtilityProcess::run(gsettings, {QStringLiteral("get"), kSchema, kKey}, options, token);
        if (LinuxSystemControls::gsettingsBool(result.output) == std::nullopt) {
            state.SkipWithError("gsettings gave no reading");
            return;
        }
    }
    state.counters["CPU ms per reading"] = (cpuSeconds() - before) * 1000 / double(state.iterations());
}
BENCHMARK(BM_DoNotDisturbGsettingsChild)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Before GLib is first asked: its memory store, and XDG folders of the
    // bench's own (the child inherits both).
    QTemporaryDir home;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        qputenv(name, home.path().toLocal8Bit());
    qputenv("GSETTINGS_BACKEND", "memory");
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
