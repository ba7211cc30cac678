#pragma once

// The camera: one pipeline per preview or per take. Each open() builds a
// fresh pipeline from the device up (its own input, decoder and scaler), so
// nothing of an earlier take is left attached to a later one. A pipeline
// delivers frames on a thread of its own, one at a time and never queued: a
// frame that arrives while the sink is still busy with the last one is
// dropped by the device, so a slow consumer loses frames rather than falling
// behind.
//
// The app's backend reads V4L2 devices through libavdevice; the in-memory one
// plays generated frames for tests.

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

namespace pierlane {

struct CameraFrame {
    // Format_RGB32 (32-bit BGRA in memory, opaque) at the requested size.
    QImage image;
    // When the frame was captured, in seconds on the boot clock
    // (bootClockSeconds()), which keeps counting through suspend.
    double time = 0;
};

// One running pipeline of one device. Destroying it stops it.
class CameraStream {
public:
    virtual ~CameraStream() = default;

    // The device this pipeline reads.
    virtual QString device() const = 0;
    // The size the device delivers before scaling to the requested size.
    virtual QSize sourceSize() const = 0;
    // The frame rate the device was set to; 0 when it did not say.
    virtual double sourceFrameRate() const = 0;
    // Stops the pipeline. When it returns, the sink has returned from its
    // last call and is never called again. Calling it again does nothing.
    virtual void stop() = 0;
    // Why the pipeline ended by itself (the device went away, the input
    // failed); empty while it runs and when it was only stopped.
    virtual QString failure() const = 0;
};

class CameraCapture {
public:
    using FrameSink = std::function<void(const CameraFrame&)>;

    // What a pipeline is asked for: the device is set to this size and rate
    // when it offers them, else it keeps the mode it offers; frames are
    // always scaled to `size`.
    struct Request {
        QSize size {1280, 720};
        int frameRate = 30;
    };

    virtual ~CameraCapture() = default;

    // Opens `device` (a device path) and starts delivering its frames to
    // `sink` on the pipeline's own thread. Null, with one sentence naming
    // the device and the system's reason in `failure`, when the device is
    // missing, is not a camera, or refuses to start.
    virtual std::unique_ptr<CameraStream> open(const QString& device, const Request& request, FrameSink sink,
                                               QString* failure) = 0;
};

} // namespace pierlane
