// What recording a 1920 x 1080 display at 30 frames a second costs, beside
// FFmpeg's x11grab on the same Xvfb screen in the same run: CPU time of the
// capturing side (our stream in this process; the ffmpeg process reading
// into a null output) and of the X server, per second of capture, while a
// video plays full screen (every frame changes) and while the screen stands
// still (only the pointer is there, drawn by both). Encoding is left out on
// both sides: this is the grab alone. The takes that encode too are
// measured the same way, and a minute-long take of the moving screen counts
// the pictures handed to the writer, those it wrote and those in the file:
// the writer drops a picture the encoder is not ready for.

#include "LoadAverage.h"

#include "platform/linux/FfmpegMediaFileEncoder.h"
#include "platform/linux/X11ScreenFrameStream.h"
#include "recorder/capture/RecordingCapture.h"
#include "recorder/capture/RecordingWriter.h"
#include "recorder/capture/x11/X11DisplayTake.h"
#include "platform/x11/XServer.h"
#include "support/MediaProbe.h"
#include "support/TestEnvironment.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

constexpr int captureWarmUpMs = 1500;
constexpr int captureMeasureMs = 10000;

XServer* benchServer = nullptr;

// Time on a CPU of every live thread of a process so far, in nanoseconds,
// from the scheduler (clock ticks would be too coarse for a few
// milliseconds a second); -1 when it cannot be read.
qint64 processCpuNs(qint64 pid)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    if (pid <= 0 || !tasks.exists())
        return -1;
    qint64 total = 0;
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile schedstat(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (schedstat.open(QIODevice::ReadOnly))
            total += schedstat.readAll().split(' ').value(0).toLongLong();
    }
    return total;
}

// The Xvfb process serving the bench's display (started with -displayfd,
// so its arguments do not name the display).
qint64 serverPid()
{
    return benchServer->processId();
}

struct Ended {
    void operator()(QProcess* process) const
    {
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished(5000);
        }
        delete process;
    }
};
using Program = std::unique_ptr<QProcess, Ended>;

Program start(const QString& program, const QStringList& arguments)
{
    Program process(new QProcess);
    process->setProcessEnvironment(benchServer->environment());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(program, arguments);
    process->waitForStarted(10000);
    return process;
}

// A full-screen video, every frame new.
Program motion()
{
    return start(QStringLiteral("ffplay"),
                 {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("testsrc2=size=1920x1080:rate=30"), QStringLiteral("-an"), QStringLiteral("-noborder"),
                  QStringLiteral("-left"), QStringLiteral("0"), QStringLiteral("-top"), QStringLiteral("0"),
                  QStringLiteral("-loglevel"), QStringLiteral("quiet")});
}

enum class Scene { motion, still };

// A "Name:   value kB" line of a process's status file, in kB.
double statusKb(qint64 pid, const QByteArray& name)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toDouble();
    }
    return -1;
}

// The memory a take works in, alike on both sides: the process's anonymous
// pages (frames, encoder state, queues) and the shared segments it maps (the
// grabs), in MB. The resident total is not alike: the libraries' file pages
// differ between this bench and ffmpeg, and ours is counted from before the
// take while ffmpeg's is the whole process.
double workingMb(qint64 pid)
{
    const double anonymous = statusKb(pid, "RssAnon");
    const double shared = statusKb(pid, "RssShmem");
    return anonymous < 0 || shared < 0 ? -1 : (anonymous + shared) / 1024.0;
}

// What the capturing process `pid` and the X server used over one measuring
// window, after the warm-up.
struct Window {
    qint64 capturerNs = -1;
    qint64 serverNs = -1;
    qint64 wallNs = 0;
    bool capturerSeen = false;
};

Window measure(qint64 pid, const std::function<void()>& atStart = {}, int measureMs = captureMeasureMs)
{
    QThread::msleep(captureWarmUpMs);
    if (atStart)
        atStart();
    const qint64 server = processCpuNs(serverPid());
    const qint64 capturer = processCpuNs(pid);
    QElapsedTimer wall;
    wall.start();
    QThread::msleep(measureMs);
    Window window;
    window.capturerNs = processCpuNs(pid) - capturer;
    window.serverNs = processCpuNs(serverPid()) - server;
    window.wallNs = wall.nsecsElapsed();
    window.capturerSeen = capturer >= 0;
    return window;
}

void report(benchmark::State& state, qint64 capturerNs, qint64 serverNs, qint64 frames, qint64 wallNs)
{
    const double seconds = double(wallNs) / 1e9;
    state.counters["capturer_cpu_ms_per_s"] = double(capturerNs) / 1e6 / seconds;
    state.counters["xserver_cpu_ms_per_s"] = double(serverNs) / 1e6 / seconds;
    state.counters["total_cpu_ms_per_s"] = double(capturerNs + serverNs) / 1e6 / seconds;
    if (frames >= 0)
        state.counters["new_frames_per_s"] = double(frames) / seconds;
}

void BM_CaptureOurStream(benchmark::State& state)
{
    const Scene scene = Scene(state.range(0));
    const Program video = scene == Scene::motion ? motion() : Program();
    QThread::msleep(captureWarmUpMs);
    X11ScreenFrameStreams streams(benchServer->display());
    const auto content = streams.shareableContent();
    if (!content || content->displays.isEmpty()) {
        state.SkipWithError("no display to record");
        return;
    }
    ScreenStreamConfiguration configuration;
    configuration.id = content->displays[0].id;
    configuration.size = QSize(1920, 1080);
    configuration.showsCursor = true;
    for (auto _ : state) {
        auto stream = streams.createStream(configuration);
        std::atomic<qint64> frames{0};
        stream->start([&](const ScreenFrame& frame) {
            if (frame.status == ScreenFrame::Status::complete)
                ++frames;
        }, {});
        qint64 counted = 0;
        const Window window = measure(getpid(), [&] { counted = frames.load(); });
        const qint64 framesMeasured = frames.load() - counted;
        stream->stop();
        report(state, window.capturerNs, window.serverNs, framesMeasured, window.wallNs);
    }
}

void BM_CaptureX11Grab(benchmark::State& state)
{
    const Scene scene = Scene(state.range(0));
    const Program video = scene == Scene::motion ? motion() : Program();
    QThread::msleep(captureWarmUpMs);
    for (auto _ : state) {
        const Program grab = start(QStringLiteral("ffmpeg"),
                                   {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("quiet"),
                                    QStringLiteral("-f"), QStringLiteral("x11grab"), QStringLiteral("-framerate"),
                                    QStringLiteral("30"), QStringLiteral("-video_size"), QStringLiteral("1920x1080"),
                                    QStringLiteral("-i"), benchServer->display(), QStringLiteral("-f"),
                                    QStringLiteral("null"), QStringLiteral("-")});
        const qint64 pid = grab->processId();
        const Window window = measure(pid);
        if (!window.capturerSeen || grab->state() != QProcess::Running) {
            state.SkipWithError("ffmpeg x11grab did not run");
            return;
        }
        report(state, window.capturerNs, window.serverNs, -1, window.wallNs);
    }
}

void BM_CaptureEncodeOurTake(benchmark::State& state)
{
    const Scene scene = Scene(state.range(0));
    const Program video = scene == Scene::motion ? motion() : Program();
    QThread::msleep(captureWarmUpMs);
    X11ScreenFrameStreams streams(benchServer->display());
    FfmpegMediaFileEncoder encoder;
    const RecordingCapture::Services services = x11TakeServices(streams, encoder);
    const QList<RecordingSource> sources = RecordingCapture::sources(services);
    if (sources.isEmpty()) {
        state.SkipWithError("no display to record");
        return;
    }
    for (auto _ : state) {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("take.mp4"));
        const double before = statusKb(getpid(), "VmRSS");
        auto capture = RecordingCapture::prepare(services, sources[0], true, QUrl::fromLocalFile(path), {}, {}, {});
        capture->start();
        const Window window = measure(getpid());
        state.counters["take_rss_mb"] = (statusKb(getpid(), "VmRSS") - before) / 1024.0;
        state.counters["take_working_mb"] = workingMb(getpid());
        state.counters["take_shm_mb"] = statusKb(getpid(), "RssShmem") / 1024.0;
        capture->finish(false);
        report(state, window.capturerNs, window.serverNs, -1, window.wallNs);
    }
}

// What reaches a take's writer: the new pictures the stream hands it, and
// those it wrote into the file.
struct FrameCounts {
    std::atomic<qint64> handed{0};
    std::atomic<qint64> written{0};
};

class CountingWriter : public RecordingCaptureWriter {
public:
    CountingWriter(std::unique_ptr<RecordingCaptureWriter> writer, FrameCounts& counts)
        : m_writer(std::move(writer))
        , m_counts(counts)
    {
    }
    void consumeAudio(RecordingAudioKind kind, const MediaAudioBuffer& buffer, double time) override
    {
        m_writer->consumeAudio(kind, buffer, time);
    }
    void consume(const ScreenFrame& frame) override
    {
        if (frame.status == ScreenFrame::Status::complete)
            ++m_counts.handed;
        m_writer->consume(frame);
    }
    void finish(bool discard, qint64 stoppedAtBootNanoseconds) override
    {
        m_writer->finish(discard, stoppedAtBootNanoseconds);
    }

private:
    std::unique_ptr<RecordingCaptureWriter> m_writer;
    FrameCounts& m_counts;
};

// A minute of the full-screen video recorded and encoded as a take is:
// every new picture the stream hands the writer should be in the file.
void BM_CaptureEncodeOurTakeMinute(benchmark::State& state)
{
    constexpr int minuteMs = 60000;
    const Program video = motion();
    QThread::msleep(captureWarmUpMs);
    X11ScreenFrameStreams streams(benchServer->display());
    FfmpegMediaFileEncoder encoder;
    FrameCounts counts;
    RecordingCapture::Services services = x11TakeServices(streams, encoder);
    services.makeWriter = [&counts, make = services.makeWriter](
                              const RecordingCaptureWriterRequest& request) -> std::unique_ptr<RecordingCaptureWriter> {
        RecordingCaptureWriterRequest counted = request;
        counted.acceptedFrame = [&counts, accepted = request.acceptedFrame](double seconds) {
            ++counts.written;
            if (accepted)
                accepted(seconds);
        };
        return std::make_unique<CountingWriter>(make(counted), counts);
    };
    const std::optional<RecordingSource> display = wholeDisplay(services);
    if (!display) {
        state.SkipWithError("no display to record");
        return;
    }
    for (auto _ : state) {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("take.mp4"));
        counts.handed = 0;
        counts.written = 0;
        QElapsedTimer take;
        take.start();
        auto capture = RecordingCapture::prepare(services, *display, true, QUrl::fromLocalFile(path), {}, {}, {});
        capture->start();
        const Window window = measure(getpid(), {}, minuteMs);
        capture->finish(false);
        const double seconds = double(take.nsecsElapsed()) / 1e9;
        report(state, window.capturerNs, window.serverNs, -1, window.wallNs);
        state.counters["take_s"] = seconds;
        state.counters["handed_per_s"] = double(counts.handed) / seconds;
        state.counters["handed"] = double(counts.handed);
        state.counters["written"] = double(counts.written);
        // The writer's drops: handed but not written.
        state.counters["encoder_drops"] = double(counts.handed - counts.written);
        // What ffprobe counts in the file: every written picture should be
        // there.
        state.counters["frames_in_file"] = double(readFrames(path));
    }
}

// The peer's x264 presets: the one our live takes use, and the fastest
// there is (less work for a lower quality at the same bit rate), so that
// what the lighter encoding would save shows in the same run.
constexpr std::array<const char*, 2> peerPresets{FfmpegMediaFileEncoder::realTimePreset, "ultrafast"};

void BM_CaptureEncodeX11Grab(benchmark::State& state)
{
    const Scene scene = Scene(state.range(0));
    const char* preset = peerPresets[std::size_t(state.range(1))];
    state.SetLabel(preset);
    const Program video = scene == Scene::motion ? motion() : Program();
    QThread::msleep(captureWarmUpMs);
    const QString bitRate = QString::number(RecordingWriter::videoBitRate(1920, 1080));
    for (auto _ : state) {
        QTemporaryDir folder;
        const Program grab = start(
            QStringLiteral("ffmpeg"),
            {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("quiet"), QStringLiteral("-f"),
             QStringLiteral("x11grab"), QStringLiteral("-framerate"), QStringLiteral("30"),
             QStringLiteral("-video_size"), QStringLiteral("1920x1080"), QStringLiteral("-i"), benchServer->display(),
             QStringLiteral("-vf"), QStringLiteral("scale=out_color_matrix=bt709:out_range=tv,format=yuv420p"),
             QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
             QString::fromLatin1(preset), QStringLiteral("-b:v"), bitRate,
             QStringLiteral("-bf"), QStringLiteral("0"), QStringLiteral("-g"), QStringLiteral("120"),
             QStringLiteral("-forced-idr"), QStringLiteral("1"), QStringLiteral("-force_key_frames"),
             QStringLiteral("expr:gte(t,n_forced*1)"), QStringLiteral("-color_primaries"), QStringLiteral("bt709"),
             QStringLiteral("-color_trc"), QStringLiteral("bt709"), QStringLiteral("-colorspace"),
             QStringLiteral("bt709"), QStringLiteral("-movflags"),
             QStringLiteral("frag_keyframe+empty_moov+default_base_moof"), QStringLiteral("-frag_duration"),
             QStringLiteral("1000000"), folder.filePath(QStringLiteral("take.mp4"))});
        const qint64 pid = grab->processId();
        const Window window = measure(pid);
        if (!window.capturerSeen || grab->state() != QProcess::Running) {
            state.SkipWithError("ffmpeg x11grab did not run");
            return;
        }
        state.counters["take_rss_mb"] = statusKb(pid, "VmRSS") / 1024.0;
        state.counters["take_working_mb"] = workingMb(pid);
        state.counters["take_shm_mb"] = statusKb(pid, "RssShmem") / 1024.0;
        report(state, window.capturerNs, window.serverNs, -1, window.wallNs);
    }
}

} // namespace

// Interleaved: each scene measures ours, then x11grab, before the next.
BENCHMARK(BM_CaptureOurStream)->Arg(int(Scene::motion))->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CaptureX11Grab)->Arg(int(Scene::motion))->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CaptureOurStream)->Arg(int(Scene::still))->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CaptureX11Grab)->Arg(int(Scene::still))->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CaptureEncodeOurTake)->Arg(int(Scene::motion))->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CaptureEncodeX11Grab)->Args({int(Scene::motion), 0})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CaptureEncodeX11Grab)->Args({int(Scene::motion), 1})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CaptureEncodeOurTake)->Arg(int(Scene::still))->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CaptureEncodeX11Grab)->Args({int(Scene::still), 0})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CaptureEncodeOurTakeMinute)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The bench's X server, stopped on every way out: the benchmark library
// ends the process with exit() on some of its flags' errors (an output file
// it cannot open), which unwinds no stack and would leave Xvfb and openbox
// running.
namespace {

std::unique_ptr<XServer> runningServer;

void stopServer()
{
    benchServer = nullptr;
    runningServer.reset();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // The flags first: --help (and a flag it cannot read) ends the process
    // here, before there is a server to leave behind.
    benchmark::Initialize(&argc, argv);
    runningServer
        = std::make_unique<XServer>(XServer::WindowManager::openbox, QStringList{QStringLiteral("1920x1080x24")});
    std::atexit(stopServer);
    if (runningServer->display().isEmpty()) {
        stopServer();
        return 1;
    }
    benchServer = runningServer.get();
    if (const std::string load = loadAverage(); !load.empty())
        benchmark::AddCustomContext("loadavg_at_start", load);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    stopServer();
    return 0;
}
