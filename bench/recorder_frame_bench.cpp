// One composed 1080p output frame of an edit, as the compositor asks for it
// for every frame of an export: the graphite frame (padding, rounded corners,
// gradient canvas, drop shadow) around a 1920 x 1080 recording, with 20
// annotations and 20 captions showing, the highlight and a click ring under
// the redrawn pointer. Variants: the camera holding still, the camera
// panning (the video blurred along the pan), and a blurred-recording
// backdrop. The budget is 33 ms a frame (p99), 30 frames a second on one
// thread. Counters: p50_ms, p99_ms, max_ms of single frames' wall time;
// cpu_p50_ms, cpu_p99_ms of the drawing thread's processor time.

#include "BenchApplication.h"

#include "recorder/render/RecorderRenderFrame.h"

#include <QPainter>
#include <QThreadPool>
#include <QSemaphore>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

namespace {

using namespace pierlane;

QImage recordingFrame()
{
    QImage frame(1920, 1080, QImage::Format_RGB32);
    frame.fill(QColor(236, 238, 242));
    QPainter painter(&frame);
    painter.fillRect(0, 0, 1920, 48, QColor(40, 44, 52));
    painter.fillRect(0, 48, 320, 1032, QColor(52, 58, 68));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(22);
    painter.setFont(font);
    painter.setPen(QColor(30, 30, 30));
    for (int line = 0; line < 36; ++line)
        painter.drawText(360, 90 + line * 27, QStringLiteral("%1  the recorded window's text, line after line of it").arg(line));
    return frame;
}

RecorderRenderInstruction composedInstruction(bool panning, bool blurredBackdrop)
{
    RecorderRenderInstruction instruction;
    instruction.outputSize = QSize(1920, 1080);
    instruction.style = VideoEditStyle::graphite;
    RecorderRenderOptions& options = instruction.options;
    options.frameStyle.background =
        blurredBackdrop ? RecorderFrameStyle::Background::blurred : RecorderFrameStyle::Background::gradient;
    options.frameStyle.shadow = 0.35;
    for (int k = 0; k < 20; ++k) {
        RecorderAnnotation annotation;
        // Showing through both the still frames (from 10 s on) and the
        // panning one (at 1000.05 s).
        annotation.start = 0;
        annotation.end = 2000;
        annotation.text = QStringLiteral("Annotation %1: what this part of the screen shows").arg(k);
        annotation.x = 0.15 + 0.7 * (k % 5) / 4.0;
        annotation.y = 0.2 + 0.6 * (k / 5) / 3.0;
        annotation.color = {1, 0.85, 0.2};
        options.annotations.push_back(annotation);
    }
    for (int k = 0; k < 20; ++k)
        options.captions.push_back(RecorderCaption{
            QUuid::createUuid(), 0, 2000,
            QStringLiteral("Caption %1: the words said at this moment of the take, as the recogniser heard them.").arg(k)});
    options.cursor.enabled = true;
    options.cursor.drawnCursor = true;
    RecordingMotionTrack motion;
    if (panning)
        motion.samples = {{0, 0.3, 0.5, 1.6}, {1000, 0.7, 0.6, 1.4}, {1000.2, 0.3, 0.4, 1.6}};
    else
        motion.samples = {{0, 0.4, 0.6, 1.5}};
    std::vector<RecorderCursorSample> pointer;
    for (int k = 0; k < 20000; ++k)
        pointer.push_back(RecorderCursorSample{k * 0.05, 0.3 + 0.4 * (k % 40) / 40.0, 0.5, true, k % 20 == 0, k % 20 == 0});
    motion.pointerSamples = pointer;
    motion.sourceCursorHidden = true;
    instruction.motion = motion;
    // As the render build makes it for every render.
    instruction.frameCache = std::make_shared<RecorderFrameCache>();
    return instruction;
}

// On a worker of the global thread pool (state.range(0) = 1), as a
// compositor's render workers are, Qt fills serially on that worker; on any
// other thread (0) it fans each large fill out to its pool and waits, which
// a loaded machine turns into waiting time. Both are measured.
void runFrames(benchmark::State& state, bool panning, bool blurredBackdrop)
{
    ensureBenchApplication("bench_recorder_frame");
    const QImage base = recordingFrame();
    const RecorderRenderInstruction instruction = composedInstruction(panning, blurredBackdrop);
    std::vector<double> frames;
    frames.reserve(100000);
    // Processor time of the drawing thread alone (Qt's pool helpers not
    // counted on the calling thread).
    std::vector<double> cpu;
    cpu.reserve(100000);
    double t = panning ? 1000.05 : 10.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QImage frame;
        auto draw = [&] {
            timespec a{}, b{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
            frame = RecorderRenderFrame::image(base, t, instruction);
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
            if (cpu.size() < cpu.capacity())
                cpu.push_back(static_cast<double>(b.tv_sec - a.tv_sec) + static_cast<double>(b.tv_nsec - a.tv_nsec) * 1e-9);
        };
        if (state.range(0) == 1) {
            QSemaphore done;
            QThreadPool::globalInstance()->start([&] {
                draw();
                done.release();
            });
            done.acquire();
        } else {
            draw();
        }
        benchmark::DoNotOptimize(frame.constBits());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        if (frames.size() < frames.capacity())
            frames.push_back(seconds);
        t += panning ? 0.0 : 1.0 / 30.0;
    }
    if (!frames.empty()) {
        std::sort(frames.begin(), frames.end());
        state.counters["p50_ms"] = frames[frames.size() / 2] * 1000;
        state.counters["p99_ms"] = frames[std::min(frames.size() - 1, frames.size() * 99 / 100)] * 1000;
        state.counters["max_ms"] = frames.back() * 1000;
    }
    if (!cpu.empty()) {
        std::sort(cpu.begin(), cpu.end());
        state.counters["cpu_p50_ms"] = cpu[cpu.size() / 2] * 1000;
        state.counters["cpu_p99_ms"] = cpu[std::min(cpu.size() - 1, cpu.size() * 99 / 100)] * 1000;
    }
}

void BM_ComposedFrame(benchmark::State& state)
{
    runFrames(state, false, false);
}
BENCHMARK(BM_ComposedFrame)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(5);

void BM_ComposedFramePanning(benchmark::State& state)
{
    runFrames(state, true, false);
}
BENCHMARK(BM_ComposedFramePanning)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(5);

void BM_ComposedFrameBlurredBackdrop(benchmark::State& state)
{
    runFrames(state, false, true);
}
BENCHMARK(BM_ComposedFrameBlurredBackdrop)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(5);

} // namespace

BENCHMARK_MAIN();
