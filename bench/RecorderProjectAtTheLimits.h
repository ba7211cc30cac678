/*
 * Builds the whole project in memory and returns it by value; it only composes file URLs and
 * neither creates nor checks the media they name. The clips go in first because the trim is
 * derived from their duration, and the remaining lists are then filled at fixed spacings. Ids come
 * from QUuid::createUuid, so two calls give projects that differ in them.
 */
#pragma once

// A recorder project at the document's limits: 32 scenes of "take N.mp4"
// (1.5 s to 120.25 s of each), 32 zoom regions, 1,000 captions, 256
// annotations (every eighth a picture), 16 audio layers and 32 webcam pieces,
// its media in `mediaFolder` (a path ending in "/").

#include "recorder/project/RecorderProject.h"

#include <QString>
#include <QUrl>
#include <QUuid>

namespace pierlane {

inline RecorderProject projectAtTheLimits(const QString& mediaFolder)
{
    // Plain concatenation: without the ending "/", "/tmp/m" would give "/tmp/mtake 0.mp4".
    const auto media = [&](const QString& name) { return QUrl::fromLocalFile(mediaFolder + name); };
    RecorderProject project;
    for (int i = 0; i < 32; ++i)
        project.clips.push_back(
            RecorderClip{QUuid::createUuid(), media(QStringLiteral("take %1.mp4").arg(i)), 1.5, 120.25, 1});
    // Read only after the clips are in, as trimEnd depends on it; they hold 32 x 118.75 s = 3,800
    // s of source.
    const double duration = project.duration();
    project.trimStart = 0.5;
    project.trimEnd = duration - 0.5;
    for (int i = 0; i < 32; ++i)
        project.zoomRegions.push_back(RecorderZoomRegion{QUuid::createUuid(), i * 10.0, i * 10.0 + 4.5, 0.3, 0.7, 1.8});
    // A reference, so that what follows fills the project itself and not a copy.
    RecorderRenderOptions& options = project.renderOptions;
    // Captions never overlap: 0.25 s separates neighbours, and the last runs from 2,997 s to
    // 2,999.75 s.
    for (int i = 0; i < 1000; ++i)
        options.captions.push_back(RecorderCaption{QUuid::createUuid(), i * 3.0, i * 3.0 + 2.75,
                                                   QStringLiteral("Caption %1: the words said at this moment of the take, "
                                                                  "as the recogniser heard them and the user fixed them.")
                                                       .arg(i)});
    for (int i = 0; i < 256; ++i) {
        RecorderAnnotation annotation;
        annotation.start = i * 10.0;
        annotation.end = i * 10.0 + 3;
        annotation.text = QStringLiteral("Note %1").arg(i);
        // True for i = 0, 8, ... 248, which makes 32 pictures; these keep their text too.
        if (i % 8 == 0) {
            annotation.kind = RecorderAnnotation::Kind::image;
            annotation.imageURL = media(QStringLiteral("picture %1.png").arg(i));
        }
        options.annotations.push_back(annotation);
    }
    for (int i = 0; i < 16; ++i) {
        RecorderAudioRegion audio;
        audio.id = QUuid::createUuid();
        audio.sourceURL = media(QStringLiteral("music %1.m4a").arg(i));
        audio.sourceEnd = 60;
        audio.start = i * 100.0;
        options.audioTracks.push_back(audio);
    }
    options.webcamURL = media(QStringLiteral("camera.mov"));
    for (int i = 0; i < 32; ++i)
        options.webcamSegments.push_back(
            RecorderWebcamSegment{media(QStringLiteral("camera.mov")), i * 100.0, i * 100.0 + 90, i * 100.0, 1});
    return project;
}

} // namespace pierlane
