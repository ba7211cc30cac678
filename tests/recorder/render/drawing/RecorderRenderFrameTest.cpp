/*
 * Draws whole frames with RecorderRenderFrame::image and probes their pixels. instruction() gives
 * a plain start, a solid canvas with no shadow, and each test switches on what it looks at, such
 * as framing, background, shadow, cache, camera, pointer or text. Colours are chosen so that one
 * pixel tells recording, canvas and text apart. Positions in the options count y up from the
 * bottom while image rows count down, so many expected places are flipped. The tests of the cache
 * and of smoothing compare whole frames, with one drawn without the cache or with one painted by
 * QPainter.
 */
#include "recorder/render/RecorderRenderFrame.h"

#include "FrameProbes.h"

#include "recorder/render/RecorderPixelSpace.h"
#include "recorder/render/VideoEditService.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFontInfo>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>

using namespace pierlane;
using namespace pierlane::frameprobes;

namespace {

const QColor green(0, 255, 0);
const QColor backgroundRed(255, 0, 0);

// Top-left red, top-right green, bottom-left blue, bottom-right yellow, as
// the frame's rows are stored.
QImage quadrants(int width, int height)
{
    QImage image = filled(width, height, Qt::red);
    QPainter painter(&image);
    painter.fillRect(width / 2, 0, width - width / 2, height / 2, Qt::green);
    painter.fillRect(0, height / 2, width / 2, height - height / 2, Qt::blue);
    painter.fillRect(width / 2, height / 2, width - width / 2, height - height / 2, Qt::yellow);
    return image;
}

// Solid and without shadow, so the canvas is one flat colour until a test asks for something else.
RecorderRenderInstruction instruction(QSize size = QSize(320, 180))
{
    RecorderRenderInstruction i;
    i.outputSize = size;
    i.options.frameStyle.background = RecorderFrameStyle::Background::solid;
    i.options.frameStyle.shadow = 0;
    return i;
}

// Padding and radius are shares of the frame's shorter side: 0.1 of 320 x 180 is 18 pixels. The
// default colour is the red of backgroundRed.
RecorderFrameOptions framing(double padding, double cornerRadius, RecorderRenderColor color = {1, 0, 0})
{
    return RecorderFrameOptions{padding, cornerRadius, color};
}

RecordingMotionTrack camera(std::vector<RecordingMotionSample> samples)
{
    RecordingMotionTrack track;
    track.samples = std::move(samples);
    return track;
}

// Above half on all three channels: counts white text and the stronger part of its soft edges, and
// leaves out pure colours such as the green recording.
bool bright(QRgb p)
{
    return qRed(p) > 128 && qGreen(p) > 128 && qBlue(p) > 128;
}

} // namespace

TEST(RecorderRenderFrame, IsExactlyTheOutputSize)
{
    const QImage base = filled(64, 48, green);
    for (const QSize size : {QSize(320, 180), QSize(33, 77), QSize(1, 1)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        const QImage frame = RecorderRenderFrame::image(base, 0, instruction(size));
        EXPECT_EQ(frame.size(), size);
    }
    // A frame without width has no pixels to draw and comes back null, in contrast to the empty
    // recording below.
    EXPECT_TRUE(RecorderRenderFrame::image(base, 0, instruction(QSize(0, 180))).isNull());
    // An empty recording frame leaves the canvas.
    const QImage canvasOnly = RecorderRenderFrame::image(QImage(), 0, instruction());
    ASSERT_EQ(canvasOnly.size(), QSize(320, 180));
    EXPECT_TRUE(near(canvasOnly.pixel(160, 90), QColor(19, 20, 23), 2));
}

TEST(RecorderRenderFrame, LaysTheVideoOnItsCanvas)
{
    struct Probe {
        QPoint pixel;
        bool video;
    };
    struct Case {
        const char* name;
        VideoEditStyle style;
        std::optional<RecorderFrameOptions> framing;
        QSize base;
        std::vector<Probe> probes;
    };
    // The fit is the smaller of the two ratios inside the padding. With padding 0.1 it is (180 -
    // 36) / 180 = 0.8, which makes the video 256 x 144 and leaves 32 and 18 pixels around it. The
    // square recording is scaled by 2 to 180 x 180 and spans x 70 to 250. Probes such as (18, 10)
    // lie inside the padded rectangle but in the part the rounded corner cuts away.
    const std::vector<Case> cases{
        {"the original look is edge to edge", VideoEditStyle::original, std::nullopt, QSize(320, 180),
         {{{0, 0}, true}, {{319, 179}, true}, {{160, 90}, true}}},
        // Padding 9.9 and radius 4.95 pixels: the video fills (17.6, 9.9) to (302.4, 170.1).
        {"the graphite look pads and rounds", VideoEditStyle::graphite, std::nullopt, QSize(320, 180),
         {{{0, 0}, false}, {{18, 10}, false}, {{16, 90}, false}, {{20, 90}, true}, {{160, 8}, false},
          {{160, 12}, true}, {{160, 90}, true}, {{301, 169}, false}}},
        // Padding 18: the video fills (32, 18) to (288, 162), square corners.
        {"padding", VideoEditStyle::original, framing(0.1, 0), QSize(320, 180),
         {{{31, 90}, false}, {{33, 90}, true}, {{160, 16}, false}, {{160, 19}, true}, {{33, 19}, true},
          {{286, 160}, true}, {{289, 160}, false}}},
        {"rounded corners of 18 pixels", VideoEditStyle::original, framing(0.1, 0.1), QSize(320, 180),
         {{{33, 19}, false}, {{286, 160}, false}, {{40, 90}, true}, {{160, 19}, true}}},
        {"framing options win over the look", VideoEditStyle::graphite, framing(0, 0), QSize(320, 180),
         {{{0, 0}, true}, {{319, 179}, true}}},
        {"a square video is centred between bars", VideoEditStyle::original, std::nullopt, QSize(90, 90),
         {{{60, 90}, false}, {{80, 90}, true}, {{240, 90}, true}, {{260, 90}, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderRenderInstruction i = instruction();
        i.style = c.style;
        i.options.framing = c.framing;
        const QImage frame = RecorderRenderFrame::image(filled(c.base.width(), c.base.height(), green), 0, i);
        ASSERT_EQ(frame.size(), QSize(320, 180));
        // Framing options bring their own colour; without them the canvas has its built-in dark
        // one.
        const QColor background = c.framing ? backgroundRed : QColor(19, 20, 23);
        for (const Probe& probe : c.probes) {
            SCOPED_TRACE(testing::Message() << probe.pixel.x() << "," << probe.pixel.y());
            const QRgb pixel = frame.pixel(probe.pixel);
            // A wide tolerance, since a probe next to the outline can be a blend of video and
            // canvas.
            EXPECT_TRUE(near(pixel, probe.video ? green : background, 40)) << std::hex << pixel;
        }
    }
}

TEST_F(MediaFolder, BackgroundKindsFillTheCanvas)
{
    using B = RecorderFrameStyle::Background;
    const QColor magenta(255, 0, 255);
    const QColor yellow(255, 255, 0);
    const QString stillPath = folder.filePath("still.png");
    ASSERT_TRUE(filled(16, 9, magenta).save(stillPath, "PNG"));
    const QUrl broken = file("broken.png", "\x89PNG\r\n\x1a\n but nothing after");
    const auto video = RecorderBackgroundSource::video(file("loop.mp4", "x"), [&](const QUrl&) {
        return std::optional(RecorderBackgroundSource::VideoFrames{
            3, [&](double) { return std::optional(filled(32, 18, yellow)); }});
    });
    ASSERT_TRUE(video);
    struct Case {
        const char* name;
        B kind;
        std::optional<QUrl> media;
        bool useVideo;
        QColor topLeft, bottomRight;
    };
    const std::vector<Case> cases{
        {"solid", B::solid, std::nullopt, false, backgroundRed, backgroundRed},
        {"gradient", B::gradient, std::nullopt, false, backgroundRed, QColor(0, 0, 255)},
        {"a picture", B::image, QUrl::fromLocalFile(stillPath), false, magenta, magenta},
        {"a picture that cannot be decoded leaves the gradient", B::image, broken, false, backgroundRed,
         QColor(0, 0, 255)},
        {"a missing picture leaves the gradient", B::image, QUrl::fromLocalFile(folder.filePath("gone.png")), false,
         backgroundRed, QColor(0, 0, 255)},
        {"a video", B::video, std::nullopt, true, yellow, yellow},
        {"the recording blurred", B::blurred, std::nullopt, false, green, green},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderRenderInstruction i = instruction();
        // The padding leaves a border of 32 by 18 pixels, so the corner probes below land on the
        // canvas and the centre on the recording.
        i.options.framing = framing(0.1, 0);
        i.options.frameStyle.background = c.kind;
        i.options.frameStyle.secondColor = {0, 0, 1};
        i.options.frameStyle.mediaURL = c.media;
        // With no opener only a picture can load. The rows that get a null source, through a
        // broken or missing file or through their kind, must still fill the canvas.
        i.backgroundSource = c.useVideo ? video : RecorderBackgroundSource::load(i.options.frameStyle, nullptr);
        const QImage frame = RecorderRenderFrame::image(filled(320, 180, green), 2, i);
        ASSERT_EQ(frame.size(), QSize(320, 180));
        EXPECT_TRUE(near(frame.pixel(1, 1), c.topLeft, 24)) << std::hex << frame.pixel(1, 1);
        EXPECT_TRUE(near(frame.pixel(318, 178), c.bottomRight, 24)) << std::hex << frame.pixel(318, 178);
        EXPECT_TRUE(near(frame.pixel(160, 90), green, 2)); // the video on top
    }
}

TEST(RecorderRenderFrame, ShadowDarkensUnderThePaddedVideoAndFades)
{
    // A light canvas, a black video from (32, 18) to (288, 162).
    struct Case {
        const char* name;
        double shadow;
        double padding;
        bool shaded;
        int darkening; // at least, three pixels under the video
    };
    // The shadow setting reaches its full effect at 0.5, so 0.5 and 1 must give the same pixel. A
    // frame without padding gets no shadow even at 1.
    const std::vector<Case> cases{
        {"half strength is full strength", 0.5, 0.1, true, 30},
        {"full", 1, 0.1, true, 30},
        {"a weak shadow", 0.1, 0.1, true, 6},
        {"none", 0, 0.1, false, 0},
        {"no padding, no shadow", 1, 0, false, 0},
    };
    std::optional<QRgb> full;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderRenderInstruction i = instruction();
        i.options.framing = framing(c.padding, 0, {0.8, 0.8, 0.8});
        i.options.frameStyle.shadow = c.shadow;
        // A square recording leaves bars beside it even without padding.
        const QImage base = c.padding > 0 ? filled(320, 180, Qt::black) : filled(90, 90, Qt::black);
        const QImage frame = RecorderRenderFrame::image(base, 0, i);
        const int canvas = 204;
        if (c.padding > 0) {
            // The video ends at row 162: 165 lies three pixels under it and 176 fourteen. Row 15
            // is three pixels above its top at 18, the counterpart that shows the shadow is
            // shifted down.
            const int under = qRed(frame.pixel(160, 165));
            const int further = qRed(frame.pixel(160, 176));
            const int above = qRed(frame.pixel(160, 15));
            if (c.shaded) {
                EXPECT_LE(under, canvas - c.darkening);
                EXPECT_LT(under, further); // fading away from the video
                EXPECT_LT(under, above);   // cast downwards
                // The first row at or above 0.5 sets the reference, and later ones are compared
                // with it exactly.
                if (c.shadow >= 0.5) {
                    if (!full)
                        full = frame.pixel(160, 165);
                    EXPECT_EQ(frame.pixel(160, 165), *full);
                }
            } else {
                EXPECT_NEAR(under, canvas, 1);
                EXPECT_NEAR(above, canvas, 1);
            }
        } else {
            // The video spans x 70...250; beside it only the canvas.
            EXPECT_NEAR(qRed(frame.pixel(68, 90)), canvas, 1);
            EXPECT_NEAR(qRed(frame.pixel(160, 90)), 0, 1);
        }
    }
}

TEST(RecorderRenderFrame, ARendersFrameCacheChangesNoPixel)
{
    // Framings drawn one after another with one cache between them, as the
    // frames of a render share it: each differs from the one before in one
    // thing the shadow depends on, so a picture kept for another framing
    // would show.
    struct Case {
        const char* name;
        QSize size;
        double shadow, cornerRadius;
    };
    // Returning to the first framing at the end catches a cache that keeps a picture but finds it
    // under the wrong key.
    const std::vector<Case> cases{
        {"a full shadow", QSize(320, 180), 0.5, 0.05},
        {"the same again", QSize(320, 180), 0.5, 0.05},
        {"a weaker shadow", QSize(320, 180), 0.2, 0.05},
        {"rounder corners", QSize(320, 180), 0.2, 0.1},
        {"a larger frame", QSize(480, 270), 0.2, 0.1},
        {"the first again", QSize(320, 180), 0.5, 0.05},
    };
    const auto cache = std::make_shared<RecorderFrameCache>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderRenderInstruction i = instruction(c.size);
        i.options.framing = framing(0.1, c.cornerRadius, {0.8, 0.8, 0.8});
        i.options.frameStyle.shadow = c.shadow;
        const QImage base = filled(c.size.width(), c.size.height(), Qt::black);
        // Drawn before the cache is set, so it is the answer without any kept picture.
        const QImage alone = RecorderRenderFrame::image(base, 0, i);
        i.frameCache = cache;
        EXPECT_EQ(RecorderRenderFrame::image(base, 0, i), alone);
    }
}

TEST(RecorderRenderFrame, FramesOverTheKeptCanvasShowTheirOwnRecordingAndLook)
{
    // Frames drawn one after another with one cache between them, each with
    // a recording of another colour and a look that differs from the one
    // before in one thing the canvas around the video depends on: a canvas
    // kept for another look, or the video of an earlier frame left under
    // this one's, would show.
    using B = RecorderFrameStyle::Background;
    struct Case {
        const char* name;
        QSize size;
        B kind;
        RecorderRenderColor base, second;
        double padding, cornerRadius, shadow;
        QColor recording;
        bool translucent;
        QColor topLeft, centre;
    };
    const RecorderRenderColor grey{0.8, 0.8, 0.8};
    const RecorderRenderColor red{1, 0, 0};
    const RecorderRenderColor blue{0, 0, 1};
    const QColor halfGreen(0, 128, 0);
    // Neighbouring rows mostly switch between green and blue recordings, so an old video left in a
    // kept canvas shows at the centre. The translucent row lets red through: 255 * (1 - 128 / 255)
    // = 127 red and 128 green, within the tolerance of 2.
    const std::vector<Case> cases{
        {"a gradient with a shadow", QSize(320, 180), B::gradient, red, blue, 0.1, 0.05, 0.5, Qt::green, false,
         Qt::red, Qt::green},
        {"the same look, another recording", QSize(320, 180), B::gradient, red, blue, 0.1, 0.05, 0.5, Qt::blue, false,
         Qt::red, Qt::blue},
        {"another base colour", QSize(320, 180), B::gradient, grey, blue, 0.1, 0.05, 0.5, Qt::green, false,
         QColor(204, 204, 204), Qt::green},
        {"another second colour", QSize(320, 180), B::gradient, grey, red, 0.1, 0.05, 0.5, Qt::blue, false,
         QColor(204, 204, 204), Qt::blue},
        {"a solid canvas", QSize(320, 180), B::solid, red, red, 0.1, 0.05, 0.5, Qt::green, false, Qt::red,
         Qt::green},
        {"no shadow", QSize(320, 180), B::solid, red, red, 0.1, 0.05, 0, Qt::blue, false, Qt::red, Qt::blue},
        {"more padding", QSize(320, 180), B::solid, red, red, 0.2, 0.05, 0.5, Qt::green, false, Qt::red,
         Qt::green},
        {"a larger frame", QSize(480, 270), B::solid, red, red, 0.2, 0.05, 0.5, Qt::blue, false, Qt::red,
         Qt::blue},
        {"edge to edge", QSize(480, 270), B::solid, red, red, 0, 0, 0.5, Qt::green, false, Qt::green, Qt::green},
        {"a recording that lets the canvas through", QSize(480, 270), B::solid, red, red, 0.1, 0.05, 0.5,
         QColor(0, 255, 0, 128), true, Qt::red, QColor(128, 128, 0)},
        {"the first again", QSize(320, 180), B::gradient, red, blue, 0.1, 0.05, 0.5, Qt::blue, false, Qt::red,
         Qt::blue},
    };
    const auto cache = std::make_shared<RecorderFrameCache>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderRenderInstruction i = instruction(c.size);
        // The graphite look has a framing of its own, which the explicit framing replaces.
        i.style = VideoEditStyle::graphite;
        i.options.framing = framing(c.padding, c.cornerRadius, c.base);
        i.options.frameStyle.background = c.kind;
        i.options.frameStyle.secondColor = c.second;
        i.options.frameStyle.shadow = c.shadow;
        QImage base(c.size, c.translucent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        base.fill(c.recording);
        const QImage alone = RecorderRenderFrame::image(base, 0, i);
        i.frameCache = cache;
        const QImage kept = RecorderRenderFrame::image(base, 0, i);
        // The whole frame is compared first; the two probes after it guard against both renders
        // being wrong in the same way.
        EXPECT_EQ(kept, alone);
        ASSERT_EQ(kept.size(), c.size);
        EXPECT_TRUE(near(kept.pixel(0, 0), c.topLeft, 2)) << std::hex << kept.pixel(0, 0);
        const QPoint middle(c.size.width() / 2, c.size.height() / 2);
        EXPECT_TRUE(near(kept.pixel(middle), c.centre, 2)) << std::hex << kept.pixel(middle);
    }
}

TEST(RecorderRenderFrame, CropFollowsTheCamera)
{
    struct Case {
        const char* name;
        std::optional<RecordingMotionSample> camera;
        double cropX, cropY;
        QColor shown;
    };
    // At zoom 2 the camera's window is half the width and height, exactly one quadrant when it is
    // pushed into a corner. A focus of (0.1, 0.1) is held at (0.25, 0.25), the bottom left, since
    // y counts up. The crop options use the same direction: an origin of (0.5, 0.5) is the top
    // right.
    const std::vector<Case> cases{
        {"looking at the top left", RecordingMotionSample{0, 0.25, 0.75, 2}, 0, 0, Qt::red},
        {"looking at the top right", RecordingMotionSample{0, 0.75, 0.75, 2}, 0, 0, Qt::green},
        {"looking at the bottom left", RecordingMotionSample{0, 0.1, 0.1, 2}, 0, 0, Qt::blue},
        {"looking at the bottom right", RecordingMotionSample{0, 0.75, 0.25, 2}, 0, 0, Qt::yellow},
        {"a crop counts up from the bottom", std::nullopt, 0.5, 0.5, Qt::green},
        {"a crop of the bottom left", std::nullopt, 0, 0, Qt::blue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderRenderInstruction i = instruction();
        if (c.camera) {
            RecordingMotionTrack track;
            // A single sample at time 0 still applies at time 1, when the frame is drawn.
            track.samples = {*c.camera};
            i.motion = track;
        } else {
            i.options.frameStyle.cropX = c.cropX;
            i.options.frameStyle.cropY = c.cropY;
            i.options.frameStyle.cropWidth = 0.5;
            i.options.frameStyle.cropHeight = 0.5;
        }
        const QImage frame = RecorderRenderFrame::image(quadrants(320, 180), 1, i);
        // Four points near the corners and the centre, because a window that is too large or
        // shifted lets a neighbouring quadrant in at its rim first.
        for (const QPoint p : {QPoint(20, 20), QPoint(300, 20), QPoint(160, 90), QPoint(20, 160), QPoint(300, 160)}) {
            SCOPED_TRACE(testing::Message() << p.x() << "," << p.y());
            EXPECT_TRUE(near(frame.pixel(p), c.shown, 2)) << std::hex << frame.pixel(p);
        }
    }
}

TEST(RecorderRenderFrame, VideoBlursWhileTheCameraMovesOnly)
{
    // Stripes four pixels wide, black and white.
    QImage stripes = filled(320, 180, Qt::black);
    {
        QPainter painter(&stripes);
        for (int x = 4; x < 320; x += 8)
            painter.fillRect(x, 0, 4, 180, Qt::white);
    }
    // A pan over 0.4 of the width, finished at 0.2 seconds. The row drawn at 0.5 therefore has a
    // track with motion in it but a camera at rest.
    const RecordingMotionTrack panning = camera({{0, 0.3, 0.5, 2}, {0.2, 0.7, 0.5, 2}});
    const RecordingMotionTrack still = camera({{0, 0.5, 0.5, 2}, {1, 0.5, 0.5, 2}});
    struct Case {
        const char* name;
        std::optional<RecordingMotionTrack> motion;
        double t;
        bool blurred;
    };
    const std::vector<Case> cases{
        {"panning", panning, 0.1, true},
        {"holding still", still, 0.5, false},
        {"after the pan", panning, 0.5, false},
        {"at the start", panning, 0, false},
        {"without a camera", std::nullopt, 0.1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderRenderInstruction i = instruction();
        i.motion = c.motion;
        const QImage frame = RecorderRenderFrame::image(stripes, c.t, i);
        // 120 pixels of the middle row. Sharp stripes, shown 4 or 8 pixels wide, are mostly pure
        // black or white, while a smear along the pan turns nearly all of these pixels grey.
        const int pure = countPixels(frame, QRect(100, 90, 120, 1),
                                     [](QRgb p) { return qRed(p) < 25 || qRed(p) > 230; });
        if (c.blurred)
            EXPECT_LT(pure, 10);
        else
            EXPECT_GT(pure, 60);
    }
}

TEST(RecorderRenderFrame, PointerIsDrawnOnlyWithACameraTrack)
{
    const QColor grey(40, 40, 40);
    // The tests look for tints, not exact colours, because the highlight and the ring may be
    // blended with the grey under them. The grey itself, equal in all channels, passes none of
    // them.
    auto yellowish = [](QRgb p) { return qRed(p) > 100 && qRed(p) > qBlue(p) + 50 && qGreen(p) > qBlue(p) + 40; };
    auto white = [](QRgb p) { return qRed(p) > 235 && qGreen(p) > 235 && qBlue(p) > 235; };
    auto bluish = [](QRgb p) { return qBlue(p) > qRed(p) + 30; };
    struct Case {
        const char* name;
        bool motion;
        bool enabled, highlight, drawnCursor;
        std::optional<bool> sourceCursorHidden;
        bool clickAtStart;
        bool highlightShown, arrowShown, ringShown;
    };
    // Without a track nothing is drawn. The redrawn pointer appears only when the take is known to
    // have hidden the system's own: std::nullopt and false both leave it out, which avoids showing
    // two pointers. It does not depend on `enabled`, which governs the highlight and the ring.
    const std::vector<Case> cases{
        {"no camera track, nothing", false, true, true, true, true, true, false, false, false},
        {"the highlight", true, true, true, false, true, false, true, false, false},
        {"only the redrawn pointer", true, false, true, true, true, false, false, true, false},
        {"no redrawn pointer over the system's own", true, true, true, true, std::nullopt, false, true, false, false},
        {"not when the take kept the system pointer", true, true, true, true, false, false, true, false, false},
        {"the pointer over its highlight", true, true, true, true, true, false, true, true, false},
        {"a click ring", true, true, false, false, std::nullopt, true, false, false, true},
        {"no ring when the effects are off", true, false, false, false, std::nullopt, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderRenderInstruction i = instruction();
        i.options.cursor.enabled = c.enabled;
        i.options.cursor.highlight = c.highlight;
        i.options.cursor.drawnCursor = c.drawnCursor;
        i.options.cursor.clickBounce = false;
        if (c.motion) {
            RecordingMotionTrack track;
            // The last two flags are set together on the first sample, the click at time 0; the
            // sample at 1 second has them clear.
            track.pointerSamples = std::vector<RecorderCursorSample>{
                {0, 0.5, 0.5, true, c.clickAtStart, c.clickAtStart}, {1, 0.5, 0.5, true, false, false}};
            track.sourceCursorHidden = c.sourceCursorHidden;
            i.motion = track;
        }
        const QImage frame = RecorderRenderFrame::image(filled(320, 180, grey), 0.1, i);
        // The pointer is at (160, 90); its arrow hangs down and right of the tip.
        EXPECT_EQ(countPixels(frame, QRect(150, 80, 21, 21), yellowish) > 10, c.highlightShown);
        EXPECT_EQ(countPixels(frame, QRect(158, 88, 14, 14), white) > 3, c.arrowShown);
        // The ring is about 7 pixels from the click at 0.1 seconds.
        EXPECT_EQ(countPixels(frame, QRect(150, 80, 21, 21), bluish) > 10, c.ringShown);
        // The middle of the ring must stay free of its colour, so a filled disc would fail.
        EXPECT_FALSE(bluish(frame.pixel(160, 90)));
    }
}

TEST(RecorderRenderFrame, PointerHighlightLandsWhereTheRecordingIsShown)
{
    // A 640 x 360 recording on a 640 x 360 frame padded by 36 pixels, the
    // camera zoomed in twice on the centre: the crop (160, 90) 320 x 180 is
    // shown 1.6 times enlarged at (64, 36). The pointer at (0.6, 0.5) of the
    // recording, pixel (384, 180), is shown at (422.4, 180).
    auto yellowish = [](QRgb p) { return qRed(p) > 100 && qRed(p) > qBlue(p) + 50 && qGreen(p) > qBlue(p) + 40; };
    struct Case {
        const char* name;
        RecordingMotionTrack track;
    };
    // The pan passes the centre halfway, at 0.1 seconds, where the frame is drawn. Both rows thus
    // show the same crop and share the same probes.
    const std::vector<Case> cases{
        {"camera holding still", camera({{0, 0.5, 0.5, 2}, {1, 0.5, 0.5, 2}})},
        // Through the centre at 0.1 s, fast enough for a smear worked at half size.
        {"camera panning", camera({{0, 0.4, 0.5, 2}, {0.2, 0.6, 0.5, 2}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderRenderInstruction i = instruction(QSize(640, 360));
        // The scale is (360 - 72) / 180 = 1.6, and the pointer's x follows as 64 + (384 - 160) *
        // 1.6 = 422.4.
        i.options.framing = framing(0.1, 0, {0, 0, 0});
        i.options.cursor.enabled = true;
        i.options.cursor.highlight = true;
        i.options.cursor.drawnCursor = false;
        i.options.cursor.clickBounce = false;
        RecordingMotionTrack track = c.track;
        track.pointerSamples =
            std::vector<RecorderCursorSample>{{0, 0.6, 0.5, true, false, false}, {1, 0.6, 0.5, true, false, false}};
        i.motion = track;
        const QImage frame = RecorderRenderFrame::image(filled(640, 360, QColor(40, 40, 40)), 0.1, i);
        EXPECT_GT(countPixels(frame, QRect(418, 176, 9, 9), yellowish), 60);
        // Not at the pointer's place in the recording's own pixels, nor at
        // the centre of the frame.
        EXPECT_EQ(countPixels(frame, QRect(380, 176, 9, 9), yellowish), 0);
        EXPECT_EQ(countPixels(frame, QRect(316, 176, 9, 9), yellowish), 0);
    }
}

TEST(RecorderRenderFrame, AnnotationTextStaysInItsBox)
{
    struct Case {
        const char* name;
        double x, y, width, height;
        QString text;
        QRect box; // in image rows
    };
    const QString longText = QString(QStringLiteral("Words that run on and on ")).repeated(80);
    // The position is the centre of the box, and all four numbers are shares of the frame. For y =
    // 0.8 and height 0.3 the box reaches up to 0.95, so its top row is 0.05 * 180 = 9 and it is 54
    // rows high. The last case's box starts at (0.1 - 0.2) * 320 = -32.
    const std::vector<Case> cases{
        {"centred", 0.5, 0.5, 0.5, 0.5, QStringLiteral("Hello"), QRect(80, 45, 160, 90)},
        {"y counts up from the bottom", 0.25, 0.8, 0.4, 0.3, QStringLiteral("High"), QRect(16, 9, 128, 54)},
        {"longer than its box", 0.5, 0.5, 0.5, 0.5, longText, QRect(80, 45, 160, 90)},
        {"partly off the frame", 0.1, 0.5, 0.4, 0.5, QStringLiteral("Edge of the frame"), QRect(-32, 45, 128, 90)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderRenderInstruction i = instruction();
        i.options.framing = framing(0, 0, {0, 0, 0});
        RecorderAnnotation annotation;
        annotation.start = 0;
        annotation.end = 5;
        annotation.text = c.text;
        annotation.x = c.x;
        annotation.y = c.y;
        annotation.width = c.width;
        annotation.height = c.height;
        annotation.fontSize = 0.1; // 18 pixels
        i.options.annotations = {annotation};
        const QImage frame = RecorderRenderFrame::image(filled(320, 180, Qt::black), 1, i);
        // Only the visible part can be counted; for the box that starts at -32 that is its right
        // 96 pixels.
        const QRect box = c.box.intersected(frame.rect());
        const int inside = countPixels(frame, box, bright);
        EXPECT_GT(inside, 20);
        EXPECT_EQ(countPixels(frame, frame.rect(), bright), inside); // nothing outside
        // The text keeps an inset of 8 pixels from the box's left and top.
        if (c.box.left() >= 0) {
            // 7 of the 8 inset pixels are checked; the eighth may carry the soft edge of a letter.
            EXPECT_EQ(countPixels(frame, QRect(c.box.left(), c.box.top(), 7, c.box.height()), bright), 0);
            EXPECT_EQ(countPixels(frame, QRect(c.box.left(), c.box.top(), c.box.width(), 7), bright), 0);
            // A word starts at the top-left corner of the inset.
            EXPECT_GT(countPixels(frame, QRect(c.box.left() + 8, c.box.top() + 8, 30, 20), bright), 5);
        }
    }
}

TEST(RecorderRenderFrame, AnnotationsAndCaptionsShowFromStartUntilEnd)
{
    struct Case {
        double t;
        bool shown;
    };
    // The interval includes its start and leaves out its end: with 1 to 2 seconds, 1 shows and 2
    // does not. Two items that meet at a time are thus not shown together.
    const std::vector<Case> cases{{1, true}, {1.5, true}, {0.99, false}, {2, false}, {3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        RecorderRenderInstruction i = instruction();
        i.options.framing = framing(0, 0, {0, 0, 0});
        RecorderAnnotation annotation;
        annotation.start = 1;
        annotation.end = 2;
        annotation.text = QStringLiteral("Note");
        // The box spans 0.6 to 0.9 of the height from below, rows 18 to 72, so it stays in the top
        // half that is probed for the annotation; the caption lies below row 120.
        annotation.y = 0.75;
        annotation.height = 0.3;
        i.options.annotations = {annotation};
        i.options.captions = {RecorderCaption{QUuid::createUuid(), 1, 2, QStringLiteral("Said")}};
        const QImage frame = RecorderRenderFrame::image(filled(320, 180, Qt::black), c.t, i);
        EXPECT_EQ(countPixels(frame, QRect(0, 0, 320, 90), bright) > 0, c.shown);    // the annotation
        EXPECT_EQ(countPixels(frame, QRect(0, 120, 320, 60), bright) > 0, c.shown);  // the caption
    }
}

TEST(RecorderRenderFrame, CaptionsSitInADarkBoxNearTheBottom)
{
    // 320 x 180: the box is 275 x 48 with its lower-left corner at (22.4,
    // 7.2), so in image rows it spans x 22.4...297.4 and y 124.8...172.8.
    struct Case {
        const char* name;
        int captions;
        int boxShade; // red of the bare box over white
    };
    // Each box lets 0.3 of what is under it through: 255 * 0.3 = 76.5 for one and 255 * 0.09 = 23
    // for two. Twenty leave nothing. Overlapping captions are therefore drawn in the same place,
    // not moved apart.
    const std::vector<Case> cases{
        {"one caption", 1, 77}, {"two overlapping captions", 2, 23}, {"a stack of twenty", 20, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderRenderInstruction i = instruction();
        i.options.framing = framing(0, 0, {1, 1, 1});
        // Forty repeats make the text far longer than its box, so the checks below see it being
        // cut.
        for (int k = 0; k < c.captions; ++k)
            i.options.captions.push_back(
                RecorderCaption{QUuid::createUuid(), 0, 4, QString(QStringLiteral("caption text ")).repeated(40)});
        const QImage frame = RecorderRenderFrame::image(filled(320, 180, Qt::white), 1, i);
        EXPECT_NEAR(qRed(frame.pixel(290, 170)), c.boxShade, 3);
        // One probe beyond each side of the box: left, above, below and right. A box that grew
        // with its text would darken one of them.
        EXPECT_EQ(qRed(frame.pixel(10, 170)), 255);
        EXPECT_EQ(qRed(frame.pixel(160, 122)), 255);
        EXPECT_EQ(qRed(frame.pixel(160, 175)), 255);
        EXPECT_EQ(qRed(frame.pixel(299, 150)), 255);
        // White text in the box's inset, none in its bottom margin: the text
        // is cut at the box, which never grows.
        EXPECT_GT(countPixels(frame, QRect(31, 133, 258, 31), bright), 30);
        EXPECT_EQ(countPixels(frame, QRect(23, 166, 274, 6), bright), 0);
    }
}

TEST(RecorderRenderFrame, AnOutsideProjectOfHugeTextStaysBounded)
{
    // 256 annotations each covering the whole of a 3840 x 2160 frame and
    // 2,000 captions of 2,000 characters, all showing at once. Drawn into the
    // frame directly this costs the frame and little more; a picture per box
    // would be over 8 GB.
    RecorderRenderInstruction i = instruction(QSize(3840, 2160));
    const QString longText = QString(QStringLiteral("overflowing ")).repeated(166);
    for (int k = 0; k < 256; ++k) {
        RecorderAnnotation annotation;
        annotation.start = 0;
        annotation.end = 10;
        // Four of the 256 (k = 0, 64, 128 and 192) carry the long text, which runs to 12 * 166 =
        // 1992 characters.
        annotation.text = k % 64 == 0 ? longText : QStringLiteral("Note");
        annotation.width = 1;
        annotation.height = 1;
        annotation.fontSize = 0.15;
        i.options.annotations.push_back(annotation);
    }
    for (int k = 0; k < 2000; ++k)
        i.options.captions.push_back(RecorderCaption{QUuid::createUuid(), 0, 10, longText});
    const QImage base = filled(1920, 1080, Qt::black);
    rusage before{};
    // The peak is a high-water mark for the whole process and does not fall again, so the first
    // reading is taken when the recording exists and only growth during the drawing counts.
    getrusage(RUSAGE_SELF, &before);
    const QImage frame = RecorderRenderFrame::image(base, 1, i);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    ASSERT_EQ(frame.size(), QSize(3840, 2160));
    // The text must really have been drawn; a frame that skipped the boxes would also use little
    // memory.
    EXPECT_GT(countPixels(frame, QRect(16, 16, 400, 400), bright), 100);
    // ru_maxrss counts kilobytes: the peak grows by well under 400 MB.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 400 * 1024);
}

TEST(RecorderRenderFrame, ATextBoxOverItsPixelLimitIsLeftOut)
{
    // 4200 x 4000 is 16,800,000 pixels: a whole-frame box is past the limit
    // of 16,777,216, a half-width one is not.
    struct Case {
        double width;
        bool drawn;
    };
    // The half-width box has 2100 * 4000 = 8,400,000 pixels. The limit applies to the text box
    // alone: the frame, larger than the limit itself, is drawn in both rows.
    const std::vector<Case> cases{{1, false}, {0.5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        RecorderRenderInstruction i = instruction(QSize(4200, 4000));
        RecorderAnnotation annotation;
        annotation.start = 0;
        annotation.end = 10;
        annotation.text = QStringLiteral("Big");
        // Centred at half its own width, the box starts at x = 0 in both rows, so the same corner
        // can be probed for its first word.
        annotation.x = c.width / 2;
        annotation.y = 0.5;
        annotation.width = c.width;
        annotation.height = 1;
        i.options.annotations = {annotation};
        i.options.framing = framing(0, 0, {0, 0, 0});
        const QImage frame = RecorderRenderFrame::image(filled(64, 64, Qt::black), 1, i);
        EXPECT_EQ(countPixels(frame, QRect(0, 0, 600, 300), bright) > 0, c.drawn);
    }
}

TEST(RecorderRenderFrame, HelveticaIsNimbusSans)
{
    // QFontInfo tells the family that was really matched, where QFont would repeat the name asked
    // for. The result depends on the fonts and aliases installed on the machine that runs the
    // tests.
    const QFontInfo info(QFont(QStringLiteral("Helvetica")));
    EXPECT_TRUE(info.family().startsWith(QStringLiteral("Nimbus Sans"))) << info.family().toStdString();
}

TEST(RecorderRenderFrame, LastSampleAtOrBefore)
{
    // Sorted by time, with two samples at 2 so that the later of equals can be told apart by its
    // x.
    const std::vector<RecorderCursorSample> samples{
        {1, 0.1, 0, true, false, false}, {2, 0.2, 0, true, false, false}, {2, 0.3, 0, true, false, false},
        {4, 0.4, 0, true, false, false}};
    struct Case {
        double t;
        std::optional<double> x;
    };
    // A time of 2 gives the second of the two samples there, x = 0.3. Before the first sample
    // there is none, after the last one it stays, and infinity counts as after. NaN is neither
    // before nor after a sample and gives none.
    const std::vector<Case> cases{
        {0.5, std::nullopt}, {1, 0.1},  {1.5, 0.1}, {2, 0.3}, {3.99, 0.3}, {4, 0.4}, {100, 0.4},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt}, {std::numeric_limits<double>::infinity(), 0.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        const auto found = RecorderRenderFrame::lastSample(samples, c.t);
        ASSERT_EQ(found.has_value(), c.x.has_value());
        if (c.x) {
            EXPECT_DOUBLE_EQ(found->x, *c.x);
        }
    }
    EXPECT_FALSE(RecorderRenderFrame::lastSample({}, 1));
}

TEST(RecorderRenderFrame, ANarrowVideoCastsItsShadowToo)
{
    // A recording 10 x 400 shown 3.6 pixels wide from row 18 to row 162.
    RecorderRenderInstruction i = instruction();
    // The shorter side gives a padding of 18, the scale is 144 / 400 = 0.36, and the video is 10 *
    // 0.36 = 3.6 pixels wide, from x 158.2 to 161.8.
    i.options.framing = framing(0.1, 0, {0.8, 0.8, 0.8});
    i.options.frameStyle.shadow = 0.5;
    const QImage frame = RecorderRenderFrame::image(filled(10, 400, Qt::black), 0, i);
    // 204 is the bare canvas, 0.8 * 255. Row 164 is two pixels under the video and must be darker
    // than row 15 above it; column 40 is far to the side and stays bare.
    EXPECT_LT(qRed(frame.pixel(160, 164)), 204 - 10);
    EXPECT_LT(qRed(frame.pixel(160, 164)), qRed(frame.pixel(160, 15)));
    EXPECT_NEAR(qRed(frame.pixel(40, 90)), 204, 1);
}

TEST(RecorderRenderFrame, OptionsThatNeverPassedValidationStillGiveAFrame)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::function<void(RecorderRenderInstruction&)> spoil;
    };
    const std::vector<Case> cases{
        {"framing not a number", [&](auto& i) { i.options.framing = RecorderFrameOptions{nan, nan, {nan, 2, -1}}; }},
        {"framing past its range", [&](auto& i) { i.options.framing = RecorderFrameOptions{0.9, inf, {0, 0, 0}}; }},
        {"crop not a number", [&](auto& i) { i.options.frameStyle.cropX = nan; i.options.frameStyle.cropWidth = nan; }},
        {"crop of nothing", [&](auto& i) { i.options.frameStyle.cropWidth = 0; i.options.frameStyle.cropHeight = -1; }},
        {"shadow and blur endless", [&](auto& i) {
             // Some padding is needed here, since without it no shadow is drawn and the endless
             // strength would go untried.
             i.options.framing = RecorderFrameOptions{0.1, 0.1, {0, 0, 0}};
             i.options.frameStyle.shadow = inf;
             i.options.frameStyle.blur = inf;
             i.options.frameStyle.background = RecorderFrameStyle::Background::blurred;
         }},
        {"a huge blur", [&](auto& i) {
             i.options.frameStyle.blur = 1e9;
             i.options.frameStyle.background = RecorderFrameStyle::Background::blurred;
         }},
        {"annotations out of every range", [&](auto& i) {
             // One annotation for each value, with its position, size, font size and colour spoilt
             // at once. The times stay valid, or the box would not be due at 0.5 seconds and its
             // geometry would go untried.
             for (const double v : {nan, inf, -inf, 1e12, -5.0}) {
                 RecorderAnnotation a;
                 a.start = 0;
                 a.end = 10;
                 a.x = v;
                 a.y = v;
                 a.width = v;
                 a.height = v;
                 a.fontSize = v;
                 a.color = {v, v, v};
                 i.options.annotations.push_back(a);
             }
         }},
        {"captions with times not numbers", [&](auto& i) {
             i.options.captions.push_back(RecorderCaption{QUuid::createUuid(), nan, inf, QStringLiteral("x")});
             // Runs from minus to plus infinity and so covers the time drawn, next to a caption
             // whose start compares false with everything.
             i.options.captions.push_back(RecorderCaption{QUuid::createUuid(), -inf, inf, QStringLiteral("shown")});
         }},
        {"a camera and pointer out of the frame", [&](auto& i) {
             RecordingMotionTrack track;
             // The second sample is finite but far out of range, and the frame is drawn halfway to
             // it, so a value worked out between the two is bad as well.
             track.samples = {{0, nan, inf, nan}, {1, 1e9, -1e9, 1e9}};
             track.pointerSamples = std::vector<RecorderCursorSample>{{0, inf, nan, true, true, true}, {nan, 5, 5, true, true, true}};
             track.sourceCursorHidden = true;
             i.motion = track;
             i.options.cursor.enabled = true;
             i.options.cursor.drawnCursor = true;
             i.options.cursor.size = nan;
             i.options.cursor.opacity = inf;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderRenderInstruction i = instruction();
        c.spoil(i);
        const QImage frame = RecorderRenderFrame::image(filled(320, 180, green), 0.5, i);
        // Only the size is checked: the promise is that a frame comes back, not what it looks
        // like.
        ASSERT_EQ(frame.size(), QSize(320, 180));
    }
}

namespace {

// Pixels of every colour, the same ones every run: any change in how the
// video is smoothed onto the canvas shows in them.
QImage noise(int width, int height, QImage::Format format)
{
    // The format must have 32 bits a pixel, since the rows are written as QRgb below.
    QImage image(width, height, format);
    // The sequence of std::mt19937 for a given seed is fixed by the standard; its raw output is
    // used because the standard's distributions may differ between libraries.
    std::mt19937 random(20261230);
    for (int y = 0; y < height; ++y) {
        // The address is asked for row by row, as rows may be padded. The alpha byte is set to
        // 255, which makes the same value valid for the premultiplied format.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = 0xff000000u | (random() & 0xffffffu);
    }
    return image;
}

} // namespace

// The video is smoothed onto its canvas exactly as a brush of the recording's
// picture, placed on the padded, centred rectangle and filled through its
// rounded outline, draws it: every pixel of the frame, the soft edges and the
// corners too, equals that picture's.
TEST(RecorderRenderFrame, LaysTheVideoDownPixelForPixelAsItsPictureBrushFillsIt)
{
    struct Case {
        const char* name;
        QSize output;
        QSize base;
        QImage::Format format;
        double padding;
        double corner;
        std::optional<RecordingMotionSample> camera;
    };
    // The rows vary what decides how the picture is sampled: its size against the canvas,
    // shrinking to below half, a crop up to the picture's edges, odd sizes, and rounded or square
    // outlines. With noise for a picture, even a shift of a fraction of a pixel changes many
    // values.
    const std::vector<Case> cases{
        {"the graphite framing, the whole picture", QSize(320, 180), QSize(320, 180), QImage::Format_RGB32, 0.055,
         0.0275, std::nullopt},
        {"the graphite framing, zoomed in on the centre", QSize(320, 180), QSize(320, 180), QImage::Format_RGB32,
         0.055, 0.0275, RecordingMotionSample{0, 0.5, 0.5, 1.25}},
        {"a 1080p export zoomed in on the centre", QSize(1920, 1080), QSize(1920, 1080), QImage::Format_RGB32, 0.055,
         0.0275, RecordingMotionSample{0, 0.5, 0.5, 1.25}},
        {"a larger recording drawn smaller", QSize(1280, 720), QSize(1920, 1080), QImage::Format_RGB32, 0.055,
         0.0275, std::nullopt},
        {"a larger recording drawn at under half its size", QSize(640, 360), QSize(1920, 1080),
         QImage::Format_RGB32, 0.055, 0.0275, RecordingMotionSample{0, 0.5, 0.5, 1.25}},
        {"a 1080p recording on a 1080p export", QSize(1920, 1080), QSize(1920, 1080), QImage::Format_RGB32, 0.055,
         0.0275, std::nullopt},
        {"a narrow recording on a wide canvas", QSize(2560, 1440), QSize(300, 1400), QImage::Format_RGB32, 0.02,
         0.0275, std::nullopt},
        {"wider than one pass of the raster engine", QSize(3000, 600), QSize(2800, 500), QImage::Format_RGB32, 0.01,
         0.02, RecordingMotionSample{0, 0.5, 0.5, 1.1}},
        {"zoomed into a corner, up to the picture's edges", QSize(320, 180), QSize(320, 180),
         QImage::Format_RGB32, 0.055, 0.0275, RecordingMotionSample{0, 0.1, 0.9, 2}},
        {"edge to edge, square corners", QSize(320, 180), QSize(320, 180), QImage::Format_RGB32, 0, 0, std::nullopt},
        {"a square recording between bars, round corners", QSize(320, 180), QSize(90, 90),
         QImage::Format_ARGB32_Premultiplied, 0.1, 0.1, std::nullopt},
        {"an odd size", QSize(333, 187), QSize(101, 77), QImage::Format_RGB32, 0.07, 0.05,
         RecordingMotionSample{0, 0.3, 0.6, 1.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage base = noise(c.base.width(), c.base.height(), c.format);
        RecorderRenderInstruction i = instruction(c.output);
        i.options.framing = framing(c.padding, c.corner, {1, 0, 0});
        if (c.camera) {
            RecordingMotionTrack track;
            track.samples = {*c.camera};
            i.motion = track;
        }
        const QImage frame = RecorderRenderFrame::image(base, 0, i);
        ASSERT_EQ(frame.size(), c.output);

        // The picture brush: the crop the camera shows, scaled to fit inside
        // the padding and centred, on the red canvas.
        const double W = c.output.width();
        const double H = c.output.height();
        const double m = std::min(W, H);
        const QRectF whole(QPointF(0, 0), QSizeF(c.base));
        const QRectF v = c.camera ? VideoEditService::motionCrop(whole, *c.camera) : whole;
        const double pad = m * c.padding;
        // The smaller ratio fits both directions. For 320 x 180 with padding 0.055, pad is 9.9 and
        // s = min(160.2 / 180, 300.2 / 320) = 0.89; the placed rectangle is then 284.8 x 160.2 at
        // (17.6, 9.9).
        const double s = std::min((H - 2 * pad) / v.height(), (W - 2 * pad) / v.width());
        const QRectF placed(W / 2 - v.width() * s / 2, H / 2 - v.height() * s / 2, v.width() * s, v.height() * s);
        // Both rectangles count y up from the bottom and are flipped with the height of their own
        // picture: the canvas for the target, the recording for the source.
        const QRectF target = RecorderPixelSpace::toImage(placed, H);
        const QRectF source = RecorderPixelSpace::toImage(v, c.base.height());
        QImage expected(c.output, QImage::Format_RGB32);
        expected.fill(QColor(255, 0, 0));
        {
            // The inner scope makes the painter end before `expected` is read.
            QBrush brush(base);
            // Applied from left to right: the crop's corner moves to the origin, the picture is
            // scaled there, and then it moves to its place on the canvas. Another order would
            // scale the offsets too.
            brush.setTransform(QTransform::fromTranslate(-source.x(), -source.y()) * QTransform::fromScale(s, s) *
                               QTransform::fromTranslate(target.x(), target.y()));
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            QPainterPath outline;
            // The radius is a share of the shorter side: 0.0275 * 180 = 4.95 pixels.
            if (c.corner > 0)
                outline.addRoundedRect(target, c.corner * m, c.corner * m);
            else
                outline.addRect(target);
            painter.fillPath(outline, brush);
        }
        int differing = 0;
        QPoint first(-1, -1);
        for (int y = 0; y < frame.height(); ++y) {
            for (int x = 0; x < frame.width(); ++x) {
                // Both alpha bytes are set to 255 before comparing, so only the colours count.
                if ((frame.pixel(x, y) | 0xff000000u) != (expected.pixel(x, y) | 0xff000000u)) {
                    if (differing++ == 0)
                        first = QPoint(x, y);
                }
            }
        }
        // `first` is still (-1, -1) when nothing differs; the message that reads pixels there is
        // built only on a failure.
        EXPECT_EQ(differing, 0) << "first at " << first.x() << "," << first.y() << ": " << std::hex
                                << frame.pixel(first) << " instead of " << expected.pixel(first);
    }
}
