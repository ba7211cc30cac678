// The editing model's own rules: the values an empty editor starts from,
// which field writes become an undo step, how an export refuses edits, and
// what close() empties and keeps.

#include "platform/memory/MemoryMediaFileEncoder.h"
#include "recorder/editing/VideoEditModelFixture.h"

#include <gtest/gtest.h>

#include <QThreadPool>

#include <atomic>
#include <functional>
#include <future>
#include <vector>

namespace pierlane {
namespace {

// The model works through pointers in services(), one of them to `encoder`, a member here. Members
// of a derived class are destroyed before its base, so the encoder would go before whatever the
// fixture still holds; TearDown therefore ends the model and its pool work first.
class VideoEditCoreTest : public ::testing::Test, protected test::VideoEditModelFixture {
protected:
    // The pointer has to be in place before the test's first call of model(), because the fixture
    // makes the model on demand from these services.
    void SetUp() override { services().encoder = &encoder; }
    void TearDown() override
    {
        // The model goes before the wait: while it lives it could put new work into the pool, and
        // the wait would then prove nothing.
        releaseModel();
        pool().waitForDone();
    }

    void loadDemo(const QString& name = QStringLiteral("demo.mov"))
    {
        // An ASSERT in a helper returns from the helper alone, so the test body goes on after a
        // failed load. The last check gives the tests their baseline: history is empty after
        // loading, hence a later canUndo() speaks of the test's own writes.
        ASSERT_TRUE(loadTake(addTake(name, Take().lasting(4))));
        ASSERT_GT(model().duration(), 0);
        ASSERT_FALSE(model().canUndo());
    }

    // Starts an export whose encoder never becomes ready, so that the model
    // stays exporting until the test cancels it.
    void holdExport()
    {
        MemoryMediaFileEncoder::Behaviour stuck = encoder.behaviour();
        stuck.ready = false;
        encoder.setBehaviour(stuck);
        model().exportTo(urlOf(QStringLiteral("Export.mp4")));
        ASSERT_TRUE(model().exporting());
    }

    MemoryMediaFileEncoder encoder;
};

TEST_F(VideoEditCoreTest, AnEmptyEditorStartsFromTheEditorDefaults)
{
    VideoEditModel& m = model();
    EXPECT_FALSE(m.source());
    EXPECT_EQ(m.duration(), 0);
    EXPECT_FALSE(m.loading());
    EXPECT_FALSE(m.exporting());
    EXPECT_FALSE(m.isBusy());
    EXPECT_EQ(m.captionLocale(), QStringLiteral("en-US"));
    EXPECT_DOUBLE_EQ(m.aspectRatio(), 1.6);
    EXPECT_TRUE(m.motionEnabled());
    EXPECT_EQ(m.style(), VideoEditStyle::original);
    EXPECT_FALSE(m.validTrim());

    const RecorderRenderOptions& options = m.renderOptions();
    EXPECT_FALSE(options.cursor.enabled);
    EXPECT_TRUE(options.cursor.highlight);
    EXPECT_DOUBLE_EQ(options.cursor.opacity, 0.85);
    EXPECT_DOUBLE_EQ(options.cursor.smoothing, 0.5);
    EXPECT_TRUE(options.cursor.clickBounce);
    EXPECT_FALSE(options.cursor.sway);
    EXPECT_EQ(options.webcamPosition, RecorderWebcamPosition::bottomRight);
    EXPECT_DOUBLE_EQ(options.webcamSize, 0.22);
    EXPECT_TRUE(options.webcamMirror);
    EXPECT_DOUBLE_EQ(options.sourceVolume, 1.0);
    EXPECT_EQ(options.frameStyle.background, RecorderFrameStyle::Background::gradient);
    EXPECT_DOUBLE_EQ(options.frameStyle.secondColor.red, 0.14);
    EXPECT_DOUBLE_EQ(options.frameStyle.secondColor.green, 0.24);
    EXPECT_DOUBLE_EQ(options.frameStyle.secondColor.blue, 0.62);
    EXPECT_DOUBLE_EQ(options.frameStyle.shadow, 0.35);
    EXPECT_DOUBLE_EQ(options.webcamStyle.roundness, 0.5);
    EXPECT_DOUBLE_EQ(options.webcamStyle.margin, 0.04);
    EXPECT_DOUBLE_EQ(options.webcamStyle.x, 0.85);
    EXPECT_DOUBLE_EQ(options.webcamStyle.y, 0.15);

    const RecorderExportSettings& settings = m.exportSettings();
    EXPECT_EQ(settings.format, RecorderExportSettings::Format::mp4);
    EXPECT_EQ(settings.quality, RecorderExportSettings::Quality::best);
    EXPECT_DOUBLE_EQ(settings.gifFPS, 15);
    EXPECT_DOUBLE_EQ(settings.gifLongEdge, 960);

    EXPECT_EQ(m.motionSettings().preset, RecorderMotionPreset::balanced);
    EXPECT_DOUBLE_EQ(m.motionSettings().zoomStrength, 1.65);
    EXPECT_EQ(m.motionSettings().easing, RecorderZoomEasing::smooth);
}

TEST_F(VideoEditCoreTest, OnlyAChangedValueOfTheReactingFieldsBecomesAnUndoStep)
{
    // `step` is the expected answer of both canUndo() and hasUnsavedChanges(). `write` takes the
    // model as an argument because each case runs on a new one.
    struct Case {
        const char* name;
        std::function<void(VideoEditModel&)> write;
        bool step;
    };
    const std::vector<Case> cases{
        {"render options, equal", [](VideoEditModel& m) { m.setRenderOptions(m.renderOptions()); }, false},
        {"render options, changed",
         [](VideoEditModel& m) {
             RecorderRenderOptions options = m.renderOptions();
             options.sourceVolume = 0.5;
             m.setRenderOptions(options);
         },
         true},
        {"export settings, equal", [](VideoEditModel& m) { m.setExportSettings(m.exportSettings()); }, false},
        {"motion settings, equal", [](VideoEditModel& m) { m.setMotionSettings(m.motionSettings()); }, false},
        {"motion settings, changed",
         [](VideoEditModel& m) {
             RecorderMotionSettings settings = m.motionSettings();
             settings.zoomStrength = 1.2;
             m.setMotionSettings(settings);
         },
         true},
        {"zoom regions, equal", [](VideoEditModel& m) { m.setZoomRegions(m.zoomRegions()); }, false},
        // Not compared, but the project is unchanged: no step either.
        {"motion enabled, same value", [](VideoEditModel& m) { m.setMotionEnabled(m.motionEnabled()); }, false},
        {"style, same value", [](VideoEditModel& m) { m.setStyle(m.style()); }, false},
        {"style, changed", [](VideoEditModel& m) { m.setStyle(VideoEditStyle::graphite); }, true},
        {"trim end, changed", [](VideoEditModel& m) { m.setTrimEnd(m.duration() - 1); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new model, so a step left by the case before cannot pass for one of its
        // own. The case name also names the take: "style, changed" becomes "style,-changed.mov".
        releaseModel();
        loadDemo(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('-')) + QStringLiteral(".mov"));
        c.write(model());
        // History is judged after the model's work has settled, so a step recorded late would be
        // seen even in the cases that expect none.
        ASSERT_TRUE(waitUntilIdle());
        EXPECT_EQ(model().canUndo(), c.step);
        EXPECT_EQ(model().hasUnsavedChanges(), c.step);
    }
}

TEST_F(VideoEditCoreTest, ATrimWriteStopsPlaybackAndIsWrittenUnclamped)
{
    loadDemo();
    model().togglePlayback();
    ASSERT_TRUE(waitFor([&] { return model().isPlaying(); }));
    model().setTrimStart(1);
    // No wait here: playback has to be off by the time setTrimStart() returns, while its start
    // above was waited for.
    EXPECT_FALSE(model().isPlaying());
    EXPECT_DOUBLE_EQ(model().trimStart(), 1);
    // Written as given: the trim fields are not clamped on write.
    model().setTrimEnd(99);
    // The take lasts 4 seconds, so an end of 99 lies far outside it; the write keeps the number
    // and validTrim() is what reports it.
    EXPECT_DOUBLE_EQ(model().trimEnd(), 99);
    EXPECT_FALSE(model().validTrim());
}

TEST_F(VideoEditCoreTest, DuringAnExportEveryReactingFieldPutsItsOldValueBack)
{
    loadDemo();
    const double trimEnd = model().trimEnd();
    // Held by value, so that the comparison further down is with the options from before the
    // export and not with the model's current ones.
    const RecorderRenderOptions options = model().renderOptions();
    holdExport();

    int changes = 0;
    QObject::connect(&model(), &VideoEditModel::changed, [&] { ++changes; });
    model().setTrimEnd(1.5);
    EXPECT_DOUBLE_EQ(model().trimEnd(), trimEnd);
    // Observers see the new value and then the old one.
    EXPECT_EQ(changes, 2);

    RecorderRenderOptions louder = options;
    louder.sourceVolume = 0.25;
    model().setRenderOptions(louder);
    EXPECT_EQ(model().renderOptions(), options);
    model().setStyle(VideoEditStyle::graphite);
    EXPECT_EQ(model().style(), VideoEditStyle::original);
    model().setMotionEnabled(false);
    EXPECT_TRUE(model().motionEnabled());
    EXPECT_FALSE(model().canUndo());

    model().cancelCurrentWork();
    // Cancelling may end the export some time later, so the wait comes before checking that the
    // refused writes left neither a step nor an unsaved change.
    ASSERT_TRUE(waitFor([&] { return !model().exporting(); }));
    EXPECT_FALSE(model().canUndo());
    EXPECT_FALSE(model().hasUnsavedChanges());
}

TEST_F(VideoEditCoreTest, CloseEmptiesTheEditorAndKeepsItsSettings)
{
    loadDemo();
    // Style, trim start, volume, zoom, locale and selection are moved off their starting values,
    // so the checks after close() can tell a field that was reset from one that was left alone.
    model().setStyle(VideoEditStyle::graphite);
    model().setTrimStart(0.5);
    RecorderRenderOptions options = model().renderOptions();
    options.sourceVolume = 0.3;
    model().setRenderOptions(options);
    model().setZoomRegions({RecorderZoomRegion{QUuid::createUuid(), 1, 2, 0.5, 0.5, 2}});
    model().setCaptionLocale(QStringLiteral("de-DE"));
    model().setSelectedAnnotationID(QUuid::createUuid());
    ASSERT_TRUE(waitUntilIdle());
    // Without a step at this point, the later check that close() clears the history would pass for
    // nothing.
    ASSERT_TRUE(model().canUndo());

    int sourceChanges = 0;
    QObject::connect(&model(), &VideoEditModel::sourceChanged, [&] { ++sourceChanges; });
    model().close();

    EXPECT_FALSE(model().source());
    EXPECT_EQ(sourceChanges, 1);
    EXPECT_EQ(model().duration(), 0);
    EXPECT_TRUE(model().clips().empty());
    EXPECT_TRUE(model().zoomRegions().empty());
    EXPECT_TRUE(model().thumbnails().empty());
    EXPECT_FALSE(model().canUndo());
    EXPECT_FALSE(model().canRedo());
    EXPECT_FALSE(model().hasUnsavedChanges());
    EXPECT_FALSE(model().projectURL());
    EXPECT_FALSE(model().selectedAnnotationID());
    EXPECT_FALSE(model().hasAudio());
    EXPECT_DOUBLE_EQ(model().renderOptions().sourceVolume, 1.0);
    EXPECT_FALSE(model().player().hasCurrentItem());
    // What the next load resets is left as it was.
    EXPECT_EQ(model().style(), VideoEditStyle::graphite);
    EXPECT_DOUBLE_EQ(model().trimStart(), 0.5);
    EXPECT_EQ(model().captionLocale(), QStringLiteral("de-DE"));
    // Writes of the emptied defaults were silent: no step on an empty editor.
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_FALSE(model().canUndo());
}

TEST_F(VideoEditCoreTest, CloseOnAnEmptyEditorIsHarmlessAndDropsALoadUnderWay)
{
    model().close();
    EXPECT_FALSE(model().source());
    EXPECT_FALSE(model().isBusy());

    model().load(addTake(QStringLiteral("late.mov"), Take().lasting(3)));
    ASSERT_TRUE(model().loading());
    model().close();
    EXPECT_FALSE(model().loading());
    ASSERT_TRUE(waitUntilIdle());
    // Further event loop time after idle gives a result of the dropped load the chance to arrive
    // and fill the editor, which the checks would then catch.
    spin(100);
    EXPECT_FALSE(model().source());
    EXPECT_EQ(model().duration(), 0);
    EXPECT_TRUE(model().clips().empty());
}

TEST_F(VideoEditCoreTest, WorkStillWaitingForAThreadWhenTheModelGoesNeverReachesTheReader)
{
    // The pool's one thread is busy with other work, so the load's probe
    // waits behind it; the editor closes meanwhile. The reader belongs to
    // whoever made the model and may go right after it, so a probe that
    // started later would read through a pointer to something gone.
    QThreadPool busy;
    busy.setMaxThreadCount(1);
    // Must be set before model() is first called in this test. `busy` is a local, so the model is
    // also released before it goes out of scope.
    services().pool = &busy;
    std::promise<void> release;
    std::shared_future<void> held = release.get_future().share();
    std::atomic<bool> holding{false};
    busy.start([held, &holding] {
        holding = true;
        held.wait();
    });
    // Once the blocker reports in, the single thread is taken and the probe of the next load has
    // to queue.
    ASSERT_TRUE(waitFor([&] { return holding.load(); }));
    model().load(addTake(QStringLiteral("queued.mov"), Take().lasting(3)));
    ASSERT_TRUE(model().loading());
    // The order carries the test: the model goes while the probe is still queued, and only then is
    // the thread freed. Freed first, the probe could run with the model alive and raise the load
    // count.
    releaseModel();
    release.set_value();
    busy.waitForDone();
    EXPECT_EQ(reader().loadCount(), 0);
}

TEST_F(VideoEditCoreTest, ReleasingTheModelWithWorkUnderWayLeavesNothingRunningIntoIt)
{
    model().load(addTake(QStringLiteral("gone.mov"), Take().lasting(3)));
    releaseModel();
    pool().waitForDone();
    // Lets results already posted to the main thread be handled. One that reached the deleted
    // model would show as a crash, so there is no value left to compare.
    spin(50);
    SUCCEED();
}

} // namespace
} // namespace pierlane
