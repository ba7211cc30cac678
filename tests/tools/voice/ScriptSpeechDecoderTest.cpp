/*
 * Drives the speech decoder with an in-memory recogniser, made-up audio and a clock that moves
 * only when a test asks for it, so pacing and stream changes can be checked to the sample. The
 * fixture installs one tier whose bytes match the manifest, since the decoder refuses to load
 * anything else. A test then calls prepare, feeds chunks through process and compares the returned
 * events. The last test puts the microphone in front of the same path to check that the sample
 * rate survives it.
 */
#include "tools/voice/ScriptSpeechDecoder.h"
#include "tools/voice/ScriptModelTestFiles.h"

#include "tools/voice/ScriptMicrophone.h"

#include "platform/memory/MemorySoundInput.h"
#include "platform/memory/MemoryStreamingSpeechRecognizer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace pierlane;
using namespace pierlane::voicetest;

namespace {

using Line = StreamingTranscriptLine;

TEST(ScriptSpeechDecoderPacing, AnUpdateIsDueAfter115TimesTheLastPassWithinBounds)
{
    // The threshold is 1.15 times the last pass, held between 0.16 and 1.2 seconds. A pass of 0.05
    // would give 0.0575 and is raised to 0.16; one of 2.0 would give 2.3 and is cut to 1.2.
    const std::pair<double, double> cases[] = {
        {0.5, 0.575}, {0.05, 0.16}, {2.0, 1.2}, {0.0, 0.16}, {1.0, 1.15},
    };
    for (const auto& [lastPass, threshold] : cases)
        EXPECT_NEAR(ScriptSpeechDecoder::updateThreshold(lastPass), threshold, 1e-9) << lastPass;
}

// Members are built in the order declared: the folder override has to be in place before the
// constructor installs the files, and the files have to exist before the manifest is made from
// them. Decoders are locals of the test bodies, so they are gone before the recogniser and clock
// they use.
class Decoder : public ::testing::Test {
protected:
    ModelFolder folder;
    QMap<QString, QByteArray> files = tierFiles();
    std::shared_ptr<const ScriptModelSecurity> security =
        std::make_shared<const ScriptModelSecurity>(manifestFor(files), host);
    MemoryStreamingSpeechRecognizer recognizer;
    // Seconds, read by the decoder through the function given in make. Unless a test hands its
    // address to setUpdateCost it stays at 0, so every pass seems to take no time and the lowest
    // threshold of 0.16 seconds applies.
    double clock = 0;
    const QUuid session = QUuid::createUuid();

    // Only this tier is on disk, which leaves the others free to stand for a model that was never
    // downloaded.
    Decoder() { folder.install(ScriptModelTier::better, files); }

    std::unique_ptr<ScriptSpeechDecoder> make(double segment = 4)
    {
        return std::make_unique<ScriptSpeechDecoder>(recognizer, security, segment, [this] { return clock; });
    }

    static ScriptAudioChunk audio(double seconds, double rate = 16000)
    {
        // The sample count is seconds times rate, cut to a whole number: 0.1 seconds at 16,000 is
        // 1,600 samples. The scripted lines depend on the length of the audio and not on its
        // content, so a constant value is enough.
        return ScriptAudioChunk{std::vector<float>(size_t(seconds * rate), 0.1f), rate};
    }

    static std::vector<ScriptVoiceEvent> feed(ScriptSpeechDecoder& decoder, const ScriptAudioChunk& chunk)
    {
        ScriptDecoderFailure failure;
        std::vector<ScriptVoiceEvent> events = decoder.process(chunk, &failure);
        // An empty sentence means that no failure was reported, so each feed also checks that
        // decoding succeeded.
        EXPECT_EQ(failure.sentence(), QString());
        return events;
    }
};

TEST_F(Decoder, SegmentDurationIsClampedTo4To12Seconds)
{
    EXPECT_EQ(make(2)->segmentDuration(), 4);
    EXPECT_EQ(make(20)->segmentDuration(), 12);
    EXPECT_EQ(make(7)->segmentDuration(), 7);
}

TEST_F(Decoder, PreparingLoadsTheTierOnceAndBiasesItWithTheWholeContext)
{
    const auto decoder = make();
    // Long on purpose: all 3,000 characters have to arrive at the recogniser uncut.
    const QString context = QString(3000, QLatin1Char('a'));
    EXPECT_EQ(decoder->prepare(ScriptModelTier::better, context, session), std::nullopt);
    // The same tier again must not load a second time, yet the new context still has to be passed
    // on, as the two recorded contexts show.
    EXPECT_EQ(decoder->prepare(ScriptModelTier::better, QStringLiteral("again"), session), std::nullopt);
    EXPECT_EQ(recognizer.loads(), 1);
    EXPECT_EQ(recognizer.folders(), QStringList{folder.tierPath(ScriptModelTier::better)});
    EXPECT_EQ(recognizer.architectures(),
              QList<StreamingSpeechRecognizer::Architecture>{StreamingSpeechRecognizer::Architecture::middle});
    EXPECT_EQ(recognizer.contexts(), (QStringList{context, QStringLiteral("again")}));
    EXPECT_EQ(decoder->loadedModel(), ScriptModelTier::better);
}

TEST_F(Decoder, AMissingOrDamagedModelIsNotLoaded)
{
    const auto decoder = make();
    const std::optional<ScriptDecoderFailure> missing = decoder->prepare(ScriptModelTier::good, {}, session);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->sentence(), QStringLiteral("Choose and download a voice model in the script editor first."));
    QFile f(folder.tierPath(ScriptModelTier::better) + "/file2");
    f.open(QIODevice::ReadWrite);
    // ReadWrite does not truncate, so only the first two of the file's 174 bytes change. The size
    // still matches the manifest and the hash alone gives the damage away.
    f.write("zz");
    f.close();
    const std::optional<ScriptDecoderFailure> damaged = decoder->prepare(ScriptModelTier::better, {}, session);
    ASSERT_TRUE(damaged);
    EXPECT_EQ(damaged->sentence(),
              QStringLiteral("The voice model is incomplete or has changed. Download it again to repair it."));
    // Both refusals come before the recogniser is asked to load anything.
    EXPECT_EQ(recognizer.loads(), 0);
}

TEST_F(Decoder, TranscriptLinesBecomeBoundariesAndTranscripts)
{
    // The stream's lines by the audio it has taken.
    recognizer.setScript([](int, double seconds) -> std::vector<Line> {
        // The times are totals for the stream, so the feeds below land at 0.1, 0.2, 0.4, 0.6 and
        // 0.8 seconds. The number after the start time identifies the line: while it stays 1 the
        // text is a revision, and 2 begins a new utterance.
        if (seconds < 0.3)
            return {{"good", 0.1f, 1, false}};
        if (seconds < 0.5)
            return {{"good evening", 0.1f, 1, false}};
        if (seconds < 0.7)
            return {{"good evening", 0.1f, 1, true}};
        return {{"good evening", 0.1f, 1, true}, {"thank you", 0.6f, 2, false}};
    });
    const auto decoder = make();
    ASSERT_EQ(decoder->prepare(ScriptModelTier::better, {}, session), std::nullopt);
    using E = ScriptVoiceEvent;
    // Too little audio for an update.
    EXPECT_TRUE(feed(*decoder, audio(0.1)).empty());
    EXPECT_EQ(feed(*decoder, audio(0.1)), (std::vector<E>{E::boundary(), E::transcript("good")}));
    EXPECT_EQ(feed(*decoder, audio(0.2)), (std::vector<E>{E::transcript("good evening")}));
    // Unchanged text, now complete: nothing.
    EXPECT_TRUE(feed(*decoder, audio(0.2)).empty());
    EXPECT_EQ(feed(*decoder, audio(0.2)), (std::vector<E>{E::boundary(), E::transcript("thank you")}));
}

TEST_F(Decoder, UpdatesFollowTheRecognisersOwnSpeed)
{
    // Each update moves the clock on by half a second, which the decoder then measures as the
    // length of its pass.
    recognizer.setUpdateCost(&clock, 0.5);
    // The longest segment keeps the stream from being replaced while updates are counted.
    const auto decoder = make(12);
    ASSERT_EQ(decoder->prepare(ScriptModelTier::better, {}, session), std::nullopt);
    feed(*decoder, audio(0.16));
    EXPECT_EQ(recognizer.updates(), 1);
    EXPECT_DOUBLE_EQ(decoder->lastPass(), 0.5);
    // Now due after 0.575 seconds.
    feed(*decoder, audio(0.5));
    EXPECT_EQ(recognizer.updates(), 1);
    // The waiting audio is now 0.6 seconds, past 0.575; the 0.5 fed before was not enough.
    feed(*decoder, audio(0.1));
    EXPECT_EQ(recognizer.updates(), 2);
}

TEST_F(Decoder, AFreshStreamReplaysTheTailAndMarksAnOverlap)
{
    // Lines depend on the stream and not on time, so the events show which stream produced them.
    recognizer.setScript([](int stream, double) -> std::vector<Line> {
        if (stream == 0)
            return {{"one", 0.0f, 1, false}};
        return {{"two", 0.4f, 7, false}, {"three", 1.5f, 8, false}};
    });
    const auto decoder = make(4);
    ASSERT_EQ(decoder->prepare(ScriptModelTier::better, {}, session), std::nullopt);
    using E = ScriptVoiceEvent;
    // One chunk fills the whole 4-second segment. The first stream still delivers its line, and
    // the same call then opens the second stream.
    EXPECT_EQ(feed(*decoder, audio(4.0)), (std::vector<E>{E::boundary(), E::transcript("one")}));
    EXPECT_EQ(recognizer.streams(), 2);
    // The new stream took the 1.2-second tail first.
    const QList<MemoryStreamingSpeechRecognizer::Fed> fed = recognizer.fed();
    ASSERT_EQ(fed.size(), 2);
    EXPECT_EQ(fed[1].stream, 1);
    EXPECT_EQ(fed[1].samples, size_t(16000 * 1.2));
    EXPECT_DOUBLE_EQ(decoder->tracking().replaySeconds, 1.2);
    // The line starting at 0.4 s lies in the replay; the next does not.
    EXPECT_EQ(feed(*decoder, audio(0.2)),
              (std::vector<E>{E::overlapBoundary(), E::transcript("two"), E::boundary(), E::transcript("three")}));
}

TEST_F(Decoder, TheTailKeepsOneRateAndAtMostOnePointTwoSeconds)
{
    const auto decoder = make(12);
    ASSERT_EQ(decoder->prepare(ScriptModelTier::better, {}, session), std::nullopt);
    feed(*decoder, audio(2.0, 44100));
    // Only the newest 1.2 of the 2 seconds stay, which is 52,920 samples at this rate.
    EXPECT_EQ(decoder->tail().size(), size_t(44100 * 1.2));
    feed(*decoder, audio(0.05, 48000));
    // Samples of two rates cannot share one buffer, so the old tail is dropped and just the new
    // chunk's 2,400 samples remain.
    EXPECT_EQ(decoder->tail().size(), size_t(48000 * 0.05));
    EXPECT_EQ(decoder->tailSampleRate(), 48000);
}

TEST_F(Decoder, LateCleanupOfAnOlderSessionLeavesTheCurrentOne)
{
    const auto decoder = make();
    const QUuid older = QUuid::createUuid();
    ASSERT_EQ(decoder->prepare(ScriptModelTier::better, {}, older), std::nullopt);
    // The second prepare hands the decoder to the current session. Calls that still carry the
    // older id must then do nothing, or a late cleanup would cut off the session that replaced it.
    ASSERT_EQ(decoder->prepare(ScriptModelTier::better, {}, session), std::nullopt);
    decoder->endCapture(older);
    decoder->release(older);
    EXPECT_TRUE(decoder->hasStream());
    EXPECT_EQ(decoder->loadedModel(), ScriptModelTier::better);
    // The two steps are separate: endCapture drops the stream but keeps the model loaded for
    // reuse, and release lets the model go.
    decoder->endCapture(session);
    EXPECT_FALSE(decoder->hasStream());
    EXPECT_EQ(decoder->loadedModel(), ScriptModelTier::better);
    decoder->release(session);
    EXPECT_EQ(decoder->loadedModel(), std::nullopt);
    EXPECT_EQ(recognizer.liveModels(), 0);
}

TEST_F(Decoder, TheMicrophoneReachesTheRecogniserAtItsOwnRate)
{
    // The recogniser hears one word in every quarter second of audio.
    static const QStringList words = QStringLiteral("one two three four five six seven eight").split(u' ');
    recognizer.setScript([](int, double seconds) -> std::vector<Line> {
        // The small addition keeps a quotient such as 5.9999999 from being cut down to five words.
        const auto heard = qsizetype(seconds / 0.25 + 1e-6);
        return {{words.mid(0, heard).join(u' '), 0.0f, 1, false}};
    });
    struct Case {
        int rate;
        int channels;
    };
    // A wrong rate would show in the words. The first case has 66,150 frames; read at 16,000 a
    // second they would last about 4.1 seconds, and all eight words would be heard in place of
    // six.
    for (const Case& c : {Case{44100, 2}, Case{22050, 1}, Case{16000, 1}, Case{96000, 2}}) {
        SCOPED_TRACE(c.rate);
        MemorySoundInput input;
        input.setSources({{QStringLiteral("mic"), QStringLiteral("Microphone"), false, c.rate, c.channels}});
        // A second and a half of sound: six words.
        input.setLength(1.5);
        const auto frames = std::size_t(c.rate * 3 / 2);
        ScriptMicrophone microphone(&input);
        std::optional<ScriptVoiceError> error;
        QString why;
        const std::shared_ptr<ScriptAudioBatcher> batcher = microphone.start(&error, &why);
        ASSERT_TRUE(batcher) << qPrintable(why);
        std::vector<float> captured;
        std::vector<double> rates;
        // Sound is collected by polling, for at most about ten seconds of sleeping, so a
        // microphone that delivers too little fails the size check below and does not hang the
        // test.
        for (int waited = 0; waited < 10'000 && captured.size() < frames; waited += 20) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            for (const ScriptAudioChunk& chunk : batcher->drain()) {
                captured.insert(captured.end(), chunk.samples.begin(), chunk.samples.end());
                rates.push_back(chunk.sampleRate);
            }
        }
        microphone.stop();
        // One sample per frame is expected for the two-channel sources too, so the channels must
        // already have been combined into one.
        ASSERT_EQ(captured.size(), frames);
        for (const double rate : rates)
            EXPECT_EQ(rate, double(c.rate));

        const auto decoder = make(12);
        ASSERT_EQ(decoder->prepare(ScriptModelTier::better, {}, session), std::nullopt);
        using E = ScriptVoiceEvent;
        // All the sound goes in as one chunk of 1.5 seconds, well within the 12-second segment, so
        // a single stream hears it. The fallback rate avoids calling front on an empty list.
        EXPECT_EQ(feed(*decoder, ScriptAudioChunk{captured, rates.empty() ? 0.0 : rates.front()}),
                  (std::vector<E>{E::boundary(), E::transcript("one two three four five six")}));
        // The recogniser is shared by all the cases, so only its last entry belongs to this one.
        ASSERT_FALSE(recognizer.fed().isEmpty());
        EXPECT_EQ(recognizer.fed().last().sampleRate, c.rate);
        EXPECT_EQ(recognizer.fed().last().samples, frames);
    }
}

} // namespace
