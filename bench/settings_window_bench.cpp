// The settings window's page host: switching between two pages it keeps
// (Size & spacing and Behavior stay mounted off screen) beside a bare
// QStackedWidget switching between the same two page views, and the cold
// mount of each page (its view built and laid out in the host). The goal:
// the kept switch costs at most twice the bare one; a cold mount stays
// under 100 ms.

#include "BenchApplication.h"
#include "widgets/AreaWidgetServices.h"

#include "app/FeatureSettingsPages.h"
#include "dock/model/DockStore.h"
#include "dock/visibility/SystemDockManager.h"
#include "platform/SystemAppearance.h"
#include "platform/memory/MemorySystemDock.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "settings/SettingsPageContent.h"
#include "settings/SettingsPageHost.h"
#include "settings/UpdatesSettings.h"
#include "support/UpdateService.h"
#include "widgets/SettingsPageRegistry.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

using namespace pierlane;

namespace {

// A store over in-memory defaults, the pages as the application registers
// them, and a shown window for the pages to lay out in.
struct SettingsBench {
    // The application comes before every member that needs it.
    struct Application {
        Application() { ensureBenchApplication("settings_window_bench"); }
    } application;
    QTemporaryDir folder;
    MemoryUserDefaults defaults;
    MemorySystemDock systemDock;
    MemorySystemAppearance appearance;
    std::unique_ptr<DockStore> store;
    SystemDockManager systemDockManager;
    UpdateService updates;
    SettingsPageRegistry pages;
    QWidget window;

    SettingsBench()
    {
        DockStore::Environment environment;
        environment.defaults = &defaults;
        environment.systemDock = &systemDock;
        store = std::make_unique<DockStore>(false, folder.filePath(QStringLiteral("configuration.json")), environment);
        registerFeatureSettingsPages(pages, systemDockManager, store->notchPreferences());
        UpdatesSettings::registerPage(pages, updates);
        // No fade: the switch itself is measured.
        appearance.set({.reduceMotion = true});
        new QVBoxLayout(&window);
        window.resize(812, 600);
        window.show();
    }

    static void layOut()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
};

void BM_SettingsKeptPageSwitch(benchmark::State& state)
{
    SettingsBench bench;
    auto* host = new SettingsPageContainer(*bench.store, bench.defaults, bench.pages, bench.appearance, &bench.window);
    bench.window.layout()->addWidget(host);
    host->showPage(SettingsPage::layout, SettingsSurface::dock);
    host->showPage(SettingsPage::behavior, SettingsSurface::dock);
    SettingsBench::layOut();
    bool toLayout = true;
    for (auto _ : state) {
        host->showPage(toLayout ? SettingsPage::layout : SettingsPage::behavior, SettingsSurface::dock);
        SettingsBench::layOut();
        toLayout = !toLayout;
    }
}
BENCHMARK(BM_SettingsKeptPageSwitch);

void BM_BareStackedPageSwitch(benchmark::State& state)
{
    SettingsBench bench;
    auto* stack = new QStackedWidget(&bench.window);
    bench.window.layout()->addWidget(stack);
    for (SettingsPage page : {SettingsPage::layout, SettingsPage::behavior})
        stack->addWidget(new SettingsPageContent(*bench.store, page, std::nullopt, false, bench.pages,
                                                 &bench.defaults, nullptr, withSessionServices(*bench.store)));
    SettingsBench::layOut();
    int index = 0;
    for (auto _ : state) {
        stack->setCurrentIndex(index);
        SettingsBench::layOut();
        index = 1 - index;
    }
}
BENCHMARK(BM_BareStackedPageSwitch);

// One page's first showing: its view built, mounted and laid out.
void BM_SettingsColdMount(benchmark::State& state)
{
    const SettingsPage page = allCases<SettingsPage>()[size_t(state.range(0))];
    state.SetLabel(title(page).toStdString());
    SettingsBench bench;
    auto* host = new SettingsPageContainer(*bench.store, bench.defaults, bench.pages, bench.appearance, &bench.window);
    bench.window.layout()->addWidget(host);
    const SettingsSurface surface = isNotchPage(page) ? SettingsSurface::notch : SettingsSurface::dock;
    std::vector<double> mounts;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        host->showPage(page, surface);
        SettingsBench::layOut();
        mounts.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        host->stopPresentation();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    // The 95th percentile of single mounts, in milliseconds (goal: under 100).
    std::sort(mounts.begin(), mounts.end());
    if (!mounts.empty())
        state.counters["p95_ms"] = mounts[std::min(mounts.size() - 1, mounts.size() * 95 / 100)];
}
BENCHMARK(BM_SettingsColdMount)->DenseRange(0, 17)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
