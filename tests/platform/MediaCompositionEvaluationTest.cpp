/*
 * Checks how a composition maps a moment of its own timeline to a file, a time in that file and a
 * playback rate. The fixture lays scenes by inserting a source range at its natural length and
 * then scaling it, always before the next scene is placed. One test asks the whole composition
 * through evaluate and compares all its tracks at once; the other asks a single track through
 * sourceTime after a scaling that does not divide evenly. Times are mostly compared exactly, as
 * fractions, because a rounded result would shift cuts.
 */
#include "platform/MediaComposition.h"
#include "platform/memory/MemoryMediaAssetReader.h"

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// Lets the tables state exact units of a 60000th of a second: 600000 is 10 s, and 599999 is the
// last unit before it.
MediaTime at60000(qint64 value)
{
    return MediaTime::fromRational(value, MediaTime::renderTimescale);
}

MediaTimeRange rangeOf(double start, double duration)
{
    return MediaTimeRange::fromSeconds(start, duration, MediaTime::renderTimescale);
}

// Three scenes as the timeline lays them: a.mp4 0-10 s at speed 1 (0-10 s),
// b.mp4 2-6 s at speed 2 (10-12 s), a.mp4 20-21 s at speed 0.25 (12-16 s);
// the first scene's sound on track 3, b's sound (which begins 3 s into b)
// on track 2 from 10.5 s.
class MediaCompositionEvaluation : public testing::Test {
protected:
    MediaCompositionEvaluation()
    {
        MemoryMediaAssetReader::File file;
        file.duration = MediaTime::fromRational(30, 1);
        file.video = MemoryMediaAssetReader::Video{};
        file.audio = MemoryMediaAssetReader::Audio{};
        reader.addFile("/m/a.mp4", file);
        reader.addFile("/m/b.mp4", file);
        const auto a = reader.loadAsset("/m/a.mp4");
        const auto b = reader.loadAsset("/m/b.mp4");

        MediaCompositionTrack* video = composition.addMutableTrack(MediaType::video, 1);
        video->insertTimeRange(rangeOf(0, 10), a, 1, at60000(0));
        video->insertTimeRange(rangeOf(2, 4), b, 1, at60000(600000));
        // Four seconds of b now occupy two, which is speed 2 and ends the scene at 12 s. The next
        // insert, at 720000 units, relies on that end.
        video->scaleTimeRange(rangeOf(10, 4), MediaTime::fromSeconds(2, MediaTime::renderTimescale));
        video->insertTimeRange(rangeOf(20, 1), a, 1, at60000(720000));
        // One second stretched over four: rate 0.25, ending at 16 s.
        video->scaleTimeRange(rangeOf(12, 1), MediaTime::fromSeconds(4, MediaTime::renderTimescale));

        MediaCompositionTrack* late = composition.addMutableTrack(MediaType::audio, 2);
        late->insertTimeRange(rangeOf(3, 3), b, 2, at60000(630000));
        // Three seconds in 1.5 s, the same speed as the picture. At 10.5 s the picture shows 2 +
        // 0.5 * 2 = 3 s of b, just where this sound starts, so both stay together up to 12 s.
        late->scaleTimeRange(rangeOf(10.5, 3), MediaTime::fromSeconds(1.5, MediaTime::renderTimescale));
        MediaCompositionTrack* first = composition.addMutableTrack(MediaType::audio, 3);
        first->insertTimeRange(rangeOf(0, 10), a, 2, at60000(0));
    }

    MemoryMediaAssetReader reader;
    MediaComposition composition;
};

TEST_F(MediaCompositionEvaluation, EachTrackShowsItsSourceMomentAtItsRate)
{
    // What one track must answer; `until` is the end of the shown segment on the composition's
    // timeline, not in the file.
    struct Shown {
        const char* path; // null: nothing
        MediaTime sourceTime;
        double rate;
        MediaTime until;
    };
    struct Case {
        const char* name;
        MediaTime time;
        Shown video;
        Shown late;
        Shown first;
    };
    const Shown none{nullptr, {}, 0, {}};
    // A segment includes its start but not its end: 600000 already belongs to the second scene and
    // 960000 to none. Worked example: 719940 is 119940 units into the scene at speed 2, so the
    // file time is 120000 + 239880 = 359880. In the slow scene 7800/600 is 13 s, one second in,
    // which gives 20.25 s or 1215000.
    const Case cases[] = {
        {"start", at60000(0), {"/m/a.mp4", at60000(0), 1, at60000(600000)}, none,
         {"/m/a.mp4", at60000(0), 1, at60000(600000)}},
        {"oneTrimUnit", MediaTime::fromRational(1, 600), {"/m/a.mp4", MediaTime::fromRational(1, 600), 1, at60000(600000)},
         none, {"/m/a.mp4", MediaTime::fromRational(1, 600), 1, at60000(600000)}},
        {"lastUnitOfTheFirstScene", at60000(599999), {"/m/a.mp4", at60000(599999), 1, at60000(600000)}, none,
         {"/m/a.mp4", at60000(599999), 1, at60000(600000)}},
        {"secondSceneBegins", at60000(600000), {"/m/b.mp4", at60000(120000), 2, at60000(720000)}, none, none},
        {"soundOfTheSecondScene", at60000(630000), {"/m/b.mp4", at60000(180000), 2, at60000(720000)},
         {"/m/b.mp4", at60000(180000), 2, at60000(720000)}, none},
        {"endOfTheSecondScene", at60000(719940), {"/m/b.mp4", at60000(359880), 2, at60000(720000)},
         {"/m/b.mp4", at60000(359880), 2, at60000(720000)}, none},
        {"slowSceneBegins", at60000(720000), {"/m/a.mp4", at60000(1200000), 0.25, at60000(960000)}, none, none},
        {"slowSceneInTrimUnits", MediaTime::fromRational(7800, 600),
         {"/m/a.mp4", at60000(1215000), 0.25, at60000(960000)}, none, none},
        {"end", at60000(960000), none, none, none},
        {"beforeZero", at60000(-1), none, none, none},
        {"noTime", MediaTime::invalid(), none, none, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<MediaCompositionTrackTime> tracks = composition.evaluate(c.time);
        // A track with nothing to show still has its entry, also for a negative or invalid time,
        // so the order below can be relied on.
        ASSERT_EQ(tracks.size(), 3u);
        EXPECT_EQ(tracks[0].trackID, 1);
        EXPECT_EQ(tracks[1].mediaType, MediaType::audio);
        const Shown* expected[] = {&c.video, &c.late, &c.first};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const Shown& want = *expected[i];
            const auto& shown = tracks[std::size_t(i)].shown;
            ASSERT_EQ(shown.has_value(), want.path != nullptr);
            // In a gap there is nothing more to compare, and the lines below read the optional's
            // content.
            if (!shown)
                continue;
            EXPECT_EQ(shown->source->path(), QString::fromLatin1(want.path));
            EXPECT_EQ(shown->sourceTime, want.sourceTime) << shown->sourceTime.seconds();
            EXPECT_DOUBLE_EQ(shown->rate, want.rate);
            EXPECT_EQ(shown->targetRange.end, want.until);
        }
    }
}

TEST_F(MediaCompositionEvaluation, AScaledRangeKeepsItsSegmentsEndToEnd)
{
    // An odd length at an odd scale: 7 s of b played in 3 s.
    MediaComposition odd;
    MediaCompositionTrack* track = odd.addMutableTrack(MediaType::video);
    const auto b = reader.loadAsset("/m/b.mp4");
    track->insertTimeRange(rangeOf(1, 7), b, 1, at60000(0));
    track->insertTimeRange(rangeOf(0, 1), b, 1, at60000(420000));
    // The range ends where the second segment starts, so only the first is squeezed and the second
    // just moves from 7-8 s to 3-4 s.
    track->scaleTimeRange({at60000(0), at60000(420000)}, MediaTime::fromRational(3, 1));
    const auto& segments = track->segments();
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].targetRange.end, segments[1].targetRange.start);
    EXPECT_EQ(segments[1].targetRange, (MediaTimeRange{MediaTime::fromRational(3, 1), MediaTime::fromRational(4, 1)}));
    // A third of the way through the squeezed part: a third of 7 s after 1 s.
    const auto shown = track->sourceTime(MediaTime::fromRational(1, 1));
    ASSERT_TRUE(shown);
    // Exact: 1 + 7/3 s is 10/3 s, which is 200000 units.
    EXPECT_EQ(shown->sourceTime, at60000(200000));
    EXPECT_DOUBLE_EQ(shown->rate, 7.0 / 3.0);
}

} // namespace
