#include "platform/linux/FfmpegSlicedScaler.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using namespace pierlane;

// Named: the test program's files are compiled together.
namespace slicedscalertest {

constexpr int width = 64;
constexpr int height = 96;
constexpr int stripeRows = 8;

// A colour and what it becomes in BT.709 video range, 8 bits (Y 16-235,
// Cb and Cr 16-240 about 128).
struct Colour {
    uint8_t r, g, b;
    int y, cb, cr;
};

constexpr std::array<Colour, 5> colours{{
    {255, 255, 255, 235, 128, 128},
    {0, 0, 0, 16, 128, 128},
    {255, 0, 0, 63, 102, 240},
    {0, 255, 0, 173, 42, 26},
    {0, 0, 255, 32, 240, 118},
}};

const Colour& stripeColour(int row)
{
    return colours[std::size_t(row / stripeRows) % colours.size()];
}

// Stripes of stripeRows rows of each colour in turn, as B, G, R, X bytes.
std::vector<uint8_t> stripes()
{
    std::vector<uint8_t> pixels(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        const Colour& colour = stripeColour(y);
        for (int x = 0; x < width; ++x) {
            uint8_t* pixel = &pixels[(std::size_t(y) * width + x) * 4];
            pixel[0] = colour.b;
            pixel[1] = colour.g;
            pixel[2] = colour.r;
            pixel[3] = 0xff;
        }
    }
    return pixels;
}

struct Yuv {
    std::vector<uint8_t> y = std::vector<uint8_t>(std::size_t(width) * height);
    std::vector<uint8_t> cb = std::vector<uint8_t>(std::size_t(width / 2) * (height / 2));
    std::vector<uint8_t> cr = std::vector<uint8_t>(std::size_t(width / 2) * (height / 2));
};

// Converts BGR0 pictures to BT.709 video-range 4:2:0, as a take's pictures
// are converted for the encoder.
bool toVideoRange(FfmpegSlicedScaler& scaler, const std::vector<uint8_t>& bgrx, Yuv& into)
{
    bool fresh = false;
    SwsContext* context = scaler.prepare(
        {width, height, AV_PIX_FMT_BGR0, width, height, AV_PIX_FMT_YUV420P, SWS_BILINEAR}, &fresh);
    if (!context)
        return false;
    if (fresh)
        sws_setColorspaceDetails(context, sws_getCoefficients(SWS_CS_ITU709), 1, sws_getCoefficients(SWS_CS_ITU709),
                                 0, 0, 1 << 16, 1 << 16);
    const uint8_t* source[4] = {bgrx.data(), nullptr, nullptr, nullptr};
    const int sourceStrides[4] = {width * 4, 0, 0, 0};
    uint8_t* target[4] = {into.y.data(), into.cb.data(), into.cr.data(), nullptr};
    const int targetStrides[4] = {width, width / 2, width / 2, 0};
    return scaler.scale(source, sourceStrides, target, targetStrides);
}

class FfmpegSlicedScalerThreads : public testing::TestWithParam<int> {};

// Every band of lines, whichever thread converts it, has the picture's
// colour matrix and range: each stripe's luma and, away from the stripes'
// edges where neighbours blend, its chroma are the BT.709 values.
TEST_P(FfmpegSlicedScalerThreads, EveryBandOfLinesGetsTheBt709VideoRangeValues)
{
    FfmpegSlicedScaler scaler(GetParam());
    Yuv yuv;
    // Twice: the second picture reuses the context made for the first.
    for (int picture = 0; picture < 2; ++picture) {
        ASSERT_TRUE(toVideoRange(scaler, stripes(), yuv));
        for (int y = 0; y < height; ++y) {
            const Colour& colour = stripeColour(y);
            for (const int x : {0, width / 2, width - 1})
                EXPECT_NEAR(yuv.y[std::size_t(y) * width + x], colour.y, 1) << "row " << y << ", column " << x;
        }
        for (int y = 0; y < height / 2; ++y) {
            const int inStripe = (y * 2) % stripeRows;
            if (inStripe == 0 || inStripe == stripeRows - 2)
                continue;
            const Colour& colour = stripeColour(y * 2);
            const std::size_t at = std::size_t(y) * (width / 2) + width / 4;
            EXPECT_NEAR(yuv.cb[at], colour.cb, 1) << "chroma row " << y;
            EXPECT_NEAR(yuv.cr[at], colour.cr, 1) << "chroma row " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, FfmpegSlicedScalerThreads, testing::Values(1, 3, 8),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "threads";
                         });

// The bands meet without a seam: any picture converts to the same bytes
// on eight threads as on one.
TEST(FfmpegSlicedScaler, ConvertsToTheSameBytesOnManyThreadsAsOnOne)
{
    std::mt19937 random(11);
    std::vector<uint8_t> noise(std::size_t(width) * height * 4);
    for (uint8_t& byte : noise)
        byte = uint8_t(random());
    FfmpegSlicedScaler one(1);
    FfmpegSlicedScaler eight(8);
    Yuv alone;
    Yuv shared;
    ASSERT_TRUE(toVideoRange(one, noise, alone));
    ASSERT_TRUE(toVideoRange(eight, noise, shared));
    EXPECT_EQ(alone.y, shared.y);
    EXPECT_EQ(alone.cb, shared.cb);
    EXPECT_EQ(alone.cr, shared.cr);
}

TEST(FfmpegSlicedScaler, AConversionLibswscaleDoesNotKnowIsRefused)
{
    FfmpegSlicedScaler scaler(4);
    EXPECT_EQ(scaler.prepare({width, height, AV_PIX_FMT_NONE, width, height, AV_PIX_FMT_YUV420P, SWS_BILINEAR}),
              nullptr);
    const uint8_t* source[4] = {nullptr, nullptr, nullptr, nullptr};
    const int strides[4] = {0, 0, 0, 0};
    uint8_t* target[4] = {nullptr, nullptr, nullptr, nullptr};
    EXPECT_FALSE(scaler.scale(source, strides, target, strides));
}

} // namespace slicedscalertest
