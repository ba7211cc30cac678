#pragma once

// What the pointer sampler needs to know of the video while a take records:
// which part of the screen the latest accepted frame shows and where it lies
// in the frame, and how the host clock maps to the video's own clock. The
// screen stream and the writer deposit it from their queues; the sampler
// reads it on the main thread. Screen points are pixels of the whole screen,
// origin at the top-left; video points are fractions of the frame, x from
// the left edge and y from the bottom edge.

#include <QPointF>
#include <QRectF>

#include <mutex>
#include <optional>

namespace pierlane {

struct RecordingMotionGeometry {
    QRectF screenRect;  // the screen area the frame shows, in screen points
    QRectF contentRect; // where it lies in the frame, fractions, origin top-left

    // Origin finite, width and height finite and above 0.
    static bool valid(const QRectF& rect);

    // The video point of a screen point; none unless the point lies inside
    // the screen area (right and bottom edges excluded) and the content lies
    // within the frame (up to 1.001 of it, for rounding).
    std::optional<QPointF> point(const QPointF& screenPoint) const;

    friend bool operator==(const RecordingMotionGeometry&, const RecordingMotionGeometry&) = default;
};

// The motion record of one screen frame.
struct RecordingMotionFrame {
    double sourceTime = 0; // the frame's presentation time, seconds
    double hostTime = 0;   // host clock seconds at which it was on screen
    std::optional<RecordingMotionGeometry> geometry;

    friend bool operator==(const RecordingMotionFrame&, const RecordingMotionFrame&) = default;
};

// The link between the video's clock and the host clock, from the latest
// frame the writer accepted.
struct RecordingMotionClock {
    std::optional<double> sourceOrigin; // the first accepted frame: video time 0
    double sourceTime = 0;
    double hostTime = 0;

    // Ignores values that are not finite and, after the first, any that go
    // back on either clock.
    void accept(double source, double host);

    friend bool operator==(const RecordingMotionClock&, const RecordingMotionClock&) = default;
};

// Shared by the capture's queues and the sampler; every member takes the
// lock for its whole body and takes no other lock.
class RecordingMotionCaptureState {
public:
    struct Snapshot {
        bool active = false;
        std::optional<double> time; // video seconds of the host instant asked
        std::optional<RecordingMotionGeometry> geometry;
    };

    // The stream hands a frame to the writer: its record becomes the pending
    // one; a frame without usable geometry clears the geometry at once.
    void willConsume(const std::optional<RecordingMotionFrame>& frame);
    // The writer accepted the frame presented at `sourceTime`: when it is the
    // pending one, the clock and the geometry move to it. A dropped frame
    // moves neither.
    void frameAccepted(double sourceTime);
    // The video time of `hostSeconds`: the latest accepted frame's video
    // time carried forward by the host time since it was shown; none before
    // the first frame or for an instant before the latest.
    Snapshot snapshot(double hostSeconds) const;
    // Once and for good: later frames and acceptances have no effect and
    // every snapshot is inactive. The clock is kept.
    void cancel();

    RecordingMotionClock clock() const;

private:
    mutable std::mutex m_lock;
    std::optional<RecordingMotionFrame> m_pending;
    std::optional<RecordingMotionGeometry> m_geometry;
    RecordingMotionClock m_clock;
    bool m_cancelled = false;
};

} // namespace pierlane
