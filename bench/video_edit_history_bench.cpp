// One recorded edit of the editing model at the document's limits (32
// scenes, 32 zoom regions, 1,000 captions, 256 annotations, 16 audio layers,
// 32 webcam pieces): the trim end moved, which stops playback and records
// the edit (snapshot, document check, history step, unsaved mark, recovery
// wait restarted). The goal is under 1 ms. Also the same edit inside an
// edit group, as a slider drag makes it at every tick.

#include "BenchApplication.h"
#include "RecorderProjectAtTheLimits.h"

#include "platform/memory/MemoryMediaAssetReader.h"
#include "platform/memory/MemoryMediaAudioTimeStretch.h"
#include "recorder/editing/VideoEditModel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

namespace {

using namespace pierlane;

const QString mediaFolder = QStringLiteral("/srv/projects/Demo/Media/");

struct EditorAtTheLimits {
    EditorAtTheLimits()
    {
        for (int i = 0; i < 32; ++i) {
            MemoryMediaAssetReader::File take;
            take.duration = MediaTime::fromSeconds(130);
            take.video = MemoryMediaAssetReader::Video{};
            take.audio = MemoryMediaAssetReader::Audio{};
            reader.addFile(mediaFolder + QStringLiteral("take %1.mp4").arg(i), take);
        }
        VideoEditModel::Services services;
        services.reader = &reader;
        services.timeStretch = &stretch;
        services.recoveryURL = QUrl::fromLocalFile(folder.filePath(QStringLiteral("recovery.pierlaneproject")));
        // The wait never ends within a run: the write is not what is timed.
        services.recoveryDelay = std::chrono::hours(1);
        model = std::make_unique<VideoEditModel>(std::move(services));
        project = projectAtTheLimits(mediaFolder);
        model->restoreProject(project, true);
        QDeadlineTimer deadline(30000);
        while (model->loading() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
    }
    bool ready() const { return !model->loading() && model->clips().size() == 32; }

    QTemporaryDir folder;
    MemoryMediaAssetReader reader;
    MemoryMediaAudioTimeStretch stretch;
    RecorderProject project;
    std::unique_ptr<VideoEditModel> model;
};

// Moves the trim end back and forth once per iteration, inside an edit
// group when `grouped`.
void moveTrimEnd(benchmark::State& state, bool grouped)
{
    ensureBenchApplication("bench_video_edit_history");
    EditorAtTheLimits editor;
    if (!editor.ready()) {
        state.SkipWithError("the project did not open");
        return;
    }
    const double ends[2] = {editor.project.trimEnd - 1, editor.project.trimEnd - 2};
    int edit = 0;
    if (grouped)
        editor.model->beginEditGroup();
    for (auto _ : state)
        editor.model->setTrimEnd(ends[edit++ % 2]);
    if (grouped)
        editor.model->endEditGroup();
    if (!editor.model->canUndo())
        state.SkipWithError("no step was recorded");
}

void BM_RecordedEditAtTheLayerLimits(benchmark::State& state)
{
    moveTrimEnd(state, false);
}
BENCHMARK(BM_RecordedEditAtTheLayerLimits)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_GroupedEditTickAtTheLayerLimits(benchmark::State& state)
{
    moveTrimEnd(state, true);
}
BENCHMARK(BM_GroupedEditTickAtTheLayerLimits)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
