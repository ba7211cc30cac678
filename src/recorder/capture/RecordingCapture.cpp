/*
 * Builds, runs and ends one screen take. prepare() turns a chosen source into a stream
 * configuration and a writer, then a stream, and starts the microphone; start() lets frames and
 * the computer's sound flow; finish() or the destructor stops the inputs and closes the writer.
 * The stream and sound handlers hold shared copies of what they need rather than the capture
 * itself. EncodingCaptureWriter turns their frames and buffers into media samples and passes them
 * to the RecordingWriter's queue, which is where the different threads meet. Pictures and sound
 * carry boot clock times, and so does the stop time.
 */
#include "recorder/capture/RecordingCapture.h"

#include "foundation/MonotonicClock.h"
#include "platform/MediaTime.h"
#include "recorder/capture/CaptureInputError.h"
#include "recorder/capture/RecordingError.h"
#include "recorder/capture/RecordingWriter.h"

#include <future>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace pierlane {

namespace {

constexpr int captureFramesPerSecond = 30;
constexpr int captureQueueDepth = 3;

ScreenShareableContent contentOf(const RecordingCapture::Services& services)
{
    // Filled in beforehand, so that a missing stream service, which never gets to set an error, is
    // reported as no display.
    ScreenCaptureError error{ScreenCaptureError::platformDomain, ScreenCaptureError::noDisplayCode};
    const std::optional<ScreenShareableContent> content =
        services.streams ? services.streams->shareableContent(&error) : std::nullopt;
    if (!content)
        throw ScreenCaptureException(error);
    return *content;
}

// The capture's writer over the recording writer: every sample goes to the
// writer's queue in arrival order.
class EncodingCaptureWriter : public RecordingCaptureWriter {
public:
    // Translates the capture's request into the recording writer's terms: one audio kind for each
    // sound asked for, the URL as a local path, and media times as plain seconds.
    EncodingCaptureWriter(MediaFileEncoder& encoder, const RecordingCaptureWriterRequest& request)
    {
        std::set<RecordingAudioKind> kinds;
        if (request.systemAudio)
            kinds.insert(RecordingAudioKind::system);
        if (request.microphone)
            kinds.insert(RecordingAudioKind::microphone);
        RecordingWriter::Callbacks callbacks;
        callbacks.progress = request.progress;
        callbacks.failure = request.failure;
        // Wrapped only when the request carries a function: a lambda around an empty one would
        // look set to the writer and throw std::bad_function_call at the first accepted frame.
        if (request.acceptedFrame)
            callbacks.acceptedFrame = [accepted = request.acceptedFrame](MediaTime presentationTime) {
                accepted(presentationTime.seconds());
            };
        callbacks.notice = request.notice;
        m_writer = std::make_unique<RecordingWriter>(encoder, request.url.toLocalFile(), request.size.width,
                                                     request.size.height, kinds, std::move(callbacks));
    }

    void consume(const ScreenFrame& frame) override
    {
        MediaVideoSample sample;
        sample.status = frame.status == ScreenFrame::Status::idle ? MediaFrameStatus::idle : MediaFrameStatus::complete;
        // The frame keeps the stream's buffer until the writer is done with
        // it: the queue holds at most what the stream lends.
        if (frame.status == ScreenFrame::Status::complete)
            sample.image = MediaVideoFrame::fromImage(frame.image);
        sample.presentationTime = MediaTime::fromNanoseconds(frame.bootTimeNanoseconds);
        // The queued job holds a bare pointer and does not keep the writer alive, so the writer
        // has to outlast the jobs on its queue.
        RecordingWriter* writer = m_writer.get();
        m_writer->runOnQueue([writer, sample = std::move(sample)] { writer->consume(sample); });
    }

    void consumeAudio(RecordingAudioKind kind, const MediaAudioBuffer& buffer, double time) override
    {
        // The buffer lives for this call only.
        auto data = std::make_shared<QByteArray>(static_cast<const char*>(buffer.data), buffer.byteCount());
        MediaAudioSample sample;
        // Copies the description of the buffer, whose data pointer still leads to the caller's
        // memory; the queued job replaces it before use.
        sample.buffer = buffer;
        sample.presentationTime = MediaTime::fromSeconds(time);
        sample.duration = buffer.duration();
        RecordingWriter* writer = m_writer.get();
        m_writer->runOnQueue([writer, kind, sample, data]() mutable {
            // Points the sample at the job's own copy of the bytes. The job shares ownership of
            // that copy, so it lasts until consumeAudio() has returned, and the lambda is mutable
            // to allow this change.
            sample.buffer.data = data->constData();
            writer->consumeAudio(sample, kind);
        });
    }

    void finish(bool discard, qint64 stoppedAtBootNanoseconds) override
    {
        // Turns the writer's callback into a blocking call. The callback refers to this local
        // promise, which is sound only because result.get() keeps the function from returning
        // before the promise is set.
        std::promise<std::exception_ptr> done;
        std::future<std::exception_ptr> result = done.get_future();
        m_writer->finish(discard, MediaTime::fromNanoseconds(stoppedAtBootNanoseconds),
                         [&done](std::exception_ptr error) { done.set_value(error); });
        // A null pointer means the writer finished without an error; any other is thrown again on
        // the caller's thread.
        if (const std::exception_ptr error = result.get())
            std::rethrow_exception(error);
    }

private:
    std::unique_ptr<RecordingWriter> m_writer;
};

} // namespace

RecordingCapture::WriterMaker RecordingCapture::encodingWriters(MediaFileEncoder& encoder)
{
    return [&encoder](const RecordingCaptureWriterRequest& request) -> std::unique_ptr<RecordingCaptureWriter> {
        return std::make_unique<EncodingCaptureWriter>(encoder, request);
    };
}

QList<RecordingSource> RecordingCapture::sources(const Services& services)
{
    return RecordingSource::list(contentOf(services), services.ownPid);
}

// Looks the source up again in a fresh listing, since a window or display may have gone after the
// user chose it. The checks that can refuse the take without side effects come first, then the
// writer, the stream and last the microphone, so sound is captured only once a stream exists for
// it.
std::unique_ptr<RecordingCapture> RecordingCapture::prepare(const Services& services, const RecordingSource& source,
                                                            bool cursor, const QUrl& url, const Options& options,
                                                            std::function<void(double)> progress,
                                                            std::function<void(const RecordingFailure&)> failure,
                                                            std::function<void(const ScreenFrame&)> frameObserver,
                                                            std::shared_ptr<RecordingMotionCaptureState> motionState,
                                                            std::function<void(const QString&)> notice)
{
    const ScreenShareableContent content = contentOf(services);

    ScreenStreamConfiguration configuration;
    configuration.id = source.kind.id;
    configuration.maximumFramesPerSecond = captureFramesPerSecond;
    configuration.queueDepth = captureQueueDepth;
    configuration.showsCursor = cursor;
    QRect contentRect;
    if (source.kind.type == RecordingSource::Kind::Type::window) {
        configuration.target = ScreenStreamConfiguration::Target::window;
        const auto window = std::find_if(content.windows.cbegin(), content.windows.cend(),
                                         [&](const ScreenContentWindow& w) { return w.id == source.kind.id; });
        // A window of no application, or of this one, is never recorded.
        if (window == content.windows.cend() || window->pid < 1 || window->pid == services.ownPid)
            throw RecordingException(RecordingError::targetGone());
        contentRect = window->frame;
    } else {
        configuration.target = ScreenStreamConfiguration::Target::display;
        const auto display = std::find_if(content.displays.cbegin(), content.displays.cend(),
                                          [&](const ScreenDisplay& d) { return d.id == source.kind.id; });
        if (display == content.displays.cend())
            throw RecordingException(RecordingError::targetGone());
        // Read for displays only: a window take has that one window as its target and sets no
        // exclusions.
        if (options.hideNotch) {
            // Without the means to paint over them, our windows would be
            // recorded: the take is refused instead.
            if (!services.streams->canExcludeWindows())
                throw RecordingException(RecordingError::privacyUnavailable());
            if (services.ownWindows)
                configuration.excludedWindows = services.ownWindows();
            // Windows this process opens during the take (menus, panels)
            // are left out too.
            configuration.excludedProcess = services.ownPid;
        }
        contentRect = display->frame;
    }

    // Points are pixels here: the scale is 1.
    const std::optional<RecordingCaptureSize> size =
        RecordingCaptureSize::fitted(double(contentRect.width()), double(contentRect.height()));
    // No usable size can be made from the target's rectangle, so the take is refused before a
    // writer exists.
    if (!size)
        throw RecordingException(RecordingError::invalidDimensions());
    configuration.size = QSize(size->width, size->height);

    // The constructor is private, which rules out std::make_unique. From here on a throw destroys
    // this capture while m_ended is still false, so its destructor discards whatever writer has
    // been made.
    std::unique_ptr<RecordingCapture> capture(new RecordingCapture);
    capture->m_configuration = configuration;
    capture->m_failure = std::move(failure);
    capture->m_preflight = services.preflight;
    // Without one of these options both members stay empty: observesFrames() is false, start()
    // skips the motion work for each frame, and the writer is not asked to report accepted frames.
    if (options.followMouse || options.autoZoom || options.recordsPointer) {
        capture->m_frameObserver = std::move(frameObserver);
        capture->m_motionState = std::move(motionState);
    }

    RecordingCaptureWriterRequest request;
    request.url = url;
    request.size = *size;
    request.systemAudio = options.systemAudio;
    request.microphone = options.microphone;
    request.progress = std::move(progress);
    request.notice = std::move(notice);
    if (capture->m_motionState) {
        // On the writer's queue, right after it wrote the frame: the frame
        // the stream deposited last is the one now in the video.
        request.acceptedFrame = [state = capture->m_motionState](double seconds) { state->frameAccepted(seconds); };
    }
    // Holds a copy of the failure function rather than a pointer to the capture, so a report from
    // another thread does not depend on the capture's lifetime.
    request.failure = [report = capture->m_failure](const QString& message) {
        if (report)
            report(RecordingFailure{message, false});
    };
    if (!services.makeWriter)
        throw RecordingException(RecordingError::save());
    capture->m_writer = services.makeWriter(request);
    // A maker that returns nothing is treated like a missing one; the code below and the handlers
    // use the writer without checking it.
    if (!capture->m_writer)
        throw RecordingException(RecordingError::save());

    // The error reported if createStream() returns nothing and leaves the error untouched.
    ScreenCaptureError error{ScreenCaptureError::platformDomain, ScreenCaptureError::grabFailedCode};
    capture->m_stream = services.streams->createStream(configuration, &error);
    if (!capture->m_stream) {
        // The writer made above goes with the capture, its file discarded.
        if (error.domain == ScreenCaptureError::platformDomain) {
            // Codes are compared only within the platform's own domain, as the same number from
            // another domain could mean something else. The two known cases become the errors the
            // checks above also throw; the rest pass on unchanged.
            if (error.code == ScreenCaptureError::targetGoneCode)
                throw RecordingException(RecordingError::targetGone());
            if (error.code == ScreenCaptureError::excludeUnavailableCode)
                throw RecordingException(RecordingError::privacyUnavailable());
        }
        throw ScreenCaptureException(error);
    }

    capture->m_sound = services.sound;
    // Stays false when there is no sound service, so start() can use m_sound without checking it.
    capture->m_systemAudio = options.systemAudio && services.sound;
    if (options.microphone && services.sound) {
        // Outside the stream: the take goes on without it when it cannot
        // start, and says so.
        auto microphone = std::make_unique<RecordingMicrophoneCapture>(
            *services.sound,
            services.microphones ? services.microphones
                                 : std::function<QList<RecordingMicrophoneCapture::Microphone>()>(
                                       [] { return QList<RecordingMicrophoneCapture::Microphone>(); }));
        // The handler shares ownership of the writer, and buffers can reach it from now on, before
        // start() has brought the first frame. The writer must therefore accept sound ahead of
        // pictures.
        std::shared_ptr<RecordingCaptureWriter> writer = capture->m_writer;
        std::optional<QString> reason;
        try {
            microphone->start(
                options.microphoneDeviceID, {},
                [writer](const MediaAudioBuffer& buffer, double time) {
                    writer->consumeAudio(RecordingAudioKind::microphone, buffer, time);
                });
        } catch (const RecordingException& exception) {
            // Only these two exception types count as a microphone that cannot start; any other
            // leaves prepare() and ends the take.
            reason = exception.error().errorDescription();
        } catch (const CaptureInputError& exception) {
            reason = exception.description();
        }
        if (reason) {
            capture->m_degradedMessage = QStringLiteral("Microphone unavailable (") + *reason
                + QStringLiteral("). Screen recording continued without microphone audio.");
        } else {
            // The microphone works, but may not be the one chosen; the notice then says so, and is
            // none otherwise. Only a started microphone is kept, for stopInputs() to stop.
            capture->m_degradedMessage = microphone->replacementNotice();
            capture->m_microphone = std::move(microphone);
        }
    }
    return capture;
}

// Has three outcomes: nothing for a frame without a picture, times alone when the rectangles or
// scale cannot be used, and times with geometry. The middle one still lets the sampler know that a
// frame came at that moment.
std::optional<RecordingMotionFrame> RecordingCapture::motionFrame(const ScreenFrame& frame)
{
    if (frame.status != ScreenFrame::Status::complete || frame.image.isNull())
        return std::nullopt;
    RecordingMotionFrame motion;
    // Exactly as the writer stamps the frame, so that its acceptance finds
    // this record again.
    motion.sourceTime = MediaTime::fromNanoseconds(frame.bootTimeNanoseconds).seconds();
    // Taken and shown at once: the grab is the screen as it was then.
    motion.hostTime = motion.sourceTime;
    const QRectF screen(frame.screenRect);
    const double width = frame.image.width();
    const double height = frame.image.height();
    // Also guards the divisions below, which need a width and height of at least 1.
    if (!RecordingMotionGeometry::valid(screen) || !RecordingMotionGeometry::valid(frame.contentRect)
        || !std::isfinite(frame.scaleFactor) || frame.scaleFactor <= 0 || width < 1 || height < 1)
        return motion;
    // The content rectangle is in frame pixels already.
    const QRectF content(frame.contentRect.x() / width, frame.contentRect.y() / height,
                         frame.contentRect.width() / width, frame.contentRect.height() / height);
    // The content rectangle is now a share of the picture: 960 pixels wide at x 480 in a 1920
    // pixel frame gives left 0.25 and right 0.75. The slack lets the right and bottom edges
    // overrun by a thousandth: an edge at 1921 gives about 1.0005 and passes, one at 1922 gives
    // about 1.00104 and the geometry is left out. Left and top get no slack.
    constexpr double slack = 1.001;
    if (content.left() < 0 || content.top() < 0 || content.right() > slack || content.bottom() > slack)
        return motion;
    motion.geometry = RecordingMotionGeometry{screen, content};
    return motion;
}

// Takes the same steps as finish(true), but lets no writer error out, since an exception leaving a
// destructor ends the program. It also cleans up after a prepare() that threw halfway, hence the
// check for a writer.
RecordingCapture::~RecordingCapture()
{
    if (m_ended)
        return;
    m_ended = true;
    if (m_motionState)
        m_motionState->cancel();
    stopInputs();
    if (m_writer) {
        try {
            m_writer->finish(true, bootClockNanoseconds());
        } catch (...) {
            // Released without a finish: nothing is left to tell.
        }
    }
}

// Opens the stream first and the computer's sound second. When it throws, m_ended is still false,
// so a later finish() or the destructor still stops the microphone and closes the writer.
void RecordingCapture::start()
{
    // The writer is shared with the handlers, which run on the stream's
    // thread until stop() returns.
    std::shared_ptr<RecordingCaptureWriter> writer = m_writer;
    const auto observer = m_frameObserver;
    const auto state = m_motionState;
    const auto failure = m_failure;
    const auto preflight = m_preflight;
    ScreenCaptureError error{ScreenCaptureError::platformDomain, ScreenCaptureError::grabFailedCode};
    const bool started = m_stream->start(
        [writer, observer, state](const ScreenFrame& frame) {
            // An idle frame shows what the last picture showed: the
            // geometry in force stays.
            if (state && frame.status != ScreenFrame::Status::idle)
                state->willConsume(motionFrame(frame));
            if (observer)
                observer(frame);
            // Comes last, so the frame's geometry is already deposited when the writer's queue
            // reports the frame as accepted.
            writer->consume(frame);
        },
        [failure, preflight](const ScreenCaptureError& stopped) {
            // The permission is asked for when the stream stops, not when it starts, so one
            // withdrawn during the take is seen. Without a preflight function it counts as given.
            if (failure)
                failure(RecordingFailure::classify(stopped, preflight ? preflight() : true));
        },
        &error);
    if (!started)
        throw ScreenCaptureException(error);
    if (m_systemAudio) {
        QString reason;
        m_systemSound = m_sound->open(
            SoundInput::defaultOutputMonitor, {48000, 2}, QStringLiteral("PierLane screen recording"),
            [writer](const MediaAudioBuffer& buffer, double time) {
                writer->consumeAudio(RecordingAudioKind::system, buffer, time);
            },
            &reason);
        if (!m_systemSound) {
            // Unlike a missing microphone, missing computer sound fails the start. The stream is
            // already delivering frames and has to be stopped before the error goes out.
            m_stream->stop();
            throw std::runtime_error(reason.toStdString());
        }
    }
}

// Each input may be absent, as in a take without sound or one whose preparation failed. Call it
// before finishing the writer, so that no handler hands over more samples afterwards.
void RecordingCapture::stopInputs()
{
    if (m_microphone)
        m_microphone->stop();
    if (m_systemSound)
        m_systemSound->stop();
    if (m_stream)
        m_stream->stop();
}

void RecordingCapture::finish(bool discard)
{
    if (m_ended)
        return;
    // Set before anything can throw: if the writer's finish fails, neither a second call nor the
    // destructor finishes it again.
    m_ended = true;
    // The observer's state is the sampler's business: after stop() no frame
    // reaches it any more.
    if (m_motionState)
        m_motionState->cancel();
    // Read before the inputs are stopped, so the time spent waiting for them is not added to the
    // take. If stopping takes 0.2 seconds, the writer is still given the moment before that wait
    // as the end.
    const qint64 stoppedAt = bootClockNanoseconds();
    stopInputs();
    m_writer->finish(discard, stoppedAt);
}

} // namespace pierlane
