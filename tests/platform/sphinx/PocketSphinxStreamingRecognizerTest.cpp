/*
 * Checks the PocketSphinx recogniser at three depths: the language model text built from a
 * context, the words a loaded model listens for, and a whole run over synthesised speech. The
 * tests that load a model do so from a temporary folder of links to the installed en-us package.
 * In the speech run a wave file becomes 48 kHz floats, which go block by block into a stream made
 * after the context is set; the transcript read after the closing silence is the one compared with
 * the text.
 */
#include "platform/linux/PocketSphinxStreamingRecognizer.h"

#include "support/SpokenMedia.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

const QString package = QStringLiteral("/usr/share/pocketsphinx/model/en-us");

// A voice model folder as the model store lays it out: the acoustic
// model's files and the dictionary side by side (links to the package's).
QString modelFolder(const QTemporaryDir& temp)
{
    // The folder lives inside the caller's temporary directory, so the links vanish with it while
    // the package's own files stay.
    const QString folder = temp.path() + QStringLiteral("/model");
    QDir().mkpath(folder);
    for (const QString& name : QDir(package + QStringLiteral("/en-us")).entryList(QDir::Files))
        QFile::link(package + QStringLiteral("/en-us/") + name, folder + QLatin1Char('/') + name);
    QFile::link(package + QStringLiteral("/cmudict-en-us.dict"), folder + QStringLiteral("/cmudict-en-us.dict"));
    return folder;
}

// The 16 kHz samples of a WAVE file, as floats, spread to 48 kHz so that
// the recogniser's resampling is used.
std::vector<float> samplesAt48k(const QString& wave)
{
    QFile file(wave);
    // An unreadable file gives no samples, which the caller's length check turns into a test
    // failure.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    const qsizetype data = bytes.indexOf("data");
    std::vector<float> samples;
    // Samples begin 8 bytes past the chunk's name: four for "data" itself and four for the chunk's
    // size. The bound needs both bytes of a sample, so an odd last byte is left out.
    for (qsizetype at = data + 8; at + 1 < bytes.size(); at += 2) {
        // Dividing by 32768 maps the 16-bit range to -1.0 up to just under 1.0; 16384 becomes 0.5.
        const float value = float(qFromLittleEndian<qint16>(bytes.constData() + at)) / 32768.0f;
        samples.insert(samples.end(), 3, value);
    }
    return samples;
}

TEST(PocketSphinxStreamingRecognizer, TheBigramModelHoldsTheTextsKnownWords)
{
    const QByteArray arpa = PocketSphinxStreamingRecognizer::bigramModel(
        QStringLiteral("Good evening, good people. Xyzzy!"), [](const QByteArray& w) { return w != "xyzzy"; });
    // The five single words are good, evening and people plus the markers <s> and </s>; the second
    // "good" adds no entry, and its capital makes no separate word.
    EXPECT_TRUE(arpa.startsWith("\\data\\\nngram 1=5\nngram 2=5\n"));
    EXPECT_TRUE(arpa.contains(" <s> good\n"));
    EXPECT_TRUE(arpa.contains(" evening good\n"));
    EXPECT_TRUE(arpa.contains(" people </s>\n"));
    EXPECT_FALSE(arpa.contains("xyzzy"));
    // <s> good, good evening, evening good, good people, people </s>.
    // Without a known word a few common ones keep the model valid.
    const QByteArray fallback =
        PocketSphinxStreamingRecognizer::bigramModel(QString(), [](const QByteArray&) { return true; });
    EXPECT_TRUE(fallback.contains(" the "));
}

// The decoder's dictionary holds the words of the current context, not the
// whole pronunciation dictionary behind it: with all of it every start of
// voice following cost seconds of processor time before listening.
TEST(PocketSphinxStreamingRecognizer, TheDecoderKnowsTheWordsOfItsContextAlone)
{
    // Declared before the recogniser and the model, so it is destroyed after them and the linked
    // files last as long as they do.
    QTemporaryDir temp;
    PocketSphinxStreamingRecognizer recognizer;
    QString failure;
    const std::unique_ptr<StreamingSpeechModel> model =
        recognizer.load(modelFolder(temp), StreamingSpeechRecognizer::Architecture::middle, &failure);
    ASSERT_TRUE(model) << qPrintable(failure);
    struct Case {
        const char* context;
        std::vector<std::pair<const char*, bool>> words;
    };
    const Case cases[] = {
        {"The garden by the river.", {{"garden", true}, {"river", true}, {"the", true}, {"zebra", false}, {"piano", false}}},
        {"A zebra plays the piano.", {{"zebra", true}, {"piano", true}, {"the", true}, {"garden", false}, {"river", false}}},
    };
    // Both contexts go to the same model in turn, so the second case also shows that garden and
    // river are dropped when the context is replaced.
    for (const Case& c : cases) {
        ASSERT_TRUE(model->setContext(QString::fromLatin1(c.context), 24, &failure)) << qPrintable(failure);
        for (const auto& [word, known] : c.words)
            EXPECT_EQ(PocketSphinxStreamingRecognizer::listensFor(*model, word), known) << c.context << " / " << word;
    }
}

TEST(PocketSphinxStreamingRecognizer, FollowsSpokenLinesThatEndAtPauses)
{
    QTemporaryDir temp;
    const QString text = QStringLiteral(
        "the quick brown fox jumps over the lazy dog. she sells sea shells by the sea shore");
    // The long break gives the recogniser a pause to end the first line at; without it the two
    // sentences could come back as one line.
    const QString wave = testsupport::spokenWave(temp.path(),
        QStringLiteral("<speak>the quick brown fox jumps over the lazy dog <break time=\"1500ms\"/> "
                       "she sells sea shells by the sea shore</speak>"),
        QStringLiteral("speech.wav"));
    ASSERT_FALSE(wave.isEmpty());
    const std::vector<float> samples = samplesAt48k(wave);
    // More than one second of sound at 48 kHz.
    ASSERT_GT(samples.size(), 48000u);

    PocketSphinxStreamingRecognizer recognizer;
    QString failure;
    const std::unique_ptr<StreamingSpeechModel> model =
        recognizer.load(modelFolder(temp), StreamingSpeechRecognizer::Architecture::middle, &failure);
    ASSERT_TRUE(model) << qPrintable(failure);
    ASSERT_TRUE(model->setContext(text, 24, &failure)) << qPrintable(failure);
    const std::unique_ptr<StreamingSpeechStream> stream = model->createStream(&failure);
    ASSERT_TRUE(stream);

    std::vector<StreamingTranscriptLine> lines;
    constexpr std::size_t block = 1024;
    for (std::size_t at = 0; at < samples.size(); at += block) {
        const std::size_t count = std::min(block, samples.size() - at);
        ASSERT_TRUE(stream->addAudio(samples.data() + at, count, 48000, &failure)) << qPrintable(failure);
        // Every 15 blocks, or 15360 samples (0.32 s), a transcript is asked for while sound is
        // still arriving; only its presence is checked here.
        if ((at / block) % 15 == 0) {
            ASSERT_TRUE(stream->transcript(&failure).has_value());
        }
    }
    // A second of silence ends the last line.
    const std::vector<float> silence(48000, 0.0f);
    ASSERT_TRUE(stream->addAudio(silence.data(), silence.size(), 48000, &failure));
    const std::optional<std::vector<StreamingTranscriptLine>> transcript = stream->transcript(&failure);
    ASSERT_TRUE(transcript.has_value());
    lines = *transcript;

    ASSERT_GE(lines.size(), 2u);
    QStringList heard;
    for (size_t i = 0; i < lines.size(); ++i) {
        heard += testsupport::wordsOf(lines[i].text);
        EXPECT_TRUE(lines[i].complete);
        if (i > 0) {
            // Ids and start times must both rise strictly from line to line.
            EXPECT_GT(lines[i].id, lines[i - 1].id);
            EXPECT_GT(lines[i].start, lines[i - 1].start);
        }
    }
    const QStringList expected = testsupport::wordsOf(text);
    // Recognition may miss some words: for the 17 words of the text, 17 * 8 / 10 rounds down to 13
    // that must be heard in order.
    EXPECT_GE(testsupport::wordsInOrder(expected, heard), int(expected.size()) * 8 / 10) << qPrintable(heard.join(' '));
}

} // namespace
