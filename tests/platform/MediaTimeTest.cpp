/*
 * Checks the time values that the media code counts with, and the picture and sound buffers
 * stamped with them. A MediaTime is a whole value over a timescale, or one of the kinds that are
 * no number: invalid and the two infinities. The tests cover how seconds and ratios become such
 * values, how scales mix in sums and comparisons, and what comes out when a number is impossible.
 * The rest covers ranges, which leave out their end, and when a video frame or audio buffer counts
 * as null. Most run over tables of cases.
 */
#include "platform/MediaSample.h"
#include "platform/MediaTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pierlane;

namespace {

// `name` becomes part of the test's name, so it must be unique in its table and hold only letters,
// digits and underscores. `nanoseconds` is read only for the numeric kind; the others carry a 0
// that is not checked.
struct SecondsCase {
    const char* name;
    double seconds;
    MediaTime::Kind kind;
    qint64 nanoseconds;
};

class MediaTimeFromHostSeconds : public testing::TestWithParam<SecondsCase> {};

TEST_P(MediaTimeFromHostSeconds, KeepsTheValueToTheNanosecondOrSaysWhatItIs)
{
    const SecondsCase& c = GetParam();
    const MediaTime time = MediaTime::fromSeconds(c.seconds);
    EXPECT_EQ(time.kind, c.kind);
    if (c.kind == MediaTime::Kind::numeric) {
        EXPECT_EQ(time.nanoseconds(), c.nanoseconds);
        // Without a scale of its own, fromSeconds counts in nanoseconds, whatever the value.
        EXPECT_EQ(time.timescale, 1000000000);
    }
}

// The last row is finite, but 1e12 s are 1e21 ns, more than the 9.2e18 a signed 64-bit value
// holds. It becomes infinity instead of wrapping round.
INSTANTIATE_TEST_SUITE_P(
    Cases, MediaTimeFromHostSeconds,
    testing::Values(SecondsCase{"zero", 0.0, MediaTime::Kind::numeric, 0},
                    SecondsCase{"oneThirtieth", 1.0 / 30.0, MediaTime::Kind::numeric, 33333333},
                    SecondsCase{"hostClock", 30123.5, MediaTime::Kind::numeric, 30123500000000},
                    SecondsCase{"negative", -0.25, MediaTime::Kind::numeric, -250000000},
                    SecondsCase{"nan", std::nan(""), MediaTime::Kind::invalid, 0},
                    SecondsCase{"infinity", std::numeric_limits<double>::infinity(),
                                MediaTime::Kind::positiveInfinity, 0},
                    SecondsCase{"minusInfinity", -std::numeric_limits<double>::infinity(),
                                MediaTime::Kind::negativeInfinity, 0},
                    SecondsCase{"beyondTheRange", 1e12, MediaTime::Kind::positiveInfinity, 0}),
    [](const testing::TestParamInfo<SecondsCase>& info) { return info.param.name; });

// A time of `value` / `timescale` seconds and the count expected when it is told in units of 1 /
// `scale` second.
struct ScaleCase {
    const char* name;
    qint64 value;
    qint32 timescale;
    qint32 scale;
    qint64 expected;
};

class MediaTimeValueIn : public testing::TestWithParam<ScaleCase> {};

TEST_P(MediaTimeValueIn, RoundsToTheNearestUnitWithoutOverflow)
{
    const ScaleCase& c = GetParam();
    EXPECT_EQ(MediaTime::fromRational(c.value, c.timescale).valueIn(c.scale), c.expected);
}

// Rounding is to the nearest unit: 2/30 s is 66,666,666.7 ns and gives 66,666,667. A half goes
// away from zero, so -1/2 gives -1. In the last row, value times scale is about 2.8e21, beyond 64
// bits, although the result fits easily.
INSTANTIATE_TEST_SUITE_P(
    Cases, MediaTimeValueIn,
    testing::Values(ScaleCase{"thirtiethInNanoseconds", 1, 30, 1000000000, 33333333},
                    ScaleCase{"twoThirtiethsInNanoseconds", 2, 30, 1000000000, 66666667},
                    ScaleCase{"aacFrameInNanoseconds", 1024, 48000, 1000000000, 21333333},
                    ScaleCase{"negativeHalfRoundsAway", -1, 2, 1, -1},
                    ScaleCase{"sameScale", 77, 600, 600, 77},
                    // A host clock value of a machine up for a year.
                    ScaleCase{"yearOfNanosecondsInMpegClock", 31536000000000000, 1000000000, 90000,
                              2838240000000}),
    [](const testing::TestParamInfo<ScaleCase>& info) { return info.param.name; });

TEST(MediaTime, ArithmeticKeepsTheFinerScaleAndANonNumericSideGivesNoNumber)
{
    const MediaTime one = MediaTime::fromSeconds(1);
    const MediaTime frame = MediaTime::fromRational(1, 30);
    EXPECT_EQ(one + MediaTime::fromSeconds(0.5), MediaTime::fromNanoseconds(1500000000));
    EXPECT_EQ(one - MediaTime::fromSeconds(1.5), MediaTime::fromNanoseconds(-500000000));
    EXPECT_EQ(frame + frame, MediaTime::fromRational(2, 30));
    // 1/30 is 20/600, so the sum is 21/600 with nothing lost: the finer scale is a multiple of the
    // coarser.
    EXPECT_EQ(frame + MediaTime::fromRational(1, 600), MediaTime::fromRational(21, 600));
    EXPECT_EQ((frame + MediaTime::fromRational(1, 600)).timescale, 600);
    EXPECT_EQ((one + frame).timescale, 1000000000);
    // Here the finer scale cannot hold 1/30 exactly. It is rounded to 33,333,333 ns, and that
    // error stays in the sum.
    EXPECT_EQ(one + frame, MediaTime::fromNanoseconds(1033333333));
    EXPECT_FALSE((one + MediaTime::invalid()).isValid());
    // Infinity less a number is invalid, not infinity, so an infinite time does not survive
    // arithmetic.
    EXPECT_FALSE((MediaTime::positiveInfinity() - one).isValid());
    EXPECT_TRUE(std::isnan(MediaTime::invalid().seconds()));
    EXPECT_TRUE(std::isinf(MediaTime::negativeInfinity().seconds()));
    // A timescale of zero gives an invalid time, not a division by zero.
    EXPECT_FALSE(MediaTime::fromRational(5, 0).isValid());
    // The default is zero seconds.
    EXPECT_TRUE(MediaTime().isNumeric());
    EXPECT_EQ(MediaTime().seconds(), 0.0);
}

TEST(MediaTime, OrderComparesInstantsAcrossScalesAndNeverANonNumericTime)
{
    const MediaTime thirtieth = MediaTime::fromRational(1, 30);
    const MediaTime twentieth600 = MediaTime::fromRational(20, 600);
    // Both are the same instant, so neither is before the other and both inclusive comparisons
    // hold.
    EXPECT_FALSE(thirtieth < twentieth600);
    EXPECT_FALSE(thirtieth > twentieth600);
    EXPECT_TRUE(thirtieth <= twentieth600);
    EXPECT_TRUE(thirtieth >= twentieth600);
    EXPECT_EQ(thirtieth, twentieth600);
    // A third of a nanosecond apart is still different: comparing does not round to either scale.
    // The two checks further down put 1/30 s between 33,333,333 and 33,333,334 ns.
    EXPECT_NE(thirtieth, MediaTime::fromNanoseconds(33333333));
    // Unlike a NaN, an invalid time equals itself, so it can be compared with == in tests and
    // tables.
    EXPECT_EQ(MediaTime::invalid(), MediaTime::invalid());
    EXPECT_NE(MediaTime::invalid(), MediaTime());
    EXPECT_NE(MediaTime::positiveInfinity(), MediaTime::negativeInfinity());
    EXPECT_TRUE(MediaTime::fromNanoseconds(33333333) < thirtieth);
    EXPECT_TRUE(MediaTime::fromNanoseconds(33333334) > thirtieth);
    // Every ordering with such a time is false, even for the infinities. Code must not take "not
    // later" to mean "earlier or equal", and must ask for the kind first.
    for (const MediaTime odd : {MediaTime::invalid(), MediaTime::positiveInfinity(), MediaTime::negativeInfinity()}) {
        EXPECT_FALSE(odd < thirtieth);
        EXPECT_FALSE(odd > thirtieth);
        EXPECT_FALSE(odd <= thirtieth);
        EXPECT_FALSE(thirtieth <= odd);
    }
}

// `pixelFormat` is checked only for images that give a frame. In the rows with `null` set it is a
// filler.
struct ImageCase {
    const char* name;
    QImage::Format format;
    bool null;
    MediaVideoFrame::PixelFormat pixelFormat;
};

class MediaVideoFrameFromImage : public testing::TestWithParam<ImageCase> {};

TEST_P(MediaVideoFrameFromImage, ViewsTheFourByteFormatsAndRefusesTheRest)
{
    const ImageCase& c = GetParam();
    QImage image(6, 4, c.format);
    image.fill(Qt::red);
    const MediaVideoFrame frame = MediaVideoFrame::fromImage(image);
    EXPECT_EQ(frame.isNull(), c.null);
    // A null frame has no pixels to look at, so the checks below would read through a missing
    // plane.
    if (c.null)
        return;
    EXPECT_EQ(frame.format, c.pixelFormat);
    EXPECT_EQ(frame.width, 6);
    EXPECT_EQ(frame.height, 4);
    // Six pixels of four bytes each.
    EXPECT_EQ(frame.strides[0], 24);
    // Red is where the format says it is.
    const uchar* pixel = frame.planes[0];
    // QImage keeps its 32-bit RGB formats as whole words with blue in the lowest byte, so on a
    // little-endian machine blue comes first in memory and red third. The RGBA8888 formats are
    // defined byte by byte, with red first.
    if (c.pixelFormat == MediaVideoFrame::PixelFormat::bgra) {
        EXPECT_EQ(pixel[0], 0);
        EXPECT_EQ(pixel[2], 255);
    } else {
        EXPECT_EQ(pixel[0], 255);
        EXPECT_EQ(pixel[2], 0);
    }
}

// The two refused formats use three bytes and one byte a pixel, so neither can be viewed as bgra
// or rgba.
INSTANTIATE_TEST_SUITE_P(
    Cases, MediaVideoFrameFromImage,
    testing::Values(ImageCase{"rgb32", QImage::Format_RGB32, false, MediaVideoFrame::PixelFormat::bgra},
                    ImageCase{"argb32", QImage::Format_ARGB32, false, MediaVideoFrame::PixelFormat::bgra},
                    ImageCase{"premultiplied", QImage::Format_ARGB32_Premultiplied, false,
                              MediaVideoFrame::PixelFormat::bgra},
                    ImageCase{"rgbx8888", QImage::Format_RGBX8888, false, MediaVideoFrame::PixelFormat::rgba},
                    ImageCase{"rgba8888", QImage::Format_RGBA8888, false, MediaVideoFrame::PixelFormat::rgba},
                    ImageCase{"rgb888", QImage::Format_RGB888, true, MediaVideoFrame::PixelFormat::bgra},
                    ImageCase{"grayscale", QImage::Format_Grayscale8, true, MediaVideoFrame::PixelFormat::bgra}),
    [](const testing::TestParamInfo<ImageCase>& info) { return info.param.name; });

TEST(MediaVideoFrame, APlanarFrameNeedsEveryPlane)
{
    uchar luma[16] = {};
    // Room for both chroma planes of a 4 by 4 picture, 2 by 2 bytes each; the second starts at
    // byte 4.
    uchar chroma[8] = {};
    MediaVideoFrame frame;
    frame.format = MediaVideoFrame::PixelFormat::yuv420p;
    frame.width = 4;
    frame.height = 4;
    frame.planes = {luma, chroma, nullptr};
    frame.strides = {4, 2, 2};
    // Two planes out of three are not enough, even with the size and all strides set.
    EXPECT_TRUE(frame.isNull());
    frame.planes[2] = chroma + 4;
    EXPECT_FALSE(frame.isNull());
    // nv12 keeps both chroma parts in one plane, so the same frame is complete without a third.
    frame.format = MediaVideoFrame::PixelFormat::nv12;
    frame.planes[2] = nullptr;
    EXPECT_FALSE(frame.isNull());
    EXPECT_TRUE(MediaVideoFrame::fromImage(QImage()).isNull());
}

TEST(MediaAudioBuffer, DurationIsFramesOverTheRate)
{
    float samples[2048] = {};
    MediaAudioBuffer buffer;
    buffer.data = samples;
    buffer.frameCount = 480;
    buffer.sampleRate = 48000;
    // 480 / 48000 s is 10 ms.
    EXPECT_EQ(buffer.duration().nanoseconds(), 10000000);
    // Format and channels are still the defaults here: two channels of four-byte samples.
    EXPECT_EQ(buffer.byteCount(), 480 * 2 * 4);
    buffer.format = MediaAudioBuffer::SampleFormat::s16;
    buffer.channels = 1;
    buffer.sampleRate = 44100;
    EXPECT_EQ(buffer.byteCount(), 480 * 2);
    // 480 / 44100 s is 10,884,353.7 ns, rounded to the nearest.
    EXPECT_EQ(buffer.duration().nanoseconds(), 10884354);
    // With no rate there is no duration, and the buffer counts as null although its data and frame
    // count are still set.
    buffer.sampleRate = 0;
    EXPECT_FALSE(buffer.duration().isValid());
    EXPECT_TRUE(buffer.isNull());
}

} // namespace

namespace {

TEST(MediaTime, SecondsAtAPreferredScaleRoundToTheNearestUnit)
{
    struct Case {
        double seconds;
        qint32 scale;
        MediaTime expected;
    };
    // Half a unit rounds away from zero on both sides, so 0.5/60000 s gives 1 and its negative -1.
    // A day at 60000 is 5,184,000,000 units, more than 32 bits hold. Values beyond the range turn
    // into the infinity of their sign, and a scale of 0 is invalid.
    const Case cases[] = {
        {1.0 / 30.0, 60000, MediaTime::fromRational(2000, 60000)},
        {0.1, 600, MediaTime::fromRational(60, 600)},
        {1.0 / 120.0, 600, MediaTime::fromRational(5, 600)},
        {0.5 / 60000.0, 60000, MediaTime::fromRational(1, 60000)},
        {-0.5 / 60000.0, 60000, MediaTime::fromRational(-1, 60000)},
        {86400, 60000, MediaTime::fromRational(5184000000, 60000)},
        {std::nan(""), 600, MediaTime::invalid()},
        {1, 0, MediaTime::invalid()},
        {1e300, 60000, MediaTime::positiveInfinity()},
        {-1e300, 60000, MediaTime::negativeInfinity()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " at " << c.scale);
        const MediaTime time = MediaTime::fromSeconds(c.seconds, c.scale);
        EXPECT_EQ(time, c.expected);
        if (c.expected.isNumeric()) {
            // Checked by itself, because equality compares instants: 60/600 would also equal 1/10.
            EXPECT_EQ(time.timescale, c.scale);
        }
    }
}

TEST(MediaTime, ScalingByARatioIsExactToTheFinestUnit)
{
    struct Case {
        MediaTime time;
        MediaTime numerator;
        MediaTime denominator;
        MediaTime expected;
    };
    // The result is time × numerator / denominator, rounded once to the finest scale among the
    // three. In the second row 1/600 × 1/3 is 33.3 units of 60000, so 33; in the third 2/600 / 3
    // is 0.67 units of 600, so 1. Two negative signs cancel, and a zero denominator gives an
    // invalid time.
    const Case cases[] = {
        // 3 s of a range of 4 s squeezed to 2 s.
        {MediaTime::fromRational(180000, 60000), MediaTime::fromRational(2, 1), MediaTime::fromRational(4, 1),
         MediaTime::fromRational(90000, 60000)},
        // A third of a 600th rounds to the nearest 60000th, the finest scale.
        {MediaTime::fromRational(1, 600), MediaTime::fromRational(1, 1), MediaTime::fromRational(180000, 60000),
         MediaTime::fromRational(33, 60000)},
        // With no finer scale about, the nearest 600th.
        {MediaTime::fromRational(2, 600), MediaTime::fromRational(1, 1), MediaTime::fromRational(3, 1),
         MediaTime::fromRational(1, 600)},
        {MediaTime::fromRational(-1, 2), MediaTime::fromRational(3, 1), MediaTime::fromRational(-1, 1),
         MediaTime::fromRational(3, 2)},
        {MediaTime::fromRational(1, 1), MediaTime::fromRational(1, 1), MediaTime::fromRational(0, 1),
         MediaTime::invalid()},
        // Host times: an hour of nanoseconds at half speed, beyond 128-bit
        // products.
        {MediaTime::fromNanoseconds(3'600'000'000'000), MediaTime::fromNanoseconds(2'000'000'000),
         MediaTime::fromNanoseconds(4'000'000'000), MediaTime::fromNanoseconds(1'800'000'000'000)},
        {MediaTime::fromNanoseconds(-7'000'000'001), MediaTime::fromNanoseconds(3'000'000'000),
         MediaTime::fromNanoseconds(1'000'000'000), MediaTime::fromNanoseconds(-21'000'000'003)},
        {MediaTime::invalid(), MediaTime::fromRational(1, 1), MediaTime::fromRational(1, 1), MediaTime::invalid()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time.seconds());
        EXPECT_EQ(c.time.scaled(c.numerator, c.denominator), c.expected);
    }
}

TEST(MediaTimeRange, ContainsItsStartButNotItsEndAndIntersects)
{
    // The arguments are start, duration and scale, so this range runs from 2 s to 5 s.
    const MediaTimeRange range = MediaTimeRange::fromSeconds(2, 3, 600);
    EXPECT_EQ(range.duration(), MediaTime::fromRational(3, 1));
    EXPECT_TRUE(range.containsTime(MediaTime::fromRational(2, 1)));
    EXPECT_TRUE(range.containsTime(MediaTime::fromRational(4999, 1000)));
    EXPECT_FALSE(range.containsTime(MediaTime::fromRational(5, 1)));
    // Follows from the ordering: a comparison with an invalid time is false, so no range contains
    // it.
    EXPECT_FALSE(range.containsTime(MediaTime::invalid()));
    // The other range runs from 4 s to 14 s, and the part in common from 4 s to 5 s.
    EXPECT_EQ(range.intersection(MediaTimeRange::fromSeconds(4, 10, 600)), MediaTimeRange::fromSeconds(4, 1, 600));
    EXPECT_TRUE(range.intersection(MediaTimeRange::fromSeconds(6, 1, 600)).isEmpty());
    // The braces take a start and an end, not a duration. An end before the start makes the range
    // empty, not negative.
    EXPECT_TRUE((MediaTimeRange{MediaTime::fromRational(3, 1), MediaTime::fromRational(2, 1)}).isEmpty());
    EXPECT_FALSE(range.isEmpty());
}

} // namespace
