// Captions of a real recording: speech spoken by espeak-ng with pauses,
// muxed into an MP4 by ffmpeg, read through FFmpeg and recognised by
// PocketSphinx.

#include "platform/linux/FfmpegMediaAssetReader.h"
#include "platform/linux/PocketSphinxSpeechRecognizer.h"
#include "recorder/render/RecorderCaptionError.h"
#include "recorder/render/RecorderCaptionService.h"

#include "support/SpokenMedia.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace pierlane::captionspeechtest {
namespace {

// In the order in which they are spoken, since the caption at each index is compared with the
// sentence at the same index.
const QString sentences[] = {QStringLiteral("This is a test of the system."),
    QStringLiteral("We are going to the store now."), QStringLiteral("I think it is time to go home.")};

TEST(RecorderCaptionSpeechTest, SpeechInAMovieGivesCaptionsBrokenAtItsPauses)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The two breaks last 1.5 s each, well beyond the 0.8 s that still join words into one
    // caption, so they should split the speech into three.
    const QString movie = testsupport::spokenMovie(folder.path(),
        QStringLiteral("<speak>%1 <break time=\"1500ms\"/> %2 <break time=\"1500ms\"/> %3</speak>")
            .arg(sentences[0], sentences[1], sentences[2]),
        QStringLiteral("take.mp4"));
    ASSERT_FALSE(movie.isEmpty());
    // A folder apart from the movie's, so that the last check sees only what the service left and
    // not take.mp4.
    const QString temporary = QDir(folder.path()).filePath(QStringLiteral("temporary"));
    ASSERT_TRUE(QDir().mkdir(temporary));

    FfmpegMediaAssetReader reader;
    PocketSphinxSpeechRecognizer recognizer;
    RecorderCaptionService service(reader, recognizer, QStringLiteral("Captions come from the recording's speech."),
                                   temporary);
    // Filled by the callback on failure as well, so a value here means that the run has ended, not
    // that it succeeded.
    std::optional<std::vector<RecorderCaption>> captions;
    std::exception_ptr error;
    // The handle has to be kept until the callback has come, because destroying it stops the run
    // silently.
    auto generation = service.generate(reader.loadAsset(movie), QStringLiteral("en-US"),
        [&](std::vector<RecorderCaption> result, std::exception_ptr failure) {
            captions = std::move(result);
            error = failure;
        });
    ASSERT_TRUE(testsupport::waitUntil([&] { return captions.has_value(); }, 120000));
    // Reported before the captions are counted, so that a failed run shows its own message and not
    // just a wrong number of captions.
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            FAIL() << e.what();
        }
    }
    // One caption per sentence: the recogniser adds no full stops, so only
    // the pauses break them.
    ASSERT_EQ(captions->size(), 3u);
    QStringList heard;
    for (size_t i = 0; i < captions->size(); ++i) {
        const RecorderCaption& c = (*captions)[i];
        heard << c.text;
        EXPECT_LT(c.start, c.end);
        if (i > 0) {
            // The same 0.8 s as in the grouping rule: a smaller gap would have joined the two
            // captions.
            EXPECT_GT(c.start - (*captions)[i - 1].end, 0.8) << i;
        }
    }
    const QStringList expected = testsupport::wordsOf(sentences[0] + sentences[1] + sentences[2]);
    // Recognition is not exact, so half of the spoken words in the right order is enough. Doubling
    // the count avoids rounding: of 21 words, 10 would fail and 11 pass.
    EXPECT_GE(testsupport::wordsInOrder(expected, testsupport::wordsOf(heard.join(u' '))) * 2, expected.size())
        << heard.join(u'|').toStdString();
    // Each sentence's caption holds at least one of its own words.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_GT(testsupport::wordsInOrder(testsupport::wordsOf(sentences[i]), testsupport::wordsOf(heard[qsizetype(i)])), 0)
            << heard[qsizetype(i)].toStdString();
    // The temporary folder itself stays, but the run's own folder in it must be gone.
    EXPECT_EQ(QDir(temporary).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

} // namespace
} // namespace pierlane::captionspeechtest
