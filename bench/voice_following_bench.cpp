// Voice following's recognition beside PocketSphinx's own command-line
// decoder over the same speech and models: espeak-ng's reading of a
// 1,000-word script (made once per run), the US English acoustic model and
// dictionary, and the same bigram word model of the script. Ours takes the
// audio at 48 kHz in 1,024-frame buffers as the microphone delivers it
// (resampled to 16 kHz inside), asks for the transcript every 0.3 seconds
// of audio as the decoder does, and aligns the transcripts with the script;
// pocketsphinx_continuous reads the 16 kHz file at once. Processor time per
// run; the counters give the ratio, the audio's length and how far the
// alignment followed the script (the last word reached).
//
// The start benchmarks time how long Start takes until the decoder listens,
// in wall time: the first start of a session (the tier's files verified,
// the model loaded, the script's word model and dictionary made, a stream
// opened) and a restart with the model kept loaded, beside
// pocketsphinx_continuous given the same model, the package's dictionary
// and the same word model, decoding 0.3 seconds of silence (its start up).

#include "BenchApplication.h"
#include "LoadAverage.h"
#include "MeasuredChild.h"

#include "platform/DataFolder.h"
#include "platform/linux/PocketSphinxStreamingRecognizer.h"
#include "support/SpokenMedia.h"
#include "tools/voice/ScriptModelSecurity.h"
#include "tools/voice/ScriptSpeechAlignment.h"
#include "tools/voice/ScriptSpeechDecoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QUuid>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>

using namespace pierlane;

namespace {

const QString package = QStringLiteral("/usr/share/pocketsphinx/model/en-us");

const char* const sentences[] = {
    "Good evening everyone and thank you for coming tonight.",
    "We have a great show for you with music and stories.",
    "First we will talk about the garden and the trees near the river.",
    "Then we will look at the old bridge and the people who built it.",
    "After that a short film shows the town as it was many years ago.",
    "Please keep your questions for the end of the evening.",
    "The children of the school will sing two songs for us.",
    "Finally we will share a few stories and answer your questions.",
};

struct Material {
    QTemporaryDir folder;
    QString script;
    QString wave;
    QString model;
    QString languageModel;
    // 0.3 seconds of silence at 16 kHz, for the command-line decoder's start.
    QString silence;
    // The package's dictionary narrowed to the script's words.
    QString scriptDictionary;
    std::vector<float> samples48k;
    double seconds = 0;
};

double processSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

const Material& material()
{
    static Material made = [] {
        Material m;
        while (ScriptDocument(m.script).words.size() < 1000)
            m.script += QString::fromLatin1(sentences[ScriptDocument(m.script).sentenceEnds.size() % 8]) + ' ';
        m.wave = testsupport::spokenWave(m.folder.path(), "<speak>" + m.script + "</speak>", "script.wav");
        m.model = m.folder.path() + "/model";
        QDir().mkpath(m.model);
        for (const QString& name : QDir(package + "/en-us").entryList(QDir::Files))
            QFile::link(package + "/en-us/" + name, m.model + "/" + name);
        QFile::link(package + "/cmudict-en-us.dict", m.model + "/cmudict-en-us.dict");
        QSet<QByteArray> dictionary;
        QFile dict(package + "/cmudict-en-us.dict");
        if (dict.open(QIODevice::ReadOnly)) {
            while (!dict.atEnd())
                dictionary.insert(dict.readLine().split(' ').value(0));
        }
        m.languageModel = m.folder.path() + "/script.lm";
        QFile lm(m.languageModel);
        if (lm.open(QIODevice::WriteOnly))
            lm.write(PocketSphinxStreamingRecognizer::bigramModel(
                m.script, [&](const QByteArray& word) { return dictionary.contains(word); }));
        QFile wave(m.wave);
        if (wave.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = wave.readAll();
            for (qsizetype at = bytes.indexOf("data") + 8; at + 1 < bytes.size(); at += 2)
                m.samples48k.insert(m.samples48k.end(), 3,
                                    float(qFromLittleEndian<qint16>(bytes.constData() + at)) / 32768.0f);
        }
        m.seconds = double(m.samples48k.size()) / 48000;
        QSet<QByteArray> scriptWords;
        for (const ScriptWord& word : ScriptDocument(m.script).words)
            scriptWords.insert(word.text.toLower().toUtf8());
        m.scriptDictionary = m.folder.path() + "/script.dict";
        QFile whole(package + "/cmudict-en-us.dict");
        QFile narrowed(m.scriptDictionary);
        if (whole.open(QIODevice::ReadOnly) && narrowed.open(QIODevice::WriteOnly)) {
            while (!whole.atEnd()) {
                const QByteArray line = whole.readLine();
                if (scriptWords.contains(line.split(' ').value(0).split('(').value(0)))
                    narrowed.write(line);
            }
        }
        m.silence = m.folder.path() + "/silence.wav";
        QFile quiet(m.silence);
        if (quiet.open(QIODevice::WriteOnly)) {
            const quint32 bytes = 4800 * 2;
            QByteArray head = "RIFF";
            const auto u32 = [&](quint32 v) { head.append(reinterpret_cast<const char*>(&v), 4); };
            const auto u16 = [&](quint16 v) { head.append(reinterpret_cast<const char*>(&v), 2); };
            u32(36 + bytes);
            head += "WAVEfmt ";
            u32(16), u16(1), u16(1), u32(16000), u32(32000), u16(2), u16(16);
            head += "data";
            u32(bytes);
            quiet.write(head + QByteArray(bytes, '\0'));
        }
        return m;
    }();
    return made;
}

void BM_VoiceFollowing_Streaming(benchmark::State& state)
{
    const Material& m = material();
    if (m.samples48k.empty()) {
        state.SkipWithError("no speech");
        return;
    }
    PocketSphinxStreamingRecognizer recognizer;
    double cpu = 0;
    int followed = 0;
    for (auto _ : state) {
        const double began = processSeconds();
        QString failure;
        auto model = recognizer.load(m.model, StreamingSpeechRecognizer::Architecture::middle, &failure);
        if (!model || !model->setContext(m.script, 24, &failure)) {
            state.SkipWithError(qPrintable(failure));
            return;
        }
        auto stream = model->createStream(&failure);
        ScriptSpeechAlignment alignment{ScriptDocument(m.script)};
        std::uint64_t lastLine = 0;
        QString lastText;
        std::size_t sinceUpdate = 0;
        const auto update = [&] {
            const std::vector<StreamingTranscriptLine> lines = stream->transcript(&failure).value_or(
                std::vector<StreamingTranscriptLine>{});
            for (const StreamingTranscriptLine& line : lines) {
                if (line.id != lastLine) {
                    alignment.beginUtterance();
                    lastLine = line.id;
                    lastText.clear();
                }
                if (line.text != lastText) {
                    alignment.consume(line.text);
                    lastText = line.text;
                }
            }
        };
        for (std::size_t at = 0; at < m.samples48k.size(); at += 1024) {
            const std::size_t count = std::min<std::size_t>(1024, m.samples48k.size() - at);
            stream->addAudio(m.samples48k.data() + at, count, 48000, &failure);
            sinceUpdate += count;
            if (sinceUpdate >= 48000 * 3 / 10) {
                update();
                sinceUpdate = 0;
            }
        }
        const std::vector<float> silence(48000, 0.0f);
        stream->addAudio(silence.data(), silence.size(), 48000, &failure);
        update();
        cpu = processSeconds() - began;
        followed = alignment.position;
    }
    state.counters["cpu_s"] = cpu;
    state.counters["audio_s"] = m.seconds;
    state.counters["cpu_per_audio"] = cpu / m.seconds;
    state.counters["followed_word"] = followed;
    state.counters["script_words"] = double(ScriptDocument(m.script).words.size());
}

void BM_VoiceFollowing_PocketsphinxContinuous(benchmark::State& state)
{
    const Material& m = material();
    if (m.samples48k.empty()) {
        state.SkipWithError("no speech");
        return;
    }
    MeasuredChild run;
    for (auto _ : state) {
        run = runMeasuredChild({"pocketsphinx_continuous", "-infile", m.wave.toStdString(), "-hmm",
                                m.model.toStdString(), "-dict", (m.model + "/cmudict-en-us.dict").toStdString(),
                                "-lm", m.languageModel.toStdString(), "-logfn", "/dev/null"},
                               true);
        if (!run.exitedZero) {
            state.SkipWithError("pocketsphinx_continuous failed");
            return;
        }
    }
    // Its lines come whole, at the end of each utterance: they are aligned
    // as if they had grown four words at a time, as live transcripts do.
    ScriptSpeechAlignment alignment{ScriptDocument(m.script)};
    for (const QString& line : QString::fromStdString(run.output).split('\n')) {
        alignment.beginUtterance();
        const QStringList words = line.split(' ', Qt::SkipEmptyParts);
        for (qsizetype end = 4; end < words.size() + 4; end += 4)
            alignment.consume(words.mid(0, std::min(end, words.size())).join(' '));
    }
    state.counters["cpu_s"] = run.cpuSeconds;
    state.counters["audio_s"] = m.seconds;
    state.counters["cpu_per_audio"] = run.cpuSeconds / m.seconds;
    state.counters["followed_word"] = alignment.position;
}

// The selected tier's folder in a data folder of the benchmark's own, with
// the package's model files copied in as the model download lays them.
bool installedTier(const QString& dataFolder, ScriptModelTier tier)
{
    DataFolder::setOverride(dataFolder + "/PierLane");
    const QString folder = *ScriptModelTiers::directory(tier);
    if (!QFileInfo::exists(folder + "/mdef")) {
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        for (const QString& name : QDir(package + "/en-us").entryList(QDir::Files))
            QFile::copy(package + "/en-us/" + name, folder + "/" + name);
        QFile::copy(package + "/cmudict-en-us.dict", folder + "/cmudict-en-us.dict");
    }
    return ScriptModelSecurity(ScriptModelSecurity::shippedManifest(), ScriptModelSecurity::shippedModelHost)
        .isPresent(tier);
}

double wallSeconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Start until listening: a fresh decoder each time (`warm` false), or one
// whose model stays loaded from the start before.
void BM_VoiceFollowing_Start(benchmark::State& state, bool warm)
{
    const Material& m = material();
    const ScriptModelTier tier = ScriptModelTier::better;
    if (!installedTier(m.folder.path(), tier)) {
        state.SkipWithError("the model could not be installed");
        return;
    }
    const auto security = std::make_shared<const ScriptModelSecurity>(ScriptModelSecurity::shippedManifest(),
                                                                      ScriptModelSecurity::shippedModelHost);
    PocketSphinxStreamingRecognizer recognizer;
    auto decoder = std::make_unique<ScriptSpeechDecoder>(recognizer, security, 4);
    if (warm && decoder->prepare(tier, m.script, QUuid::createUuid())) {
        state.SkipWithError("the model did not load");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        if (warm)
            decoder->endCapture();
        else
            decoder = std::make_unique<ScriptSpeechDecoder>(recognizer, security, 4);
        const auto began = std::chrono::steady_clock::now();
        const std::optional<ScriptDecoderFailure> failure = decoder->prepare(tier, m.script, QUuid::createUuid());
        seconds = wallSeconds(began);
        if (failure) {
            state.SkipWithError(qPrintable(failure->sentence()));
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["start_s"] = seconds;
}

void BM_VoiceFollowing_FirstStart(benchmark::State& state)
{
    BM_VoiceFollowing_Start(state, false);
}

void BM_VoiceFollowing_Restart(benchmark::State& state)
{
    BM_VoiceFollowing_Start(state, true);
}

// The package's whole dictionary (`narrowed` false) or the script's words.
void BM_VoiceFollowing_StartPocketsphinxContinuous(benchmark::State& state, bool narrowed)
{
    const Material& m = material();
    MeasuredChild run;
    const QString dictionary = narrowed ? m.scriptDictionary : m.model + "/cmudict-en-us.dict";
    for (auto _ : state) {
        run = runMeasuredChild({"pocketsphinx_continuous", "-infile", m.silence.toStdString(), "-hmm",
                                m.model.toStdString(), "-dict", dictionary.toStdString(),
                                "-lm", m.languageModel.toStdString(), "-logfn", "/dev/null"},
                               true);
        if (!run.exitedZero) {
            state.SkipWithError("pocketsphinx_continuous failed");
            return;
        }
        state.SetIterationTime(run.wallSeconds);
    }
    state.counters["start_s"] = run.wallSeconds;
    state.counters["cpu_s"] = run.cpuSeconds;
}

} // namespace

BENCHMARK(BM_VoiceFollowing_FirstStart)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_VoiceFollowing_Restart)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK_CAPTURE(BM_VoiceFollowing_StartPocketsphinxContinuous, whole_dictionary, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_VoiceFollowing_StartPocketsphinxContinuous, script_dictionary, true)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_VoiceFollowing_Streaming)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_VoiceFollowing_PocketsphinxContinuous)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

int main(int argc, char** argv)
{
    ensureBenchApplication(argv[0]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("load average: %s\n", loadAverage().c_str());
    return 0;
}
