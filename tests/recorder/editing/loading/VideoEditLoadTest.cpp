// Loading a take into the editor over synthetic media: what a load sets,
// how it fails, how newer loads and close() supersede it, and that a failed
// file can be loaded again.

#include "recorder/editing/VideoEditModelFixture.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>

using namespace pierlane;
using namespace pierlane::test;

namespace {

// Shared by the cases that are too short, have only sound or have a picture without a size: they
// all end with this same sentence.
const QString emptyTake
    = QStringLiteral("No complete video frames were captured. Check the source and Screen Recording permission.");

class VideoEditLoad : public testing::Test, protected VideoEditModelFixture {
protected:
    // Loads and waits for the load to end, however it ends.
    void loadAndWait(const QUrl& url)
    {
        // Checks that the model comes to rest and nothing more. A failed load passes here too, so
        // the caller has to look at the error itself.
        model().load(url);
        ASSERT_TRUE(waitUntilIdle());
    }
};

} // namespace

TEST_F(VideoEditLoad, ATakeLoadsAsOneSceneCoveringTheWholeFile)
{
    const QUrl take = addTake(QStringLiteral("take.mp4"), Take().lasting(6).sized(640, 360).atRate(30));
    ASSERT_TRUE(loadTake(take));
    const VideoEditModel& edited = model();
    // The comparisons with an explicit optional also fail when the model holds no value, without
    // reading through an empty one.
    EXPECT_EQ(edited.source(), std::optional<QUrl>(take));
    EXPECT_FALSE(edited.loading());
    EXPECT_EQ(edited.error(), std::nullopt);
    EXPECT_DOUBLE_EQ(edited.duration(), 6);
    EXPECT_EQ(edited.videoSize(), QSizeF(640, 360));
    EXPECT_FLOAT_EQ(edited.frameRate(), 30);
    EXPECT_TRUE(edited.hasAudio());
    ASSERT_EQ(edited.clips().size(), 1u);
    const RecorderClip& scene = edited.clips().front();
    EXPECT_EQ(scene.sourceURL, take);
    EXPECT_EQ(scene.start, 0);
    EXPECT_EQ(scene.end, 6);
    EXPECT_EQ(scene.speed, 1);
    // The scene that the load creates is also the selected one, so an edit has a target straight
    // away.
    EXPECT_EQ(edited.selectedClipID(), std::optional<QUuid>(scene.id));
    EXPECT_EQ(edited.trimStart(), 0);
    EXPECT_EQ(edited.trimEnd(), 6);
    // The trim covers everything from 0 to 6, which is valid but does not count as a trim because
    // it cuts nothing off.
    EXPECT_TRUE(edited.validTrim());
    EXPECT_FALSE(edited.hasTrim());
    EXPECT_EQ(edited.playhead(), 0);
    EXPECT_FALSE(edited.isPlaying());
    EXPECT_TRUE(edited.player().hasCurrentItem());
    EXPECT_EQ(edited.selectedZoomID(), std::nullopt);
    EXPECT_EQ(edited.selectedAnnotationID(), std::nullopt);
    EXPECT_EQ(edited.selectedCaptionID(), std::nullopt);
    EXPECT_EQ(edited.selectedAudioID(), std::nullopt);
    EXPECT_EQ(edited.projectURL(), std::nullopt);
    EXPECT_FALSE(edited.hasUnsavedChanges());
}

TEST_F(VideoEditLoad, ATakeWithoutSoundSaysSo)
{
    const QUrl take = addTake(QStringLiteral("silent.mp4"), Take().silent());
    ASSERT_TRUE(loadTake(take));
    EXPECT_FALSE(model().hasAudio());
}

TEST_F(VideoEditLoad, ATurnedTakeIsShownWithItsSidesSwapped)
{
    // A quarter turn makes the stored 320 by 180 picture appear as 180 by 320. The model reports
    // the size as shown, and the aspect ratio follows from it as 0.5625.
    const QUrl take = addTake(QStringLiteral("phone.mp4"), Take().sized(320, 180).turned(QTransform().rotate(90)));
    ASSERT_TRUE(loadTake(take));
    EXPECT_EQ(model().videoSize(), QSizeF(180, 320));
    EXPECT_NEAR(model().aspectRatio(), 180.0 / 320.0, 1e-12);
}

TEST_F(VideoEditLoad, TheFirstPictureOfTheTakeIsShownUpright)
{
    const QUrl take = addTake(QStringLiteral("phone.mp4"), Take().sized(320, 180).turned(QTransform().rotate(90)));
    ASSERT_TRUE(loadTake(take));
    // The first picture may arrive after the load has ended, so it is waited for on its own.
    ASSERT_TRUE(waitFor([&] { return !model().player().currentFrame().isNull(); }));
    const QImage frame = model().player().currentFrame();
    EXPECT_EQ(frame.size(), QSize(180, 320));
    EXPECT_EQ(MemoryMediaAssetReader::frameNumber(frame), 0);
    // The synthetic picture's white corner, top left as stored, is top
    // right once turned a quarter clockwise.
    EXPECT_EQ(frame.pixel(frame.width() - 2, 1), qRgb(255, 255, 255));
    EXPECT_NE(frame.pixel(1, 1), qRgb(255, 255, 255));
}

// One way for a load to fail. The test instances are named after it, so the name must consist of
// letters, digits and underscores, as GoogleTest requires.
struct FailedLoadCase {
    const char* name;
    // Declares the file; returns its URL.
    std::function<QUrl(VideoEditModelFixture&)> declare;
    QString error;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the struct. It has to stay in the same namespace as the type.
void PrintTo(const FailedLoadCase& tested, std::ostream* out) { *out << tested.name; }

class VideoEditFailedLoad : public testing::TestWithParam<FailedLoadCase>, protected VideoEditModelFixture {};

TEST_P(VideoEditFailedLoad, EndsWithTheSentenceAndNothingLoaded)
{
    // The file is declared here and not in the table, because the parameters are created before
    // any fixture exists to hold it.
    const QUrl url = GetParam().declare(*this);
    model().load(url);
    ASSERT_TRUE(waitUntilIdle());
    const VideoEditModel& edited = model();
    EXPECT_FALSE(edited.loading());
    EXPECT_EQ(edited.error(), std::optional<QString>(GetParam().error));
    // The URL that failed stays as the source even though nothing is loaded, so a source alone
    // does not mean that there is a take to edit.
    EXPECT_EQ(edited.source(), std::optional<QUrl>(url));
    EXPECT_EQ(edited.duration(), 0);
    EXPECT_TRUE(edited.clips().empty());
    EXPECT_FALSE(edited.player().hasCurrentItem());
    EXPECT_TRUE(edited.thumbnails().empty());
    // The trim range is empty after a failure, and an empty range is not a valid one.
    EXPECT_FALSE(edited.validTrim());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VideoEditFailedLoad,
    testing::Values(
        FailedLoadCase{"missingFile",
                       [](VideoEditModelFixture& bench) { return bench.urlOf(QStringLiteral("gone.mp4")); },
                       QStringLiteral("The media file could not be found or opened.")},
        FailedLoadCase{"notMedia",
                       [](VideoEditModelFixture& bench) { return bench.addUnreadable(QStringLiteral("notes.mp4")); },
                       QStringLiteral("The file is not a video or sound file that can be read.")},
        FailedLoadCase{"notAFileURL",
                       [](VideoEditModelFixture&) { return QUrl(QStringLiteral("https://example.com/take.mp4")); },
                       QStringLiteral("The media file could not be found or opened.")},
        FailedLoadCase{"fiveHundredthsOfASecond",
                       [](VideoEditModelFixture& bench) {
                           // Half of the 0.1 seconds that a take needs at least;
                           // ATenthOfASecondIsLongEnough covers the limit itself.
                           return bench.addTake(QStringLiteral("short.mp4"), VideoEditTake().lasting(0.05));
                       },
                       emptyTake},
        FailedLoadCase{"soundOnly",
                       [](VideoEditModelFixture& bench) {
                           return bench.addTake(QStringLiteral("sound.m4a"), VideoEditTake().withoutVideo());
                       },
                       emptyTake},
        FailedLoadCase{"pictureWithoutSize",
                       [](VideoEditModelFixture& bench) {
                           return bench.addTake(QStringLiteral("flat.mp4"), VideoEditTake().sized(0, 0));
                       },
                       emptyTake},
        // Longer than a scene may be (a week): the scene check fails after
        // the duration was set.
        FailedLoadCase{"longerThanAWeek",
                       [](VideoEditModelFixture& bench) {
                           // A week has 604,800 seconds, so 700,000 is past the limit. The
                           // sentence shown is the general one for a scene that fails its check,
                           // although this one is too long and not too short.
                           return bench.addTake(QStringLiteral("week.mp4"), VideoEditTake().lasting(700000));
                       },
                       QStringLiteral("A scene needs at least 0.1 seconds of edited video.")}),
    [](const testing::TestParamInfo<FailedLoadCase>& info) { return info.param.name; });

TEST_F(VideoEditLoad, ATenthOfASecondIsLongEnough)
{
    // The lower limit is inclusive: exactly 0.1 seconds loads, while 0.05 fails as an empty take.
    const QUrl take = addTake(QStringLiteral("tenth.mp4"), Take().lasting(0.1));
    ASSERT_TRUE(loadTake(take));
    EXPECT_DOUBLE_EQ(model().duration(), 0.1);
}

TEST_F(VideoEditLoad, AFileThatFailedToProbeLoadsWhenTriedAgain)
{
    const QUrl url = addUnreadable(QStringLiteral("take.mp4"));
    loadAndWait(url);
    ASSERT_TRUE(model().error().has_value());
    // Puts a readable file at the same path. The URL is unchanged, so the second load succeeds
    // only if the failed one is not taken for the open take.
    reader().addFile(url.toLocalFile(), fileOf(Take().lasting(3)));
    ASSERT_TRUE(loadTake(url));
    EXPECT_EQ(model().error(), std::nullopt);
    EXPECT_DOUBLE_EQ(model().duration(), 3);
}

TEST_F(VideoEditLoad, AFileThatFailedItsSceneCheckLoadsWhenTriedAgain)
{
    // The failure comes after the duration was known; the file must not
    // look loaded afterwards.
    const QUrl url = addTake(QStringLiteral("take.mp4"), Take().lasting(700000));
    loadAndWait(url);
    ASSERT_TRUE(model().error().has_value());
    // Duration and trim end had been set before the check failed, so the failure has to put them
    // back to zero. A leftover duration would make the next load of this URL look like a repeat of
    // an open take.
    EXPECT_EQ(model().duration(), 0);
    EXPECT_EQ(model().trimEnd(), 0);
    reader().addFile(url.toLocalFile(), fileOf(Take().lasting(4)));
    ASSERT_TRUE(loadTake(url));
    EXPECT_DOUBLE_EQ(model().duration(), 4);
    EXPECT_EQ(model().clips().size(), 1u);
}

TEST_F(VideoEditLoad, TheTakeAlreadyOpenIsNotLoadedAgainEvenWhenItChanged)
{
    const QUrl take = addTake(QStringLiteral("take.mp4"), Take().lasting(6));
    ASSERT_TRUE(loadTake(take));
    // The count is taken after the load has settled, so any later rise must come from a new read
    // of the file.
    const int probes = reader().loadCount();
    const QUuid scene = model().clips().front().id;
    // The file now lasts 2 seconds, so a model that read it again would give itself away by its
    // duration.
    reader().addFile(take.toLocalFile(), fileOf(Take().lasting(2)));
    model().load(take);
    EXPECT_FALSE(model().loading());
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(reader().loadCount(), probes);
    EXPECT_DOUBLE_EQ(model().duration(), 6);
    // A new load would create a new scene with its own id. The same id shows that the user's scene
    // was left in place.
    EXPECT_EQ(model().clips().front().id, scene);
}

TEST_F(VideoEditLoad, TheSameTakeAskedTwiceWhileLoadingStartsOver)
{
    const QUrl take = addTake(QStringLiteral("take.mp4"), Take().lasting(5));
    model().load(take);
    EXPECT_TRUE(model().loading());
    // The duration is still zero, which separates this case from the one above: the take has been
    // asked for but is not open yet, so the second request is not ignored.
    EXPECT_EQ(model().duration(), 0);
    const int probes = reader().loadCount();
    model().load(take);
    EXPECT_TRUE(model().loading());
    ASSERT_TRUE(waitUntilIdle());
    // Probed again (the thumbnails read the file on their own); one scene
    // came of it.
    EXPECT_GT(reader().loadCount(), probes);
    EXPECT_DOUBLE_EQ(model().duration(), 5);
    // If the results of both loads were applied, there could be two scenes.
    EXPECT_EQ(model().clips().size(), 1u);
}

TEST_F(VideoEditLoad, ANewerLoadDropsTheOlderOnesResultsAndErrors)
{
    const QUrl broken = addUnreadable(QStringLiteral("broken.mp4"));
    const QUrl longer = addTake(QStringLiteral("longer.mp4"), Take().lasting(9).sized(800, 600));
    const QUrl take = addTake(QStringLiteral("take.mp4"), Take().lasting(3).sized(320, 240));
    std::vector<QString> errorsSeen;
    // Collects the errors at every change and not just at the end, because a later load would
    // clear an error that the broken file had shown for a moment.
    QObject::connect(&model(), &VideoEditModel::changed, [&] {
        if (model().error())
            errorsSeen.push_back(*model().error());
    });
    // The three loads start without a wait in between, so the older two are overtaken while under
    // way. One of them would bring an error and the other a longer take of a different size.
    model().load(broken);
    model().load(longer);
    model().load(take);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(errorsSeen.empty());
    EXPECT_EQ(model().source(), std::optional<QUrl>(take));
    EXPECT_DOUBLE_EQ(model().duration(), 3);
    // Size and duration are both checked, since results of the longer take arriving late could
    // replace one and not the other.
    EXPECT_EQ(model().videoSize(), QSizeF(320, 240));
    ASSERT_EQ(model().clips().size(), 1u);
    EXPECT_EQ(model().clips().front().sourceURL, take);
}

TEST_F(VideoEditLoad, CloseWhileLoadingLeavesAnEmptyEditor)
{
    const QUrl take = addTake(QStringLiteral("take.mp4"));
    model().load(take);
    // The editor is closed before the load has had time to deliver anything, so its results are
    // still to come.
    model().close();
    EXPECT_FALSE(model().loading());
    ASSERT_TRUE(waitUntilIdle());
    // Waits beyond the idle state, so that a late result or thumbnail of the abandoned load would
    // have time to turn up.
    spin(50);
    EXPECT_EQ(model().source(), std::nullopt);
    EXPECT_EQ(model().duration(), 0);
    EXPECT_TRUE(model().clips().empty());
    EXPECT_FALSE(model().player().hasCurrentItem());
    EXPECT_TRUE(model().thumbnails().empty());
}

TEST_F(VideoEditLoad, CancellingTheLoadEndsItWithoutAMessage)
{
    const QUrl take = addTake(QStringLiteral("take.mp4"));
    model().load(take);
    // Cancelling is the user's own choice, so it ends the load like a failure but leaves no error
    // to show.
    model().cancelCurrentWork();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_FALSE(model().loading());
    EXPECT_EQ(model().error(), std::nullopt);
    EXPECT_EQ(model().duration(), 0);
    EXPECT_TRUE(model().clips().empty());
    // Nothing blocks loading it after all.
    ASSERT_TRUE(loadTake(take));
}

TEST_F(VideoEditLoad, ALoadStartsFromTheEditorDefaultsAndKeepsTheChosenLook)
{
    const QUrl first = addTake(QStringLiteral("first.mp4"));
    const QUrl second = addTake(QStringLiteral("second.mp4"), Take().lasting(4));
    ASSERT_TRUE(loadTake(first));
    RecorderRenderOptions options = model().renderOptions();
    // This value and the ones below differ from what a load sets, so each check after the second
    // load can tell a reset from a value carried over.
    options.sourceVolume = 0.3;
    options.cursor.enabled = true;
    model().setRenderOptions(options);
    RecorderExportSettings settings = model().exportSettings();
    settings.quality = RecorderExportSettings::Quality::compact;
    model().setExportSettings(settings);
    model().setZoomRegions({RecorderZoomRegion{QUuid::createUuid(), 1, 2, 0.5, 0.5, 1.5}});
    model().setStyle(VideoEditStyle::graphite);
    RecorderMotionSettings motion = model().motionSettings();
    motion.preset = RecorderMotionPreset::quick;
    model().setMotionSettings(motion);
    model().setMotionEnabled(false);
    model().setCaptionLocale(QStringLiteral("de-DE"));
    // Selects an id that belongs to no region, which the next load has to clear like any other
    // selection.
    model().setSelectedZoomID(QUuid::createUuid());
    // The edits settle before the second load begins, so that the values it meets are the finished
    // ones.
    ASSERT_TRUE(waitUntilIdle());

    ASSERT_TRUE(loadTake(second));
    const VideoEditModel& edited = model();
    // Render options, export settings and zoom regions belong to a take and go back to their
    // defaults with the next one.
    EXPECT_EQ(edited.renderOptions().sourceVolume, 1.0);
    EXPECT_FALSE(edited.renderOptions().cursor.enabled);
    EXPECT_EQ(edited.renderOptions().webcamStyle.roundness, 0.5);
    EXPECT_EQ(edited.renderOptions().webcamURL, std::nullopt);
    EXPECT_EQ(edited.exportSettings().quality, RecorderExportSettings::Quality::best);
    EXPECT_TRUE(edited.zoomRegions().empty());
    EXPECT_EQ(edited.selectedZoomID(), std::nullopt);
    // Carried over from the previous take.
    EXPECT_EQ(edited.style(), VideoEditStyle::graphite);
    EXPECT_EQ(edited.motionSettings().preset, RecorderMotionPreset::quick);
    EXPECT_FALSE(edited.motionEnabled());
    EXPECT_EQ(edited.captionLocale(), QStringLiteral("de-DE"));
}

TEST_F(VideoEditLoad, AWebcamCompanionBesideTheTakeBecomesItsOverlay)
{
    const QUrl take = addTake(QStringLiteral("take.mp4"));
    // The companion has to be on disk before the load, because that is when the model looks for it
    // beside the take.
    const QUrl webcam = addWebcam(take);
    ASSERT_EQ(webcam.fileName(), QStringLiteral("take-webcam.mp4"));
    ASSERT_TRUE(loadTake(take));
    const RecorderRenderOptions& options = model().renderOptions();
    EXPECT_EQ(options.webcamURL, std::optional<QUrl>(webcam));
    EXPECT_TRUE(options.webcamSegments.empty());
    EXPECT_EQ(options.webcamPosition, RecorderWebcamPosition::bottomRight);
    EXPECT_TRUE(options.webcamStyle.enabled);
    // The default roundness is 0.5, as the next test shows, so a value of 1.0 means that finding a
    // companion changes the style and not just the URL.
    EXPECT_EQ(options.webcamStyle.roundness, 1.0);
    EXPECT_EQ(options.webcamStyle.shadow, 0.35);
    EXPECT_EQ(options.webcamStyle.margin, 0.04);
    EXPECT_TRUE(options.webcamStyle.zoomReactive);
    EXPECT_FALSE(options.webcamStyle.customPosition);
    EXPECT_EQ(options.webcamStyle.x, 0.85);
    EXPECT_EQ(options.webcamStyle.y, 0.15);
    // The loading wrote these without a history step or an unsaved mark.
    EXPECT_FALSE(model().hasUnsavedChanges());
}

TEST_F(VideoEditLoad, WithoutACompanionTheOverlayKeepsTheDefaults)
{
    const QUrl take = addTake(QStringLiteral("take.mp4"));
    // Another take's companion is not this one's.
    addTake(QStringLiteral("other-webcam.mp4"));
    ASSERT_TRUE(loadTake(take));
    // The folder does hold a webcam file, but its name starts with another take's name, so the
    // lookup must match the whole name and not just the ending.
    EXPECT_EQ(model().renderOptions().webcamURL, std::nullopt);
    EXPECT_EQ(model().renderOptions().webcamStyle.roundness, 0.5);
}

TEST_F(VideoEditLoad, TheCompanionIsNamedWithoutTheTakesLastExtensionOnly)
{
    const QUrl take = addTake(QStringLiteral("demo.final.mov"));
    // Only .mov is dropped from demo.final.mov, which leaves demo.final as the stem. Cutting at
    // the first dot would look for demo-webcam.mp4 instead. The companion is an .mp4 whatever the
    // take's own extension is.
    const QUrl webcam = addTake(QStringLiteral("demo.final-webcam.mp4"));
    ASSERT_TRUE(loadTake(take));
    EXPECT_EQ(model().renderOptions().webcamURL, std::optional<QUrl>(webcam));
}

// Describes what lies beside the take and what the editor makes of it. sidecar and brokenBytes are
// two ways to write the same file, so a case sets one of them at most.
struct SidecarCase {
    const char* name;
    // None: no sidecar file at all.
    std::optional<RecordingMotionTrack> sidecar;
    // Written to the sidecar as they are; empty means that nothing is written this way.
    QByteArray brokenBytes;
    bool drawnCursor;
    // Tells whether a motion track remains for the render once camera motion is switched off.
    bool sourceTrackKept;
};

void PrintTo(const SidecarCase& tested, std::ostream* out) { *out << tested.name; }

class VideoEditSidecar : public testing::TestWithParam<SidecarCase>, protected VideoEditModelFixture {};

TEST_P(VideoEditSidecar, DecidesWhetherTheEditorDrawsThePointer)
{
    const SidecarCase& tested = GetParam();
    const QUrl take = addTake(QStringLiteral("take.mp4"));
    if (tested.sidecar)
        writeSidecar(take, *tested.sidecar);
    if (!tested.brokenBytes.isEmpty())
        writeSidecarBytes(take, tested.brokenBytes);
    ASSERT_TRUE(loadTake(take));
    // Even a sidecar that cannot be parsed does not fail the load: the take opens as if it had
    // none.
    EXPECT_EQ(model().error(), std::nullopt);
    EXPECT_EQ(model().renderOptions().cursor.drawnCursor, tested.drawnCursor);
    // Without camera motion the render keeps only the sidecar's pointer.
    model().setMotionEnabled(false);
    const std::optional<RecordingMotionTrack> drawn = model().renderMotionTrack();
    EXPECT_EQ(drawn.has_value(), tested.sourceTrackKept);
    // The cases without a readable sidecar have no track to compare with, so for them the check
    // above is the whole test.
    if (drawn && tested.sidecar) {
        // The camera samples are dropped from the render's track, while the pointer samples and
        // the mark for a hidden pointer pass through unchanged.
        EXPECT_TRUE(drawn->samples.empty());
        EXPECT_EQ(drawn->pointerSamples, tested.sidecar->pointerSamples);
        EXPECT_EQ(drawn->sourceCursorHidden, tested.sidecar->sourceCursorHidden);
    }
}

// The editor draws the pointer only when the recording left it out and there are samples to place
// it by. With the pointer hidden but no samples, or with it already in the pictures, drawnCursor
// stays false while the track is still kept. The last case is JSON that breaks off in the middle
// and ends like having no sidecar.
INSTANTIATE_TEST_SUITE_P(
    Cases, VideoEditSidecar,
    testing::Values(
        SidecarCase{"none", std::nullopt, {}, false, false},
        SidecarCase{"hiddenPointerWithSamples", VideoEditModelFixture::sampleMotion(true, true), {}, true, true},
        SidecarCase{"hiddenPointerWithoutSamples", VideoEditModelFixture::sampleMotion(true, false), {}, false, true},
        SidecarCase{"pointerInThePictures", VideoEditModelFixture::sampleMotion(false, true), {}, false, true},
        SidecarCase{"broken", std::nullopt, QByteArrayLiteral("{\"samples\": [ {\"time\": "), false, false}),
    [](const testing::TestParamInfo<SidecarCase>& info) { return info.param.name; });
