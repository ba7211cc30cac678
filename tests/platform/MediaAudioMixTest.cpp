/*
 * Checks how settings placed on a timeline resolve at a given time: the volume of an audio track,
 * the transform of a video layer, and the composition instruction that covers a moment. For
 * volumes and transforms alike, a set value or the end value of a ramp holds until a later setting
 * takes over.
 */
#include "platform/MediaAudioMix.h"
#include "platform/MediaVideoComposition.h"

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

MediaTime mixSeconds(double value)
{
    return MediaTime::fromSeconds(value, MediaTime::renderTimescale);
}

TEST(MediaAudioMix, ARegionsVolumeAndFadesGiveItsLoudnessOverTime)
{
    // A region at 2 s lasting 2 s at volume 0.8, fading in over 0.5 s and
    // out over 1 s.
    MediaAudioMixInputParameters region(5);
    region.setVolume(0.8f, mixSeconds(2));
    region.setVolumeRamp(0, 0.8f, MediaTimeRange::fromSeconds(2, 0.5, MediaTime::renderTimescale));
    region.setVolumeRamp(0.8f, 0, MediaTimeRange::fromSeconds(3, 1, MediaTime::renderTimescale));
    MediaAudioMix mix;
    mix.inputParameters.push_back(region);

    // Before the first setting the volume is 1. At 2 s the ramp beats the volume set for the same
    // time, so it starts from 0; 2.25 s is halfway through the fade in and gives 0.4. At 3.75 s a
    // quarter of the fade out is left, 0.8 * 0.25 = 0.2, and its final 0 holds afterwards.
    const std::pair<double, float> cases[] = {
        {0, 1.0f},    {1.999, 1.0f}, {2, 0},        {2.25, 0.4f}, {2.5, 0.8f},
        {2.9, 0.8f},  {3, 0.8f},     {3.5, 0.4f},   {3.75, 0.2f}, {4, 0},      {9, 0},
    };
    for (const auto& [time, volume] : cases) {
        SCOPED_TRACE(time);
        EXPECT_NEAR(mix.volume(5, mixSeconds(time)), volume, 1e-6);
    }
    // A track without parameters plays as recorded.
    EXPECT_FLOAT_EQ(mix.volume(6, mixSeconds(3)), 1.0f);
}

TEST(MediaAudioMix, ALaterSettingWinsAndAVolumeSetHoldsUntilTheNext)
{
    MediaAudioMixInputParameters source(1);
    source.setVolume(0.25f, mixSeconds(0));
    source.setVolume(0.5f, mixSeconds(4));
    source.setVolumeRamp(1, 0, MediaTimeRange::fromSeconds(1, 2, MediaTime::renderTimescale));
    source.setVolumeRamp(0.2f, 0.2f, MediaTimeRange::fromSeconds(1.5, 0.5, MediaTime::renderTimescale));
    // Start times decide, not the order of the calls. At 1.5 s the ramp that starts later gives
    // 0.2, where the longer one would give 0.75. Once it ends at 2 s the longer ramp, halfway from
    // 1 to 0, applies again with 0.5.
    const std::pair<double, float> cases[] = {
        {0.5, 0.25f}, {1, 1}, {1.5, 0.2f}, {2, 0.5f}, {3, 0}, {4, 0.5f}, {100, 0.5f},
    };
    for (const auto& [time, volume] : cases) {
        SCOPED_TRACE(time);
        EXPECT_NEAR(source.volume(mixSeconds(time)), volume, 1e-6);
    }
}

TEST(MediaVideoComposition, ALayersTransformIsTheSettingInForceAndRampsBlend)
{
    MediaVideoCompositionLayerInstruction layer(1);
    EXPECT_EQ(layer.transformRamp(mixSeconds(3)).start, QTransform());
    // Maps (x, y) to (720 - y, x): a quarter turn, then a move right by 720.
    const QTransform turned(0, 1, -1, 0, 720, 0);
    layer.setTransform(turned, mixSeconds(2));
    layer.setTransformRamp(QTransform(), QTransform::fromTranslate(100, 0),
                           MediaTimeRange::fromSeconds(5, 2, MediaTime::renderTimescale));
    EXPECT_EQ(layer.transformRamp(mixSeconds(1)).start, QTransform());
    EXPECT_EQ(layer.transformRamp(mixSeconds(2)).start, turned);
    EXPECT_EQ(layer.transform(mixSeconds(4.5)), turned);
    // Halfway through the ramp from 5 s to 7 s, so half of the shift by 100.
    EXPECT_EQ(layer.transform(mixSeconds(6)), QTransform::fromTranslate(50, 0));
    EXPECT_EQ(layer.transform(mixSeconds(8)), QTransform::fromTranslate(100, 0));
    // A new setting at the same time replaces the old one.
    layer.setTransform(QTransform::fromScale(2, 2), mixSeconds(2));
    EXPECT_EQ(layer.transformRamp(mixSeconds(3)).start, QTransform::fromScale(2, 2));
    EXPECT_EQ(layer.transformRamps().size(), 2u);

    auto first = std::make_shared<MediaVideoCompositionInstruction>();
    first->setTimeRange(MediaTimeRange::fromSeconds(0, 2, MediaTime::renderTimescale));
    first->setLayerInstructions({layer, MediaVideoCompositionLayerInstruction(3)});
    auto second = std::make_shared<MediaVideoCompositionInstruction>();
    second->setTimeRange(MediaTimeRange::fromSeconds(2, 2, MediaTime::renderTimescale));
    MediaVideoComposition composition;
    composition.frameDuration = MediaTime::fromRational(1, 60);
    composition.instructions = {first, second};
    EXPECT_EQ(composition.instruction(mixSeconds(1.9)), first);
    // A range includes its start and excludes its end: 2 s belongs to the second instruction and 4
    // s to neither.
    EXPECT_EQ(composition.instruction(mixSeconds(2)), second);
    EXPECT_EQ(composition.instruction(mixSeconds(4)), nullptr);
    EXPECT_EQ(first->requiredSourceTrackIDs(), (std::vector<MediaTrackID>{1, 3}));
    EXPECT_DOUBLE_EQ(composition.frameRate(), 60);
    EXPECT_EQ(first->backgroundColor(), QColor(0, 0, 0));
}

} // namespace
