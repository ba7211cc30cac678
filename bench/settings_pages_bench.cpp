// Mounting the dock's settings pages cold: building each page's view over a
// store (Appearance, App shortcuts, Presets, Size & spacing and My dock),
// laying it out and drawing it once at the window's page width. The goal is
// under 100 ms at the 95th percentile per page; the counter p95_ms reports
// it.

#include "BenchApplication.h"
#include "widgets/AreaWidgetServices.h"

#include "dock/model/DockStore.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "settings/DockSettingsPages.h"
#include "settings/SettingsPageContent.h"
#include "widgets/SettingsPageRegistry.h"
#include "widgets/kit/SettingsPage.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace pierlane;

namespace {

const SettingsPage benchPages[] = {SettingsPage::widgets, SettingsPage::appearance, SettingsPage::shortcuts,
                                   SettingsPage::presets, SettingsPage::layout};

void BM_SettingsPageColdMount(benchmark::State& state)
{
    ensureBenchApplication("bench_settings_pages");
    const SettingsPage page = benchPages[state.range(0)];
    QTemporaryDir folder;
    MemoryUserDefaults defaults;
    DockStore::Environment environment;
    environment.defaults = &defaults;
    DockStore store(false, folder.filePath(QStringLiteral("configuration.json")), environment);
    SettingsPageRegistry pages;
    registerDockSettingsPages(pages);
    QImage image(QSize(780, 700), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> mounts;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        {
            SettingsPageContent content(store, page, std::nullopt, false, pages, &defaults, nullptr,
                                        withSessionServices(store));
            content.resize(image.size());
            content.ensurePolished();
            image.fill(Qt::black);
            content.render(&image);
            benchmark::DoNotOptimize(image.constBits());
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        mounts.push_back(seconds);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.SetLabel(rawValue(page).toStdString());
    if (!mounts.empty()) {
        std::sort(mounts.begin(), mounts.end());
        state.counters["p95_ms"] = mounts[std::min(mounts.size() - 1, mounts.size() * 95 / 100)] * 1000;
        state.counters["max_ms"] = mounts.back() * 1000;
    }
}
BENCHMARK(BM_SettingsPageColdMount)->DenseRange(0, 4)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace

BENCHMARK_MAIN();
