#pragma once

// The editing model's test bench: a VideoEditModel over the in-memory media
// backends, with panels that answer as the test scripts and a private
// folder for every file the model touches.
//
// Takes are synthetic movies of MemoryMediaAssetReader (every picture codes
// its frame number, the sound is a sine tone) declared at paths inside the
// bench's temporary folder; each also gets a small placeholder file on disk
// at that path, so that checks for a file's existence (the webcam
// companion, a project's media) see it, and its pointer-motion sidecar is a
// real JSON file beside it.
//
// Use it as a second base of a test class:
//
//     class MyTest : public testing::Test, protected test::VideoEditModelFixture {};
//
//     const QUrl take = addTake(QStringLiteral("take.mp4"), Take().lasting(6));
//     ASSERT_TRUE(loadTake(take));
//     model().seek(2, false);
//
// Backends of a test's own (services().reader = &ffmpeg) must outlive the
// model: release it in TearDown() with releaseModel() and
// pool().waitForDone().
//
// The model runs its background work on the bench's own thread pool, so
// waitUntilIdle() knows when nothing is left running. Everything lives on
// the test's thread, which must be the application's main thread.

#include "platform/MediaTime.h"
#include "platform/memory/MemoryAudioOutput.h"
#include "platform/memory/MemoryMediaAssetReader.h"
#include "platform/memory/MemoryMediaAudioTimeStretch.h"
#include "recorder/capture/RecordingMotionTrack.h"
#include "recorder/editing/VideoEditModel.h"
#include "recorder/editing/VideoEditPanels.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTransform>

#include <atomic>
#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pierlane::test {

// The editor's panels and questions, answered as the test scripts them: each
// request takes the next scripted answer of its kind (none scripted: it is
// cancelled), and answers later on the main thread, as the window's dialogs
// do. A request may be held open instead, until the test answers it with
// answerHeld() or the model cancels it.
class ScriptedVideoEditPanels : public VideoEditPanels {
public:
    enum class Kind { save, open, question };
    struct Request {
        Kind kind = Kind::save;
        FileRequest file;  // save and open panels
        Question question; // questions
    };

    // The next save or open panel answers `chosen` (none: cancelled).
    void answerNextSave(std::optional<QUrl> chosen) { m_saves.push_back(std::move(chosen)); }
    void answerNextOpen(std::optional<QUrl> chosen) { m_opens.push_back(std::move(chosen)); }
    // The next question answers the button at `index` (none: dismissed).
    void answerNextQuestion(std::optional<int> index) { m_questions.push_back(index); }
    // The next request of any kind stays open until answerHeld() or cancel().
    void holdNext() { m_holdNext = true; }
    bool isHolding() const { return bool(m_held); }
    // Answers the held file panel (with a URL or none) or question (with a
    // button index or none).
    void answerHeld(std::optional<QUrl> chosen)
    {
        if (auto held = std::exchange(m_heldFile, {}); held) {
            m_held.reset();
            later([held, chosen] { held(chosen); });
        }
    }
    void answerHeldQuestion(std::optional<int> index)
    {
        if (auto held = std::exchange(m_heldQuestion, {}); held) {
            m_held.reset();
            later([held, index] { held(index); });
        }
    }

    // Every request so far, in order.
    const std::vector<Request>& requests() const { return m_requests; }
    int cancelCount() const { return m_cancels; }

    void chooseSaveFile(const FileRequest& request, FileAnswer answer) override
    {
        fileRequest(Kind::save, request, std::move(answer), m_saves);
    }
    void chooseOpenFile(const FileRequest& request, FileAnswer answer) override
    {
        fileRequest(Kind::open, request, std::move(answer), m_opens);
    }
    void ask(const Question& question, QuestionAnswer answer) override
    {
        m_requests.push_back({Kind::question, {}, question});
        if (std::exchange(m_holdNext, false)) {
            m_held = Kind::question;
            m_heldQuestion = std::move(answer);
            return;
        }
        std::optional<int> index;
        if (!m_questions.empty()) {
            index = m_questions.front();
            m_questions.pop_front();
        }
        later([answer = std::move(answer), index] { answer(index); });
    }
    void cancel() override
    {
        ++m_cancels;
        answerHeld(std::nullopt);
    }

private:
    void fileRequest(Kind kind, const FileRequest& request, FileAnswer answer,
                     std::deque<std::optional<QUrl>>& scripted)
    {
        m_requests.push_back({kind, request, {}});
        if (std::exchange(m_holdNext, false)) {
            m_held = kind;
            m_heldFile = std::move(answer);
            return;
        }
        std::optional<QUrl> chosen;
        if (!scripted.empty()) {
            chosen = scripted.front();
            scripted.pop_front();
        }
        later([answer = std::move(answer), chosen] { answer(chosen); });
    }
    // After the caller returns, on this thread; never once the panels are
    // gone.
    void later(std::function<void()> call)
    {
        QMetaObject::invokeMethod(&m_context, std::move(call), Qt::QueuedConnection);
    }

    QObject m_context;
    std::deque<std::optional<QUrl>> m_saves;
    std::deque<std::optional<QUrl>> m_opens;
    std::deque<std::optional<int>> m_questions;
    bool m_holdNext = false;
    std::optional<Kind> m_held;
    FileAnswer m_heldFile;
    QuestionAnswer m_heldQuestion;
    std::vector<Request> m_requests;
    int m_cancels = 0;
};

// A clock a test moves by hand, in nanoseconds, for the player and the
// audio output.
struct VideoEditTestClock {
    std::shared_ptr<std::atomic<qint64>> now = std::make_shared<std::atomic<qint64>>(1'000'000'000);
    std::function<qint64()> clock() const
    {
        return [now = now] { return now->load(); };
    }
    void advance(double seconds) { now->fetch_add(qint64(std::llround(seconds * 1e9))); }
};

// A synthetic movie for the bench.
struct VideoEditTake {
    double seconds = 6;
    QSize size{320, 180};
    // Pictures a second, one every 1/rate s from time zero.
    int framesPerSecond = 30;
    // The rate the file declares; 0: the one its pictures give.
    double declaredFrameRate = 0;
    QTransform preferredTransform;
    bool video = true;
    bool audio = true;
    // Pictures and sound from this many seconds on fail to decode.
    std::optional<double> damagedFrom;

    // Chained changes: Take().lasting(4).sized(640, 360).silent().
    VideoEditTake lasting(double value) const { return with([&](VideoEditTake& t) { t.seconds = value; }); }
    VideoEditTake sized(int width, int height) const
    {
        return with([&](VideoEditTake& t) { t.size = QSize(width, height); });
    }
    VideoEditTake atRate(int pictures, double declared = 0) const
    {
        return with([&](VideoEditTake& t) {
            t.framesPerSecond = pictures;
            t.declaredFrameRate = declared;
        });
    }
    VideoEditTake turned(const QTransform& transform) const
    {
        return with([&](VideoEditTake& t) { t.preferredTransform = transform; });
    }
    VideoEditTake silent() const { return with([](VideoEditTake& t) { t.audio = false; }); }
    VideoEditTake withoutVideo() const { return with([](VideoEditTake& t) { t.video = false; }); }
    VideoEditTake damagedAfter(double value) const { return with([&](VideoEditTake& t) { t.damagedFrom = value; }); }

private:
    template <class Change>
    VideoEditTake with(Change change) const
    {
        VideoEditTake copy = *this;
        change(copy);
        return copy;
    }
};

class VideoEditModelFixture {
public:
    using Take = VideoEditTake;

    VideoEditModelFixture()
    {
        m_pool.setMaxThreadCount(4);
    }
    virtual ~VideoEditModelFixture()
    {
        // The model's work captures the backends: it goes first, and the
        // pool's last work finishes before the backends do.
        m_model.reset();
        m_pool.waitForDone();
    }

    VideoEditModelFixture(const VideoEditModelFixture&) = delete;
    VideoEditModelFixture& operator=(const VideoEditModelFixture&) = delete;

    // ---- files ------------------------------------------------------------

    // The bench's private folder (removed with the bench).
    QString folder() const { return m_folder.path(); }
    QString pathOf(const QString& name) const { return QDir(m_folder.path()).filePath(name); }
    QUrl urlOf(const QString& name) const { return QUrl::fromLocalFile(pathOf(name)); }

    static MemoryMediaAssetReader::File fileOf(const Take& take)
    {
        MemoryMediaAssetReader::File file;
        file.duration = secondsTime(take.seconds);
        if (take.video) {
            MemoryMediaAssetReader::Video video;
            video.size = take.size;
            video.frameDuration = MediaTime::fromRational(1, take.framesPerSecond);
            video.preferredTransform = take.preferredTransform;
            video.nominalFrameRate = take.declaredFrameRate;
            file.video = video;
        }
        if (take.audio)
            file.audio = MemoryMediaAssetReader::Audio{};
        if (take.damagedFrom)
            file.damagedFrom = secondsTime(*take.damagedFrom);
        return file;
    }

    // Declares a movie named `name` in the bench's folder (a placeholder
    // file on disk, the movie in the reader) and returns its URL.
    QUrl addTake(const QString& name, const Take& take = {})
    {
        const QString path = pathOf(name);
        writePlaceholder(path);
        m_reader.addFile(path, fileOf(take));
        return QUrl::fromLocalFile(path);
    }
    // A file that exists but is not media.
    QUrl addUnreadable(const QString& name)
    {
        const QString path = pathOf(name);
        writePlaceholder(path);
        m_reader.addUnreadable(path);
        return QUrl::fromLocalFile(path);
    }
    // The webcam companion beside `take` ("<name>-webcam.mp4"), a movie too.
    QUrl addWebcam(const QUrl& take, const Take& webcam = Take().sized(160, 120).silent())
    {
        const QFileInfo info(take.toLocalFile());
        return addTake(info.completeBaseName() + QStringLiteral("-webcam.mp4"), webcam);
    }
    // Writes `track` as the take's pointer-motion sidecar.
    void writeSidecar(const QUrl& take, const RecordingMotionTrack& track) { track.save(take); }
    // Writes raw bytes where the take's sidecar goes (a broken one, say).
    void writeSidecarBytes(const QUrl& take, const QByteArray& bytes)
    {
        QFile file(RecordingMotionTrack::sidecarPath(take.toLocalFile()));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
    }

    // A sidecar with a short camera path and, when asked, pointer samples.
    static RecordingMotionTrack sampleMotion(bool cursorHidden, bool withPointer)
    {
        RecordingMotionTrack track;
        track.samples = {{0, 0.5, 0.5, 1}, {1, 0.3, 0.6, 1.4}, {2, 0.7, 0.4, 1.2}};
        if (withPointer)
            track.pointerSamples = std::vector<RecorderCursorSample>{{0, 0.5, 0.5, true, false, false},
                                                                     {0.05, 0.52, 0.5, true, true, true}};
        track.sourceCursorHidden = cursorHidden;
        return track;
    }

    // ---- the model --------------------------------------------------------

    MemoryMediaAssetReader& reader() { return m_reader; }
    MemoryMediaAudioTimeStretch& timeStretch() { return m_timeStretch; }
    ScriptedVideoEditPanels& panels() { return m_panels; }
    QThreadPool& pool() { return m_pool; }

    // What the model is made with: the bench's reader, stretch, panels and
    // pool, a recovery copy inside the bench's folder, no sound output.
    // Change them before the first model() call.
    VideoEditModel::Services& services()
    {
        if (!m_servicesMade) {
            m_services.reader = &m_reader;
            m_services.timeStretch = &m_timeStretch;
            m_services.panels = &m_panels;
            m_services.pool = &m_pool;
            m_services.recoveryURL = urlOf(QStringLiteral("Recovery/project.pierlaneproject"));
            m_servicesMade = true;
        }
        return m_services;
    }
    // The model, made on first use.
    VideoEditModel& model()
    {
        if (!m_model)
            m_model = std::make_unique<VideoEditModel>(services());
        return *m_model;
    }
    // Throws the model away (its teardown runs now).
    void releaseModel() { m_model.reset(); }

    // ---- waiting ----------------------------------------------------------

    // Runs the event loop until `condition` holds or the time runs out;
    // the condition's last value.
    static bool waitFor(const std::function<bool()>& condition, int timeoutMs = 5000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!condition()) {
            if (deadline.hasExpired())
                return condition();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
        return true;
    }
    // Runs the event loop for `milliseconds`.
    static void spin(int milliseconds)
    {
        QDeadlineTimer deadline(milliseconds);
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
    }
    // Until nothing runs: no busy flag, no scan or caption run, no work on
    // the pool, and the events that work posted delivered. False when the
    // time ran out first.
    bool waitUntilIdle(int timeoutMs = 5000)
    {
        VideoEditModel& edited = model();
        const auto quiet = [&] {
            return !edited.isBusy() && !edited.analyzingText() && !edited.generatingCaptions()
                && m_pool.activeThreadCount() == 0;
        };
        QDeadlineTimer deadline(timeoutMs);
        // Twice quiet with the events in between delivered: a result posted
        // by the last worker may start the next step.
        int quietRounds = 0;
        while (quietRounds < 2) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            quietRounds = quiet() ? quietRounds + 1 : 0;
            if (quietRounds == 0)
                QThread::msleep(1);
        }
        return true;
    }
    // Loads `take` and waits for the load to end; true when it loaded.
    bool loadTake(const QUrl& take, int timeoutMs = 5000)
    {
        model().load(take);
        return waitUntilIdle(timeoutMs) && model().duration() > 0 && model().source() == take;
    }

    static MediaTime secondsTime(double seconds)
    {
        return MediaTime::fromRational(std::llround(seconds * MediaTime::renderTimescale),
                                       MediaTime::renderTimescale);
    }

private:
    static void writePlaceholder(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write("synthetic movie for the editing model's tests\n");
    }

    QTemporaryDir m_folder;
    MemoryMediaAssetReader m_reader;
    MemoryMediaAudioTimeStretch m_timeStretch;
    ScriptedVideoEditPanels m_panels;
    QThreadPool m_pool;
    VideoEditModel::Services m_services;
    bool m_servicesMade = false;
    std::unique_ptr<VideoEditModel> m_model;
};

} // namespace pierlane::test
