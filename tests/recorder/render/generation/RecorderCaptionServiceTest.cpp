/*
 * Runs the caption service from asset to captions with an in-memory reader and a scripted
 * recogniser. A run checks the asset and the locale, writes the sound to a WAV file in a folder of
 * its own, has it recognised, groups the words and removes the folder. A test sets the script and
 * the timeout first, then starts a run and spins the event loop until the callback has stored an
 * outcome. The tests cover success, each stage's failures, timeouts, cancelling and destroying a
 * run, and look for files left in the temporary directory.
 */
#include "platform/memory/MemoryMediaAssetReader.h"
#include "platform/memory/MemorySpeechRecognizer.h"
#include "recorder/capture/RecordingFailure.h"
#include "recorder/render/RecorderCaptionError.h"
#include "recorder/render/RecorderCaptionService.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <sys/stat.h>
#include <system_error>

namespace pierlane::captionservicetest {
namespace {

using E = RecorderCaptionError;
const QString takePath = QStringLiteral("/recordings/take.mov");

// How a run ended, in a form a test compares.
struct Outcome {
    // The error fields exclude one another because each run ends in at most one catch clause. With
    // none of them set, the run succeeded and captions holds its result.
    std::vector<RecorderCaption> captions;
    std::optional<E> captionError;
    bool cancelled = false;
    bool systemError = false;
    bool otherError = false;
};

// Members are destroyed in reverse order, so m_generation goes first, while the outcome, the
// recogniser, the reader and the folder that a run may still use exist. Keep it declared last.
class RecorderCaptionServiceTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running without a usable folder.
    void SetUp() override { ASSERT_TRUE(m_temporary.isValid()); }

    // The asset is probed from a file registered under takePath, so a test can remove that file
    // later and still hold the asset. Passing false for audio gives a movie with a picture but no
    // sound.
    std::shared_ptr<const MediaAsset> asset(MediaTime duration, bool audio = true)
    {
        MemoryMediaAssetReader::File file;
        file.duration = duration;
        file.video = MemoryMediaAssetReader::Video{};
        if (audio)
            file.audio = MemoryMediaAssetReader::Audio{};
        m_reader.addFile(takePath, file);
        return m_reader.loadAsset(takePath);
    }
    std::shared_ptr<const MediaAsset> seconds(qint64 whole) { return asset(MediaTime::fromRational(whole, 1)); }

    // The timeout function notes the duration it was asked about and reads m_timeout only when
    // called, so a test can shorten the limit. It captures the fixture, which must outlive the
    // service.
    RecorderCaptionService service(QString usage = QStringLiteral("Captions are made from the recording's speech."))
    {
        return RecorderCaptionService(m_reader, m_recognizer, std::move(usage), m_temporary.path(),
            [this](double duration) {
                m_askedTimeout = duration;
                return m_timeout;
            });
    }

    void start(RecorderCaptionService& s, std::shared_ptr<const MediaAsset> a, const char* locale = "en-US")
    {
        // Cleared before generate() so that a wait cannot take the previous run's outcome for this
        // one, and so that an outcome stored during the call would not be lost.
        m_outcome.reset();
        m_generation = s.generate(std::move(a), QString::fromLatin1(locale),
            [this](std::vector<RecorderCaption> captions, std::exception_ptr error) {
                Outcome outcome;
                outcome.captions = std::move(captions);
                // The exception is sorted by type here because it reaches the callback only as a
                // pointer; a null pointer means success and sets nothing.
                try {
                    if (error)
                        std::rethrow_exception(error);
                } catch (const RecorderCaptionException& e) {
                    outcome.captionError = e.error();
                } catch (const RecordingCancelledException&) {
                    outcome.cancelled = true;
                } catch (const std::system_error&) {
                    outcome.systemError = true;
                } catch (...) {
                    outcome.otherError = true;
                }
                // Stored last, since the waiting tests take a filled m_outcome as the end of the
                // run.
                m_outcome = outcome;
            });
    }

    Outcome run(RecorderCaptionService& s, std::shared_ptr<const MediaAsset> a, const char* locale = "en-US")
    {
        start(s, std::move(a), locale);
        // EXPECT instead of ASSERT, because ASSERT can only be used in functions returning void.
        // After a wait that runs out, the caller gets an empty Outcome.
        EXPECT_TRUE(testsupport::waitUntil([&] { return m_outcome.has_value(); }, 20000));
        return m_outcome.value_or(Outcome{});
    }

    // Gives the caption error alone. A success and a failure of another type both come back as
    // nullopt, so tests of cancelling or system errors look at the Outcome itself.
    std::optional<E> failure(RecorderCaptionService& s, std::shared_ptr<const MediaAsset> a, const char* locale = "en-US")
    {
        return run(s, std::move(a), locale).captionError;
    }

    // Hidden entries count too, so a folder whose name starts with a dot would also show up.
    QStringList leftovers() const { return QDir(m_temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }

    // With holds set, a recognition task keeps running until the test calls deliver() or the run
    // is stopped; otherwise the result arrives by itself.
    void script(std::vector<SpeechWord> words, bool holds = false)
    {
        MemorySpeechRecognizer::Script s;
        s.result = SpeechRecognitionResult{std::move(words), true, {}};
        s.holdsResults = holds;
        m_recognizer.setScript(s);
    }

    QTemporaryDir m_temporary;
    MemoryMediaAssetReader m_reader;
    MemorySpeechRecognizer m_recognizer;
    double m_timeout = 30;
    // Starts at -1, a value no recording's duration has, so a run that never asks for its timeout
    // can be told apart.
    double m_askedTimeout = -1;
    std::optional<Outcome> m_outcome;
    std::unique_ptr<RecorderCaptionService::Generation> m_generation;
};

// These make two captions: the full stop closes "Hello world." at 0.9, and "Next" runs from 2.0 to
// 2.3.
const std::vector<SpeechWord> helloWords{{QStringLiteral("Hello"), 0.0, 0.4}, {QStringLiteral("world."), 0.5, 0.4},
    {QStringLiteral("Next"), 2.0, 0.3}};

TEST_F(RecorderCaptionServiceTest, CaptionsTheWordsOfTheRecordingAndLeavesNothingBehind)
{
    script(helloWords);
    auto s = service();
    const Outcome outcome = run(s, seconds(5));
    ASSERT_EQ(outcome.captions.size(), 2u) << (outcome.captionError ? message(*outcome.captionError).toStdString() : "");
    EXPECT_EQ(outcome.captions[0].text, QStringLiteral("Hello world."));
    EXPECT_EQ(outcome.captions[1].text, QStringLiteral("Next"));
    EXPECT_DOUBLE_EQ(outcome.captions[1].end, 2.3);
    // The recogniser notes the file's state when it gets the request; by now the folder is gone,
    // so the disk could no longer tell.
    const auto requests = m_recognizer.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].localeIdentifier, QStringLiteral("en-US"));
    // 5 s of 16 kHz mono 16-bit samples after a 44-byte header, in a folder
    // of the run's own in the temporary directory.
    EXPECT_TRUE(requests[0].fileExisted);
    // 44 + 5 * 16000 * 2 = 160044 bytes.
    EXPECT_EQ(requests[0].fileSize, 44 + 5 * 16000 * 2);
    const QFileInfo audio(requests[0].path);
    EXPECT_EQ(audio.fileName(), QStringLiteral("audio.wav"));
    // Going up from audio.wav to its folder and from there once more must give the temporary
    // directory, so the run's folder lies directly in it.
    EXPECT_EQ(QFileInfo(audio.absolutePath()).absolutePath(), QFileInfo(m_temporary.path()).absoluteFilePath());
    EXPECT_TRUE(audio.dir().dirName().contains(
        QRegularExpression(QStringLiteral("^pierlane-captions-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))))
        << audio.dir().dirName().toStdString();
    EXPECT_EQ(leftovers(), QStringList());
    EXPECT_EQ(m_askedTimeout, 5);
}

TEST_F(RecorderCaptionServiceTest, TheFolderIsPrivateWhileTheRecogniserWorks)
{
    // The result is held back so that the folder can be examined while the run still needs it.
    script(helloWords, true);
    auto s = service();
    start(s, seconds(3));
    // A running task means that the export is done and the audio file has been handed over.
    ASSERT_TRUE(testsupport::waitUntil([&] { return m_recognizer.runningTasks() == 1; }));
    const QString folder = QFileInfo(m_recognizer.requests().at(0).path).absolutePath();
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
    // The mask drops the file type bits from st_mode; 0700 leaves access to the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(m_recognizer.deliver(SpeechRecognitionResult{helloWords, true, {}}), 1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return m_outcome.has_value(); }));
    EXPECT_EQ(m_outcome->captions.size(), 2u);
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(RecorderCaptionServiceTest, DurationLimits)
{
    script(helloWords);
    auto s = service();
    // The limit is inclusive: 600 s passes and 6001/10 = 600.1 s does not. Zero, invalid and
    // infinite durations give the same error as one that is too long.
    const std::pair<MediaTime, std::optional<E>> cases[] = {
        {MediaTime::fromRational(600, 1), std::nullopt},
        {MediaTime::fromRational(6001, 10), E::durationLimit},
        {MediaTime::fromRational(0, 1), E::durationLimit},
        {MediaTime::invalid(), E::durationLimit},
        {MediaTime::positiveInfinity(), E::durationLimit},
    };
    for (const auto& [duration, expected] : cases) {
        EXPECT_EQ(failure(s, asset(duration)), expected) << duration.seconds();
        EXPECT_EQ(leftovers(), QStringList());
    }
}

TEST_F(RecorderCaptionServiceTest, ChecksComeInOrderBeforeAnythingRuns)
{
    script(helloWords);
    auto s = service();
    auto unusable = service(QString());
    // This asset fails two checks, having no sound and an unsupported locale, and the missing
    // sound has to be reported first.
    EXPECT_EQ(failure(s, asset(MediaTime::fromRational(5, 1), false), "fr-FR"), E::noAudio);
    EXPECT_EQ(failure(s, seconds(5), "fr-FR"), E::onDeviceUnavailable);
    // The region counts as well as the language: en-US is accepted in the other tests, en-GB is
    // not.
    EXPECT_EQ(failure(s, seconds(5), "en-GB"), E::onDeviceUnavailable);
    EXPECT_EQ(failure(unusable, seconds(5)), E::missingUsageDescription);
    // A null asset is reported like a bad duration instead of being dereferenced.
    EXPECT_EQ(failure(s, nullptr), E::durationLimit);
    // None of these runs may get as far as asking for permission.
    EXPECT_EQ(m_recognizer.authorizationRequests(), 0);
    EXPECT_TRUE(m_recognizer.requests().empty());
}

TEST_F(RecorderCaptionServiceTest, PermissionRecognitionAndGroupingFailures)
{
    auto s = service();
    struct Case {
        const char* name;
        MemorySpeechRecognizer::Script script;
        std::optional<E> expected;
    };
    MemorySpeechRecognizer::Script denied;
    denied.authorized = false;
    MemorySpeechRecognizer::Script failed;
    // No words at all, as opposed to the empty list of noSegments below, which is a final result
    // that found nothing to caption.
    failed.result = SpeechRecognitionResult{std::nullopt, false, QStringLiteral("decoder failed")};
    MemorySpeechRecognizer::Script failedWithPartial;
    // Words that came with an error and are not final must not be turned into captions.
    failedWithPartial.result = SpeechRecognitionResult{helloWords, false, QStringLiteral("decoder failed")};
    MemorySpeechRecognizer::Script noSegments;
    noSegments.result = SpeechRecognitionResult{std::vector<SpeechWord>{}, true, {}};
    MemorySpeechRecognizer::Script onlyLate;
    // The word starts at 7 s in a recording of 5 s, so grouping drops it and the run ends as if
    // nothing had been said.
    onlyLate.result = SpeechRecognitionResult{std::vector<SpeechWord>{{QStringLiteral("late"), 7, 1}}, true, {}};
    MemorySpeechRecognizer::Script controlCharacter;
    // Recognition succeeds here; it is the tab inside the word that makes the caption text
    // unacceptable.
    controlCharacter.result = SpeechRecognitionResult{std::vector<SpeechWord>{{QStringLiteral("a\tb"), 1, 1}}, true, {}};
    const Case cases[] = {
        {"permission denied", denied, E::permissionDenied},
        {"an error without a final result", failed, E::recognitionFailed},
        {"an error with a result that is not final", failedWithPartial, E::recognitionFailed},
        {"a final result without segments", noSegments, E::noSpeech},
        {"words only after the end", onlyLate, E::noSpeech},
        {"a word the list rule refuses", controlCharacter, E::invalidText},
    };
    for (const Case& c : cases) {
        // One service runs the whole table, so a failed run must leave nothing behind that
        // disturbs the next one.
        m_recognizer.setScript(c.script);
        EXPECT_EQ(failure(s, seconds(5)), c.expected) << c.name;
        EXPECT_EQ(leftovers(), QStringList()) << c.name;
    }
}

TEST_F(RecorderCaptionServiceTest, AnUnansweredPermissionTimesOut)
{
    MemorySpeechRecognizer::Script unanswered;
    // No value means that the request for permission is never answered, so only the time limit can
    // end the run.
    unanswered.authorized = std::nullopt;
    m_recognizer.setScript(unanswered);
    m_timeout = 0.2;
    auto s = service();
    EXPECT_EQ(failure(s, seconds(20)), E::timedOut);
    // The service passes the recording's length of 20 s, whatever limit it gets back.
    EXPECT_EQ(m_askedTimeout, 20);
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(RecorderCaptionServiceTest, ARecognitionThatNeverEndsTimesOutAndIsCancelled)
{
    script(helloWords, true);
    m_timeout = 0.3;
    auto s = service();
    EXPECT_EQ(failure(s, seconds(2)), E::timedOut);
    // Reporting the timeout is not enough: the recognition task has to be cancelled too, or it
    // would go on after its folder is gone.
    EXPECT_EQ(m_recognizer.cancelledTasks(), 1);
    EXPECT_EQ(m_recognizer.runningTasks(), 0);
    EXPECT_EQ(leftovers(), QStringList());
}

// The memory reader's sound, a little at a time: each buffer waits a few
// milliseconds, so a test can cancel while the export is still reading.
class SlowAudioReader : public MediaAssetReader {
public:
    // Keeps a reference, so the wrapped reader must outlive this one.
    explicit SlowAudioReader(MediaAssetReader& inner)
        : m_inner(inner)
    {
    }
    std::shared_ptr<const MediaFileAsset> loadAsset(const QString& path) override { return m_inner.loadAsset(path); }
    std::unique_ptr<MediaVideoFrameReader> openVideo(const MediaFileAsset& asset, MediaTrackID trackID, MediaTime start,
                                                     const MediaVideoReadSettings& settings) override
    {
        return m_inner.openVideo(asset, trackID, start, settings);
    }
    std::unique_ptr<MediaAudioReader> openAudio(const MediaFileAsset& asset, MediaTrackID trackID, MediaTime start,
                                                const MediaAudioReadSettings& settings) override
    {
        // Delays and counts each read and passes the rest through. It refers to the outer object's
        // counter, so an audio reader must not outlive the SlowAudioReader that opened it.
        class Slow : public MediaAudioReader {
        public:
            Slow(std::unique_ptr<MediaAudioReader> inner, std::atomic<int>& buffers)
                : m_inner(std::move(inner))
                , m_buffers(buffers)
            {
            }
            int sampleRate() const override { return m_inner->sampleRate(); }
            int channels() const override { return m_inner->channels(); }
            std::optional<MediaDecodedAudio> nextBuffer() override
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                // Counted before the inner read, so the final call that finds no more sound counts
                // as well.
                ++m_buffers;
                return m_inner->nextBuffer();
            }
            void seek(MediaTime time) override { m_inner->seek(time); }

        private:
            std::unique_ptr<MediaAudioReader> m_inner;
            std::atomic<int>& m_buffers;
        };
        return std::make_unique<Slow>(m_inner.openAudio(asset, trackID, start, settings), m_buffers);
    }
    // Atomic because the test polls it while the export may be reading on another thread.
    std::atomic<int> m_buffers{0};

private:
    MediaAssetReader& m_inner;
};

TEST_F(RecorderCaptionServiceTest, CancellingDuringTheExportStopsItAndRemovesTheFolder)
{
    script(helloWords);
    SlowAudioReader slow(m_reader);
    RecorderCaptionService s(slow, m_recognizer, QStringLiteral("Captions."), m_temporary.path());
    // The longest recording allowed, so that plenty of sound is still unread when the run is
    // cancelled.
    start(s, seconds(600));
    // More than three buffers show that the export is under way, so the cancel below lands in the
    // middle of it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return slow.m_buffers.load() > 3; }));
    m_generation->cancel();
    ASSERT_TRUE(testsupport::waitUntil([&] { return m_outcome.has_value(); }, 20000));
    EXPECT_TRUE(m_outcome->cancelled);
    EXPECT_TRUE(m_outcome->captions.empty());
    EXPECT_EQ(leftovers(), QStringList());
    // Ten minutes of sound come in far more buffers than were read, and the
    // recogniser never heard of the run.
    EXPECT_LT(slow.m_buffers.load(), 100);
    EXPECT_TRUE(m_recognizer.requests().empty());
}

TEST_F(RecorderCaptionServiceTest, CancellingDuringRecognitionCancelsTheTask)
{
    script(helloWords, true);
    auto s = service();
    start(s, seconds(3));
    ASSERT_TRUE(testsupport::waitUntil([&] { return m_recognizer.runningTasks() == 1; }));
    // Cancelling still reports an outcome through the callback, unlike destroying the generation.
    m_generation->cancel();
    ASSERT_TRUE(testsupport::waitUntil([&] { return m_outcome.has_value(); }));
    EXPECT_TRUE(m_outcome->cancelled);
    EXPECT_EQ(m_recognizer.cancelledTasks(), 1);
    // A result that comes after the cancel finds no task to take it, hence 0 where a running task
    // gives 1.
    EXPECT_EQ(m_recognizer.deliver(SpeechRecognitionResult{helloWords, true, {}}), 0);
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(RecorderCaptionServiceTest, DestroyingTheGenerationStopsItSilently)
{
    script(helloWords, true);
    auto s = service();
    start(s, seconds(3));
    ASSERT_TRUE(testsupport::waitUntil([&] { return m_recognizer.runningTasks() == 1; }));
    // Dropping the handle ends the run without calling back, so the owner of the callback's
    // captures may go away right after it.
    m_generation.reset();
    // Leaves time for a stray callback to arrive, so that the empty outcome below means something.
    testsupport::spinFor(50);
    EXPECT_FALSE(m_outcome.has_value());
    EXPECT_EQ(m_recognizer.cancelledTasks(), 1);
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(RecorderCaptionServiceTest, FileSystemAndDecodingFailuresArePassedOn)
{
    script(helloWords);
    // The parent folder does not exist either, so the run's folder cannot be made there.
    auto missingFolder = RecorderCaptionService(m_reader, m_recognizer, QStringLiteral("Captions."),
        QDir(m_temporary.path()).filePath(QStringLiteral("missing/deeper")));
    EXPECT_TRUE(run(missingFolder, seconds(2)).systemError);
    // The service must not create missing parents on its way to the error.
    EXPECT_FALSE(QFileInfo::exists(QDir(m_temporary.path()).filePath(QStringLiteral("missing"))));
    // The file went away after it was probed: its sound cannot be read.
    auto s = service();
    // The asset has to be loaded before the file is removed; the run then passes the checks and
    // fails only when it reads the sound.
    const auto gone = seconds(2);
    m_reader.remove(takePath);
    EXPECT_EQ(failure(s, gone), E::decodeFailed);
    EXPECT_EQ(leftovers(), QStringList());
}

} // namespace
} // namespace pierlane::captionservicetest
