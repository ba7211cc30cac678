/*
 * Checks what a render instruction tells the player: which tracks it needs, that its frames must
 * go through the compositor, and that it can be told apart from a standard instruction. The
 * instructions are built directly, without media or drawing.
 */
#include "recorder/render/RecorderRenderInstruction.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace pierlane;

namespace {

// Just the track ID matters to these tests; times and size are plausible filler.
RecorderRenderCamera camera(MediaTrackID trackID)
{
    RecorderRenderCamera c;
    c.trackID = trackID;
    c.start = 1;
    c.end = 2;
    c.size = QSizeF(320, 180);
    return c;
}

} // namespace

TEST(RecorderRenderInstruction, RequiresTheRecordingThenEachCameraInOrder)
{
    struct Case {
        MediaTrackID trackID;
        std::vector<MediaTrackID> cameras;
        std::vector<MediaTrackID> required;
    };
    // The recording's track comes first and the cameras follow in the order they were added, not
    // sorted by ID: 7 before 5 stays that way.
    const std::vector<Case> cases = {
        {1, {}, {1}},
        {3, {7}, {3, 7}},
        {3, {7, 5}, {3, 7, 5}},
        {2, {9, 4, 6}, {2, 9, 4, 6}},
    };
    for (const Case& c : cases) {
        RecorderRenderInstruction instruction;
        instruction.trackID = c.trackID;
        for (MediaTrackID id : c.cameras)
            instruction.cameras.push_back(camera(id));
        EXPECT_EQ(instruction.requiredSourceTrackIDs(), c.required) << "track " << c.trackID;
    }
}

TEST(RecorderRenderInstruction, AlwaysComposesEveryFrame)
{
    RecorderRenderInstruction instruction;
    instruction.trackID = 4;
    instruction.setTimeRange(MediaTimeRange::fromSeconds(2, 3, 60000));
    // Read through the base type, as a caller that knows no recorder types would, so the overrides
    // are what is tested.
    const MediaVideoInstruction& asPlayerSees = instruction;
    EXPECT_TRUE(asPlayerSees.enablePostProcessing());
    EXPECT_TRUE(asPlayerSees.containsTweening());
    // Zero means no track may be shown directly in place of the composed frame.
    EXPECT_EQ(asPlayerSees.passthroughTrackID(), 0);
    // Start 2 plus length 3 gives the end 5, or 300000 / 60000.
    EXPECT_EQ(asPlayerSees.timeRange(),
              (MediaTimeRange{MediaTime::fromRational(120000, 60000), MediaTime::fromRational(300000, 60000)}));
}

TEST(RecorderRenderInstruction, TheCompositorFindsItsOwnKindAmongInstructions)
{
    auto own = std::make_shared<RecorderRenderInstruction>();
    own->outputSize = QSize(1920, 1080);
    own->canvas = QSizeF(1280, 720);
    MediaVideoComposition composition;
    composition.instructions.push_back(own);
    composition.instructions.push_back(std::make_shared<MediaVideoCompositionInstruction>());

    const auto first = std::dynamic_pointer_cast<const RecorderRenderInstruction>(composition.instructions[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->outputSize, QSize(1920, 1080));
    EXPECT_EQ(first->canvas, QSizeF(1280, 720));
    EXPECT_EQ(std::dynamic_pointer_cast<const RecorderRenderInstruction>(composition.instructions[1]), nullptr);
}
