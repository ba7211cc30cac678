/*
 * Checks the order in which a project's media places are listed, and that the same places can be
 * rewritten in one pass. The test grows one sample project in two steps: first a scene with webcam
 * files, then a copy that also has a background image, an audio track and annotations. That fuller
 * copy feeds both the listing and the replacing checks, so both are tried on the same set of
 * places.
 */
#include "recorder/project/RecorderProjectMedia.h"
#include "recorder/project/RecorderProjectSamples.h"

#include <gtest/gtest.h>

namespace pierlane {
namespace {

using Reference = RecorderProjectMediaReference;
using test::refusal;
using test::sampleProject;

TEST(RecorderProjectMediaTest, ReferencesComeInTheirFixedOrder)
{
    RecorderProject project = sampleProject();
    project.renderOptions.webcamURL = QUrl(QStringLiteral("file:///tmp/cam.mov"));
    project.renderOptions.webcamSegments = {RecorderWebcamSegment{QUrl(QStringLiteral("file:///tmp/s0.mov")), 0, 1, 0, 1},
                                            RecorderWebcamSegment{QUrl(QStringLiteral("file:///tmp/s1.mov")), 0, 1, 1, 1}};
    const QList<RecorderProjectMedia::Place> places = RecorderProjectMedia::references(project);
    const QList<RecorderProjectMedia::Place> expected = {
        {Reference::clip(project.clips[0].id), QUrl(QStringLiteral("file:///tmp/a.mp4"))},
        {Reference::webcam(), QUrl(QStringLiteral("file:///tmp/cam.mov"))},
        {Reference::webcamSegment(0), QUrl(QStringLiteral("file:///tmp/s0.mov"))},
        {Reference::webcamSegment(1), QUrl(QStringLiteral("file:///tmp/s1.mov"))},
    };
    EXPECT_EQ(places, expected);

    RecorderProject full = project;
    full.renderOptions.frameStyle.background = RecorderFrameStyle::Background::image;
    full.renderOptions.frameStyle.mediaURL = QUrl(QStringLiteral("file:///tmp/bg.png"));
    RecorderAudioRegion audio;
    audio.id = QUuid::createUuid();
    audio.sourceURL = QUrl(QStringLiteral("file:///tmp/m.m4a"));
    audio.sourceEnd = 1;
    full.renderOptions.audioTracks = {audio};
    // This annotation gets no image, so it must give no place. Two annotations go in below, yet
    // the expected list of seven references ends with a single annotation, the picture's.
    RecorderAnnotation text;
    text.end = 1;
    RecorderAnnotation picture = text;
    picture.id = QUuid::createUuid();
    picture.kind = RecorderAnnotation::Kind::image;
    picture.imageURL = QUrl(QStringLiteral("file:///tmp/p.png"));
    full.renderOptions.annotations = {text, picture};
    QList<Reference> kinds;
    for (const RecorderProjectMedia::Place& place : RecorderProjectMedia::references(full))
        kinds.append(place.reference);
    EXPECT_EQ(kinds, QList<Reference>({Reference::clip(full.clips[0].id), Reference::webcam(), Reference::webcamSegment(0),
                                       Reference::webcamSegment(1), Reference::background(), Reference::audio(audio.id),
                                       Reference::annotation(picture.id)}));
    // Replacing checks as it goes: a web URL for the scene is the scene's error.
    EXPECT_EQ(refusal([&] {
                  // Only the scene's URL changes; the other places get their own URL back, so the
                  // refusal can come from nothing but the scene.
                  RecorderProjectMedia::replacing(full, [](const Reference& r, const QUrl& u) {
                      return r.kind() == Reference::Kind::clip ? QUrl(QStringLiteral("https://e.com/a.mp4")) : u;
                  });
              }),
              QStringLiteral("Scenes must use local media files."));
    // A callback that hands back the URL it was given must yield an equal project: replacing may
    // not disturb ids, ranges or other settings on its way through.
    EXPECT_EQ(RecorderProjectMedia::replacing(full, [](const Reference&, const QUrl& u) { return u; }), full);
}

} // namespace
} // namespace pierlane
