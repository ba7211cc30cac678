#pragma once

// The pointer motion of one recording: a camera path (where a virtual camera
// looks and how far it zooms, over time) and, when the take had them, the
// raw pointer samples the editor redraws the pointer from. A take keeps it in
// a JSON sidecar beside its video, "<video file name>.pierlane-motion.json",
// written once and never replaced.

#include "recorder/capture/NoReplacePublish.h"
#include "recorder/capture/RecorderCursorSample.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

namespace pierlane {

// One camera sample: the centre as a fraction of the frame (x from the left
// edge, y from the bottom edge) and the zoom, 1 the whole frame and 2 a
// quarter of it.
struct RecordingMotionSample {
    double time = 0;
    double x = 0.5;
    double y = 0.5;
    double zoom = 1;

    // "time", "x", "y", "zoom".
    QJsonObject toJson() const;
    // All four keys required; throws JsonDecodeError.
    static RecordingMotionSample fromJson(const QJsonValue& value);

    bool operator==(const RecordingMotionSample&) const = default;
};

struct RecordingMotionTrack {
    std::vector<RecordingMotionSample> samples; // times never decreasing
    // True: monotone cubic curves between samples; false or absent: straight
    // lines. The recorder never writes it; the camera processor sets it.
    std::optional<bool> smoothInterpolation;
    std::optional<std::vector<RecorderCursorSample>> pointerSamples;
    // The system pointer was left out of the frames, so the editor draws it.
    std::optional<bool> sourceCursorHidden;

    // Absent fields are left out, never written as null.
    QJsonObject toJson() const;
    // "samples" is required; a wrong type anywhere throws JsonDecodeError.
    // Other keys are ignored.
    static RecordingMotionTrack fromJson(const QJsonValue& value);

    // The camera at time t: the first sample before the path begins and the
    // last after it ends (each with its own time), otherwise interpolated
    // between the two samples around t and stamped with t; the whole frame
    // centred when there are no samples. Monotone curves never overshoot a
    // sample, so a zoom within 1...2 at the samples stays within it. A time
    // that is not a number gives the first sample.
    RecordingMotionSample value(double t) const;

    // The sidecar beside a video: its whole file name with
    // ".pierlane-motion.json" appended.
    static QString sidecarPath(const QString& videoPath);

    // Writes the sidecar beside the published `video`, never replacing or
    // touching one already there. Nothing is written when the track holds
    // no sample at all. The bytes go to a hidden staged file in the same
    // folder (".pierlane-motion-<UUID>.tmp"), flushed to disk, and are
    // published by `linker`, or by an exclusive copy where the folder takes
    // no hard links; the folder is flushed after, and the staged file is
    // always removed. Throws RecordingException(save) for more than 216,000
    // camera samples, invalid pointer samples, a video that is not a local
    // file or a sidecar above 12,000,000 bytes; NoReplacePublish::Exists when
    // the sidecar exists; std::domain_error for a number JSON cannot hold;
    // std::system_error when the file system refuses.
    void save(const QUrl& video, const NoReplacePublish::Linker& linker = NoReplacePublish::hardLink) const;

    // The track read from the sidecar of `video`, or none when there is no
    // sidecar, it is not a regular file of at most 12,000,000 bytes, it does
    // not decode, it holds nothing, or a series is out of bounds (more than
    // 216,000 samples, pointer samples not valid, a camera sample that is
    // not finite, negative, going back in time, off the frame or zoomed
    // outside 1...2). Never blocks on a FIFO or a device at that name.
    static std::optional<RecordingMotionTrack> load(const QUrl& video);
    // The same checks on the bytes of a sidecar already read.
    static std::optional<RecordingMotionTrack> fromSidecar(const QByteArray& bytes);

    bool operator==(const RecordingMotionTrack&) const = default;
};

} // namespace pierlane
