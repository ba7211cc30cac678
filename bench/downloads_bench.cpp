// One read of a downloads folder holding 10,000 files (with some unfinished
// downloads, hidden files and subfolders among them): the listing, the two
// properties of each entry, the filters, the sort and the cut to the newest
// eight. The folder is made in a fresh temporary folder and removed after.
// For comparison: `ls -t | head` over the same kind of folder.

#include "widgets/utility/DownloadsService.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace pierlane;

namespace {

bool fillDownloadsBenchFolder(const QString& folder, int count)
{
    const QDateTime base = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < count; ++i) {
        QString name;
        if (i % 50 == 0)
            name = QStringLiteral(".hidden-%1").arg(i);
        else if (i % 20 == 0)
            name = QStringLiteral("partial-%1.crdownload").arg(i);
        else
            name = QStringLiteral("download-%1.pdf").arg(i);
        QFile file(folder + QLatin1Char('/') + name);
        if (!file.open(QIODevice::WriteOnly) || file.write("x") != 1 || !file.flush())
            return false;
        // Dates out of step with the names, so the sort has work to do.
        if (!file.setFileTime(base.addSecs((i * 7919) % count), QFileDevice::FileModificationTime))
            return false;
    }
    for (int i = 0; i < 20; ++i) {
        if (!QDir(folder).mkdir(QStringLiteral("folder-%1").arg(i)))
            return false;
    }
    return true;
}

void BM_ReadTenThousandFileFolder(benchmark::State& state)
{
    QTemporaryDir root;
    if (!root.isValid() || !fillDownloadsBenchFolder(root.path(), 10000)) {
        state.SkipWithError("could not make the folder");
        return;
    }
    for (auto _ : state) {
        DownloadsService::ReadResult result = DownloadsService::read(root.path());
        if (!result || result->size() != DownloadsService::maximumItems) {
            state.SkipWithError("the read failed");
            return;
        }
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}

} // namespace

BENCHMARK(BM_ReadTenThousandFileFolder)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
