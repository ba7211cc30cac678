// New layers through the model: where they go, their defaults, their
// limits, which layer is selected afterwards, and the companion files
// (extra sound, webcam) read off the main thread.

#include "recorder/editing/VideoEditModel.h"
#include "recorder/editing/VideoEditModelFixture.h"
#include "recorder/editing/scenes/VideoEditSceneBench.h"

#include <gtest/gtest.h>

#include <functional>

namespace pierlane {
namespace {

using Purpose = VideoEditModel::MediaPurpose;
const QString invalidValue = QStringLiteral("The render settings contain an invalid value.");
// Expected for a companion file that lacks the track its purpose needs: a sound import without
// audio as well as a webcam import without video.
const QString noFrames
    = QStringLiteral("No complete video frames were captured. Check the source and Screen Recording permission.");

class VideoEditLayersTest : public testing::Test, protected test::VideoEditModelFixture {
protected:
    void loadTimeline(double seconds = 10)
    {
        // openTake waits for the editor to settle and checks that it shows the scenes. A failed
        // ASSERT in a helper marks the test failed but returns from the helper alone, so the test
        // body still runs on.
        ASSERT_TRUE(test::openTake(*this, seconds));
    }
    void waitIdle() { ASSERT_TRUE(waitUntilIdle()); }
    // Every layer kind selected, so that a test sees which selections an
    // addition clears.
    void selectEverything()
    {
        // Fresh identifiers that belong to no layer are enough, since the tests only ask whether a
        // selection was kept, replaced or cleared.
        model().setSelectedZoomID(QUuid::createUuid());
        model().setSelectedAnnotationID(QUuid::createUuid());
        model().setSelectedCaptionID(QUuid::createUuid());
        model().setSelectedAudioID(QUuid::createUuid());
    }
    // Regions of 0.2 s placed 0.3 s apart do not overlap, and 31 of them end at 9.2 s, inside a
    // timeline of ten seconds.
    static RecorderZoomRegion zoomAt(double start)
    {
        RecorderZoomRegion region;
        region.id = QUuid::createUuid();
        region.start = start;
        region.end = start + 0.2;
        return region;
    }
    // Sets half a second of the file as the source end and leaves the fields not named here at
    // their defaults. Sixteen of these, half a second apart, start between 0 and 7.5 s.
    static RecorderAudioRegion soundAt(const QUrl& file, double start)
    {
        RecorderAudioRegion region;
        region.id = QUuid::createUuid();
        region.sourceURL = file;
        region.start = start;
        region.sourceEnd = 0.5;
        return region;
    }
};

TEST_F(VideoEditLayersTest, ANewLayerCoversThreeSecondsFromThePlayhead)
{
    loadTimeline(10);
    struct Case {
        double playhead;
        double start;
        double end;
    };
    // The range is cut to the timeline but keeps at least 0.1 s. At 8 s only 2 s are left, so the
    // end is 10; at 9.95 s the start moves back to 9.9; a playhead before the timeline counts as
    // 0.
    const std::vector<Case> cases{{2, 2, 5}, {0, 0, 3}, {-1, 0, 3}, {8, 8, 10}, {9.95, 9.9, 10}, {10, 9.9, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.playhead);
        model().seek(c.playhead, false);
        const auto [start, end] = model().insertionRange();
        EXPECT_NEAR(start, c.start, 1e-9);
        EXPECT_NEAR(end, c.end, 1e-9);
    }
}

// Paused between two frames, the preview shows the frame that began before
// the playhead; a layer added there starts with that frame, so the paused
// picture shows it at once.
TEST_F(VideoEditLayersTest, ALayerAddedAtThePausedPlayheadShowsOnThePausedFrameAtOnce)
{
    // Large enough a picture for the text box to hold a line.
    const QUrl take = addTake(QStringLiteral("large.mp4"), Take().lasting(10).sized(1280, 720));
    ASSERT_TRUE(loadTake(take)); // 30 pictures a second
    // At 30 pictures a second, picture 60 starts at 2.0 s and picture 61 at about 2.033 s, so a
    // playhead at 2.02 s lies between the two.
    model().seek(2.02, false);
    waitIdle();
    ASSERT_TRUE(waitFor([&] { return model().player().currentFrameTime() == MediaTime::fromRational(60, 30); }));
    const QImage without = model().player().currentFrame();
    ASSERT_FALSE(without.isNull());

    model().addAnnotation(RecorderAnnotation::Kind::text, std::nullopt);
    waitIdle();
    ASSERT_EQ(model().renderOptions().annotations.size(), 1u);
    const RecorderAnnotation& added = model().renderOptions().annotations.front();
    EXPECT_DOUBLE_EQ(model().playhead(), 2.02);
    EXPECT_LE(added.start, model().playhead());
    EXPECT_GT(added.end, model().playhead());
    // The frame the preview asked for after the rebuild is the paused one,
    // and the layer covers its time.
    ASSERT_TRUE(waitFor([&] {
        // The time alone is already met by the frame from before the addition, so the picture must
        // differ as well before the rebuilt preview counts as shown.
        return model().player().currentFrameTime() == MediaTime::fromRational(60, 30)
            && model().player().currentFrame() != without;
    }));
    EXPECT_LE(added.start, model().player().currentFrameTime().seconds());
    EXPECT_DOUBLE_EQ(added.start, 2.0);
    // The three seconds are counted from the frame's start: 2.0 + 3 = 5.0, not 2.02 + 3 = 5.02.
    EXPECT_DOUBLE_EQ(added.end, 5.0);
}

TEST_F(VideoEditLayersTest, ANewZoomRegionHasItsDefaultsAndIsSelected)
{
    loadTimeline(10);
    model().seek(2, false);
    selectEverything();
    // This selection names a scene that exists, unlike the layer selections above, and is set
    // after them so that only the addition could clear it.
    const std::optional<QUuid> scene = model().clips()[0].id;
    model().setSelectedClipID(scene);
    model().addZoomRegion();
    waitIdle();
    ASSERT_EQ(model().zoomRegions().size(), 1u);
    const RecorderZoomRegion& region = model().zoomRegions()[0];
    EXPECT_EQ(region.start, 2);
    EXPECT_EQ(region.end, 5);
    EXPECT_EQ(region.x, 0.5);
    EXPECT_EQ(region.y, 0.5);
    EXPECT_EQ(region.zoom, 1.65);
    EXPECT_EQ(model().selectedZoomID(), region.id);
    EXPECT_EQ(model().selectedAnnotationID(), std::nullopt);
    EXPECT_EQ(model().selectedCaptionID(), std::nullopt);
    EXPECT_EQ(model().selectedAudioID(), std::nullopt);
    // The scene selection is no layer selection.
    EXPECT_EQ(model().selectedClipID(), scene);
    EXPECT_TRUE(model().canUndo());
}

TEST_F(VideoEditLayersTest, ThirtyTwoZoomRegionsAreTheMost)
{
    loadTimeline(10);
    std::vector<RecorderZoomRegion> regions;
    // One short of the limit, so the two additions below test both sides of it: the 32nd goes in,
    // the 33rd does not.
    for (int i = 0; i < 31; ++i)
        regions.push_back(zoomAt(i * 0.3));
    model().setZoomRegions(regions);
    waitIdle();

    model().addZoomRegion();
    waitIdle();
    ASSERT_EQ(model().zoomRegions().size(), 32u);
    const QUuid added = model().zoomRegions().back().id;
    EXPECT_EQ(model().selectedZoomID(), added);

    // With the selection cleared, a refused addition that still selected something would show; it
    // must leave both the list and the selection alone.
    model().setSelectedZoomID(std::nullopt);
    model().addZoomRegion();
    waitIdle();
    EXPECT_EQ(model().zoomRegions().size(), 32u);
    EXPECT_EQ(model().selectedZoomID(), std::nullopt);
}

TEST_F(VideoEditLayersTest, ANewAnnotationHasTheDefaultsOfItsKind)
{
    loadTimeline(10);
    model().seek(1, false);
    const QUrl picture = urlOf(QStringLiteral("arrow.png"));
    struct Case {
        RecorderAnnotation::Kind kind;
        QString text;
        // The same picture is passed for every kind; an image annotation alone keeps it, the
        // others end up without an imageURL.
        bool keepsPicture;
    };
    const std::vector<Case> cases{
        {RecorderAnnotation::Kind::text, QStringLiteral("Your text"), false},
        {RecorderAnnotation::Kind::arrow, QStringLiteral("Arrow"), false},
        {RecorderAnnotation::Kind::rectangle, QStringLiteral("Rectangle"), false},
        {RecorderAnnotation::Kind::ellipse, QStringLiteral("Ellipse"), false},
        {RecorderAnnotation::Kind::image, QStringLiteral("Image"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Repeated in each round because the addition before has cleared the other layer
        // selections.
        selectEverything();
        model().addAnnotation(c.kind, picture);
        waitIdle();
        const RecorderAnnotation& a = model().renderOptions().annotations.back();
        EXPECT_EQ(a.kind, c.kind);
        EXPECT_EQ(a.text, c.text);
        EXPECT_EQ(a.imageURL, c.keepsPicture ? std::optional(picture) : std::nullopt);
        // The playhead stays at 1 s through the rounds, so each of the five layers covers 1 to 4
        // s.
        EXPECT_EQ(a.start, 1);
        EXPECT_EQ(a.end, 4);
        EXPECT_EQ(a.x, 0.5);
        EXPECT_EQ(a.y, 0.75);
        EXPECT_EQ(a.width, 0.28);
        EXPECT_EQ(a.height, 0.14);
        EXPECT_EQ(a.color, (RecorderRenderColor{1, 1, 1}));
        EXPECT_EQ(a.fontSize, 0.035);
        EXPECT_EQ(model().selectedAnnotationID(), a.id);
        EXPECT_EQ(model().selectedZoomID(), std::nullopt);
        EXPECT_EQ(model().selectedCaptionID(), std::nullopt);
        EXPECT_EQ(model().selectedAudioID(), std::nullopt);
    }
    EXPECT_EQ(model().renderOptions().annotations.size(), cases.size());
}

TEST_F(VideoEditLayersTest, TwoHundredFiftySixAnnotationsAreTheMost)
{
    loadTimeline(10);
    RecorderRenderOptions options = model().renderOptions();
    // Set in one call, 255 annotations leave room for just one more; that they all cover the same
    // second is no obstacle.
    for (int i = 0; i < 255; ++i) {
        RecorderAnnotation a;
        a.start = 0;
        a.end = 1;
        options.annotations.push_back(a);
    }
    model().setRenderOptions(options);
    waitIdle();
    model().addAnnotation(RecorderAnnotation::Kind::arrow);
    waitIdle();
    ASSERT_EQ(model().renderOptions().annotations.size(), 256u);
    model().addAnnotation(RecorderAnnotation::Kind::arrow);
    waitIdle();
    EXPECT_EQ(model().renderOptions().annotations.size(), 256u);
    // Past the limit the annotation is dropped without a message, unlike a sound too many, which
    // is refused with a sentence.
    EXPECT_FALSE(model().error().has_value());
}

TEST_F(VideoEditLayersTest, AChosenPictureBecomesAnImageAnnotation)
{
    loadTimeline(10);
    const QUrl picture = urlOf(QStringLiteral("logo.png"));
    // The answer has to be lined up before the chooser opens, because the scripted panel gives it
    // to the next request.
    panels().answerNextOpen(picture);
    model().chooseMedia(Purpose::annotation);
    // Waits for the annotation itself, since it is added only after the panel's answer has been
    // delivered, and then for the model to settle.
    ASSERT_TRUE(waitFor([&] { return !model().renderOptions().annotations.empty(); }));
    waitIdle();
    const RecorderAnnotation& a = model().renderOptions().annotations[0];
    EXPECT_EQ(a.kind, RecorderAnnotation::Kind::image);
    EXPECT_EQ(a.imageURL, picture);
    EXPECT_EQ(a.text, QStringLiteral("Image"));
}

TEST_F(VideoEditLayersTest, NothingIsAddedToAnEmptyEditor)
{
    // No take is loaded, so there is no timeline on which a layer could lie.
    model().addZoomRegion();
    model().addAnnotation(RecorderAnnotation::Kind::text);
    model().importCompanion(addTake(QStringLiteral("music.wav"), Take().withoutVideo()), Purpose::audio);
    // Read before any wait: the import is turned down within the call and does not start to load
    // the file.
    EXPECT_FALSE(model().loading());
    waitIdle();
    EXPECT_TRUE(model().zoomRegions().empty());
    EXPECT_TRUE(model().renderOptions().annotations.empty());
    EXPECT_TRUE(model().renderOptions().audioTracks.empty());
    EXPECT_FALSE(model().error().has_value());
}

// ---- companion files -------------------------------------------------------------

struct SoundImportCase {
    const char* name;
    double fileSeconds;
    double playhead;
    double start;
    // Seconds in the file: the shorter of the file's length and what is left of the ten-second
    // timeline after the start. A 60 s file at 4 s plays up to 6, a file of 2.5 s plays whole.
    double sourceEnd;
};

class VideoEditSoundImportTest : public testing::TestWithParam<SoundImportCase>, protected test::VideoEditModelFixture {};

TEST_P(VideoEditSoundImportTest, PlacesTheSoundAtThePlayheadForWhatIsLeftOfTheTimeline)
{
    const SoundImportCase& c = GetParam();
    ASSERT_TRUE(test::openTake(*this, 10));
    model().seek(c.playhead, false);
    model().setSelectedZoomID(QUuid::createUuid());
    model().setSelectedCaptionID(QUuid::createUuid());
    const QUrl music = addTake(QStringLiteral("music.m4a"), Take().lasting(c.fileSeconds).withoutVideo());
    model().importCompanion(music, Purpose::audio);
    // Checked straight after the call: the file is read in the background, and the model says so
    // until the sound is placed.
    EXPECT_TRUE(model().loading());
    ASSERT_TRUE(waitUntilIdle());

    ASSERT_EQ(model().renderOptions().audioTracks.size(), 1u);
    const RecorderAudioRegion& track = model().renderOptions().audioTracks[0];
    EXPECT_EQ(track.sourceURL, music);
    EXPECT_EQ(track.sourceStart, 0);
    EXPECT_NEAR(track.start, c.start, 1e-9);
    EXPECT_NEAR(track.sourceEnd, c.sourceEnd, 1e-9);
    EXPECT_EQ(track.speed, 1);
    EXPECT_EQ(track.volume, 1);
    EXPECT_EQ(track.fadeIn, 0);
    EXPECT_EQ(track.fadeOut, 0);
    EXPECT_EQ(model().selectedAudioID(), track.id);
    EXPECT_EQ(model().selectedZoomID(), std::nullopt);
    EXPECT_EQ(model().selectedCaptionID(), std::nullopt);
    EXPECT_FALSE(model().loading());
    EXPECT_FALSE(model().error().has_value());
}

INSTANTIATE_TEST_SUITE_P(Imports, VideoEditSoundImportTest,
                         testing::Values(SoundImportCase{"LongFileMidway", 60, 4, 4, 6},
                                         SoundImportCase{"ShortFile", 2.5, 4, 4, 2.5},
                                         SoundImportCase{"AtTheStart", 60, 0, 0, 10},
                                         SoundImportCase{"AtTheVeryEnd", 60, 10, 9.9, 0.1}),
                         [](const testing::TestParamInfo<SoundImportCase>& info) {
                             // GoogleTest builds the test names from these, so they may hold only
                             // letters, digits and underscores, and must be unique.
                             return std::string(info.param.name);
                         });

TEST_F(VideoEditLayersTest, ASeventeenthSoundIsRefusedWithTheRenderSentence)
{
    loadTimeline(10);
    const QUrl music = addTake(QStringLiteral("music.m4a"), Take().lasting(30).withoutVideo());
    RecorderRenderOptions options = model().renderOptions();
    for (int i = 0; i < 16; ++i)
        options.audioTracks.push_back(soundAt(music, i * 0.5));
    model().setRenderOptions(options);
    waitIdle();
    ASSERT_EQ(model().renderOptions().audioTracks.size(), 16u);

    model().importCompanion(music, Purpose::audio);
    waitIdle();
    EXPECT_EQ(model().error(), invalidValue);
    EXPECT_EQ(model().renderOptions().audioTracks.size(), 16u);
    EXPECT_FALSE(model().loading());
}

TEST_F(VideoEditLayersTest, ACompanionWithoutTheNeededTrackSaysSo)
{
    loadTimeline(10);
    struct Case {
        const char* name;
        Take file;
        Purpose purpose;
    };
    const std::vector<Case> cases{{"silent movie as sound", Take().lasting(5).silent(), Purpose::audio},
                                  {"sound as webcam", Take().lasting(5).withoutVideo(), Purpose::webcam}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compared as a whole afterwards, so that a failed import may not leave even part of a
        // layer or a webcam setting behind.
        const RecorderRenderOptions before = model().renderOptions();
        model().importCompanion(addTake(QString::fromUtf8(c.name) + QStringLiteral(".mp4"), c.file), c.purpose);
        waitIdle();
        EXPECT_EQ(model().error(), noFrames);
        EXPECT_EQ(model().renderOptions(), before);
    }

    // A file that cannot be read at all gives a different error from one that opens but lacks the
    // track. The last round above ended with noFrames, so this import has to replace that error.
    model().importCompanion(addUnreadable(QStringLiteral("garbage.wav")), Purpose::audio);
    waitIdle();
    ASSERT_TRUE(model().error().has_value());
    EXPECT_NE(model().error(), noFrames);
    EXPECT_TRUE(model().renderOptions().audioTracks.empty());
}

TEST_F(VideoEditLayersTest, AWebcamFileReplacesTheEarlierWebcamByOneSegmentFromTheStart)
{
    loadTimeline(10);
    // The webcam is set in both forms, single URL and segments, together with a style of its own:
    // the import has to clear the first, replace the second and keep the style.
    RecorderRenderOptions options = model().renderOptions();
    const QUrl earlier = addTake(QStringLiteral("earlier-webcam.mp4"), Take().lasting(10).silent());
    options.webcamURL = earlier;
    options.webcamSegments = {RecorderWebcamSegment{earlier, 0, 3, 0, 1}, RecorderWebcamSegment{earlier, 5, 8, 3, 1}};
    options.webcamStyle.roundness = 0.8;
    model().setRenderOptions(options);
    waitIdle();

    struct Case {
        double fileSeconds;
        double sourceEnd;
    };
    // The segment ends at the shorter of file and timeline: 20 s are cut to 10, 4 s play whole.
    // The second round replaces the first round's webcam, not the one set above.
    for (const Case& c : std::vector<Case>{{20, 10}, {4, 4}}) {
        SCOPED_TRACE(c.fileSeconds);
        const QUrl webcam = addTake(QStringLiteral("webcam-%1.mp4").arg(c.fileSeconds),
                                    Take().lasting(c.fileSeconds).sized(160, 120).silent());
        model().importCompanion(webcam, Purpose::webcam);
        waitIdle();
        const RecorderRenderOptions& now = model().renderOptions();
        EXPECT_EQ(now.webcamURL, std::nullopt);
        ASSERT_EQ(now.webcamSegments.size(), 1u);
        EXPECT_EQ(now.webcamSegments[0].sourceURL, webcam);
        EXPECT_EQ(now.webcamSegments[0].sourceStart, 0);
        EXPECT_NEAR(now.webcamSegments[0].sourceEnd, c.sourceEnd, 1e-9);
        EXPECT_EQ(now.webcamSegments[0].timelineStart, 0);
        EXPECT_EQ(now.webcamSegments[0].speed, 1);
        EXPECT_EQ(now.webcamStyle.roundness, 0.8);
        EXPECT_FALSE(model().error().has_value());
    }
}

TEST_F(VideoEditLayersTest, AnImportOvertakenByAnotherProjectAddsNothing)
{
    loadTimeline(10);
    const QUrl music = addTake(QStringLiteral("music.m4a"), Take().lasting(30).withoutVideo());
    // Not waited for: the other take is opened while this import may still be reading, and a late
    // result must not land in the new project.
    model().importCompanion(music, Purpose::audio);
    ASSERT_TRUE(test::openTake(*this, 6, QStringLiteral("other.mp4")));
    EXPECT_EQ(model().source(), urlOf(QStringLiteral("other.mp4")));
    EXPECT_TRUE(model().renderOptions().audioTracks.empty());
    EXPECT_FALSE(model().error().has_value());
}

TEST_F(VideoEditLayersTest, AChosenSoundIsImported)
{
    loadTimeline(10);
    const QUrl music = addTake(QStringLiteral("music.m4a"), Take().lasting(30).withoutVideo());
    // Goes the whole way from the panel through the background read to the new track, where the
    // tests above call importCompanion directly.
    panels().answerNextOpen(music);
    model().chooseMedia(Purpose::audio);
    ASSERT_TRUE(waitFor([&] { return !model().renderOptions().audioTracks.empty(); }));
    waitIdle();
    EXPECT_EQ(model().renderOptions().audioTracks[0].sourceURL, music);
}

} // namespace
} // namespace pierlane
