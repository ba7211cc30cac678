// Captions generated from ten minutes of speech: a 600-second movie of
// espeak-ng's speech with pauses (made once per run), read through FFmpeg,
// recognised by PocketSphinx and grouped, the whole run of the caption
// service, which its three-minute watchdog bounds. Two recogniser settings
// side by side: PocketSphinx's own search with one decoder over the whole
// sound (before), and the application's narrower beams with three decoders
// over pieces cut at pauses (after). Wall time per run; the machine's load
// is printed with the results.
//
// Run with --benchmark_enable_random_interleaving=true so that both see the
// same load.

#include "BenchApplication.h"
#include "LoadAverage.h"

#include "platform/linux/FfmpegMediaAssetReader.h"
#include "platform/linux/PocketSphinxSpeechRecognizer.h"
#include "recorder/render/RecorderCaptionError.h"
#include "recorder/render/RecorderCaptionService.h"

#include "support/SpokenMedia.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <string>

using namespace pierlane;

namespace {

const char* const sentences[] = {"This is a test of the system.", "We are going to the store now.",
    "I think it is time to go home.", "Good morning everyone.", "Today we talk about the weather.",
    "It is a cold and windy day.", "Thank you for listening.", "One two three four five.",
    "Please open the window and close the door.", "We will meet again tomorrow morning."};

// The movie, made once: 280 sentences with a pause after every third, cut
// at ten minutes.
const QString& movie()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        QString ssml = QStringLiteral("<speak>");
        for (int i = 0; i < 280; ++i)
            ssml += QString::fromLatin1(sentences[i % 10]) + QLatin1String(i % 3 == 2 ? " <break time=\"1000ms\"/> " : " ");
        return testsupport::spokenMovie(folder.path(), ssml + QStringLiteral("</speak>"), QStringLiteral("speech.mp4"),
                                        600);
    }();
    return path;
}

void captionTenMinutes(benchmark::State& state, bool fast, int decoders)
{
    ensureBenchApplication("bench_recorder_captions");
    if (movie().isEmpty()) {
        state.SkipWithError("espeak-ng or ffmpeg failed");
        return;
    }
    FfmpegMediaAssetReader reader;
    PocketSphinxSpeechRecognizer::Settings settings;
    settings.fastSearch = fast;
    settings.decoders = decoders;
    PocketSphinxSpeechRecognizer recognizer(settings);
    QTemporaryDir temporary;
    RecorderCaptionService service(reader, recognizer, QStringLiteral("Captions from speech."), temporary.path());
    const auto asset = reader.loadAsset(movie());
    size_t captions = 0;
    QString failure;
    for (auto _ : state) {
        QEventLoop loop;
        std::optional<std::vector<RecorderCaption>> result;
        auto generation = service.generate(asset, QStringLiteral("en-US"),
            [&](std::vector<RecorderCaption> list, std::exception_ptr error) {
                result = std::move(list);
                if (error) {
                    try {
                        std::rethrow_exception(error);
                    } catch (const std::exception& e) {
                        failure = QString::fromUtf8(e.what());
                    }
                }
                loop.quit();
            });
        if (!result)
            loop.exec();
        captions = result->size();
    }
    state.counters["seconds_of_speech"] = asset->duration().seconds();
    state.counters["captions"] = double(captions);
    static std::string error;
    error = failure.toStdString();
    if (!failure.isEmpty())
        state.SkipWithError(error.c_str());
}

void BM_CaptionTenMinutes_DefaultSearchOneDecoder(benchmark::State& state)
{
    captionTenMinutes(state, false, 1);
}

void BM_CaptionTenMinutes_NarrowBeamsThreeDecoders(benchmark::State& state)
{
    captionTenMinutes(state, true, 3);
}

BENCHMARK(BM_CaptionTenMinutes_DefaultSearchOneDecoder)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_CaptionTenMinutes_NarrowBeamsThreeDecoders)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("load average: %s\n", loadAverage().c_str());
    return 0;
}
