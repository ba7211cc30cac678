/*
 * Carries one frame request to a compositor and its outcome back to the waiting caller. Starting a
 * composition builds a request whose completion stores the outcome in a shared state and wakes the
 * waiter; the finish methods all funnel into one function that lets a single outcome through.
 * Waiting polls the stop callback between short sleeps and either abandons the wait or asks for
 * cancellation and keeps waiting. composeFrame() is the two steps in one call.
 */
#include "platform/MediaVideoCompositor.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace pierlane {

MediaVideoCompositionRequest::MediaVideoCompositionRequest(MediaTime compositionTime,
                                                           std::shared_ptr<const MediaVideoInstruction> instruction,
                                                           std::map<MediaTrackID, QImage> sourceFrames,
                                                           QSize renderSize, Completion completion)
    : m_compositionTime(compositionTime)
    , m_instruction(std::move(instruction))
    , m_sourceFrames(std::move(sourceFrames))
    , m_renderSize(renderSize)
    , m_completion(std::move(completion))
{
}

std::optional<QImage> MediaVideoCompositionRequest::sourceFrame(MediaTrackID trackID) const
{
    const auto it = m_sourceFrames.find(trackID);
    // A null picture counts as no picture, as in sourceTrackIDs(), so a caller never gets an image
    // it cannot read.
    if (it == m_sourceFrames.end() || it->second.isNull())
        return std::nullopt;
    return it->second;
}

std::vector<MediaTrackID> MediaVideoCompositionRequest::sourceTrackIDs() const
{
    std::vector<MediaTrackID> result;
    for (const auto& [trackID, image] : m_sourceFrames) {
        if (!image.isNull())
            result.push_back(trackID);
    }
    return result;
}

QImage MediaVideoCompositionRequest::newFrame() const
{
    if (m_renderSize.isEmpty())
        return {};
    QImage frame(m_renderSize, QImage::Format_RGB32);
    frame.fill(Qt::black);
    return frame;
}

void MediaVideoCompositionRequest::releaseSourceFrames()
{
    // The swap leaves the temporary holding the pictures, and it dies at the end of this
    // statement. QImage shares its pixels, so their memory is freed only once copies taken through
    // sourceFrame() are gone too.
    std::map<MediaTrackID, QImage>().swap(m_sourceFrames);
}

void MediaVideoCompositionRequest::finish(QImage composedFrame)
{
    complete({Outcome::Kind::frame, std::move(composedFrame), {}});
}

void MediaVideoCompositionRequest::finishCancelled()
{
    complete({Outcome::Kind::cancelled, {}, {}});
}

void MediaVideoCompositionRequest::finishWithError(QString error)
{
    complete({Outcome::Kind::error, {}, std::move(error)});
}

void MediaVideoCompositionRequest::complete(Outcome outcome)
{
    // The atomic exchange decides between finishes racing on different threads: one sees false and
    // goes on, the others drop their outcome.
    if (m_finished.exchange(true))
        return;
    if (m_completion)
        m_completion(std::move(outcome));
}

struct MediaPendingComposition::Wait {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<MediaVideoCompositionRequest::Outcome> outcome;
};

MediaPendingComposition MediaPendingComposition::start(MediaVideoCompositor& compositor, MediaTime time,
                                                       std::shared_ptr<const MediaVideoInstruction> instruction,
                                                       std::map<MediaTrackID, QImage> sourceFrames,
                                                       QSize renderSize)
{
    MediaPendingComposition pending;
    // A plain pointer that wait() uses to cancel, so the compositor must outlive the wait.
    pending.m_compositor = &compositor;
    // Shared with the completion, which may come after an abandoned wait.
    pending.m_wait = std::make_shared<Wait>();
    auto request = std::make_shared<MediaVideoCompositionRequest>(
        time, std::move(instruction), std::move(sourceFrames), renderSize,
        [wait = pending.m_wait](MediaVideoCompositionRequest::Outcome outcome) {
            {
                // The outcome is stored under the mutex the waiter checks it with, so the wake-up
                // cannot fall between its check and its sleep.
                std::lock_guard lock(wait->mutex);
                wait->outcome = std::move(outcome);
            }
            wait->done.notify_all();
        });
    // The request may even finish inside this call: the outcome is then already stored, and wait()
    // returns without sleeping.
    compositor.startRequest(std::move(request));
    return pending;
}

std::optional<MediaVideoCompositionRequest::Outcome> MediaPendingComposition::wait(
    const std::function<bool()>& stopped, MediaCompositionStop onStop)
{
    std::unique_lock lock(m_wait->mutex);
    bool askedToCancel = false;
    // False means 20 ms passed without an outcome. The mutex is held again in the loop body, so
    // `stopped` must not finish this request itself: the completion would lock the same mutex on
    // this thread.
    while (!m_wait->done.wait_for(lock, std::chrono::milliseconds(20), [&] { return m_wait->outcome.has_value(); })) {
        // Cancellation is asked for once. From then on only an outcome ends the loop, and it may
        // still be a frame or an error if the request was already being drawn.
        if (askedToCancel || !stopped())
            continue;
        if (onStop == MediaCompositionStop::abandon)
            return std::nullopt;
        askedToCancel = true;
        // A compositor may finish requests as cancelled inside the call below, on this thread, and
        // the completion takes this mutex; holding it would deadlock. An outcome that arrives
        // while it is unlocked is found by the next check.
        lock.unlock();
        m_compositor->cancelAllPendingRequests();
        lock.lock();
    }
    // Moves the content out but leaves the optional engaged, so a second wait() would return an
    // emptied outcome.
    return std::move(*m_wait->outcome);
}

std::optional<MediaVideoCompositionRequest::Outcome> composeFrame(
    MediaVideoCompositor& compositor, MediaTime time, std::shared_ptr<const MediaVideoInstruction> instruction,
    std::map<MediaTrackID, QImage> sourceFrames, QSize renderSize, const std::function<bool()>& stopped,
    MediaCompositionStop onStop)
{
    return MediaPendingComposition::start(compositor, time, std::move(instruction), std::move(sourceFrames),
                                          renderSize)
        .wait(stopped, onStop);
}

} // namespace pierlane
