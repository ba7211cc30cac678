// Recorder project coding at the document's limits: a project of 32 scenes,
// 32 zoom regions, 1,000 captions, 256 annotations, 16 audio layers and 32
// webcam pieces, its media below the document's folder. Encoding (checked,
// bounded, sorted, references made relative) and decoding (bounded parse,
// references resolved, typed decoding, whole-project check) of that
// document, beside python3's json module reading the same bytes and writing
// them again with sorted keys, compact.

#include "BenchApplication.h"
#include "RecorderProjectAtTheLimits.h"

#include "recorder/project/RecorderProjectCoding.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace pierlane;

const QUrl documentURL = QUrl::fromLocalFile(QStringLiteral("/srv/projects/Demo/edit.pierlaneproject"));

const RecorderProject& benchProject()
{
    static const RecorderProject project = projectAtTheLimits(QStringLiteral("/srv/projects/Demo/Media/"));
    return project;
}

const QByteArray& benchDocument()
{
    static const QByteArray document = RecorderProjectCoding::encode(benchProject(), documentURL);
    return document;
}

void BM_EncodeAndDecode(benchmark::State& state)
{
    ensureBenchApplication("bench_recorder_project");
    for (auto _ : state) {
        const QByteArray document = RecorderProjectCoding::encode(benchProject(), documentURL);
        benchmark::DoNotOptimize(RecorderProjectCoding::decode(document, documentURL));
    }
    state.counters["bytes"] = double(benchDocument().size());
}
BENCHMARK(BM_EncodeAndDecode)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Encode(benchmark::State& state)
{
    ensureBenchApplication("bench_recorder_project");
    for (auto _ : state)
        benchmark::DoNotOptimize(RecorderProjectCoding::encode(benchProject(), documentURL));
}
BENCHMARK(BM_Encode)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Decode(benchmark::State& state)
{
    ensureBenchApplication("bench_recorder_project");
    const QByteArray& document = benchDocument();
    for (auto _ : state)
        benchmark::DoNotOptimize(RecorderProjectCoding::decode(document, documentURL));
}
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// python3 reads the document from a file once, then for each "go" decodes the
// bytes and encodes the value again (sorted keys, compact) and prints the
// seconds that took.
const char* const pythonScript = R"PY(
import json, sys, time
data = open(sys.argv[1], "rb").read()
for line in sys.stdin:
    start = time.perf_counter()
    text = json.dumps(json.loads(data), sort_keys=True, separators=(",", ":"))
    print(time.perf_counter() - start, flush=True)
)PY";

void BM_PythonJsonDecodeAndEncode(benchmark::State& state)
{
    ensureBenchApplication("bench_recorder_project");
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("edit.pierlaneproject"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(benchDocument()) != benchDocument().size()) {
        state.SkipWithError("the document could not be written");
        return;
    }
    file.close();
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(pythonScript), path});
    if (!python.waitForStarted(20000)) {
        state.SkipWithError("python3 did not start");
        return;
    }
    for (auto _ : state) {
        python.write("go\n");
        while (!python.canReadLine() && python.waitForReadyRead(20000)) {
        }
        bool ok = false;
        const double seconds = python.readLine().trimmed().toDouble(&ok);
        if (!ok) {
            state.SkipWithError("python3 gave no time");
            break;
        }
        state.SetIterationTime(seconds);
    }
    python.closeWriteChannel();
    python.waitForFinished(5000);
}
BENCHMARK(BM_PythonJsonDecodeAndEncode)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
