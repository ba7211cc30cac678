#pragma once

// The hook through which a custom compositor draws every output frame of a
// video composition. The player or the exporter makes one compositor from
// the composition's factory, hands it a request per frame (the output time,
// the instruction in force, the decoded pictures of the instruction's
// required tracks) and waits for the request to be finished: with a frame,
// as cancelled, or with an error. A compositor returns from startRequest()
// at once and draws on a thread of its own; it may be asked to cancel what
// it has not started.
//
// Threads: startRequest() and cancelAllPendingRequests() are called from the
// player's threads; a request is finished from any thread, exactly once
// (later finishes are ignored).

#include "platform/MediaAsset.h"
#include "platform/MediaTime.h"
#include "platform/MediaVideoComposition.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace pierlane {

class MediaVideoCompositionRequest {
public:
    // How a request ended.
    struct Outcome {
        enum class Kind { frame, cancelled, error };
        Kind kind = Kind::cancelled;
        // The composed frame (kind frame).
        QImage frame;
        // The error's sentence (kind error).
        QString error;
    };
    using Completion = std::function<void(Outcome)>;

    MediaVideoCompositionRequest(MediaTime compositionTime, std::shared_ptr<const MediaVideoInstruction> instruction,
                                 std::map<MediaTrackID, QImage> sourceFrames, QSize renderSize,
                                 Completion completion);

    MediaTime compositionTime() const { return m_compositionTime; }
    // The instruction in force; a custom compositor casts it to its own kind.
    const std::shared_ptr<const MediaVideoInstruction>& videoCompositionInstruction() const { return m_instruction; }
    // The decoded picture of a required track at this time (in the track's
    // own orientation), or none when the track shows nothing then.
    std::optional<QImage> sourceFrame(MediaTrackID trackID) const;
    // The tracks that have a picture.
    std::vector<MediaTrackID> sourceTrackIDs() const;
    QSize renderSize() const { return m_renderSize; }
    // A new output picture of the render size (RGB32, black), to draw into.
    QImage newFrame() const;

    // The compositor is done reading the source pictures: they go now, on
    // its thread, rather than whenever the request itself goes, so that the
    // caller woken by the finish reads the next pictures into their memory
    // instead of beside it. sourceFrame() answers none afterwards.
    void releaseSourceFrames();

    void finish(QImage composedFrame);
    void finishCancelled();
    void finishWithError(QString error);
    bool isFinished() const { return m_finished.load(); }

private:
    void complete(Outcome outcome);

    MediaTime m_compositionTime;
    std::shared_ptr<const MediaVideoInstruction> m_instruction;
    std::map<MediaTrackID, QImage> m_sourceFrames;
    QSize m_renderSize;
    Completion m_completion;
    std::atomic<bool> m_finished{false};
};

class MediaVideoCompositor {
public:
    virtual ~MediaVideoCompositor() = default;

    // Returns at once; the request is finished later, exactly once.
    virtual void startRequest(std::shared_ptr<MediaVideoCompositionRequest> request) = 0;
    // Every request accepted before this call and not yet started finishes
    // as cancelled.
    virtual void cancelAllPendingRequests() = 0;
};

// What the caller of a compositor does once `stopped` answers true while it
// waits: asks the compositor to cancel and waits for the cancelled answer
// (an export, which must not leave a request behind), or gives up the wait
// at once (a player moving on; the request finishes unheard).
enum class MediaCompositionStop { cancelAndWait, abandon };

// One frame handed to a compositor and not yet waited for, so that a caller
// can keep several frames drawing while it reads and writes others.
class MediaPendingComposition {
public:
    static MediaPendingComposition start(MediaVideoCompositor& compositor, MediaTime time,
                                         std::shared_ptr<const MediaVideoInstruction> instruction,
                                         std::map<MediaTrackID, QImage> sourceFrames, QSize renderSize);
    // Waits on this thread for the outcome; `stopped` is asked about every
    // 20 ms. None only when the wait was abandoned. Once.
    std::optional<MediaVideoCompositionRequest::Outcome> wait(const std::function<bool()>& stopped,
                                                              MediaCompositionStop onStop);

private:
    struct Wait;
    MediaVideoCompositor* m_compositor = nullptr;
    std::shared_ptr<Wait> m_wait;
};

// Hands a request for one frame to `compositor` and waits on this thread for
// its outcome; `stopped` is asked about every 20 ms. None only when the wait
// was abandoned.
std::optional<MediaVideoCompositionRequest::Outcome> composeFrame(
    MediaVideoCompositor& compositor, MediaTime time, std::shared_ptr<const MediaVideoInstruction> instruction,
    std::map<MediaTrackID, QImage> sourceFrames, QSize renderSize, const std::function<bool()>& stopped,
    MediaCompositionStop onStop);

} // namespace pierlane
