#pragma once

// The cameras of this machine: the V4L2 device nodes ("/dev/video0", ...)
// whose driver says the node captures video frames. A webcam often brings a
// second node for its metadata, which captures no frames and is left out.
// Each listing opens every node briefly (non-blocking, read-only) to ask it;
// nothing is cached. Safe from any thread.

#include "platform/CaptureDevices.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace pierlane::V4l2Cameras {

// What a node's driver says of itself (VIDIOC_QUERYCAP).
struct Capability {
    QString card;             // the device's name
    QString busInfo;          // where it is attached ("usb-0000:00:14.0-1")
    quint32 capabilities = 0; // of the whole physical device
    quint32 deviceCaps = 0;   // of this node, when `capabilities` says they are given

    friend bool operator==(const Capability&, const Capability&) = default;
};

// Asks the device node at `path`: nothing when it is not a character device
// (a link is not followed), cannot be opened, or is no V4L2 device.
std::optional<Capability> query(const QString& path);
using Query = std::function<std::optional<Capability>(const QString& path)>;

// Whether the node captures video frames (single- or multi-planar): by its
// own capabilities where the driver gives them, else by the device's.
bool capturesFrames(const Capability& capability);

// The nodes "video<n>" of `folder` that capture frames, by ascending n, each
// with its path as the id and the card (else the node's name) as the name.
QList<CaptureDevice> list(const QString& folder = QStringLiteral("/dev"), const Query& ask = query);

// Whether list() finds at least one camera.
bool present(const QString& folder = QStringLiteral("/dev"), const Query& ask = query);

} // namespace pierlane::V4l2Cameras
