// Speed of the dock model's hot paths: the composition runs on every layout
// pass of the bar and of every profile preview, normalisation on every load,
// save and profile switch.
//
// Add further benchmarks as functions with their BENCHMARK(...) line above
// BENCHMARK_MAIN() at the end of the file.

#include "dock/model/DockComposition.h"
#include "dock/model/DockConfiguration.h"
#include "dock/model/DockStore.h"
#include "platform/memory/MemorySystemDock.h"
#include "platform/memory/MemoryUserDefaults.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <memory>

#include <benchmark/benchmark.h>

using namespace pierlane;

namespace {

// A full bar: the widget maximum (24, from the kinds the library offers) and
// pinned applications up to the rail's maximum.
DockConfiguration crowdedConfiguration()
{
    DockConfiguration configuration = DockConfiguration::standard();
    configuration.widgets.clear();
    const std::vector<WidgetKind> kinds = availableWidgetKinds();
    for (size_t i = 0; i < 24; ++i)
        configuration.widgets.append(DockWidget::create(kinds[(i * 7) % kinds.size()]));
    configuration.widgets[3].preserveWidth = true;
    configuration.shortcuts.clear();
    for (int i = 0; i < 32; ++i)
        configuration.shortcuts.append(
            AppShortcut::create(QStringLiteral("/usr/share/applications/app%1.desktop").arg(i)));
    configuration.pinnedAppLimit = 12;
    configuration.widthLimit = 2400;
    return configuration;
}

} // namespace

static void BM_DockCompositionResolve(benchmark::State& state)
{
    const DockConfiguration configuration = crowdedConfiguration();
    const double availableWidth = static_cast<double>(state.range(0));
    for (auto _ : state) {
        DockComposition composition =
            DockComposition::resolve(configuration, 40, availableWidth, DockLayoutContext{}, false);
        benchmark::DoNotOptimize(composition);
    }
}
// A laptop screen (widgets overflow) and a wide one (most fit).
BENCHMARK(BM_DockCompositionResolve)->Arg(1440)->Arg(3440);

static void BM_DockConfigurationNormalize(benchmark::State& state)
{
    DockConfiguration configuration = crowdedConfiguration();
    // Something to repair: duplicate ids, widths out of range, retired kinds.
    configuration.widgets[5].id = configuration.widgets[2].id;
    configuration.widgets[7].width = 5000;
    configuration.widgets.append(DockWidget::create(WidgetKind::apps));
    for (auto _ : state) {
        DockConfiguration copy = configuration; // includes the copy the store makes before saving
        copy.normalize();
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_DockConfigurationNormalize);

// ---- The configuration document: a store with 20 profiles ----

namespace {

// The store's services want an application object; the document goes to a
// private folder, the preferences stay in memory.
struct DocumentBench {
    QTemporaryDir folder;
    MemoryUserDefaults defaults;
    MemorySystemDock systemDock;
    std::unique_ptr<DockStore> store;

    DocumentBench()
    {
        static int argc = 1;
        static char name[] = "dock_model_bench";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) {
            static QTemporaryDir home;
            qputenv("QT_QPA_PLATFORM", "offscreen");
            for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
                qputenv(variable, home.path().toUtf8());
            new QGuiApplication(argc, argv); // kept for the process
        }
        DockStore::Environment environment;
        environment.defaults = &defaults;
        environment.systemDock = &systemDock;
        store = std::make_unique<DockStore>(false, folder.path() + QStringLiteral("/configuration.json"),
                                            environment);
        QList<SavedPreset> presets;
        for (int i = 0; i < 20; ++i) {
            SavedPreset preset;
            preset.id = QUuid::createUuid();
            preset.name = QStringLiteral("Profile %1").arg(i);
            preset.configuration = crowdedConfiguration();
            presets.append(preset);
        }
        store->setPresets(presets);
        store->setConfiguration(crowdedConfiguration());
    }
};

} // namespace

// What loading does to a document of 20 full profiles: normalise the live
// configuration and every profile.
static void BM_DocumentNormalize20Profiles(benchmark::State& state)
{
    DocumentBench bench;
    const DockConfiguration live = bench.store->configuration();
    const QList<SavedPreset> presets = bench.store->presets();
    for (auto _ : state) {
        DockConfiguration configuration = live;
        configuration.normalize();
        QList<SavedPreset> normalized = presets;
        for (SavedPreset& preset : normalized)
            preset.configuration.normalize();
        benchmark::DoNotOptimize(configuration);
        benchmark::DoNotOptimize(normalized);
    }
}
BENCHMARK(BM_DocumentNormalize20Profiles);

// One whole save: stash, normalised copy, encoding and the atomic write.
static void BM_DocumentSave20Profiles(benchmark::State& state)
{
    DocumentBench bench;
    for (auto _ : state)
        bench.store->save();
    state.counters["bytes"] = static_cast<double>(QFileInfo(*bench.store->file()).size());
}
BENCHMARK(BM_DocumentSave20Profiles)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
