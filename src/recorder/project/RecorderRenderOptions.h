#pragma once

// Everything drawn or mixed over a recording besides its scenes: the
// framing, annotations, captions, pointer look, the webcam overlay (file,
// pieces, corner, size, mirroring), the canvas and webcam styles, extra audio
// and the volume of the recording's own sound. A default-constructed value
// is the one a new recording starts from and what an empty JSON object
// decodes to.

#include "recorder/capture/RecorderCursorSettings.h"
#include "recorder/project/RecorderAnnotation.h"
#include "recorder/project/RecorderAudioRegion.h"
#include "recorder/project/RecorderFrameOptions.h"
#include "recorder/project/RecorderFrameStyle.h"
#include "recorder/project/RecorderWebcamPlacement.h"
#include "recorder/project/RecorderWebcamStyle.h"
#include "recorder/render/RecorderCaption.h"

#include <QJsonObject>
#include <QUrl>

#include <optional>
#include <vector>

namespace pierlane {

struct RecorderRenderOptions {
    // The most UTF-8 bytes of one caption's text.
    static constexpr qsizetype longestCaptionBytes = 2048;

    // When absent the video is framed by the project's edit style.
    std::optional<RecorderFrameOptions> framing;
    std::vector<RecorderAnnotation> annotations;
    std::vector<RecorderCaption> captions;
    RecorderCursorSettings cursor;
    // The webcam file recorded with the take, placed whole from the start of
    // the timeline when there are no webcamSegments.
    std::optional<QUrl> webcamURL;
    std::vector<RecorderWebcamSegment> webcamSegments;
    RecorderWebcamPosition webcamPosition = RecorderWebcamPosition::bottomRight;
    double webcamSize = 0.22; // overlay width as a fraction of the canvas width
    bool webcamMirror = true;
    RecorderFrameStyle frameStyle;
    RecorderWebcamStyle webcamStyle;
    std::vector<RecorderAudioRegion> audioTracks;
    double sourceVolume = 1; // gain of the recording's own sound

    // The options unchanged when every rule holds, else
    // RecorderRenderException(invalidOptions). Nothing is clamped, sorted or
    // dropped: webcam pieces are checked in time order on a copy and may
    // touch but not overlap.
    RecorderRenderOptions validated() const;

    // Every key, "framing" and "webcamURL" left out when absent.
    QJsonObject toJson() const;
    // Tolerant of absent or null keys, which keep their defaults; a present
    // value of the wrong type, or a nested value that fails to decode,
    // throws (JsonDecodeError, or the nested decoder's own error). Nothing
    // is checked here.
    static RecorderRenderOptions fromJson(const QJsonObject& object);

    friend bool operator==(const RecorderRenderOptions&, const RecorderRenderOptions&) = default;
};

} // namespace pierlane
