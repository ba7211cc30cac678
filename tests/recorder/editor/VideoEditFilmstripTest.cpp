// The trim filmstrip: seeking from the frames, dragging and stepping the
// trim handles, stepping the playhead, its geometry at the edges, and the
// handles' hover look.

#include "recorder/editor/VideoEditFilmstrip.h"

#include "recorder/editor/EditorFrameFixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>

#include <cmath>

#include "recorder/RecorderWidgetProbe.h"

namespace pierlane::test {
using testsupport::drawnOver;
}

namespace pierlane {
namespace {

class VideoEditFilmstripTest : public testing::Test, protected test::EditorFrameFixture {
protected:
    // 524 points wide: a strip of 500 between the 12-point sides.
    VideoEditFilmstrip& strip(int width = 524) { return shown(m_strip, QSize(width, 96), 64.0); }
    // A point on the frames at strip position `x`.
    static QPoint onFrames(double x) { return QPoint(12 + int(x), 24 + 32); }
    void TearDown() override { m_strip.reset(); }

    std::unique_ptr<VideoEditFilmstrip> m_strip;
};

TEST_F(VideoEditFilmstripTest, PressingAndDraggingOnTheFramesSeeksWithoutPlaying)
{
    loadedTake(50);
    strip();
    QTest::mousePress(&strip(), Qt::LeftButton, Qt::NoModifier, onFrames(250));
    EXPECT_TRUE(waitFor([&] { return std::abs(model().playhead() - 25) < 1e-9; })) << model().playhead();
    QTest::mouseMove(&strip(), onFrames(100));
    EXPECT_TRUE(waitFor([&] { return std::abs(model().playhead() - 10) < 1e-9; })) << model().playhead();
    QTest::mouseRelease(&strip(), Qt::LeftButton, Qt::NoModifier, onFrames(100));
    EXPECT_FALSE(model().isPlaying());
}

TEST_F(VideoEditFilmstripTest, AHandleDragMovesItsEdgeFromWhereTheDragBegan)
{
    loadedTake(50);
    model().setTrim(2, true, false);
    strip();
    // The start bar lies just left of the trim start: 2 s of 50 on 500.
    struct Case {
        const char* name;
        bool isStart;
        QPoint grab;
        int by;
        double expected;
    };
    const Case cases[] = {
        // 100 points of 500 on a 50 s timeline: 10 s later than 2 s.
        {"start", true, onFrames(20 - 4), 100, 12},
        // The end bar lies just right of the trim end (at 500): 50 points
        // back is 5 s earlier.
        {"end", false, onFrames(500 + 4), -50, 45},
    };
    for (const Case& c : cases) {
        test::EditorFrameFixture::drag(&strip(), c.grab, QPoint(c.by, 0));
        const double edge = c.isStart ? model().trimStart() : model().trimEnd();
        EXPECT_NEAR(edge, c.expected, 1e-9) << c.name;
    }
    // A drag past the other edge stops 0.1 s short of it, and the next
    // drag starts from where that one left the edge.
    test::EditorFrameFixture::drag(&strip(), onFrames(120 - 4), QPoint(400, 0));
    EXPECT_NEAR(model().trimStart(), 44.9, 1e-6);
    EXPECT_FALSE(model().isPlaying());
}

TEST_F(VideoEditFilmstripTest, ArrowKeysMoveAFocusedHandleByOneFrameWithinTheClamps)
{
    loadedTake(50);
    ASSERT_FLOAT_EQ(model().frameRate(), 30);
    strip();
    struct Case {
        const char* name;
        bool isStart;
        Qt::Key key;
        double expected;
    };
    const Case cases[] = {
        {"end at the end, later", false, Qt::Key_Right, 50},
        {"end, earlier", false, Qt::Key_Left, 50 - 1.0 / 30},
        {"end, later again", false, Qt::Key_Right, 50},
        {"start at 0, earlier", true, Qt::Key_Left, 0},
        {"start, later", true, Qt::Key_Right, 1.0 / 30},
    };
    for (const Case& c : cases) {
        QWidget* handle = c.isStart ? strip().startHandle() : strip().endHandle();
        handle->setFocus();
        QTest::keyClick(handle, c.key);
        const double edge = c.isStart ? model().trimStart() : model().trimEnd();
        EXPECT_NEAR(edge, c.expected, 1e-9) << c.name;
    }
}

TEST_F(VideoEditFilmstripTest, ArrowKeysOnTheFramesStepThePlayhead)
{
    loadedTake(6);
    seekAndWait(2);
    strip().setFocus();
    QTest::keyClick(&strip(), Qt::Key_Right);
    EXPECT_TRUE(waitFor([&] { return std::abs(model().playhead() - (2 + 1.0 / 30)) < 1e-6; })) << model().playhead();
    QTest::keyClick(&strip(), Qt::Key_Left);
    EXPECT_TRUE(waitFor([&] { return std::abs(model().playhead() - 2) < 1e-6; })) << model().playhead();
}

TEST_F(VideoEditFilmstripTest, ScreenReadersAdjustAndHearTheStripAndTheHandles)
{
    loadedTake(6);
    seekAndWait(2);
    QAccessibleInterface* frames = QAccessible::queryAccessibleInterface(&strip());
    ASSERT_NE(frames, nullptr);
    EXPECT_EQ(frames->text(QAccessible::Name), QStringLiteral("Video timeline"));
    EXPECT_EQ(frames->text(QAccessible::Value), QStringLiteral("00:02.00"));
    frames->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_TRUE(waitFor([&] { return std::abs(model().playhead() - (2 + 1.0 / 30)) < 1e-6; })) << model().playhead();

    QAccessibleInterface* end = QAccessible::queryAccessibleInterface(strip().endHandle());
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->text(QAccessible::Name), QStringLiteral("Trim end"));
    EXPECT_EQ(end->text(QAccessible::Value), QStringLiteral("00:06.00"));
    end->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_NEAR(model().trimEnd(), 6 - 1.0 / 30, 1e-9);
    EXPECT_EQ(strip().startHandle()->toolTip(), QStringLiteral("Drag to trim. Arrow keys adjust by one frame."));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(strip().startHandle())->text(QAccessible::Name),
              QStringLiteral("Trim start"));
}

TEST_F(VideoEditFilmstripTest, GeometryAtTheEdges)
{
    // Nothing loaded: the timeline counts as 0.1 s and everything sits at
    // the left edge.
    EXPECT_DOUBLE_EQ(strip().position(0), 0);
    EXPECT_DOUBLE_EQ(strip().position(5), 500);
    EXPECT_DOUBLE_EQ(strip().position(std::nan("")), 0);
    EXPECT_DOUBLE_EQ(strip().position(-1), 0);
    EXPECT_EQ(strip().startHandle()->geometry().right() + 1, 12);
    EXPECT_EQ(strip().endHandle()->x(), 12);
    EXPECT_EQ(strip().height(), 64 + 32);

    m_strip.reset();
    // Narrower than the sides: a strip of 1 point.
    EXPECT_DOUBLE_EQ(strip(20).stripWidth(), 1);
}

TEST_F(VideoEditFilmstripTest, TwelveThumbnailsShareTheStripWithAPointBetweenNeighbours)
{
    loadedTake(12);
    ASSERT_TRUE(waitFor([&] { return model().thumbnails().size() == 12; })) << model().thumbnails().size();
    // 624 wide: a strip of 600, (600 - 11) / 12 points a frame.
    VideoEditFilmstrip& wide = strip(624);
    const double each = (600.0 - 11) / 12;
    EXPECT_NEAR(wide.frameRect(0, 12).width(), each, 1e-9);
    EXPECT_NEAR(wide.frameRect(0, 12).left(), 12, 1e-9);
    EXPECT_NEAR(wide.frameRect(11, 12).left(), 12 + 11 * (each + 1), 1e-9);
    EXPECT_NEAR(wide.frameRect(11, 12).right(), 12 + 600, 1e-9);
    EXPECT_EQ(wide.frameRect(5, 12).height(), 64);
    // Each thumbnail is drawn in its cell (the takes' pictures are flat
    // colours that code their frame number).
    const QImage drawn = test::drawnOver(wide, Qt::white);
    for (qsizetype i : {0, 5, 11}) {
        const QImage& picture = model().thumbnails()[size_t(i)].image;
        const QColor want = picture.pixelColor(picture.rect().center());
        const QColor got = drawn.pixelColor(wide.frameRect(i, 12).center().toPoint() + QPoint(0, 12));
        EXPECT_NEAR(got.red(), want.red(), 4) << i;
        EXPECT_NEAR(got.green(), want.green(), 4) << i;
        EXPECT_NEAR(got.blue(), want.blue(), 4) << i;
    }
    // On a strip too narrow for them, each is still a point wide.
    m_strip.reset();
    EXPECT_EQ(strip(30).frameRect(3, 12).width(), 1);
}

TEST_F(VideoEditFilmstripTest, TheKeptRangeIsOutlinedAndTheTrimmedPartsShaded)
{
    loadedTake(50);
    const QImage whole = test::drawnOver(strip(), Qt::white);
    model().setTrim(10, true, false);
    model().setTrim(40, false, false);
    const QImage trimmed = test::drawnOver(strip(), Qt::white);
    // 5 s and 45 s are trimmed off: darker than untrimmed; 25 s is kept
    // and unchanged.
    for (double x : {50.0, 450.0})
        EXPECT_LT(trimmed.pixelColor(onFrames(x)).lightnessF(), whole.pixelColor(onFrames(x)).lightnessF() - 0.1) << x;
    EXPECT_EQ(trimmed.pixelColor(onFrames(250)), whole.pixelColor(onFrames(250)));
    // The outline's left side, inside the kept range at 10 s (x 100), in
    // the selection blue.
    const QColor outline = trimmed.pixelColor(QPoint(12 + 100 + 1, 24 + 40));
    EXPECT_GT(outline.blueF(), outline.redF() + 0.3) << outline.name().toStdString();
}

TEST_F(VideoEditFilmstripTest, TheHoverHighlightShowsAtOnceUnderReduceMotionAndNeverWhenDisabled)
{
    loadedTake(6);
    appearance().set(AppearanceSettings{.dark = false, .reduceMotion = true});
    strip();
    testsupport::pointerEnters(*strip().endHandle());
    EXPECT_EQ(strip().hoveredHandle(), false);
    EXPECT_DOUBLE_EQ(strip().hoverLevel(false), 1);
    EXPECT_DOUBLE_EQ(strip().hoverLevel(true), 0);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(strip().endHandle(), &leave);
    EXPECT_EQ(strip().hoveredHandle(), std::nullopt);
    EXPECT_DOUBLE_EQ(strip().hoverLevel(false), 0);

    strip().setEnabled(false);
    testsupport::pointerEnters(*strip().startHandle());
    EXPECT_DOUBLE_EQ(strip().hoverLevel(true), 0);
}

TEST_F(VideoEditFilmstripTest, WithMotionTheHoverHighlightEasesIn)
{
    loadedTake(6);
    strip();
    testsupport::pointerEnters(*strip().startHandle());
    EXPECT_LT(strip().hoverLevel(true), 1);
    EXPECT_TRUE(waitFor([&] { return strip().hoverLevel(true) == 1; }, 1000));
}

} // namespace
} // namespace pierlane
