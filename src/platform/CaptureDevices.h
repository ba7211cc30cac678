#pragma once

// The microphones and cameras a recording can take its sound and webcam
// from. Each call lists afresh (nothing is cached), so a device unplugged a
// moment ago is gone from the next list; an empty list is a valid answer.
// The reads may block briefly (the sound server is asked over its own short
// connection, the camera devices are opened and queried), so callers make
// them off the main thread. Safe from any thread.

#include <QList>
#include <QString>

namespace pierlane {

struct CaptureDevice {
    // The device's identifier as the recording options store it: the sound
    // server's source name for a microphone, the device node's path for a
    // camera (what the camera capture opens).
    QString id;
    // The name shown in the menus.
    QString name;

    friend bool operator==(const CaptureDevice&, const CaptureDevice&) = default;
};

class CaptureDevices {
public:
    virtual ~CaptureDevices() = default;

    // The sound server's capture sources that are not monitors of an output,
    // the server's default source first when it is one of them, the rest in
    // the server's order.
    virtual QList<CaptureDevice> microphones() = 0;
    // The video devices that capture frames, in the order of their device
    // numbers.
    virtual QList<CaptureDevice> cameras() = 0;
};

} // namespace pierlane
