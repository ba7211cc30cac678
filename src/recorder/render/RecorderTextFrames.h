#pragma once

// Where a text scan gets its frames: a generator of still frames of one
// video file, asked one time at a time, whose pending request can be
// cancelled from another thread. The application's generator reads the file
// through the media layer's asset reader (readerTextFrames); tests may
// script one.

#include <QImage>
#include <QString>

#include <functional>
#include <memory>

namespace pierlane {

class MediaAssetReader;

// How the scan wants its frames.
struct RecorderTextFrameSettings {
    // The frame is scaled down (aspect kept) to fit this box.
    int maximumWidth = 640;
    int maximumHeight = 640;
    // The video track's preferred transform is applied (a turned phone
    // recording comes upright).
    bool appliesPreferredTrackTransform = true;
    // A frame within this many seconds before or after the asked time will
    // do; a trim timescale of 600 applies.
    double toleranceBefore = 0.25;
    double toleranceAfter = 0.25;

    friend bool operator==(const RecorderTextFrameSettings&, const RecorderTextFrameSettings&) = default;
};

struct RecorderTextFrame {
    enum class Status {
        delivered,
        // The request was cancelled (cancelAllRequests()).
        cancelled,
        // No frame could be made for the time.
        failed,
    };

    Status status = Status::failed;
    QImage image;
    // The time in seconds that the image actually shows.
    double actualTime = 0;
};

class RecorderTextFrameGenerator {
public:
    virtual ~RecorderTextFrameGenerator() = default;

    // The frame nearest `seconds` within the tolerance. Blocks the calling
    // thread.
    virtual RecorderTextFrame frame(double seconds) = 0;
    // Any thread: a pending frame() ends with `cancelled` as soon as it can,
    // and so does every later one.
    virtual void cancelAllRequests() = 0;
};

// A generator for the local video file at `path`; never null (a file that
// cannot be read gives a generator whose frames fail).
using RecorderTextFrameSource =
    std::function<std::shared_ptr<RecorderTextFrameGenerator>(const QString& path, const RecorderTextFrameSettings&)>;

// Frames of the file's first video track through `reader` (which outlives
// the generators): the file is probed at the first request, each request
// seeks exactly and decodes the picture shown at the time asked, turned by
// the track's preferred transform and scaled to fit the settings' box. Its
// time is the picture's own presentation time when that lies within the
// tolerance, else the time asked (the picture is still the one on screen
// then: a screen recording repeats no frame while nothing changes). A file
// that is missing, unreadable or without video fails every request. A
// cancellation is seen before and after each decode; a decode under way
// runs to its end.
RecorderTextFrameSource readerTextFrames(MediaAssetReader& reader);

} // namespace pierlane
