// A 1920x1080 take at 30 frames a second, fed live (paced by the clock) as
// raw BGRA pictures through a pipe, encoded by the recording writer over the
// FFmpeg encoder, beside the ffmpeg program encoding the same pictures from
// the same pipe with the same x264 preset, bit rate, key frames, colour
// conversion and fragmented MP4. Each side runs in a child process of its
// own, measured by wait4(): processor seconds per recorded second, peak
// resident memory, and for the writer the frames it dropped because the
// encoder was not ready. The machine's load is printed with the results.
//
// Run with --benchmark_enable_random_interleaving=true so that both see the
// same load.

#include "LoadAverage.h"

#include "platform/linux/FfmpegMediaFileEncoder.h"
#include "recorder/capture/RecordingWriter.h"

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace pierlane;

namespace {

constexpr int width = 1920;
constexpr int height = 1080;
constexpr int framesPerSecond = 30;
constexpr int recordedSeconds = 10;
constexpr int frameCount = framesPerSecond * recordedSeconds;
// 1920 x 1080 x 4 = 8,294,400 bytes, one BGRA picture without row padding. The raw stream carries
// no picture boundaries, so both ends of the pipe must count in this unit.
constexpr qsizetype frameBytes = qsizetype(width) * height * 4;
constexpr const char* childFlag = "--writer-child";

// Fills the whole buffer or gives false. A pipe holds far less than one picture, so a picture
// arrives over many reads. End of input gives false too, even part way through a picture, so the
// child's loop ends without offering a torn one.
bool readAll(int fd, uchar* into, qsizetype size)
{
    qsizetype done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, into + done, size_t(size - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += got;
    }
    return true;
}

// Blocks while the pipe is full, so a child that reads slowly holds its feeder back. Once the
// child has exited, write() fails with EPIPE, as main() ignores SIGPIPE, and the result is false.
bool writeAll(int fd, const uchar* from, qsizetype size)
{
    qsizetype done = 0;
    while (done < size) {
        const ssize_t put = ::write(fd, from + done, size_t(size - done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += put;
    }
    return true;
}

// The writer's side: pictures from standard input, stamped with the host
// clock as a capture stamps them, into the recording writer.
int runChild(const char* path, const char* resultPath)
{
    FfmpegMediaFileEncoder encoder;
    std::unique_ptr<RecordingWriter> writer;
    try {
        writer = std::make_unique<RecordingWriter>(encoder, QString::fromLocal8Bit(path), width, height,
                                                   std::set<RecordingAudioKind>{}, RecordingWriter::Callbacks{});
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    int offered = 0;
    MediaTime last = MediaTime::invalid();
    for (;;) {
        // A new image for every picture, because the queued sample may still be in use when the
        // next one is read. Rows of 1920 four-byte pixels need no padding, so the pipe's bytes go
        // into bits() as one block.
        QImage picture(width, height, QImage::Format_RGB32);
        if (!readAll(STDIN_FILENO, picture.bits(), frameBytes))
            break;
        MediaVideoSample sample;
        sample.status = MediaFrameStatus::complete;
        sample.image = MediaVideoFrame::fromImage(picture);
        sample.presentationTime = hostClockNow();
        sample.duration = MediaTime::fromRational(1, framesPerSecond);
        last = sample.presentationTime;
        // Counts what is handed over, whether or not the writer keeps it; the parent subtracts the
        // written frames to get the drops.
        ++offered;
        // The sample is captured by value, since the loop's variable ends with this pass while the
        // queued work may run later.
        writer->runOnQueue([&writer, sample] { writer->consume(sample); });
    }
    std::promise<std::exception_ptr> finished;
    // The end lies one frame after the last stamp, which leaves the last picture its 1/30 s.
    writer->finish(false, last + MediaTime::fromRational(1, framesPerSecond),
                   [&](std::exception_ptr thrown) { finished.set_value(thrown); });
    // Waiting here keeps the promise alive until the callback, which refers to it, has set it. A
    // stored exception becomes exit code 1.
    if (finished.get_future().get())
        return 1;
    QFile result(QString::fromLocal8Bit(resultPath));
    if (!result.open(QIODevice::WriteOnly))
        return 1;
    result.write(QJsonDocument(QJsonObject{{"offered", offered}, {"written", double(writer->writtenFrames())}})
                     .toJson(QJsonDocument::Compact));
    return 0;
}

// A picture with detail that moves: a wide field of blocks and gradients,
// seen through a window that pans a little every frame.
class MovingPicture {
public:
    MovingPicture()
        : m_field(qsizetype(width) * 2 * height * 4)
    {
        // The fixed seed gives the same noise in every process, so both encoders are fed identical
        // pictures.
        std::mt19937 random(7);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width * 2; ++x) {
                uchar* pixel = &m_field[(qsizetype(y) * width * 2 + x) * 4];
                // Tiles of 24 x 24 pixels with differing shades: at x = 100, y = 50 this is (4 *
                // 131 + 2 * 71) % 256 = 154, and the first byte becomes 100 + 154 = 254.
                const int block = ((x / 24) * 131 + (y / 24) * 71) % 256;
                pixel[0] = uchar((x + block) & 0xff);
                pixel[1] = uchar((y * 2 + block) & 0xff);
                pixel[2] = uchar(block);
                pixel[3] = 0xff;
            }
            // Noise in some rows, as text and photos bring.
            if (y % 3 == 0) {
                for (int x = 0; x < width * 2; x += 3)
                    m_field[(qsizetype(y) * width * 2 + x) * 4 + 1] = uchar(random() & 0xff);
            }
        }
        m_frame.resize(size_t(frameBytes));
    }

    // The window moves 12 pixels a frame and starts over after 160 frames (160 x 12 = 1920). The
    // largest offset, 1908, ends at column 3828 of 3840, so a copy stays inside its row. The
    // returned pointer is to one reused buffer, whose picture lasts until the next call.
    const uchar* frame(int index)
    {
        const int offset = (index * 12) % width;
        for (int y = 0; y < height; ++y)
            std::memcpy(&m_frame[size_t(qsizetype(y) * width * 4)],
                        &m_field[size_t((qsizetype(y) * width * 2 + offset) * 4)], size_t(width) * 4);
        return m_frame.data();
    }

private:
    std::vector<uchar> m_field;
    std::vector<uchar> m_frame;
};

// The early returns of feed() leave ok false, so the figures mean something only when it is true.
struct ChildRun {
    bool ok = false;
    double cpuSeconds = 0;
    double wallSeconds = 0;
    double peakMegabytes = 0;
};

std::string ownExecutable()
{
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

// Starts `arguments` with a pipe on its standard input, feeds it the moving
// pictures at 30 a second, and measures it to its end.
ChildRun feed(std::vector<std::string> arguments, MovingPicture& picture)
{
    ChildRun run;
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);
    // The child must not keep the pipe's write end, or its reads would go on waiting after the
    // parent has closed its own copy.
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const auto started = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[0]);
    if (spawned != 0) {
        ::close(pipeEnds[1]);
        return run;
    }
    bool fed = true;
    for (int index = 0; index < frameCount && fed; ++index) {
        // Due times count from the start, not from the previous picture, so delays do not add up:
        // picture 45 is due after 1,500,000 microseconds. After a late write the next pictures go
        // out at once until the schedule is met.
        std::this_thread::sleep_until(started + std::chrono::microseconds(qint64(index) * 1000000 / framesPerSecond));
        fed = writeAll(pipeEnds[1], picture.frame(index), frameBytes);
    }
    ::close(pipeEnds[1]);
    int status = 0;
    rusage usage{};
    // Comes after the write end is closed, since the child works until its input ends and waiting
    // earlier would hang. The usage is that of this child, so the feeder's own work is not
    // counted.
    if (::wait4(child, &status, 0, &usage) != child)
        return run;
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                   + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.peakMegabytes = double(usage.ru_maxrss) / 1024.0;
    // A run counts when every picture went in and the child exited by itself with code 0. A child
    // that stops reading early fails it.
    run.ok = fed && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// Built on first use and kept, so that making the field stays out of the timed child runs.
MovingPicture& sharedPicture()
{
    static MovingPicture picture;
    return picture;
}

void report(benchmark::State& state, const ChildRun& run)
{
    state.SetIterationTime(run.wallSeconds);
    state.counters["cpu_s_per_recorded_s"] = run.cpuSeconds / recordedSeconds;
    state.counters["peak_MB"] = run.peakMegabytes;
    state.counters["wall_s"] = run.wallSeconds;
}

void BM_RecordingWriter1080p30(benchmark::State& state)
{
    MovingPicture& picture = sharedPicture();
    for (auto _ : state) {
        QTemporaryDir folder;
        const std::string take = folder.filePath(QStringLiteral("take.mp4")).toStdString();
        const std::string result = folder.filePath(QStringLiteral("result.json")).toStdString();
        // Starts this same binary again with the flag that main() looks for, so the writer's
        // processor time and memory are measured apart from the benchmark's.
        const ChildRun run = feed({ownExecutable(), childFlag, take, result}, picture);
        QFile answer(QString::fromStdString(result));
        if (!run.ok || !answer.open(QIODevice::ReadOnly)) {
            state.SkipWithError("the writer's child failed");
            return;
        }
        const QJsonObject counts = QJsonDocument::fromJson(answer.readAll()).object();
        report(state, run);
        // With 300 pictures offered and 297 written this shows 3.
        state.counters["dropped"] = counts.value("offered").toDouble() - counts.value("written").toDouble();
    }
}

void BM_FfmpegProgram1080p30(benchmark::State& state)
{
    MovingPicture& picture = sharedPicture();
    // Asked of the writer itself, so both sides aim at the same rate if its rule changes.
    const std::string bitRate = std::to_string(RecordingWriter::videoBitRate(width, height));
    for (auto _ : state) {
        QTemporaryDir folder;
        const std::string take = folder.filePath(QStringLiteral("take.mp4")).toStdString();
        // The input options must match the fed bytes, as raw video has no header to describe them.
        // Key frames are forced at every whole second, well before the 120-frame limit, and a
        // fragment lasts 1,000,000 microseconds.
        const ChildRun run = feed({"ffmpeg", "-nostdin", "-v", "error", "-f", "rawvideo", "-pix_fmt", "bgra",
                                   "-video_size", "1920x1080", "-framerate", "30", "-i", "pipe:0", "-vf",
                                   "scale=out_color_matrix=bt709:out_range=tv,format=yuv420p", "-c:v", "libx264",
                                   "-preset", FfmpegMediaFileEncoder::realTimePreset, "-b:v", bitRate, "-bf", "0",
                                   "-g", "120", "-forced-idr", "1", "-force_key_frames", "expr:gte(t,n_forced*1)",
                                   "-color_primaries", "bt709", "-color_trc", "bt709", "-colorspace", "bt709",
                                   "-movflags", "frag_keyframe+empty_moov+default_base_moof", "-frag_duration",
                                   "1000000", take},
                                  picture);
        if (!run.ok) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
        report(state, run);
    }
}

// One iteration already takes about ten seconds of real time because of the pacing, so the spread
// comes from three repetitions.
BENCHMARK(BM_RecordingWriter1080p30)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_FfmpegProgram1080p30)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);

} // namespace

int main(int argc, char** argv)
{
    // Must come before the benchmark library sees the arguments, which would reject the flag. The
    // four are the program, the flag, the movie's path and the result's path.
    if (argc == 4 && std::strcmp(argv[1], childFlag) == 0)
        return runChild(argv[2], argv[3]);
    ::signal(SIGPIPE, SIG_IGN);
    if (const std::string load = loadAverage(); !load.empty())
        benchmark::AddCustomContext("loadavg_at_start", load);
    benchmark::AddCustomContext("processors", std::to_string(std::thread::hardware_concurrency()));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
