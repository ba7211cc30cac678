// Text recognition of the same pixels by the recogniser the text tools use
// (Tesseract through our backend, with the options of a screen or image
// read) beside the tesseract program, both with one OpenMP thread as the
// application runs it: a strip of 1000 x 130 with one line and a 1920 x 1080
// screen of 24 lines.
//
// Each side runs in a child process per read, started cold, so that wall
// time and peak memory (the child's own maximum resident size) compare the
// same work: loading the English data and reading the picture. Ours is
// this program re-run with --recognize. Counters: the medians ours_s and
// tesseract_s, the peaks ours_MB and tesseract_MB, and same_text, 1 when
// every line the program reads is a line we read. BM_WarmRead is one read
// on an engine already loaded, as the application's worker keeps it.

#include "MeasuredChild.h"
#include "platform/linux/TesseractTextRecognizer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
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
    }
    QString path(int which) const { return which == 0 ? strip : screen; }
};

Pictures& pictures()
{
    static Pictures made;
    return made;
}

QStringList nonBlankLines(const std::string& text)
{
    QStringList kept;
    for (const QString& line : QString::fromStdString(text).split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            kept << line.trimmed();
    return kept;
}

std::string self;

MeasuredChild ours(int which)
{
    return runMeasuredChild({self, "--recognize", pictures().path(which).toStdString()}, true);
}

MeasuredChild program(int which)
{
    return runMeasuredChild({"tesseract", pictures().path(which).toStdString(), "-"}, true);
}

// Each iteration reads the picture with ours, then with the program, so
// that the machine's load falls on both alike.
void BM_SideBySide(benchmark::State& state)
{
    const int which = int(state.range(0));
    std::vector<double> oursSeconds, programSeconds;
    double oursPeak = 0, programPeak = 0;
    bool same = true;
    for (auto _ : state) {
        const MeasuredChild mine = ours(which);
        const MeasuredChild theirs = program(which);
        if (!mine.exitedZero || !theirs.exitedZero) {
            state.SkipWithError("a recognition failed");
            break;
        }
        oursSeconds.push_back(mine.wallSeconds);
        programSeconds.push_back(theirs.wallSeconds);
        oursPeak = std::max(oursPeak, mine.peakMegabytes);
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
    state.counters["ours_s"] = median(oursSeconds);
    state.counters["tesseract_s"] = median(programSeconds);
    state.counters["ours_MB"] = oursPeak;
    state.counters["tesseract_MB"] = programPeak;
    state.counters["same_text"] = same ? 1 : 0;
}
BENCHMARK(BM_SideBySide)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(9);

void BM_WarmRead(benchmark::State& state)
{
    static TesseractTextRecognizer recognizer;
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

// One cold read as the application makes it, its lines on standard output.
int recognize(const char* path)
{
    const QImage image(QString::fromLocal8Bit(path));
    TesseractTextRecognizer recognizer;
    const TextRecognitionResult result = recognizer.createRequest(toolOptions)->perform(image);
    if (result.status != TextRecognitionResult::Status::succeeded)
        return 1;
    for (const TextObservation& line : result.observations)
        std::printf("%s\n", line.text.toUtf8().constData());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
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
    self = "/proc/self/exe";
    char resolved[4096];
    const ssize_t length = readlink("/proc/self/exe", resolved, sizeof resolved - 1);
    if (length > 0)
        self.assign(resolved, size_t(length));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    pictures();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
