// The focus navigation bar over an editing model: the moments of the take's
// camera path as buttons, hidden without any, enabled inside the trim while
// the editor is idle, and a click that stops playback and seeks there.

#include "platform/SystemAppearance.h"
#include "recorder/editing/VideoEditModelFixture.h"
#include "recorder/editor/RecorderFocusNavigation.h"
#include "recorder/editor/kit/RecorderCaptureButtonStyle.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::test;

namespace {

// A recorded camera path that zooms in fully at each of `rises` (seconds)
// for a second and a half and is back at the whole frame between them.
RecordingMotionTrack zoomingAt(const std::vector<double>& rises, double length)
{
    RecordingMotionTrack track;
    track.samples.push_back({0, 0.5, 0.5, 1});
    for (const double rise : rises) {
        track.samples.push_back({rise - 0.01, 0.5, 0.5, 1});
        track.samples.push_back({rise, 0.5, 0.5, 2});
        track.samples.push_back({rise + 1.5, 0.5, 0.5, 2});
        track.samples.push_back({rise + 1.51, 0.5, 0.5, 1});
    }
    track.samples.push_back({length, 0.5, 0.5, 1});
    return track;
}

class FocusNavigationTest : public testing::Test, protected VideoEditModelFixture {
protected:
    void TearDown() override
    {
        m_window.reset();
        releaseModel();
        pool().waitForDone();
    }

    // Loads a take of `seconds` with `track` as its sidecar (none: no
    // sidecar) and shows the bar in a window.
    void open(double seconds, const std::optional<RecordingMotionTrack>& track)
    {
        const QUrl take = addTake(QStringLiteral("take.mov"), Take().lasting(seconds));
        if (track)
            writeSidecar(take, *track);
        ASSERT_TRUE(loadTake(take, 10000));
        show();
    }
    void show()
    {
        m_window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(m_window.get());
        m_bar = new RecorderFocusNavigation(model(), m_appearance, m_window.get());
        column->addWidget(m_bar);
        m_window->resize(900, 60);
        m_window->show();
    }
    RecorderFocusNavigation& bar() { return *m_bar; }
    bool shown() const { return m_bar->isVisibleTo(m_window.get()); }
    std::vector<bool> enabledButtons() const
    {
        std::vector<bool> enabled;
        for (std::size_t i = 0; i < m_bar->moments().size(); ++i)
            enabled.push_back(m_bar->momentButton(i)->isEnabled());
        return enabled;
    }

    MemorySystemAppearance m_appearance;
    std::unique_ptr<QWidget> m_window;
    RecorderFocusNavigation* m_bar = nullptr;
};

} // namespace

TEST(FocusNavigationTexts, HelpAndLabelNameTheMomentAsATimecode)
{
    EXPECT_EQ(RecorderFocusNavigation::helpText(3.25), QStringLiteral("Preview the recorded focus at 00:03.25"));
    EXPECT_EQ(RecorderFocusNavigation::accessibleLabel(75.5), QStringLiteral("Preview recorded focus at 01:15.50"));
}

TEST_F(FocusNavigationTest, ATakeWithoutACameraPathHasNoBar)
{
    open(6, std::nullopt);
    EXPECT_EQ(model().motionTrack(), std::nullopt);
    EXPECT_FALSE(shown());
    EXPECT_TRUE(bar().moments().empty());
}

TEST_F(FocusNavigationTest, APathThatNeverZoomsInHasNoBar)
{
    open(6, zoomingAt({}, 6));
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_NE(model().motionTrack(), std::nullopt);
    EXPECT_TRUE(bar().moments().empty());
    EXPECT_FALSE(shown());
}

TEST_F(FocusNavigationTest, TenRisesGiveTheEarliestEightButtons)
{
    const std::vector<double> rises{1, 4, 7, 10, 13, 16, 19, 22, 25, 28};
    open(31, zoomingAt(rises, 31));
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_TRUE(shown());
    const std::vector<double>& moments = bar().moments();
    ASSERT_EQ(moments.size(), 8u);
    // The smoothed path crosses into the zoom close to each recorded rise.
    for (std::size_t i = 0; i < moments.size(); ++i) {
        EXPECT_NEAR(moments[i], rises[i], 0.5) << i;
        EXPECT_EQ(bar().momentButton(i)->toolTip(), RecorderFocusNavigation::helpText(moments[i]));
        EXPECT_EQ(bar().momentButton(i)->accessibleName(), RecorderFocusNavigation::accessibleLabel(moments[i]));
    }
    EXPECT_EQ(bar().momentButton(8), nullptr);
    EXPECT_EQ(enabledButtons(), std::vector<bool>(8, true));
}

TEST_F(FocusNavigationTest, MomentsBeforeTheTrimStartOrAfterItsEndAreDisabled)
{
    open(16, zoomingAt({1, 4, 7, 10, 13}, 16));
    ASSERT_TRUE(waitUntilIdle());
    const std::vector<double> moments = bar().moments();
    ASSERT_EQ(moments.size(), 5u);

    model().setTrimStart(moments[1] + 0.05);
    EXPECT_EQ(enabledButtons(), (std::vector<bool>{false, false, true, true, true}));
    model().setTrimEnd(moments[4] - 0.05);
    EXPECT_EQ(enabledButtons(), (std::vector<bool>{false, false, true, true, false}));
    // A moment on the trim's edge is inside it.
    model().setTrimStart(moments[0]);
    EXPECT_EQ(enabledButtons(), (std::vector<bool>{true, true, true, true, false}));
    // Still listed, never hidden.
    EXPECT_EQ(bar().moments(), moments);
}

TEST_F(FocusNavigationTest, EveryMomentIsDisabledWhileTheEditorIsBusy)
{
    open(8, zoomingAt({1, 4}, 8));
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_EQ(enabledButtons(), (std::vector<bool>{true, true}));

    // The export's destination panel is open.
    panels().holdNext();
    model().chooseExportDestination();
    ASSERT_TRUE(model().isBusy());
    EXPECT_EQ(enabledButtons(), (std::vector<bool>{false, false}));
    panels().answerHeld(std::nullopt);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(enabledButtons(), (std::vector<bool>{true, true}));
}

TEST_F(FocusNavigationTest, ANewTakeWithoutACameraPathTakesTheBarAway)
{
    open(8, zoomingAt({1, 4}, 8));
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_TRUE(shown());
    ASSERT_TRUE(loadTake(addTake(QStringLiteral("other.mov"), Take().lasting(4))));
    EXPECT_TRUE(bar().moments().empty());
    EXPECT_FALSE(shown());
}

TEST_F(FocusNavigationTest, AClickWhilePlayingStopsAndLeavesThePlayheadOnTheMoment)
{
    open(11, zoomingAt({1, 4, 7}, 11));
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_EQ(bar().moments().size(), 3u);
    const double moment = bar().moments()[2];

    model().togglePlayback();
    ASSERT_TRUE(model().isPlaying());
    QTest::mouseClick(bar().momentButton(2), Qt::LeftButton);
    ASSERT_TRUE(waitUntilIdle());
    spin(50);
    EXPECT_FALSE(model().isPlaying());
    EXPECT_EQ(model().playhead(), moment);
}

TEST_F(FocusNavigationTest, ANarrowBarScrollsItsMomentsWithoutAScrollBar)
{
    open(31, zoomingAt({1, 4, 7, 10, 13, 16, 19, 22, 25, 28}, 31));
    ASSERT_TRUE(waitUntilIdle());
    m_window->resize(200, 60);
    QCoreApplication::processEvents();
    const auto* scroll = bar().findChild<QAbstractScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    // The moments are wider than the space they have: they scroll.
    EXPECT_GT(scroll->horizontalScrollBar()->maximum(), 0);
}
