// Importing a 4000 x 3000 JPEG photo as the photo widget's 640-pixel PNG copy,
// with the growth of the process's peak resident memory over the first
// import; and the peer figure: ImageMagick's `convert -thumbnail` making the
// same copy from the same file in a child process, with the child's peak
// resident memory. Everything is written in a temporary folder.

#include "BenchApplication.h"

#include "dock/model/PhotoAssets.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

using namespace pierlane;

namespace {

struct PhotoBenchFiles {
    QTemporaryDir folder;
    QString photo;
    QString convert;
    bool ready = false;

    PhotoBenchFiles()
    {
        convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
        if (!folder.isValid() || convert.isEmpty())
            return;
        photo = folder.filePath(QStringLiteral("photo.jpg"));
        // A photo-like picture: a gradient with grain, so the encoder and the
        // decoder work as on a real photo.
        QProcess make;
        make.start(convert, {QStringLiteral("-size"), QStringLiteral("4000x3000"), QStringLiteral("gradient:orange-navy"),
                             QStringLiteral("-attenuate"), QStringLiteral("0.4"), QStringLiteral("+noise"),
                             QStringLiteral("Gaussian"), QStringLiteral("-quality"), QStringLiteral("90"), photo});
        ready = make.waitForFinished(300'000) && make.exitCode() == 0 && QFile::exists(photo);
    }
};

PhotoBenchFiles& photoBenchFiles()
{
    static PhotoBenchFiles files;
    return files;
}

long photoBenchPeakKilobytes(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    return usage.ru_maxrss;
}

void BM_PhotoImport4000x3000Jpeg(benchmark::State& state)
{
    ensureBenchApplication("bench_photo");
    PhotoBenchFiles& files = photoBenchFiles();
    if (!files.ready) {
        state.SkipWithError("convert could not make the 4000 x 3000 photo");
        return;
    }
    const PhotoAssets assets{files.folder.filePath(QStringLiteral("Photos"))};
    // The process's peak grows only on the first import it ever runs; the
    // figure is taken there and kept for every run of this benchmark.
    static double growth = -1;
    for (auto _ : state) {
        const long before = photoBenchPeakKilobytes(RUSAGE_SELF);
        const PhotoImportResult result = assets.importImage(files.photo);
        const auto* asset = std::get_if<PhotoAsset>(&result);
        if (!asset) {
            state.SkipWithError("the import failed");
            return;
        }
        if (growth < 0)
            growth = double(photoBenchPeakKilobytes(RUSAGE_SELF) - before) / 1024.0;
        state.PauseTiming();
        assets.removeCopy(asset->id);
        state.ResumeTiming();
    }
    state.counters["peak_rss_growth_MB"] = growth;
}
BENCHMARK(BM_PhotoImport4000x3000Jpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeerConvertThumbnail4000x3000Jpeg(benchmark::State& state)
{
    PhotoBenchFiles& files = photoBenchFiles();
    if (!files.ready) {
        state.SkipWithError("convert could not make the 4000 x 3000 photo");
        return;
    }
    const QString output = files.folder.filePath(QStringLiteral("peer.png"));
    for (auto _ : state) {
        QProcess peer;
        peer.start(files.convert, {files.photo, QStringLiteral("-auto-orient"), QStringLiteral("-thumbnail"),
                                   QStringLiteral("640x640>"), output});
        if (!peer.waitForFinished(300'000) || peer.exitCode() != 0) {
            state.SkipWithError("convert -thumbnail failed");
            return;
        }
    }
    // The largest peak of any child waited for: convert's.
    state.counters["peer_peak_rss_MB"] = double(photoBenchPeakKilobytes(RUSAGE_CHILDREN)) / 1024.0;
}
BENCHMARK(BM_PeerConvertThumbnail4000x3000Jpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
