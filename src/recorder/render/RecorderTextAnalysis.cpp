/*
 * Samples a local video at evenly spread times, reads the text in each sampled frame and gathers a
 * short list of distinct lines with their times and bounds. The scan runs on the calling thread:
 * sample times are chosen, a frame is fetched for each, its lines are recognized, and new ones are
 * merged into the result. One shared cancellation handle ties this to the time limit, the caller's
 * task, the frame generator and the current request. Stops surface as exceptions at the checks
 * between steps, and a guard object then takes everything down in a fixed order.
 */
#include "recorder/render/RecorderTextAnalysis.h"

#include "recorder/capture/RecordingFailure.h"
#include "recorder/render/RecorderTextAnalysisCancellation.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace pierlane {

namespace {

// In seconds. Up to 51 s of video the samples lie at most 3 s apart; beyond that the cap of 18
// holds and the gaps widen, to about 16.7 s for a full window.
constexpr double scannedWindow = 300;
constexpr double secondsPerSample = 3;
constexpr int maximumSamples = 18;
constexpr int frameSide = 640;
constexpr double frameTolerance = 0.25;
constexpr double minimumTextHeight = 0.025;
constexpr int observationsPerFrame = 32;
constexpr double minimumConfidence = 0.45;
constexpr int textLength = 160;
constexpr int candidatesPerFrame = 3;
constexpr int momentsPerScan = 12;
constexpr std::chrono::seconds wallClockLimit{12};

// A recognition that ended without lines: the frame is skipped unless the
// scan itself was stopped.
struct RecognitionFailed {};

// Runs `expire` on its own thread unless destroyed first. The destructor joins, so once it returns
// `expire` has either finished or will never run. `expire` must not destroy the timer, as a thread
// cannot join itself.
class SteadyClockTimer : public RecorderTextAnalysis::LimitTimer {
public:
    SteadyClockTimer(std::chrono::milliseconds limit, std::function<void()> expire)
        : m_thread([this, limit, expire = std::move(expire)] {
            std::unique_lock lock(m_mutex);
            // The predicate makes spurious wake-ups go on waiting and notices a stop set before
            // the wait began. True means stopped, false that the limit passed.
            if (m_changed.wait_for(lock, limit, [this] { return m_stopped; }))
                return;
            // Released before the callback, so that the destructor can set its flag meanwhile and
            // wait in the join rather than on the mutex.
            lock.unlock();
            expire();
        })
    {
    }

    ~SteadyClockTimer() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopped = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stopped = false;
    // Last, so that it starts once the fields above exist.
    std::thread m_thread;
};

// The first `count` characters (grapheme clusters) of `text`.
QString firstCharacters(const QString& text, int count)
{
    // A cluster takes at least one UTF-16 unit, so a text with no more units than `count` cannot
    // have too many clusters.
    if (text.size() <= count)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int characters = 0;
    while (characters < count && finder.toNextBoundary() != -1)
        ++characters;
    return characters < count ? text : text.left(finder.position());
}

// Runs of white space made single spaces, none at either end.
QString cleaned(const QString& text)
{
    QStringList pieces;
    QString piece;
    for (const QChar c : text) {
        if (c.isSpace()) {
            if (!piece.isEmpty())
                pieces.append(std::exchange(piece, QString()));
        } else {
            piece.append(c);
        }
    }
    if (!piece.isEmpty())
        pieces.append(piece);
    return firstCharacters(pieces.join(QLatin1Char(' ')), textLength);
}

// The caller's cancellation first, then the scan's own stop.
void checkState(const TaskCancellation* task, const RecorderTextAnalysisCancellation& handle)
{
    if (task && task->isCancelled())
        throw RecordingCancelledException();
    handle.check();
}

} // namespace

RecorderTextAnalysis::StartLimitTimer RecorderTextAnalysis::steadyClockTimer()
{
    return [](std::chrono::milliseconds limit, std::function<void()> expire) -> std::unique_ptr<LimitTimer> {
        return std::make_unique<SteadyClockTimer>(limit, std::move(expire));
    };
}

RecorderTextAnalysis::RecorderTextAnalysis(RecorderTextFrameSource frames, TextRecognizer& recognizer,
                                           StartLimitTimer startTimer)
    : m_frames(std::move(frames))
    , m_recognizer(recognizer)
    , m_startTimer(std::move(startTimer))
{
}

QList<double> RecorderTextAnalysis::sampleTimes(double duration)
{
    // NaN, infinite, zero and negative durations give no times, which ends the scan with an empty
    // result.
    if (!std::isfinite(duration) || duration <= 0)
        return {};
    const double window = std::min(duration, scannedWindow);
    const int count = int(std::clamp(std::ceil(window / secondsPerSample), 1.0, double(maximumSamples)));
    QList<double> times;
    times.reserve(count);
    // Each sample sits in the middle of an equal slice, away from the very start and end. For 10
    // s, ceil(10 / 3) gives 4 slices of 2.5 s, sampled at 1.25, 3.75, 6.25 and 8.75.
    for (int j = 0; j < count; ++j)
        times.append((j + 0.5) * window / count);
    return times;
}

QList<RecorderTextMoment> RecorderTextAnalysis::analyze(const QUrl& url, double duration, TaskCancellation* task) const
{
    if (task && task->isCancelled())
        throw RecordingCancelledException();
    const QList<double> times = sampleTimes(duration);
    if (!url.isLocalFile() || times.isEmpty())
        return {};

    // Shared with the two callbacks below, which each hold a copy and so keep it alive for as long
    // as they exist.
    const auto handle = std::make_shared<RecorderTextAnalysisCancellation>();
    std::unique_ptr<LimitTimer> timer = m_startTimer(wallClockLimit, [handle] { handle->cancel(true); });
    TaskCancellation::Registration registration;
    if (task)
        registration = task->onCancel([handle] { handle->cancel(false); });
    // However the scan ends, nothing of it outlives the call: the handler
    // goes first, then the timer, then whatever is still pending.
    struct End {
        TaskCancellation::Registration& registration;
        std::unique_ptr<LimitTimer>& timer;
        RecorderTextAnalysisCancellation& handle;
        ~End()
        {
            registration = {};
            timer.reset();
            handle.cancel(false);
        }
    } end{registration, timer, *handle};

    // Asked again now that the handler is registered, to catch a cancellation that arrived since
    // the first check.
    if (task && task->isCancelled())
        throw RecordingCancelledException();
    const RecorderTextFrameSettings settings{frameSide, frameSide, true, frameTolerance, frameTolerance};
    std::shared_ptr<RecorderTextFrameGenerator> generator = m_frames(url.toLocalFile(), settings);
    // A source that breaks its word and gives nothing gives no frames.
    if (!generator) {
        checkState(task, *handle);
        return {};
    }
    handle->install(generator);

    const double lastTime = std::min(duration, scannedWindow);
    QList<RecorderTextMoment> moments;
    for (const double time : times) {
        checkState(task, *handle);
        const RecorderTextFrame frame = generator->frame(time);
        // Before the status is looked at, so that a frame lost to a stop ends the scan instead of
        // being skipped as a bad one.
        checkState(task, *handle);
        if (frame.status == RecorderTextFrame::Status::cancelled)
            throw RecordingCancelledException();
        if (frame.status != RecorderTextFrame::Status::delivered || frame.image.isNull())
            continue;
        // The time the frame really has goes into the moments, not the one asked for, so it must
        // itself lie within the scanned window.
        if (frame.image.width() > frameSide || frame.image.height() > frameSide || !std::isfinite(frame.actualTime)
            || frame.actualTime < 0 || frame.actualTime > lastTime)
            continue;
        QList<RecorderTextMoment> found;
        try {
            found = recognize(frame.image, frame.actualTime, *handle, task);
        } catch (const RecognitionFailed&) {
            // A stop can also make recognition fail; this rethrows it as a stop, and otherwise the
            // scan goes on with the next frame.
            checkState(task, *handle);
            continue;
        }
        appendUnique(found, moments);
        if (moments.size() >= momentsPerScan)
            break;
    }
    checkState(task, *handle);
    return moments;
}

// The request is installed before it runs, so that a cancellation from another thread can reach it
// during `perform`. Once that returns, failure, a stop and success each clear it before leaving.
QList<RecorderTextMoment> RecorderTextAnalysis::recognize(const QImage& image, double time,
                                                          RecorderTextAnalysisCancellation& handle,
                                                          TaskCancellation* task) const
{
    TextRecognitionOptions options;
    options.recognitionLevel = TextRecognitionLevel::fast;
    options.usesLanguageCorrection = false;
    options.minimumTextHeight = minimumTextHeight;
    std::shared_ptr<TextRecognitionRequest> request = m_recognizer.createRequest(options);
    handle.install(request);

    const TextRecognitionResult result = request->perform(image);
    if (result.status != TextRecognitionResult::Status::succeeded) {
        handle.clearRequest();
        throw RecognitionFailed{};
    }
    try {
        checkState(task, handle);
    } catch (...) {
        handle.clearRequest();
        throw;
    }
    QList<RecorderTextMoment> found;
    // The limit counts observations before the confidence test, so weak lines use up places among
    // the 32.
    const qsizetype used = std::min<qsizetype>(result.observations.size(), observationsPerFrame);
    for (qsizetype i = 0; i < used; ++i) {
        const TextObservation& line = result.observations.at(i);
        if (line.confidence >= minimumConfidence)
            found.append({QUuid::createUuid(), time, firstCharacters(line.text, textLength), line.boundingBox});
    }
    handle.clearRequest();
    return found;
}

// Merges one frame's lines into the result. The limit of three applies before filtering: if the
// first of five lines is already known, at most two are added and the last two are never looked
// at.
void RecorderTextAnalysis::appendUnique(const QList<RecorderTextMoment>& found, QList<RecorderTextMoment>& moments)
{
    const qsizetype considered = std::min<qsizetype>(found.size(), candidatesPerFrame);
    for (qsizetype i = 0; i < considered; ++i) {
        const RecorderTextMoment& candidate = found.at(i);
        if (moments.size() >= momentsPerScan)
            continue;
        const QString text = cleaned(candidate.text);
        if (text.isEmpty())
            continue;
        if (!std::isfinite(candidate.time) || candidate.time < 0)
            continue;
        // Both sides are cleaned, so "Save  File" matches an earlier "save file", whose time and
        // bounds stay. Whole texts are compared: "Save" would still be added.
        const bool seen = std::any_of(moments.cbegin(), moments.cend(), [&](const RecorderTextMoment& moment) {
            return QString::compare(moment.text, text, Qt::CaseInsensitive) == 0;
        });
        if (seen)
            continue;
        moments.append({candidate.id, candidate.time, text, candidate.normalizedBounds});
    }
}

} // namespace pierlane
