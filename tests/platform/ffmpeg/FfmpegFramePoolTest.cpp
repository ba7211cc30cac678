#include "platform/linux/FfmpegFramePool.h"
#include "platform/linux/FfmpegScalerImage.h"

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
}

#include <gtest/gtest.h>

#include <QImage>

#include <cstring>
#include <optional>

using namespace pierlane;

// Named: the test program's files are compiled together.
namespace framepooltest {

struct Shape {
    const char* name;
    int width;
    int height;
    AVPixelFormat format;
    int alignment;
};

class FfmpegFramePoolShapes : public testing::TestWithParam<Shape> {};

// Whatever reads a pooled picture (libswscale's vector code writing past a
// line's end, x264 reading its planes) finds the layout of a picture made
// the usual way: the same strides, the same plane offsets, as much memory.
TEST_P(FfmpegFramePoolShapes, LaysAPictureOutAsAFreshOneIs)
{
    const Shape shape = GetParam();
    FfmpegFramePointer fresh(av_frame_alloc());
    fresh->width = shape.width;
    fresh->height = shape.height;
    fresh->format = shape.format;
    ASSERT_GE(av_frame_get_buffer(fresh.get(), shape.alignment), 0);

    FfmpegFramePool pool;
    for (int round = 0; round < 3; ++round) {
        FfmpegFramePointer pooled = pool.take(shape.width, shape.height, shape.format, shape.alignment);
        ASSERT_TRUE(pooled);
        EXPECT_EQ(pooled->width, shape.width);
        EXPECT_EQ(pooled->height, shape.height);
        EXPECT_EQ(pooled->format, shape.format);
        ASSERT_TRUE(pooled->buf[0]);
        EXPECT_GE(pooled->buf[0]->size, fresh->buf[0]->size);
        EXPECT_EQ(pooled->extended_data, pooled->data);
        for (int plane = 0; plane < 4; ++plane) {
            EXPECT_EQ(pooled->linesize[plane], fresh->linesize[plane]) << "plane " << plane;
            EXPECT_EQ(pooled->data[plane] == nullptr, fresh->data[plane] == nullptr) << "plane " << plane;
            if (fresh->data[plane]) {
                EXPECT_EQ(pooled->data[plane] - pooled->buf[0]->data, fresh->data[plane] - fresh->buf[0]->data)
                    << "plane " << plane;
            }
        }
        EXPECT_EQ(av_frame_is_writable(pooled.get()), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, FfmpegFramePoolShapes,
                         testing::Values(Shape{"Yuv1080p", 1920, 1080, AV_PIX_FMT_YUV420P, 0},
                                         Shape{"YuvOddLines", 638, 358, AV_PIX_FMT_YUV420P, 0},
                                         Shape{"Bgra1080pAlignedTo64", 1920, 1080, AV_PIX_FMT_BGRA, 64},
                                         Shape{"BgraNarrow", 37, 5, AV_PIX_FMT_BGRA, 64}),
                         [](const testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });

// A picture's memory, once the picture is gone, serves the next of its shape
// instead of being given back to the system and asked for again.
TEST(FfmpegFramePool, GivesAReleasedPicturesMemoryToTheNext)
{
    FfmpegFramePool pool;
    FfmpegFramePointer first = pool.take(1920, 1080, AV_PIX_FMT_YUV420P);
    ASSERT_TRUE(first);
    const uint8_t* memory = first->data[0];
    // Two in use at once have memory of their own.
    FfmpegFramePointer second = pool.take(1920, 1080, AV_PIX_FMT_YUV420P);
    ASSERT_TRUE(second);
    EXPECT_NE(second->data[0], memory);
    first.reset();
    FfmpegFramePointer third = pool.take(1920, 1080, AV_PIX_FMT_YUV420P);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->data[0], memory);
}

// A reference taken elsewhere (an encoder holding the picture) keeps the
// memory from the next picture until it is dropped too.
TEST(FfmpegFramePool, KeepsMemoryStillReferencedForItsHolder)
{
    FfmpegFramePool pool;
    FfmpegFramePointer first = pool.take(320, 240, AV_PIX_FMT_YUV420P);
    ASSERT_TRUE(first);
    std::memset(first->data[0], 0x5a, std::size_t(first->linesize[0]));
    FfmpegFramePointer held(av_frame_alloc());
    ASSERT_GE(av_frame_ref(held.get(), first.get()), 0);
    first.reset();
    FfmpegFramePointer next = pool.take(320, 240, AV_PIX_FMT_YUV420P);
    ASSERT_TRUE(next);
    EXPECT_NE(next->data[0], held->data[0]);
    std::memset(next->data[0], 0, std::size_t(next->linesize[0]));
    EXPECT_EQ(held->data[0][0], 0x5a);
    EXPECT_EQ(held->data[0][held->linesize[0] - 1], 0x5a);
}

// Another shape gets memory of its size, not a smaller picture's.
TEST(FfmpegFramePool, GivesAnotherShapeMemoryOfItsOwnSize)
{
    FfmpegFramePool pool;
    pool.take(64, 64, AV_PIX_FMT_YUV420P).reset();
    FfmpegFramePointer large = pool.take(1280, 720, AV_PIX_FMT_YUV420P);
    ASSERT_TRUE(large);
    ASSERT_TRUE(large->buf[0]);
    EXPECT_GE(large->buf[0]->size, std::size_t(large->linesize[0]) * 720 * 3 / 2);
    EXPECT_EQ(large->width, 1280);
    // The whole last line of the last plane is there to write.
    std::memset(large->data[2] + std::size_t(large->linesize[2]) * 359, 1, std::size_t(large->linesize[2]));
}

// Pictures outlive the pool that made them (a decoded picture still on its
// way to the encoder when its reader is gone).
TEST(FfmpegFramePool, PicturesOutliveTheirPool)
{
    std::optional<FfmpegFramePool> pool(std::in_place);
    FfmpegFramePointer picture = pool->take(640, 480, AV_PIX_FMT_BGRA, 64);
    ASSERT_TRUE(picture);
    QImage image = ffmpegScalerImage(QSize(640, 480), QImage::Format_RGB32, &*pool);
    ASSERT_FALSE(image.isNull());
    pool.reset();
    std::memset(picture->data[0], 0x11, std::size_t(picture->linesize[0]) * 480);
    image.fill(QColor(10, 20, 30));
    EXPECT_EQ(image.pixel(639, 479), qRgb(10, 20, 30));
    EXPECT_EQ(picture->data[0][picture->linesize[0] * 479], 0x11);
}

// A picture on pooled memory is laid out as one on memory of its own.
TEST(FfmpegFramePool, GivesAScalerImageTheLayoutOfAFreshOne)
{
    FfmpegFramePool pool;
    const QImage fresh = ffmpegScalerImage(QSize(1918, 1078), QImage::Format_RGB32);
    for (int round = 0; round < 2; ++round) {
        const QImage pooled = ffmpegScalerImage(QSize(1918, 1078), QImage::Format_RGB32, &pool);
        ASSERT_FALSE(pooled.isNull());
        EXPECT_EQ(pooled.size(), QSize(1918, 1078));
        EXPECT_EQ(pooled.format(), QImage::Format_RGB32);
        EXPECT_EQ(pooled.bytesPerLine(), fresh.bytesPerLine());
        EXPECT_EQ(reinterpret_cast<quintptr>(pooled.constBits()) % 64, 0u);
    }
}

} // namespace framepooltest
