/*
 * Exercises the editing side of MediaComposition and then its evaluation. Tests add tracks, insert
 * ranges of files or of another composition's track, scale them, and read the result back through
 * sourceTime, segments, duration and tracks. MediaCompositionTest supplies two ten second files
 * and a helper that reduces an answer to a path and seconds, while MediaCompositionEvaluation lays
 * out a fixed timeline of three scenes with sound. Order matters throughout: a scale acts on what
 * already lies in the range, and each later insert is placed with the new lengths in mind.
 */
#include "platform/MediaComposition.h"
#include "platform/memory/MemoryMediaAssetReader.h"

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// Rounds to the render timescale; the values used here, such as 1.999 s, fall on whole units of
// it.
MediaTime atSeconds(double value)
{
    return MediaTime::fromSeconds(value, MediaTime::renderTimescale);
}

// Takes a start and a length, unlike a braced MediaTimeRange, which takes a start and an end:
// spanOf(2, 4) is 2-6 s.
MediaTimeRange spanOf(double start, double duration)
{
    return MediaTimeRange::fromSeconds(start, duration, MediaTime::renderTimescale);
}

// For edges that must be exact to the unit, such as 599999, the last unit before 10 s.
MediaTime at60000(qint64 value)
{
    return MediaTime::fromRational(value, MediaTime::renderTimescale);
}

class MediaCompositionTest : public testing::Test {
protected:
    MediaCompositionTest()
    {
        MemoryMediaAssetReader::File file;
        file.duration = atSeconds(10);
        // A file with both picture and sound has its picture as track 1 and its sound as track 2;
        // the edits below name them by these numbers.
        file.video = MemoryMediaAssetReader::Video{};
        file.audio = MemoryMediaAssetReader::Audio{};
        reader.addFile("/media/a.mp4", file);
        reader.addFile("/media/b.mp4", file);
        a = reader.loadAsset("/media/a.mp4");
        b = reader.loadAsset("/media/b.mp4");
    }

    // What the video track shows at `time`: the file and its time in
    // seconds, or an empty name in a gap.
    std::pair<QString, double> shown(const MediaCompositionTrack& track, double time)
    {
        const auto found = track.sourceTime(atSeconds(time));
        // The time of -1 cannot be mistaken for a real file time, so a gap differs from the first
        // frame of a file.
        if (!found)
            return {QString(), -1};
        return {found->source->path(), found->sourceTime.seconds()};
    }

    MemoryMediaAssetReader reader;
    std::shared_ptr<const MediaFileAsset> a;
    std::shared_ptr<const MediaFileAsset> b;
};

// Each scene is inserted at its natural length and scaled at once. Scaling later would hit the
// scenes that follow, since the unscaled range 0-4 s reaches beyond the two seconds the scene
// keeps.
TEST_F(MediaCompositionTest, ScenesLaidEndToEndAtTheirSpeedsShowTheirSourceMoments)
{
    // Scene 1: a 2-6 s at speed 2 (lasts 2 s); scene 2: b 1-4 s at speed 1
    // (lasts 3 s, from 2 s); scene 3: a 0-1 s at speed 0.5 (lasts 2 s, from 5 s).
    MediaComposition composition;
    MediaCompositionTrack* video = composition.addMutableTrack(MediaType::video);
    ASSERT_NE(video, nullptr);
    video->insertTimeRange(spanOf(2, 4), a, 1, atSeconds(0));
    video->scaleTimeRange(spanOf(0, 4), atSeconds(2));
    video->insertTimeRange(spanOf(1, 3), b, 1, atSeconds(2));
    video->insertTimeRange(spanOf(0, 1), a, 1, atSeconds(5));
    // One second becomes two, so the last scene covers 5-7 s.
    video->scaleTimeRange(spanOf(5, 1), atSeconds(2));

    struct Case {
        double time;
        const char* path;
        double sourceTime;
    };
    // The file time is the source start plus the time into the scene times the speed: at 1.999 s
    // it is 2 + 1.999 * 2 = 5.998, at 6.9 s it is 1.9 * 0.5 = 0.95. At 2 s and 5 s the new scene
    // already shows, while 7 s, the very end, shows nothing.
    const Case cases[] = {
        {0, "/media/a.mp4", 2},     {1, "/media/a.mp4", 4},     {1.999, "/media/a.mp4", 5.998},
        {2, "/media/b.mp4", 1},     {4.5, "/media/b.mp4", 3.5}, {5, "/media/a.mp4", 0},
        {6, "/media/a.mp4", 0.5},   {6.9, "/media/a.mp4", 0.95}, {7, "", -1}, {-0.5, "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        const auto [path, time] = shown(*video, c.time);
        EXPECT_EQ(path, QString::fromLatin1(c.path));
        EXPECT_NEAR(time, c.sourceTime, 1e-4);
    }
    // One segment for each scene: scenes that touch leave no empty segment between them, and
    // scaling splits none.
    EXPECT_EQ(video->segments().size(), 3u);
    EXPECT_EQ(composition.duration(), atSeconds(7));
    EXPECT_EQ(video->timeRange(), spanOf(0, 7));
}

// Inserting never overwrites. A segment that spans the insertion point is cut in two, and its
// second part keeps its file times while moving later by the inserted length.
TEST_F(MediaCompositionTest, InsertingInsideASegmentPushesItsRestLaterAndPastTheEndLeavesAGap)
{
    MediaComposition composition;
    MediaCompositionTrack* video = composition.addMutableTrack(MediaType::video);
    video->insertTimeRange(spanOf(0, 4), a, 1, atSeconds(0));
    // b's 5-6 s lands at 1 s: a 0-1, b 5-6, a 1-4.
    video->insertTimeRange(spanOf(5, 1), b, 1, atSeconds(1));
    // Past the end (5 s): a gap from 5 to 8 s, then a 9-10 s.
    video->insertTimeRange(spanOf(9, 1), a, 1, atSeconds(8));

    // At 2.0 s a resumes at its 1.0 s, where it was cut, and at 4.5 s it shows 3.5 s, one second
    // behind because of the inserted b. At 8.25 s the last piece is a quarter second past its
    // start at 9 s.
    const std::vector<std::pair<double, std::pair<QString, double>>> expected = {
        {0.5, {"/media/a.mp4", 0.5}}, {1.5, {"/media/b.mp4", 5.5}}, {2.0, {"/media/a.mp4", 1.0}},
        {4.5, {"/media/a.mp4", 3.5}}, {6.0, {QString(), -1}},      {8.25, {"/media/a.mp4", 9.25}},
    };
    for (const auto& [time, answer] : expected) {
        SCOPED_TRACE(time);
        const auto [path, sourceTime] = shown(*video, time);
        EXPECT_EQ(path, answer.first);
        EXPECT_NEAR(sourceTime, answer.second, 1e-6);
    }
    // The gap counts towards the length: 5 s of material, 3 s empty and 1 s more.
    EXPECT_EQ(composition.duration(), atSeconds(9));
}

// A composition can itself be the source of an insert. The new track then refers to the files
// underneath, with their speeds, and not to the composition it was copied from.
TEST_F(MediaCompositionTest, CopyingAnotherCompositionsTrackKeepsItsFileSegmentsAndTiming)
{
    // Shared, because insertTimeRange takes its source as a shared pointer, the same way as a
    // file.
    auto timeline = std::make_shared<MediaComposition>();
    MediaCompositionTrack* source = timeline->addMutableTrack(MediaType::video);
    source->insertTimeRange(spanOf(2, 4), a, 1, atSeconds(0));
    source->scaleTimeRange(spanOf(0, 4), atSeconds(2));
    source->insertTimeRange(spanOf(0, 2), b, 1, atSeconds(2));

    MediaComposition copy;
    // Asks for the source track's own number, which is free in the new composition.
    MediaCompositionTrack* video = copy.addMutableTrack(MediaType::video, source->trackID());
    ASSERT_NE(video, nullptr);
    video->insertTimeRange(source->timeRange(), timeline, source->trackID(), atSeconds(0));
    // Compares whole segments, so a difference in source, file range or target range would show.
    EXPECT_EQ(video->segments(), source->segments());

    // Half of it, from 1 s to 3 s, placed at 10 s: a 4-6 s squeezed into 1 s,
    // then b 0-1 s.
    MediaComposition part;
    MediaCompositionTrack* piece = part.addMutableTrack(MediaType::video);
    // The cut at 1 s falls inside the segment at speed 2, so its file range has to be cut at 2 + 1
    // * 2 = 4 s and not at 3 s.
    piece->insertTimeRange(spanOf(1, 2), timeline, source->trackID(), atSeconds(10));
    // Half a second into the squeezed second: 4 + 0.5 * 2 = 5 s.
    EXPECT_EQ(shown(*piece, 10.5), std::make_pair(QString("/media/a.mp4"), 5.0));
    EXPECT_EQ(shown(*piece, 11.5), std::make_pair(QString("/media/b.mp4"), 0.5));
    // The track was empty before the insert, so everything ahead of 10 s is a gap, and the length
    // below counts it.
    EXPECT_EQ(shown(*piece, 5), std::make_pair(QString(), -1.0));
    EXPECT_EQ(part.duration(), atSeconds(12));
}

// A refusal is a null pointer and not an exception, so callers have to check the result before
// they use it.
TEST_F(MediaCompositionTest, TracksAreRefusedWhenTheirNumberIsTakenOrTheLimitIsReached)
{
    // Sets the limit to three, low enough for the test to reach it.
    MediaComposition composition(3);
    EXPECT_EQ(composition.addMutableTrack(MediaType::video, 2)->trackID(), 2);
    // A number in use is refused even though this track has the same media type as the one that
    // holds it.
    EXPECT_EQ(composition.addMutableTrack(MediaType::video, 2), nullptr);
    EXPECT_EQ(composition.addMutableTrack(MediaType::audio, -1), nullptr);
    // Without a number the lowest free one is taken: 1 here, then 3, since 2 is in use.
    EXPECT_EQ(composition.addMutableTrack(MediaType::audio)->trackID(), 1);
    EXPECT_EQ(composition.addMutableTrack(MediaType::audio)->trackID(), 3);
    EXPECT_EQ(composition.addMutableTrack(MediaType::audio), nullptr);
    composition.removeTrack(1);
    // Removing a track makes room under the limit and frees its number, so 1 is given out again.
    EXPECT_EQ(composition.addMutableTrack(MediaType::audio)->trackID(), 1);
}

// Bad edits are reported by a MediaAssetError whose kind tells a wrong source track from a wrong
// time or range.
TEST_F(MediaCompositionTest, EditsThatCannotBeMadeThrowWithTheirSentence)
{
    MediaComposition composition;
    MediaCompositionTrack* audio = composition.addMutableTrack(MediaType::audio);
    // Turns an edit's outcome into a comparable value: the kind when it threw a MediaAssetError,
    // an empty optional when it threw nothing. An exception of another type passes through and
    // fails the test.
    const auto kindOf = [](const std::function<void()>& edit) {
        try {
            edit();
        } catch (const MediaAssetError& error) {
            return std::optional(error.kind());
        }
        return std::optional<MediaAssetError::Kind>();
    };
    using Kind = MediaAssetError::Kind;
    // Track 1 of the file is its picture.
    EXPECT_EQ(kindOf([&] { audio->insertTimeRange(spanOf(0, 1), a, 1, atSeconds(0)); }), Kind::noSuchTrack);
    // A track number the file does not have gives the same kind as a track of the wrong media
    // type.
    EXPECT_EQ(kindOf([&] { audio->insertTimeRange(spanOf(0, 1), a, 7, atSeconds(0)); }), Kind::noSuchTrack);
    EXPECT_EQ(kindOf([&] { audio->insertTimeRange(spanOf(0, 1), nullptr, 2, atSeconds(0)); }), Kind::invalidEdit);
    EXPECT_EQ(kindOf([&] { audio->insertTimeRange(spanOf(0, 1), a, 2, atSeconds(-1)); }), Kind::invalidEdit);
    // The end lies before the start, which spanOf could not express as plainly.
    EXPECT_EQ(kindOf([&] { audio->insertTimeRange({atSeconds(2), atSeconds(1)}, a, 2, atSeconds(0)); }), Kind::invalidEdit);
    // A scale to no length at all is refused, since the range would have no speed.
    EXPECT_EQ(kindOf([&] { audio->scaleTimeRange(spanOf(0, 1), atSeconds(0)); }), Kind::invalidEdit);
    // The same insert with the file's sound track goes through, which shows that the refusals
    // above came from their one bad argument and left the track usable.
    EXPECT_EQ(kindOf([&] { audio->insertTimeRange(spanOf(0, 1), a, 2, atSeconds(0)); }), std::nullopt);
    EXPECT_EQ(MediaAssetError(Kind::invalidEdit).message(), "The media could not be placed on the timeline.");
}

// A composition answers the same track questions as a file: picture size and frame rate come from
// the file shown, the time range from the edit.
TEST_F(MediaCompositionTest, TheCompositionDescribesItsTracksFromTheFilesTheyShow)
{
    MemoryMediaAssetReader::File file;
    file.duration = atSeconds(4);
    // A frame lasts 1/120 s, so the rate to be found below is 120. The file gets no sound.
    file.video = MemoryMediaAssetReader::Video{QSize(1280, 720), MediaTime::fromRational(1, 120), {}, 0};
    reader.addFile("/media/fast.mp4", file);
    const auto fast = reader.loadAsset("/media/fast.mp4");

    MediaComposition composition;
    MediaCompositionTrack* video = composition.addMutableTrack(MediaType::video);
    video->insertTimeRange(spanOf(0, 4), fast, 1, atSeconds(1));
    const std::vector<MediaAssetTrack> tracks = composition.tracks(MediaType::video);
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0].naturalSize, QSizeF(1280, 720));
    EXPECT_DOUBLE_EQ(tracks[0].nominalFrameRate, 120);
    // Starts at 0 and not at 1 s: the leading gap belongs to the track's range.
    EXPECT_EQ(tracks[0].timeRange, spanOf(0, 5));
    EXPECT_TRUE(composition.tracks(MediaType::audio).empty());
    EXPECT_FALSE(composition.hasAudio());
}

// Three scenes as the timeline lays them: a.mp4 0-10 s at speed 1 (0-10 s),
// b.mp4 2-6 s at speed 2 (10-12 s), a.mp4 20-21 s at speed 0.25 (12-16 s);
// the first scene's sound on track 3, b's sound (which begins 3 s into b)
// on track 2 from 10.5 s.
class MediaCompositionEvaluation : public testing::Test {
protected:
    // Builds the timeline scene by scene. Every scale is done before the next insert, because the
    // insert positions (600000, then 720000) are the ends of the scenes already scaled.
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
        video->insertTimeRange(spanOf(0, 10), a, 1, at60000(0));
        video->insertTimeRange(spanOf(2, 4), b, 1, at60000(600000));
        // The range 10-14 s is the scene at its natural length; afterwards it ends at 12 s.
        video->scaleTimeRange(spanOf(10, 4), MediaTime::fromSeconds(2, MediaTime::renderTimescale));
        video->insertTimeRange(spanOf(20, 1), a, 1, at60000(720000));
        video->scaleTimeRange(spanOf(12, 1), MediaTime::fromSeconds(4, MediaTime::renderTimescale));

        MediaCompositionTrack* late = composition.addMutableTrack(MediaType::audio, 2);
        late->insertTimeRange(spanOf(3, 3), b, 2, at60000(630000));
        // Gives the sound the picture's speed of 2. It starts half a second into the scene, where
        // the picture has reached 3 s of b, so picture and sound show the same file time from
        // there on.
        late->scaleTimeRange(spanOf(10.5, 3), MediaTime::fromSeconds(1.5, MediaTime::renderTimescale));
        MediaCompositionTrack* first = composition.addMutableTrack(MediaType::audio, 3);
        first->insertTimeRange(spanOf(0, 10), a, 2, at60000(0));
    }

    MemoryMediaAssetReader reader;
    MediaComposition composition;
};

TEST_F(MediaCompositionEvaluation, EachTrackShowsItsSourceMomentAtItsRate)
{
    // The expected answer of one track: file, time in it, rate, and where the segment ends on the
    // timeline.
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
    // Most cases sit on an edge or one step from it, to fix which side owns it. At 630000 the late
    // sound joins: the picture is at 120000 + 30000 * 2 = 180000, the very unit at which the sound
    // begins. At 720000 the sound has ended and the slow scene starts at 20 s of a. Invalid and
    // negative times show nothing and do not throw.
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
        // One entry for each track, in the order added, whether or not it shows anything. The
        // indexing below needs all three.
        ASSERT_EQ(tracks.size(), 3u);
        EXPECT_EQ(tracks[0].trackID, 1);
        EXPECT_EQ(tracks[1].mediaType, MediaType::audio);
        const Shown* expected[] = {&c.video, &c.late, &c.first};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const Shown& want = *expected[i];
            const auto& shown = tracks[std::size_t(i)].shown;
            // Fatal for the test, because the comparisons after it make sense only when both sides
            // agree that something is shown.
            ASSERT_EQ(shown.has_value(), want.path != nullptr);
            if (!shown)
                continue;
            EXPECT_EQ(shown->source->path(), QString::fromLatin1(want.path));
            EXPECT_EQ(shown->sourceTime, want.sourceTime) << shown->sourceTime.seconds();
            // The rate stays the scene's speed over the whole segment; it is source length divided
            // by target length.
            EXPECT_DOUBLE_EQ(shown->rate, want.rate);
            EXPECT_EQ(shown->targetRange.end, want.until);
        }
    }
}

// Three seconds for seven is a speed with no finite decimal form. Edges must still meet exactly,
// or a frame between two segments would show nothing.
TEST_F(MediaCompositionEvaluation, AScaledRangeKeepsItsSegmentsEndToEnd)
{
    // An odd length at an odd scale: 7 s of b played in 3 s.
    MediaComposition odd;
    MediaCompositionTrack* track = odd.addMutableTrack(MediaType::video);
    const auto b = reader.loadAsset("/m/b.mp4");
    track->insertTimeRange(spanOf(1, 7), b, 1, at60000(0));
    track->insertTimeRange(spanOf(0, 1), b, 1, at60000(420000));
    track->scaleTimeRange({at60000(0), at60000(420000)}, MediaTime::fromRational(3, 1));
    const auto& segments = track->segments();
    ASSERT_EQ(segments.size(), 2u);
    // Compared with no tolerance, since one unit apart would already be a gap or an overlap.
    EXPECT_EQ(segments[0].targetRange.end, segments[1].targetRange.start);
    EXPECT_EQ(segments[1].targetRange, (MediaTimeRange{MediaTime::fromRational(3, 1), MediaTime::fromRational(4, 1)}));
    // A third of the way through the squeezed part: a third of 7 s after 1 s.
    const auto shown = track->sourceTime(MediaTime::fromRational(1, 1));
    ASSERT_TRUE(shown);
    // 1 s plus 7/3 s is 10/3 s, exactly 200000 units, so no rounding is excused here.
    EXPECT_EQ(shown->sourceTime, at60000(200000));
    EXPECT_DOUBLE_EQ(shown->rate, 7.0 / 3.0);
}

} // namespace
