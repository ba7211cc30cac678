#pragma once

// The editing document of one recording as a plain value: its scenes, the
// kept part of the edited timeline, the edit style, the camera motion, the
// manual zoom regions, everything drawn or mixed over the video and the
// export settings. The editor snapshots it for every undo step, save and
// recovery copy, and applies a decoded one when a project is opened.

#include "recorder/capture/RecorderMotionSettings.h"
#include "recorder/capture/RecorderZoomRegion.h"
#include "recorder/project/RecorderClip.h"
#include "recorder/project/RecorderExportSettings.h"
#include "recorder/project/RecorderRenderOptions.h"

#include <QJsonObject>
#include <QString>

#include <vector>

namespace pierlane {

struct RecorderProject {
    static constexpr qsizetype maximumClips = maximumTimelineClips;
    // The most captions a project holds (its options' own rule allows more).
    static constexpr qsizetype maximumCaptions = 1000;

    qint64 version = 1;             // 1 is the only version
    std::vector<RecorderClip> clips; // in timeline order
    double trimStart = 0;           // seconds on the edited timeline
    double trimEnd = 0;             // seconds on the edited timeline
    QString style = QStringLiteral("Original");
    bool motionEnabled = true;
    RecorderMotionSettings motionSettings;
    std::vector<RecorderZoomRegion> zoomRegions;
    RecorderRenderOptions renderOptions;
    RecorderExportSettings exportSettings;

    // The length of the edited timeline: the scenes laid end to end.
    double duration() const;

    // The whole-project check: returns when every rule holds, else throws
    // the first rule's error (RecorderProjectError, RecorderTimelineException
    // or RecorderRenderException). Touches no file.
    void validate() const;

    // All ten keys, whatever their values.
    QJsonObject toJson() const;
    // "version" and "clips" are required (JsonDecodeError); a version other
    // than 1 is unsupportedVersion before any scene is read, a 33rd scene
    // limit("clips") before it is read; other keys absent or null take their
    // defaults ("trimEnd" the scenes' duration). Ends with validate().
    static RecorderProject fromJson(const QJsonObject& object);

    // Field by field; doubles numerically (a NaN equals nothing).
    friend bool operator==(const RecorderProject&, const RecorderProject&) = default;
};

} // namespace pierlane
