#pragma once

// Cameras through V4L2, read with libavdevice's "v4l2" input: each open()
// makes a fresh input, decoder and scaler for that one pipeline, asks the
// device for the requested size and rate (it keeps its own mode when it has
// no such one), and scales every frame to the requested size as 32-bit BGRA
// on the pipeline's own thread. Frames carry the boot-clock time they were
// read at.

#include "platform/CameraCapture.h"

namespace pierlane {

class V4l2CameraCapture : public CameraCapture {
public:
    struct Options {
        // The libavformat input the device is read through. Another input
        // (a clip's demuxer, empty for probing) lets tests drive the same
        // pipeline from a file.
        QString inputFormat = QStringLiteral("v4l2");
        // Deliver a file's frames at the pace of their timestamps, as a
        // device would; a device paces itself.
        bool paceToTimestamps = false;
    };

    V4l2CameraCapture();
    explicit V4l2CameraCapture(Options options);
    ~V4l2CameraCapture() override;

    std::unique_ptr<CameraStream> open(const QString& device, const Request& request, FrameSink sink,
                                       QString* failure) override;

private:
    Options m_options;
};

} // namespace pierlane
