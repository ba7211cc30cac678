// Text recognition of the same pixels by the recogniser the text tools use
// (Tesseract through our backend, with the options of a screen or image
// read) beside the tesseract program, both with one OpenMP thread as the
// application runs it: a strip of 1000 x 130 with one line, a 1920 x 1080
// screen of 24 lines and (BM_SideBySide/2 only) a 4000 x 3000 JPEG photo of
// ten lines, which the text tools reduce before reading, so that its decode
// takes about as long as the engine's loading beside which it runs.
//
// Each side runs in a child process per read, started cold, so that wall
// time and peak memory (the child's own maximum resident size) compare the
// same work: loading the English data and reading the picture. Ours is
// this program re-run with --recognize, which reads the PNG file as the
// text-recognition window does (OCRService: the file read, Qt's decode,
// the recogniser module loaded on first use). Counters: the medians ours_s
// and tesseract_s, the least ours_min_s and tesseract_min_s, the peaks
// ours_MB and tesseract_MB, and same_text, 1 when every line the program
// reads is a line we read.
//
// The program is a whole process; our recognition runs inside the
// application, whose Qt is loaded before any text is read. So the child
// also reports its resident size just before the recogniser module loads
// (ours_baseline_MB: Qt and the process around it), how far its peak rises
// above that (ours_above_MB: the file, the decoded picture and the
// recogniser with its data) and the median time from there to the text
// (ours_read_s): what a first recognition adds to the running
// application. Those two are the figures the goal compares with the
// program's whole peak and time. BM_WarmRead is one read on an engine
// already loaded, as the application's worker keeps it.
//
// BM_AfterHotKey is the screen capture's first read: the capture starts
// making the recogniser ready when its hot key is pressed, while the user
// drags out the area. Its child decodes the strip (the grabbed picture),
// asks the service to prepare as the hot key does, and reports how long
// the engine took to be ready (ours_ready_s, from the hot key) and how long
// the read took once the area was chosen (ours_read_s, for a drag no
// shorter than ours_ready_s), beside the program's whole run.
//
// BM_AfterChoice is the same for a file: the text-recognition window starts
// making the recogniser ready when its open panel is shown (and when a
// dragged file comes over it), while the user looks for the image. Its
// child asks the service to prepare as the panel does, then reads and
// recognises the chosen file: ours_ready_s from the panel's opening,
// ours_read_s from the choice to the text (the file's read and decode
// included), for a panel open no shorter than ours_ready_s.

#include "MeasuredChild.h"
#include "platform/ModuleTextRecognizer.h"
#include "platform/linux/HeapArenas.h"
#include "tools/ocr/OCRService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace pierlane;

namespace {

// The options the text tools read a picture with (OCRService).
const TextRecognitionOptions toolOptions{TextRecognitionLevel::accurate, true, 0};

const char* const lines[] = {
    "Invoice 4471 due Friday", "Ship to Harbour Lane 12", "Total 318.40 EUR", "Meeting moved to Thursday",
    "Quarterly report attached", "Call back after lunch", "Order number 88215", "Delivery window 9 to 11",
};

struct Pictures {
    QTemporaryDir folder;
    QString strip;
    QString screen;
    QString photo;
    Pictures()
    {
        QImage one(1000, 130, QImage::Format_RGB32);
        one.fill(Qt::white);
        {
            QPainter painter(&one);
            painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 36));
            painter.setPen(Qt::black);
            painter.drawText(QRect(24, 0, 960, 130), Qt::AlignVCenter, QString::fromLatin1(lines[0]));
        }
        strip = folder.filePath(QStringLiteral("strip.png"));
        one.save(strip);
        QImage big(1920, 1080, QImage::Format_RGB32);
        big.fill(Qt::white);
        {
            QPainter painter(&big);
            painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 18));
            painter.setPen(Qt::black);
            for (int row = 0; row < 12; ++row)
                for (int column = 0; column < 2; ++column)
                    painter.drawText(QPoint(80 + column * 960, 80 + row * 80),
                                     QString::fromLatin1(lines[(row + column * 3) % 8]) + QStringLiteral(" %1").arg(row * 2 + column));
        }
        screen = folder.filePath(QStringLiteral("screen.png"));
        big.save(screen);
        QImage shot(4000, 3000, QImage::Format_RGB32);
        shot.fill(QColor(250, 248, 240));
        {
            QPainter painter(&shot);
            painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 40));
            painter.setPen(Qt::black);
            for (int row = 0; row < 10; ++row)
                painter.drawText(QPoint(200, 300 + row * 250),
                                 QStringLiteral("Delivery window %1 to %2 Harbour Lane").arg(row).arg(row + 2));
        }
        photo = folder.filePath(QStringLiteral("photo.jpg"));
        shot.save(photo, "JPEG", 90);
    }
    QString path(int which) const { return which == 0 ? strip : which == 1 ? screen : photo; }
};

Pictures& pictures()
{
    static Pictures made;
    return made;
}

// The child's own line: "#child <resident before the module> <peak>
// <microseconds from there to the text> [<microseconds until ready>]", the
// sizes in kilobytes.
const char memoryMark[] = "#child ";

QStringList nonBlankLines(const std::string& text)
{
    QStringList kept;
    for (const QString& line : QString::fromStdString(text).split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty() && !line.startsWith(QLatin1String(memoryMark)))
            kept << line.trimmed();
    return kept;
}

struct ChildFigures {
    double baselineMegabytes = 0;
    double peakMegabytes = 0;
    double readSeconds = 0;
    double readySeconds = 0;
};

ChildFigures childFigures(const std::string& text)
{
    for (const QString& line : QString::fromStdString(text).split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1String(memoryMark)))
            continue;
        const QStringList fields = line.mid(int(std::strlen(memoryMark))).split(QLatin1Char(' '));
        if (fields.size() == 3 || fields.size() == 4)
            return {fields[0].toDouble() / 1024.0, fields[1].toDouble() / 1024.0, fields[2].toDouble() / 1e6,
                    fields.value(3).toDouble() / 1e6};
    }
    return {};
}

// The kilobytes of `field` ("VmRSS", "VmHWM") in /proc/self/status.
long statusKilobytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Where the build puts the recogniser module: beside the application, one
// folder up from this program's.
QString moduleFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../src");
}

std::string self;
// This process's peak once the pictures are made: no child's peak reads
// lower (the spawner_MB counter).
double spawnerMegabytes = 0;

// `mode`: "--recognize" (a file, cold), "--after-hot-key" or
// "--after-choice".
MeasuredChild ours(int which, const char* mode)
{
    return runMeasuredChild({self, mode, pictures().path(which).toStdString()}, true);
}

MeasuredChild program(int which)
{
    return runMeasuredChild({"tesseract", pictures().path(which).toStdString(), "-"}, true);
}

// Each iteration reads the picture with ours, then with the program, so
// that the machine's load falls on both alike.
void sideBySide(benchmark::State& state, const char* mode)
{
    const int which = int(state.range(0));
    std::vector<double> oursSeconds, programSeconds, readSeconds, readySeconds;
    double oursPeak = 0, programPeak = 0, oursBaseline = 0, oursAbove = 0;
    bool same = true;
    for (auto _ : state) {
        const MeasuredChild mine = ours(which, mode);
        const MeasuredChild theirs = program(which);
        if (!mine.exitedZero || !theirs.exitedZero) {
            state.SkipWithError("a recognition failed");
            break;
        }
        oursSeconds.push_back(mine.wallSeconds);
        programSeconds.push_back(theirs.wallSeconds);
        oursPeak = std::max(oursPeak, mine.peakMegabytes);
        const ChildFigures figures = childFigures(mine.output);
        oursBaseline = std::max(oursBaseline, figures.baselineMegabytes);
        oursAbove = std::max(oursAbove, figures.peakMegabytes - figures.baselineMegabytes);
        readSeconds.push_back(figures.readSeconds);
        readySeconds.push_back(figures.readySeconds);
        programPeak = std::max(programPeak, theirs.peakMegabytes);
        const QStringList reference = nonBlankLines(theirs.output);
        const QStringList read = nonBlankLines(mine.output);
        same = same && !reference.isEmpty();
        for (const QString& line : reference)
            same = same && read.contains(line);
    }
    const auto median = [](std::vector<double> values) {
        if (values.empty())
            return 0.0;
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    const auto least = [](const std::vector<double>& values) {
        return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
    };
    state.counters["ours_s"] = median(oursSeconds);
    state.counters["ours_min_s"] = least(oursSeconds);
    state.counters["tesseract_min_s"] = least(programSeconds);
    state.counters["ours_read_s"] = median(readSeconds);
    if (std::strcmp(mode, "--recognize") != 0)
        state.counters["ours_ready_s"] = median(readySeconds);
    state.counters["tesseract_s"] = median(programSeconds);
    state.counters["ours_MB"] = oursPeak;
    state.counters["ours_baseline_MB"] = oursBaseline;
    state.counters["ours_above_MB"] = oursAbove;
    state.counters["tesseract_MB"] = programPeak;
    state.counters["same_text"] = same ? 1 : 0;
    state.counters["spawner_MB"] = spawnerMegabytes;
}

void BM_SideBySide(benchmark::State& state)
{
    sideBySide(state, "--recognize");
}
BENCHMARK(BM_SideBySide)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(9);

void BM_AfterHotKey(benchmark::State& state)
{
    sideBySide(state, "--after-hot-key");
}
BENCHMARK(BM_AfterHotKey)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(9);

void BM_AfterChoice(benchmark::State& state)
{
    sideBySide(state, "--after-choice");
}
BENCHMARK(BM_AfterChoice)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(9);

void BM_WarmRead(benchmark::State& state)
{
    static ModuleTextRecognizer recognizer({moduleFolder()});
    const QImage image(pictures().path(int(state.range(0))));
    recognizer.createRequest(toolOptions)->perform(image); // loads the engine
    for (auto _ : state) {
        const TextRecognitionResult result = recognizer.createRequest(toolOptions)->perform(image);
        if (result.status != TextRecognitionResult::Status::succeeded)
            state.SkipWithError("recognition failed");
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_WarmRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(7);

// One cold read of a file as the text-recognition window makes it, its
// lines on standard output, then the memory line.
int recognize(const char* path)
{
    ModuleTextRecognizer recognizer({moduleFolder()});
    OCRService service(recognizer);
    const long baseline = statusKilobytes("VmRSS");
    const auto started = std::chrono::steady_clock::now();
    const OCROutcome<OCRResult> outcome =
        service.recognizeFileNow(QUrl::fromLocalFile(QString::fromLocal8Bit(path)), OCRLimits{}, {}, nullptr);
    const auto read = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    const auto* result = std::get_if<OCRResult>(&outcome);
    if (!result || !recognizer.isLoaded())
        return 1;
    std::printf("%s\n%s%ld %ld %lld\n", result->text.toUtf8().constData(), memoryMark, baseline,
                statusKilobytes("VmHWM"), static_cast<long long>(read.count()));
    return 0;
}

// A first read once the engine was made ready: the baseline, the
// preparation as the hot key or the open panel asks for it, then `read` once
// the user has chosen; prints the text and the figures the parent reads.
template <typename Read>
int readOncePrepared(const ModuleTextRecognizer& recognizer, OCRService& service, Read read)
{
    const long baseline = statusKilobytes("VmRSS");
    const auto asked = std::chrono::steady_clock::now();
    service.prepare();
    service.waitForDone();
    const auto chosen = std::chrono::steady_clock::now();
    const OCROutcome<OCRResult> outcome = read();
    const auto done = std::chrono::steady_clock::now();
    const auto* result = std::get_if<OCRResult>(&outcome);
    if (!result || !recognizer.isLoaded())
        return 1;
    const auto micros = [](auto span) {
        return static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(span).count());
    };
    std::printf("%s\n%s%ld %ld %lld %lld\n", result->text.toUtf8().constData(), memoryMark, baseline,
                statusKilobytes("VmHWM"), micros(done - chosen), micros(chosen - asked));
    return 0;
}

// The capture's first read: the picture at hand, the engine prepared as
// the hot key asks, then the read once the user has chosen the area.
int recognizeAfterHotKey(const char* path)
{
    QImage picture(QString::fromLocal8Bit(path));
    if (picture.isNull())
        return 1;
    ModuleTextRecognizer recognizer({moduleFolder()});
    OCRService service(recognizer);
    return readOncePrepared(recognizer, service, [&] {
        return service.recognizeImageNow(std::move(picture), OCRLimits{}, {}, nullptr);
    });
}

// The window's first read of a file: the engine prepared as the open panel
// is shown, then the chosen file read, decoded and recognised.
int recognizeAfterChoice(const char* path)
{
    ModuleTextRecognizer recognizer({moduleFolder()});
    OCRService service(recognizer);
    return readOncePrepared(recognizer, service, [&] {
        return service.recognizeFileNow(QUrl::fromLocalFile(QString::fromLocal8Bit(path)), OCRLimits{}, {}, nullptr);
    });
}

} // namespace

int main(int argc, char** argv)
{
    // Each side's threads share the allocator's heaps as the application's
    // do: the engine made on the preparation's thread and the read on the
    // worker's then use the same one.
    HeapArenas::bound();
    // libgomp reads the limit once, as libtesseract loads it with the
    // program: run again with it set, as the application does.
    if (!std::getenv("OMP_THREAD_LIMIT")) {
        setenv("OMP_THREAD_LIMIT", "1", 1);
        execv("/proc/self/exe", argv);
        return 127;
    }
    if (argc == 3 && std::strcmp(argv[1], "--recognize") == 0) {
        QCoreApplication application(argc, argv);
        return recognize(argv[2]);
    }
    if (argc == 3 && std::strcmp(argv[1], "--after-hot-key") == 0) {
        QCoreApplication application(argc, argv);
        return recognizeAfterHotKey(argv[2]);
    }
    if (argc == 3 && std::strcmp(argv[1], "--after-choice") == 0) {
        QCoreApplication application(argc, argv);
        return recognizeAfterChoice(argv[2]);
    }
    self = "/proc/self/exe";
    char resolved[4096];
    const ssize_t length = readlink("/proc/self/exe", resolved, sizeof resolved - 1);
    if (length > 0)
        self.assign(resolved, size_t(length));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    pictures();
    // A child is started sharing this process's memory until it execs, and
    // the kernel counts what this process holds then into the child's peak:
    // with the photo's pixels gone, the peak is set back to what is still
    // resident (about 25 MB, below every child's own), so that each child's
    // figure is its own.
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
    clearRefs.close();
    spawnerMegabytes = double(statusKilobytes("VmHWM")) / 1024.0;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
