/*
 * Tests speech recognition with PocketSphinx, from the accepted locales to the silence after a
 * cancel. Most tests give a sound file to recognitionTask, whose handler stores each result in an
 * Answer, while the test's thread blocks in wait until one arrives or the limit passes. A mutex
 * guards the stored results, so the handler may be called on another thread. The handler points to
 * the Answer, which is therefore declared before the task and outlives it.
 */
#include "platform/linux/PocketSphinxSpeechRecognizer.h"

#include "support/SpokenMedia.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

using namespace pierlane;

namespace {

// What a task's handler was called with, waited for from the test's thread.
class Answer {
public:
    SpeechRecognizer::Handler handler()
    {
        // Captures `this`, so the Answer must neither move nor end while a task can still call the
        // handler.
        return [this](const SpeechRecognitionResult& result) {
            std::lock_guard lock(m_mutex);
            m_results.push_back(result);
            m_changed.notify_all();
        };
    }
    std::optional<SpeechRecognitionResult> wait(std::chrono::seconds limit)
    {
        std::unique_lock lock(m_mutex);
        // The condition is checked before sleeping, so a result that came before this call is not
        // missed, and a wake-up without a result goes on waiting.
        if (!m_changed.wait_for(lock, limit, [&] { return !m_results.empty(); }))
            return std::nullopt;
        // The result stays in the list, so calls() still counts it afterwards.
        return m_results.front();
    }
    size_t calls()
    {
        std::lock_guard lock(m_mutex);
        return m_results.size();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Keeps every result and not just the latest, so that a second answer can be detected.
    std::vector<SpeechRecognitionResult> m_results;
};

bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // waitForFinished is also false when the program could not start or is still running after a
    // minute. The exit code only means something after a normal exit, so that is checked first.
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

const QString sentences[] = {QStringLiteral("This is a test of the system."),
    QStringLiteral("We are going to the store now."), QStringLiteral("I think it is time to go home.")};

TEST(PocketSphinxSpeechRecognizer, KnowsUsEnglishWhileItsModelIsThere)
{
    PocketSphinxSpeechRecognizer recognizer;
    // Hyphen or underscore and upper or lower case make no difference, but the language alone,
    // another region or an extra part at the end is refused.
    const std::pair<const char*, bool> cases[] = {{"en-US", true}, {"en_US", true}, {"EN-us", true},
        {"en-GB", false}, {"en", false}, {"de-DE", false}, {"", false}, {"en-US-x", false}};
    for (const auto& [locale, available] : cases)
        EXPECT_EQ(recognizer.isAvailable(QString::fromLatin1(locale)), available) << locale;
    // Only the language model's path is changed, to a file that does not exist; that is enough to
    // make even en-US unavailable.
    PocketSphinxSpeechRecognizer::Settings missing;
    missing.languageModel = QStringLiteral("/nonexistent/en-us.lm.bin");
    EXPECT_FALSE(PocketSphinxSpeechRecognizer(missing).isAvailable(QStringLiteral("en-US")));
}

TEST(PocketSphinxSpeechRecognizer, AllowsRecognitionAtOnce)
{
    PocketSphinxSpeechRecognizer recognizer;
    std::optional<bool> authorized;
    recognizer.requestAuthorization([&](bool answer) { authorized = answer; });
    // Nothing is waited for, so this holds only if the callback ran before requestAuthorization
    // returned. An optional still empty does not equal true.
    EXPECT_EQ(authorized, true);
}

TEST(PocketSphinxSpeechRecognizer, HearsMostWordsOfSpeechWithTheirTimesAndPauses)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The breaks of 1.5 seconds between the sentences are what the pause count below looks for.
    const QString wave = testsupport::spokenWave(folder.path(),
        QStringLiteral("<speak>%1 <break time=\"1500ms\"/> %2 <break time=\"1500ms\"/> %3</speak>")
            .arg(sentences[0], sentences[1], sentences[2]),
        QStringLiteral("speech.wav"));
    ASSERT_FALSE(wave.isEmpty());
    PocketSphinxSpeechRecognizer recognizer;
    Answer answer;
    auto task = recognizer.recognitionTask(wave, QStringLiteral("en-US"), answer.handler());
    const auto result = answer.wait(std::chrono::seconds(60));
    ASSERT_TRUE(result);
    ASSERT_TRUE(result->isFinal) << result->error.toStdString();
    ASSERT_TRUE(result->words);
    const std::vector<SpeechWord>& words = *result->words;
    QStringList heard;
    for (const SpeechWord& w : words)
        heard << w.text;
    const QStringList expected = testsupport::wordsOf(sentences[0] + sentences[1] + sentences[2]);
    // Asks for at least half of the expected words in their order. Doubling the count avoids
    // rounding: of 21 words 11 are needed, since 10 * 2 is less than 21.
    EXPECT_GE(testsupport::wordsInOrder(expected, heard) * 2, expected.size()) << heard.join(u' ').toStdString();
    // In order, inside the recording of about 8 seconds, and two pauses of
    // over a second between them.
    int pauses = 0;
    for (size_t i = 0; i < words.size(); ++i) {
        EXPECT_GE(words[i].start, 0);
        EXPECT_GT(words[i].duration, 0);
        EXPECT_LE(words[i].start + words[i].duration, 9);
        if (i > 0) {
            EXPECT_GE(words[i].start, words[i - 1].start);
            // Measures from the end of one word to the start of the next. The limit of one second
            // lies below the 1.5-second breaks, and three sentences have two gaps between them.
            if (words[i].start - (words[i - 1].start + words[i - 1].duration) > 1.0)
                ++pauses;
        }
    }
    EXPECT_EQ(pauses, 2) << heard.join(u' ').toStdString();
    // The handler is called once for the whole recording, without partial results before the final
    // one.
    EXPECT_EQ(answer.calls(), 1u);
}

TEST(PocketSphinxSpeechRecognizer, AFileThatIsNotMonoSixteenKilohertzPcmIsAnError)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString stereo = folder.filePath(QStringLiteral("stereo.wav"));
    // Makes half a second of tone in two channels at 44,100 Hz, a proper wave file that misses the
    // required format in both respects.
    ASSERT_TRUE(run(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                                                  QStringLiteral("lavfi"), QStringLiteral("-i"),
                                                  QStringLiteral("sine=f=440:r=44100:d=0.5"), QStringLiteral("-ac"),
                                                  QStringLiteral("2"), stereo}));
    QFile text(folder.filePath(QStringLiteral("text.wav")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a wave file at all");
    text.close();
    PocketSphinxSpeechRecognizer recognizer;
    // A wrong format, a text file with a wave file's name and a missing file must all be reported
    // through the handler, with an error text and no words.
    for (const QString& path : {stereo, text.fileName(), folder.filePath(QStringLiteral("missing.wav"))}) {
        Answer answer;
        auto task = recognizer.recognitionTask(path, QStringLiteral("en-US"), answer.handler());
        const auto result = answer.wait(std::chrono::seconds(30));
        ASSERT_TRUE(result) << path.toStdString();
        EXPECT_FALSE(result->isFinal) << path.toStdString();
        EXPECT_FALSE(result->words) << path.toStdString();
        EXPECT_FALSE(result->error.isEmpty()) << path.toStdString();
    }
}

TEST(PocketSphinxSpeechRecognizer, ACancelledTaskNeverAnswers)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QString ssml = QStringLiteral("<speak>");
    // Eight sentences with pauses make a long recording, so recognition is unlikely to be over
    // before the cancel that directly follows its start.
    for (int i = 0; i < 8; ++i)
        ssml += sentences[i % 3] + QStringLiteral(" <break time=\"900ms\"/> ");
    const QString wave = testsupport::spokenWave(folder.path(), ssml + QStringLiteral("</speak>"), QStringLiteral("long.wav"));
    ASSERT_FALSE(wave.isEmpty());
    PocketSphinxSpeechRecognizer recognizer;
    Answer answer;
    auto task = recognizer.recognitionTask(wave, QStringLiteral("en-US"), answer.handler());
    task->cancel();
    EXPECT_EQ(answer.calls(), 0u);
    // Passing means waiting the full two seconds, which gives a late answer time to show up.
    EXPECT_FALSE(answer.wait(std::chrono::seconds(2)));
    // Cancelling again, and destroying the task, change nothing.
    task->cancel();
    // The Answer is still alive here, so a call made while the task is destroyed would be counted.
    task.reset();
    EXPECT_EQ(answer.calls(), 0u);
}

} // namespace
