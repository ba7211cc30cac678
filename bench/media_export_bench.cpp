// Exporting a 10-second 1920x1080 30 fps clip with its sound through the
// export session (FFmpeg reader, the standard composing, the faststart MP4
// writer: x264 "medium" at the session's bit rate, AAC at 192 kbit/s),
// beside the ffmpeg program transcoding the same clip with the same preset,
// bit rate, no B frames, two-channel AAC and +faststart. Both decode, compose nothing
// more than a copy, and encode; the session also converts every picture to
// RGB and back, as the compositor needs it. The clip is made once by ffmpeg
// in a temporary folder.
//
// The editor's export of a minute of 1080p30 with its whole look (the
// graphite frame with its shadow, the camera zoomed in, 20 captions, a
// webcam overlay) through VideoEditService::exportEdit, beside one ffmpeg
// command doing the same crop, scale, pad, overlay and drawtext with the
// same x264 preset and bit rate, AAC and +faststart. The session writes
// its sound in two channels; the clips' tone is one, so ffmpeg is told to
// write two as well (-ac 2) rather than encode half the sound. Counters: peak_MB, the
// peak resident memory of the exporting process (ours: this process, its
// high-water mark reset before each run; ffmpeg's: the child's own, read
// while it runs) and cpu_s, the processor time of the export (ours: every
// thread of this process; ffmpeg's: the child's).
//
// kept_MB is the resident memory of this process once the export has ended:
// what the application keeps after it, which an export repeated in the same
// process (--benchmark_repetitions) shows round by round. This process
// sets its allocator up as the application does at its start.
//
// Run with --benchmark_enable_random_interleaving=true so that both see the
// same load.

#include "BenchApplication.h"

#include "platform/MediaExportSession.h"
#include "platform/linux/FfmpegAudioTimeStretch.h"
#include "platform/linux/FfmpegMediaAssetReader.h"
#include "platform/linux/FfmpegMediaFileEncoder.h"
#include "platform/linux/HeapArenas.h"
#include "recorder/project/RecorderRenderOptions.h"
#include "recorder/render/VideoEditExport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <future>
#include <thread>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace pierlane;

namespace {

// The session's bit rate for 1080p30: a fifth of a bit a pixel.
constexpr qint64 bitRate = qint64(1920) * 1080 * 30 / 5;

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// A clip of ffmpeg's test picture at `size` for `seconds`, with a tone
// unless `silent`, made once in the temporary folder.
QString makeClip(const QString& name, const char* size, int seconds, bool silent)
{
    const QString file = folder().filePath(name);
    QStringList arguments{"-nostdin", "-v", "error", "-f", "lavfi", "-i",
                          QStringLiteral("testsrc2=size=%1:rate=30").arg(QLatin1String(size))};
    if (!silent)
        arguments += {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-c:a", "aac"};
    arguments += {"-t", QString::number(seconds), "-c:v", "libx264", "-preset", "veryfast", "-g", "60", "-pix_fmt",
                  "yuv420p", file};
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), arguments);
    ffmpeg.waitForFinished(600000);
    return file;
}

const QString& clip()
{
    static const QString path = makeClip(QStringLiteral("clip.mp4"), "1920x1080", 10, false);
    return path;
}

QString freshOutput()
{
    const QString path = folder().filePath(QStringLiteral("export.mp4"));
    QFile::remove(path);
    return path;
}

void BM_SessionExports(benchmark::State& state)
{
    FfmpegMediaAssetReader reader;
    FfmpegAudioTimeStretch timeStretch;
    FfmpegMediaFileEncoder encoder;
    const std::shared_ptr<const MediaAsset> asset = reader.loadAsset(clip());
    auto instruction = std::make_shared<MediaVideoCompositionInstruction>();
    instruction->setTimeRange({MediaTime::fromRational(0, 1), asset->duration()});
    instruction->setLayerInstructions({MediaVideoCompositionLayerInstruction(1)});
    MediaVideoComposition video;
    video.renderSize = QSize(1920, 1080);
    video.frameDuration = MediaTime::fromRational(1, 30);
    video.instructions = {instruction};
    for (auto _ : state) {
        MediaExportSession session(asset, reader, timeStretch, encoder);
        session.setOutputPath(freshOutput());
        session.setVideoComposition(video);
        session.setTimeRange({MediaTime::fromRational(0, 1), MediaTime::fromRational(10, 1)});
        std::promise<void> ended;
        session.exportAsynchronously([&] { ended.set_value(); });
        ended.get_future().wait();
        if (session.status() != MediaExportSession::Status::completed)
            state.SkipWithError(session.errorDescription().toUtf8().constData());
    }
}
BENCHMARK(BM_SessionExports)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_FfmpegExports(benchmark::State& state)
{
    // Made before the timing, as for the session: the first round would
    // otherwise count the making of the clip too.
    const QString source = clip();
    for (auto _ : state) {
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-nostdin", "-v", "error", "-i", source, "-t", "10", "-c:v", "libx264", "-preset", "medium",
                      "-b:v", QString::number(bitRate), "-bf", "0", "-pix_fmt", "yuv420p", "-c:a", "aac", "-ac", "2",
                      "-b:a", "192k", "-movflags", "+faststart", freshOutput()});
        if (!ffmpeg.waitForFinished(600000) || ffmpeg.exitCode() != 0)
            state.SkipWithError("ffmpeg failed");
    }
}
BENCHMARK(BM_FfmpegExports)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// ---- the editor's export of a minute with its whole look -------------------

// A minute, unless PIERLANE_EXPORT_BENCH_SECONDS asks for a shorter trial
// (the captions that fall past its end do not show).
int editSeconds()
{
    static const int seconds = [] {
        bool given = false;
        const int asked = qEnvironmentVariableIntValue("PIERLANE_EXPORT_BENCH_SECONDS", &given);
        return given && asked > 0 ? std::min(asked, 60) : 60;
    }();
    return seconds;
}
constexpr int captionCount = 20;
// The camera holds a 1.25× zoom on the centre: the crop of 1536 × 864 at (192, 108).
constexpr double cameraZoom = 1.25;

const QString& editTake()
{
    static const QString path = makeClip(QStringLiteral("take60.mp4"), "1920x1080", editSeconds(), false);
    return path;
}

const QString& webcamTake()
{
    static const QString path = makeClip(QStringLiteral("webcam60.mp4"), "640x480", editSeconds(), true);
    return path;
}

QString captionText(int k)
{
    return QStringLiteral("Caption %1, what is being said on the screen").arg(k + 1);
}
double captionStart(int k)
{
    return k * 3.0;
}
double captionEnd(int k)
{
    return k * 3.0 + 2.5;
}

RecorderRenderOptions editOptions()
{
    RecorderRenderOptions options;
    options.frameStyle.background = RecorderFrameStyle::Background::gradient;
    options.frameStyle.shadow = 0.35;
    options.frameStyle.aspect = RecorderFrameStyle::Aspect::source;
    for (int k = 0; k < captionCount; ++k)
        options.captions.push_back({QUuid::createUuid(), captionStart(k), captionEnd(k), captionText(k)});
    options.webcamURL = QUrl::fromLocalFile(webcamTake());
    options.webcamSize = 0.22;
    options.webcamPosition = RecorderWebcamPosition::bottomRight;
    return options;
}

RecordingMotionTrack editMotion()
{
    RecordingMotionTrack track;
    for (int t = 0; t <= editSeconds(); ++t)
        track.samples.push_back({double(t), 0.5, 0.5, cameraZoom});
    return track;
}

// The processor time of this process's threads so far, in seconds.
double processorSecondsOfSelf()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
         + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Forgets this process's peak resident memory, so that the next reading is
// the peak from now on.
void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The figure `field` ("VmHWM:", "VmRSS:") of process `pid`'s status, in MB
// (0 when it is gone).
double statusMBOf(pid_t pid, const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// The peak resident memory of process `pid` so far, in MB (0 when it is
// gone).
double peakMemoryMBOf(pid_t pid)
{
    return statusMBOf(pid, QByteArrayLiteral("VmHWM:"));
}

void BM_EditorExportsAMinuteWithItsLook(benchmark::State& state)
{
    // The captions are drawn with the application's fonts.
    ensureBenchApplication("bench_media_export");
    FfmpegMediaAssetReader reader;
    FfmpegAudioTimeStretch timeStretch;
    FfmpegMediaFileEncoder encoder;
    const std::shared_ptr<const MediaAsset> asset = reader.loadAsset(editTake());
    const RecorderRenderOptions options = editOptions();
    const RecordingMotionTrack motion = editMotion();
    double peak = 0;
    double cpu = 0;
    double kept = 0;
    for (auto _ : state) {
        const QString destination = freshOutput();
        resetPeakMemory();
        const double began = processorSecondsOfSelf();
        VideoEditExportHandle handle;
        try {
            VideoEditService::exportEdit(asset, QUrl::fromLocalFile(destination), VideoEditTrim{0, double(editSeconds())},
                                         VideoEditStyle::graphite, motion, nullptr, options, RecorderExportSettings{},
                                         {reader, timeStretch, encoder, {}}, handle);
        } catch (const std::exception& failure) {
            state.SkipWithError(failure.what());
        }
        cpu += processorSecondsOfSelf() - began;
        peak = std::max(peak, peakMemoryMBOf(getpid()));
        kept = std::max(kept, statusMBOf(getpid(), QByteArrayLiteral("VmRSS:")));
    }
    state.counters["peak_MB"] = peak;
    state.counters["kept_MB"] = kept;
    state.counters["cpu_s"] = cpu / double(state.iterations());
}
BENCHMARK(BM_EditorExportsAMinuteWithItsLook)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

struct FfmpegRun {
    bool succeeded = false;
    double peakMB = 0;
    double cpuSeconds = 0;
};

// Runs ffmpeg with `arguments` and waits for it; its own peak resident
// memory in MB and its processor time. The peak is read from the running
// child every 10 ms (the kernel's figure for a child started from this
// process would count this process's memory too).
FfmpegRun runFfmpegMeasured(const QStringList& arguments)
{
    FfmpegRun run;
    std::vector<QByteArray> storage{QByteArrayLiteral("ffmpeg")};
    for (const QString& argument : arguments)
        storage.push_back(argument.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0)
        return run;
    int status = 0;
    rusage usage{};
    for (;;) {
        run.peakMB = std::max(run.peakMB, peakMemoryMBOf(child));
        const pid_t ended = wait4(child, &status, WNOHANG, &usage);
        if (ended == child)
            break;
        if (ended < 0)
            return run;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                   + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// The same picture by ffmpeg's filters: the zoomed crop scaled into the
// frame's inset (padding 0.055 of the short side: 59 px), the canvas
// colour around it, the webcam at 22 % of the width in the bottom-right
// corner, and each caption drawn while it shows.
QString ffmpegEditGraph()
{
    QString graph = QStringLiteral("[0:v]crop=1536:864:192:108,scale=1802:1014,"
                                   "pad=1920:1080:59:33:color=0x13141a[base];"
                                   "[1:v]scale=422:-2[cam];[base][cam]overlay=W-w-77:H-h-43[v0];[v0]");
    for (int k = 0; k < captionCount; ++k) {
        if (k > 0)
            graph += QLatin1Char(',');
        graph += QStringLiteral("drawtext=font='DejaVu Sans':fontsize=44:fontcolor=white:box=1:"
                                "boxcolor=black@0.6:boxborderw=18:x=(w-text_w)/2:y=h-160:"
                                "text='%1':enable='between(t,%2,%3)'")
                     .arg(captionText(k))
                     .arg(captionStart(k))
                     .arg(captionEnd(k));
    }
    return graph + QStringLiteral("[v]");
}

void BM_FfmpegExportsAMinuteWithTheSameFilters(benchmark::State& state)
{
    const QString take = editTake();
    const QString webcam = webcamTake();
    const qint64 editBitRate = qint64(1920) * 1080 * 30 / 5;
    double peak = 0;
    double cpu = 0;
    for (auto _ : state) {
        const FfmpegRun run = runFfmpegMeasured(
            {"-nostdin", "-v", "error", "-i", take, "-i", webcam, "-filter_complex", ffmpegEditGraph(), "-map", "[v]",
             "-map", "0:a", "-t", QString::number(editSeconds()), "-c:v", "libx264", "-preset", "medium", "-b:v",
             QString::number(editBitRate), "-bf", "0", "-pix_fmt", "yuv420p", "-c:a", "aac", "-ac", "2", "-b:a",
             "192k", "-movflags", "+faststart", freshOutput()});
        if (!run.succeeded)
            state.SkipWithError("ffmpeg failed");
        peak = std::max(peak, run.peakMB);
        cpu += run.cpuSeconds;
    }
    state.counters["peak_MB"] = peak;
    state.counters["cpu_s"] = cpu / double(state.iterations());
}
BENCHMARK(BM_FfmpegExportsAMinuteWithTheSameFilters)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // Before any thread, as the application's start does: the export's
    // threads share two heaps instead of one each, which without the bound
    // keep each export's pictures resident beside the last one's.
    HeapArenas::bound();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
