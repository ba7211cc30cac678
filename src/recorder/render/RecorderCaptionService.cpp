/*
 * Produces captions from a recording's sound: it checks the asset, asks for permission, exports
 * the sound to a temporary folder, runs the recogniser on that file and groups the timed words
 * into captions. A Run carries one such request; each asynchronous step ends in a
 * RecorderCaptionCompletion whose continuation, on the Run's own thread, starts the next step. One
 * cancellation token spans these steps, so the caller's cancel(), the watchdog or the Run's
 * destruction stops whichever is under way. Every outcome except destruction goes through end(),
 * which cleans up before it reports.
 */
#include "recorder/render/RecorderCaptionService.h"

#include "recorder/capture/RecordingFailure.h"
#include "recorder/render/RecorderCaptionAudio.h"
#include "recorder/render/RecorderCaptionCancellation.h"
#include "recorder/render/RecorderCaptionCompletion.h"
#include "recorder/render/RecorderCaptionError.h"
#include "recorder/render/RecorderCaptionValidation.h"

#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <sys/stat.h>
#include <system_error>
#include <thread>

namespace pierlane {

namespace {

constexpr qsizetype kLongestCaption = 64;
// Seconds from a caption's start to the start of the next word; the last word itself may run past
// it.
constexpr double kLongestSpan = 3.5;
constexpr double kLongestPause = 0.8;
// Floor for a word's length in seconds, which also covers zero and negative durations.
constexpr double kShortestWord = 0.15;

std::exception_ptr captionError(RecorderCaptionError error)
{
    return std::make_exception_ptr(RecorderCaptionException(error));
}

bool endsSentence(const QString& word)
{
    return word.endsWith(QLatin1Char('.')) || word.endsWith(QLatin1Char('!')) || word.endsWith(QLatin1Char('?'));
}

using Captions = std::vector<RecorderCaption>;

// A QObject so that it can be the context of each wait: once it is destroyed, no continuation
// runs. The recogniser's callbacks and the export thread capture no `this`, so an answer that
// comes late only reaches a completion.
class Run : public QObject, public RecorderCaptionService::Generation {
public:
    Run(MediaAssetReader& reader, SpeechRecognizer& recognizer, const QString& usageDescription,
        const QString& temporaryDirectory, std::function<double(double)> timeoutFor,
        std::shared_ptr<const MediaAsset> asset, const QString& localeIdentifier, RecorderCaptionService::Completion done)
        : m_reader(reader)
        , m_recognizer(recognizer)
        , m_usageDescription(usageDescription)
        , m_temporaryDirectory(temporaryDirectory)
        , m_timeoutFor(std::move(timeoutFor))
        , m_asset(std::move(asset))
        , m_locale(localeIdentifier)
        , m_done(std::move(done))
    {
    }

    ~Run() override
    {
        // Gone before its end: everything still running stops, and nobody
        // is told.
        m_done = nullptr;
        if (m_token)
            m_token->cancel(std::make_exception_ptr(RecordingCancelledException()));
        // After the cancel above, so that the export thread finds its stop flag set and the join
        // in here does not wait for a whole export.
        cleanUp();
    }

    void cancel() override
    {
        if (m_token)
            m_token->cancel(std::make_exception_ptr(RecordingCancelledException()));
    }

    void start()
    {
        const MediaTime duration = m_asset ? m_asset->duration() : MediaTime::invalid();
        m_duration = duration.seconds();
        // A null asset has an invalid duration and stops here, so the lines below may use m_asset.
        if (!duration.isNumeric() || !(m_duration > 0 && m_duration <= RecorderCaptionService::longestRecording))
            return failSoon(RecorderCaptionError::durationLimit);
        if (!m_asset->hasAudio())
            return failSoon(RecorderCaptionError::noAudio);
        if (!m_recognizer.isAvailable(m_locale))
            return failSoon(RecorderCaptionError::onDeviceUnavailable);
        if (m_usageDescription.isEmpty())
            return failSoon(RecorderCaptionError::missingUsageDescription);

        // From here on the watchdog bounds the run and the caller's cancel()
        // reaches the token.
        m_token = std::make_shared<RecorderCaptionCancellation>();
        // Started before the permission request, so the time the user takes to answer counts
        // towards the time-out.
        m_watchdog = m_token->watchdog(m_timeoutFor(m_duration));
        auto permission = RecorderCaptionCompletion<bool>::make();
        m_recognizer.requestAuthorization([permission](bool authorized) { permission->finish(authorized); });
        permission->value(m_token, this, [this](RecorderCaptionCompletion<bool>::Result result) {
            afterPermission(std::move(result));
        });
    }

private:
    void failSoon(RecorderCaptionError error)
    {
        // Queued, so that `done` is not called while generate() is still running and the caller
        // has no Generation yet.
        QMetaObject::invokeMethod(this, [this, error] { end({}, captionError(error)); }, Qt::QueuedConnection);
    }

    void afterPermission(RecorderCaptionCompletion<bool>::Result result)
    {
        if (auto* error = std::get_if<std::exception_ptr>(&result))
            return end({}, *error);
        if (!std::get<bool>(result))
            return end({}, captionError(RecorderCaptionError::permissionDenied));
        // The token can fail after permission was granted but before this continuation ran; the
        // completion's first result is still `true` then.
        if (auto failure = m_token->failure())
            return end({}, failure);
        // A folder of this run only, readable by this user only, never one
        // that was there before.
        const QString folder = QDir(m_temporaryDirectory)
                                   .filePath(RecorderCaptionService::folderPrefix
                                       + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
        const QByteArray encoded = QFile::encodeName(folder);
        if (::mkdir(encoded.constData(), 0700) != 0)
            return end({}, std::make_exception_ptr(std::system_error(errno, std::generic_category(), encoded.toStdString())));
        // Set only once mkdir() has succeeded, because cleanUp() deletes this folder with all it
        // holds.
        m_folder = folder;
        m_audioPath = QDir(folder).filePath(RecorderCaptionService::audioFileName);
        startExport();
    }

    void startExport()
    {
        auto exported = RecorderCaptionCompletion<bool>::make();
        auto stop = std::make_shared<std::atomic<bool>>(false);
        m_exportAction = m_token->add([stop](std::exception_ptr) { stop->store(true); });
        // The reader is captured by reference, so it must outlive the thread; the Run joins the
        // thread before it goes. Token, asset and flag are shared.
        m_exportThread = std::thread([exported, stop, token = m_token, &reader = m_reader, asset = m_asset,
                                         path = m_audioPath] {
            // An exception leaving a std::thread ends the program, so none may get past here;
            // whatever was thrown is replaced by the answer below.
            try {
                if (RecorderCaptionAudio::write(reader, *asset, path, *stop))
                    return exported->finish(true);
            } catch (...) {
            }
            // Stopped by the run's failure, which then is the answer;
            // otherwise the sound could not be read or written.
            if (auto failure = token->failure())
                return exported->finish(failure);
            exported->finish(captionError(RecorderCaptionError::decodeFailed));
        });
        exported->value(m_token, this,
            [this](RecorderCaptionCompletion<bool>::Result result) { afterExport(std::move(result)); });
    }

    void afterExport(RecorderCaptionCompletion<bool>::Result result)
    {
        m_exportAction = TaskCancellation::Registration();
        // After a cancellation the answer comes from the token while the thread may still be
        // writing, so the join waits until it has noticed its flag.
        if (m_exportThread.joinable())
            m_exportThread.join();
        if (auto* error = std::get_if<std::exception_ptr>(&result))
            return end({}, *error);
        const QByteArray encoded = QFile::encodeName(m_audioPath);
        struct stat info {};
        if (::stat(encoded.constData(), &info) != 0)
            return end({}, std::make_exception_ptr(std::system_error(errno, std::generic_category(), encoded.toStdString())));
        if (info.st_size <= 0 || info.st_size > RecorderCaptionService::largestAudioFile)
            return end({}, captionError(RecorderCaptionError::bufferLimit));
        startRecognition();
    }

    void startRecognition()
    {
        auto recognized = RecorderCaptionCompletion<Captions>::make();
        const double duration = m_duration;
        m_task = m_recognizer.recognitionTask(m_audioPath, m_locale,
            [recognized, duration](const SpeechRecognitionResult& result) {
                // Partial results without an error match neither branch and leave the completion
                // waiting; a final result with words wins over an error text beside it.
                if (result.words && result.isFinal) {
                    std::vector<RecorderCaptionService::CaptionWord> words;
                    words.reserve(result.words->size());
                    for (const SpeechWord& w : *result.words)
                        words.push_back({w.text, w.start, w.duration});
                    recognized->finish(RecorderCaptionService::group(words, duration));
                } else if (!result.error.isEmpty()) {
                    recognized->finish(captionError(RecorderCaptionError::recognitionFailed));
                }
            });
        std::shared_ptr<SpeechRecognitionTask> task = m_task;
        m_taskAction = m_token->add([task](std::exception_ptr) { task->cancel(); });
        recognized->value(m_token, this, [this](RecorderCaptionCompletion<Captions>::Result result) {
            m_taskAction = TaskCancellation::Registration();
            m_task->cancel();
            if (auto* error = std::get_if<std::exception_ptr>(&result))
                return end({}, *error);
            Captions captions = std::get<Captions>(std::move(result));
            if (captions.empty())
                return end({}, captionError(RecorderCaptionError::noSpeech));
            try {
                RecorderCaptionValidation::validate(captions);
            } catch (...) {
                return end({}, std::current_exception());
            }
            end(std::move(captions), nullptr);
        });
    }

    // Runs from end() and again from the destructor, so each step must tolerate a repeat. The
    // order matters: the export thread writes into the folder and has to be joined before the
    // folder is removed.
    void cleanUp()
    {
        if (m_watchdog)
            m_watchdog->cancel();
        if (m_task)
            m_task->cancel();
        if (m_exportThread.joinable())
            m_exportThread.join();
        // Whatever the outcome, nothing of the run stays behind; a folder
        // that will not go is left to the system's own clean-up.
        if (!m_folder.isEmpty())
            QDir(m_folder).removeRecursively();
        m_folder.clear();
    }

    // Clean-up comes first, so the run's work has stopped when `done` is called. Taking m_done out
    // keeps a second call silent, and no member is touched once `done` has begun, as it may drop
    // the Run.
    void end(Captions captions, std::exception_ptr error)
    {
        cleanUp();
        if (auto done = std::exchange(m_done, nullptr))
            done(std::move(captions), error);
    }

    // The reader and the recogniser are not owned and must outlive the Run.
    MediaAssetReader& m_reader;
    SpeechRecognizer& m_recognizer;
    QString m_usageDescription;
    QString m_temporaryDirectory;
    std::function<double(double)> m_timeoutFor;
    std::shared_ptr<const MediaAsset> m_asset;
    QString m_locale;
    RecorderCaptionService::Completion m_done;

    double m_duration = 0;
    std::shared_ptr<RecorderCaptionCancellation> m_token;
    std::unique_ptr<RecorderCaptionCancellation::Watchdog> m_watchdog;
    QString m_folder;
    QString m_audioPath;
    // Declared after the token they point into, so they go first.
    TaskCancellation::Registration m_exportAction;
    std::thread m_exportThread;
    std::shared_ptr<SpeechRecognitionTask> m_task;
    TaskCancellation::Registration m_taskAction;
};

} // namespace

RecorderCaptionService::RecorderCaptionService(MediaAssetReader& reader, SpeechRecognizer& recognizer,
                                               QString usageDescription, QString temporaryDirectory,
                                               std::function<double(double duration)> timeoutFor)
    : m_reader(reader)
    , m_recognizer(recognizer)
    , m_usageDescription(std::move(usageDescription))
    , m_temporaryDirectory(std::move(temporaryDirectory))
    , m_timeoutFor(timeoutFor ? std::move(timeoutFor) : std::function<double(double)>(&RecorderCaptionService::timeout))
{
}

// The answer owns the run: dropping it stops the work without a call to `done`.
std::unique_ptr<RecorderCaptionService::Generation> RecorderCaptionService::generate(
    std::shared_ptr<const MediaAsset> asset, const QString& localeIdentifier, Completion done)
{
    auto run = std::make_unique<Run>(m_reader, m_recognizer, m_usageDescription, m_temporaryDirectory, m_timeoutFor,
        std::move(asset), localeIdentifier, std::move(done));
    run->start();
    return run;
}

double RecorderCaptionService::timeout(double duration)
{
    // 10 s gives 30, 90 s gives 90 and 600 s gives 180.
    return std::min(std::max(duration, 30.0), 180.0);
}

// Builds captions word by word, closing one at a sentence end or when the next word would break a
// limit. "Hello" at 0.0 for 0.4 s and "there." at 0.5 for 0.4 s make one caption from 0.0 to 0.9,
// closed by the full stop; "Next" at 1.2 for 0.05 s opens another, which lasts to 1.35 because of
// the shortest word length.
std::vector<RecorderCaption> RecorderCaptionService::group(const std::vector<CaptionWord>& words, double duration)
{
    std::vector<RecorderCaption> captions;
    QString text;
    qsizetype textCharacters = 0;
    double captionStart = 0;
    double runningEnd = 0;
    const auto close = [&] {
        // Once mostCaptions are stored nothing more is added, and the words still to come are left
        // out of the answer.
        if (runningEnd > captionStart && captions.size() < size_t(mostCaptions)) {
            captions.push_back(RecorderCaption{QUuid::createUuid(), captionStart, std::min(runningEnd, duration), text});
            text.clear();
            textCharacters = 0;
        }
    };
    for (const CaptionWord& word : words) {
        if (!(std::isfinite(word.start) && word.start >= 0 && std::isfinite(word.duration) && word.start < duration
                && !word.text.isEmpty()))
            continue;
        const qsizetype wordCharacters = RecorderCaptionValidation::characterCount(word.text);
        // Tested before the word is added, so the word that would break a limit opens the next
        // caption. In a caption that starts at 2.0 s, a word at 5.6 s is 3.6 s in and closes it;
        // one at 5.5 s does not.
        if (!text.isEmpty()
            && (textCharacters + wordCharacters > kLongestCaption || word.start - captionStart > kLongestSpan
                || word.start - runningEnd > kLongestPause))
            close();
        if (text.isEmpty())
            captionStart = word.start;
        else
            text += QLatin1Char(' ');
        text += word.text;
        textCharacters = RecorderCaptionValidation::characterCount(text);
        // The end does not move back when words overlap, and it stops at the recording's end: a
        // word at 9.95 s of a 10 s recording would last to 10.1 and is cut to 10.
        runningEnd = std::min(std::max(word.start + std::max(word.duration, kShortestWord), runningEnd), duration);
        if (endsSentence(word.text))
            close();
    }
    if (!text.isEmpty())
        close();
    return captions;
}

} // namespace pierlane
