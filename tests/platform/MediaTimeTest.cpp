#include "platform/MediaSample.h"
#include "platform/MediaTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pierlane;

namespace {

struct SecondsCase {
    const char* name;
    double seconds;
    MediaTime::Kind kind;
    qint64 nanoseconds;
};

class MediaTimeFromSeconds : public testing::TestWithParam<SecondsCase> {};

TEST_P(MediaTimeFromSeconds, KeepsTheValueToTheNanosecondOrSaysWhatItIs)
{
    const SecondsCase& c = GetParam();
    const MediaTime time = MediaTime::fromSeconds(c.seconds);
    EXPECT_EQ(time.kind(), c.kind);
    if (c.kind == MediaTime::Kind::numeric) {
        EXPECT_EQ(time.nanoseconds(), c.nanoseconds);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MediaTimeFromSeconds,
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

TEST(MediaTime, RationalTimesScaleWithoutOverflowingLargeValues)
{
    EXPECT_EQ(MediaTime::fromRational(1, 30).nanoseconds(), 33333333);
    EXPECT_EQ(MediaTime::fromRational(1024, 48000).nanoseconds(), 21333333);
    // A host clock value of a machine up for a year, in a 1 GHz time scale.
    EXPECT_EQ(MediaTime::fromRational(31536000000000000, 1000000000).nanoseconds(), 31536000000000000);
    EXPECT_FALSE(MediaTime::fromRational(5, 0).isValid());
}

TEST(MediaTime, ArithmeticWithANonNumericTimeIsNoNumber)
{
    const MediaTime one = MediaTime::fromSeconds(1);
    EXPECT_EQ((one + MediaTime::fromSeconds(0.5)).nanoseconds(), 1500000000);
    EXPECT_EQ((one - MediaTime::fromSeconds(1.5)).nanoseconds(), -500000000);
    EXPECT_FALSE((one + MediaTime::invalid()).isValid());
    EXPECT_FALSE((MediaTime::positiveInfinity() - one).isValid());
    EXPECT_TRUE(std::isnan(MediaTime::invalid().seconds()));
    EXPECT_TRUE(std::isinf(MediaTime::negativeInfinity().seconds()));
    EXPECT_EQ(MediaTime::invalid(), MediaTime());
    EXPECT_NE(MediaTime::fromNanoseconds(0), MediaTime());
}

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
    if (c.null)
        return;
    EXPECT_EQ(frame.format, c.pixelFormat);
    EXPECT_EQ(frame.width, 6);
    EXPECT_EQ(frame.height, 4);
    EXPECT_EQ(frame.strides[0], 24);
    // Red is where the format says it is.
    const uchar* pixel = frame.planes[0];
    if (c.pixelFormat == MediaVideoFrame::PixelFormat::bgra) {
        EXPECT_EQ(pixel[0], 0);
        EXPECT_EQ(pixel[2], 255);
    } else {
        EXPECT_EQ(pixel[0], 255);
        EXPECT_EQ(pixel[2], 0);
    }
}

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
    uchar chroma[8] = {};
    MediaVideoFrame frame;
    frame.format = MediaVideoFrame::PixelFormat::yuv420p;
    frame.width = 4;
    frame.height = 4;
    frame.planes = {luma, chroma, nullptr};
    frame.strides = {4, 2, 2};
    EXPECT_TRUE(frame.isNull());
    frame.planes[2] = chroma + 4;
    EXPECT_FALSE(frame.isNull());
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
    EXPECT_EQ(buffer.duration().nanoseconds(), 10000000);
    EXPECT_EQ(buffer.byteCount(), 480 * 2 * 4);
    buffer.format = MediaAudioBuffer::SampleFormat::s16;
    buffer.channels = 1;
    buffer.sampleRate = 44100;
    EXPECT_EQ(buffer.byteCount(), 480 * 2);
    EXPECT_EQ(buffer.duration().nanoseconds(), 10884353);
    buffer.sampleRate = 0;
    EXPECT_FALSE(buffer.duration().isValid());
    EXPECT_TRUE(buffer.isNull());
}

} // namespace
