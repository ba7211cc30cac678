/*
 * Runs the composing of a screen area against a fake capture source that returns pictures of one
 * colour and writes down each request it gets. Most tests set which displays exist and which ids
 * are offered, call compose(), and check the picture or error together with the recorded grabs.
 * One test goes through recognize() and the service instead, to follow the list of windows to
 * leave out from the callback to the grabs. The last one calls coverParts() on a picture it paints
 * itself.
 */
#include "tools/ocr/OCRScreenCapture.h"

#include "platform/memory/MemoryTextRecognizer.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

using namespace pierlane;

namespace {

// The source is in points and the output in pixels, so output divided by source gives the density
// that was asked for: 200 pixels over 100 points is 2.
struct Grab {
    quint32 id;
    QRectF source;
    OCRPixelSize output;
};

// Displays painted in one colour each; records what was asked of it.
class PaintedDisplays : public OCRCaptureSource {
public:
    QList<OCRDisplayTarget> displays;
    QMap<quint32, QColor> colours;
    // Either the ids on offer or an error in their place, which is how the failure cases put a
    // declined permission into the source. It starts as an empty set, so a test must fill it to
    // offer a display.
    OCROutcome<QSet<quint32>> offered = QSet<quint32>{};
    std::vector<Grab> grabs;
    // The windows each grab was to leave out.
    std::vector<QList<quint32>> leftOutAsked;
    // Cancelled inside the first grab, as a user giving up while it runs.
    TaskCancellation* cancelDuringGrab = nullptr;

    QList<OCRDisplayTarget> currentDisplays() override { return displays; }
    OCROutcome<QSet<quint32>> availableDisplayIDs() override { return offered; }
    OCROutcome<QImage> grab(const OCRDisplayTarget& display, const QRectF& source, OCRPixelSize output,
                            const QList<quint32>& leftOut) override
    {
        grabs.push_back({display.id, source, output});
        leftOutAsked.push_back(leftOut);
        // The grab goes on and returns a whole picture after cancelling, so the caller can learn
        // of the cancellation from the token alone.
        if (cancelDuringGrab)
            cancelDuringGrab->cancel();
        QImage image(int(output.width), int(output.height), QImage::Format_RGB32);
        image.fill(colours.value(display.id));
        return image;
    }
};

// Left 1000×800 at scale 1; rightDisplay 1000×600 at scale 2, its top 100 points
// below the leftDisplay's.
const OCRDisplayTarget leftDisplay{1, QRectF(0, 0, 1000, 800), QStringLiteral("Left"), 1};
const OCRDisplayTarget rightDisplay{2, QRectF(1000, 100, 1000, 600), QStringLiteral("Right"), 2};

PaintedDisplays twoDisplays()
{
    PaintedDisplays source;
    source.displays = {leftDisplay, rightDisplay};
    source.colours = {{1, Qt::red}, {2, Qt::blue}};
    source.offered = QSet<quint32>{1, 2};
    return source;
}

// The area is 200 × 100 points and the higher scale is 2, so the picture is 400 × 200 pixels. It
// starts at y = 50 and the right display at y = 100, so the right display gives only the lower 50
// points, drawn from pixel (200, 100) on.
TEST(OCRScreenCapture, AnAreaAcrossTwoDisplaysIsComposedAtTheHigherDensityWithWhiteWhereNoDisplayIs)
{
    PaintedDisplays source = twoDisplays();
    const OCRScreenSelection selection{QRectF(900, 50, 200, 100), {leftDisplay, rightDisplay}};
    const OCROutcome<QImage> composed = OCRScreenCapture::compose(selection, source.displays, source);
    ASSERT_TRUE(std::holds_alternative<QImage>(composed));
    const QImage image = std::get<QImage>(composed);
    EXPECT_EQ(image.size(), QSize(400, 200));

    ASSERT_EQ(source.grabs.size(), 2u);
    EXPECT_EQ(source.grabs[0].id, 1u);
    EXPECT_EQ(source.grabs[0].source, QRectF(900, 50, 100, 100));
    // The left display has scale 1 but is asked for 2 pixels a point, the density of the whole
    // picture.
    EXPECT_EQ(source.grabs[0].output, (OCRPixelSize{200, 200}));
    EXPECT_EQ(source.grabs[1].id, 2u);
    // In the rightDisplay display's own points: from its top-leftDisplay corner, y down.
    EXPECT_EQ(source.grabs[1].source, QRectF(0, 0, 100, 50));
    EXPECT_EQ(source.grabs[1].output, (OCRPixelSize{200, 100}));

    struct Probe {
        QPoint at;
        QColor expected;
    };
    // Pixel (300, 50) is the point (900 + 150, 50 + 25) = (1050, 75), above the right display's
    // top; (300, 150) is (1050, 125), inside it. (399, 199) is the last pixel, where a part drawn
    // too small would show white.
    const Probe probes[] = {
        {QPoint(10, 10), Qt::red},      // the leftDisplay display, top
        {QPoint(190, 190), Qt::red},    // the leftDisplay display, bottom
        {QPoint(300, 50), Qt::white},   // above the rightDisplay display: no display there
        {QPoint(300, 150), Qt::blue},   // the rightDisplay display
        {QPoint(399, 199), Qt::blue},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(QColor(image.pixel(p.at)), p.expected) << p.at.x() << "," << p.at.y();
}

// 2560 × 1440 at scale 2 would be 5120 × 2880; the longer side is held to 4096 and the other
// shrinks with it, 2880 × 0.8 = 2304. 1512 × 982 at scale 2 stays below the limit and is not
// reduced.
TEST(OCRScreenCapture, AWholeDisplayIsCapturedAtNativeDensityUpTo4096Pixels)
{
    struct Case {
        QRectF frame;
        double scale;
        QSize expected;
    };
    const Case cases[] = {
        {QRectF(0, 0, 1512, 982), 2, QSize(3'024, 1'964)},
        {QRectF(0, 0, 2560, 1440), 2, QSize(4'096, 2'304)},
        {QRectF(0, 0, 1920, 1080), 1, QSize(1'920, 1'080)},
    };
    for (const Case& c : cases) {
        const OCRDisplayTarget display{5, c.frame, QStringLiteral("Built-in"), c.scale};
        PaintedDisplays source;
        source.displays = {display};
        source.offered = QSet<quint32>{5};
        const OCROutcome<QImage> composed =
            OCRScreenCapture::compose({c.frame, {display}}, source.displays, source);
        ASSERT_TRUE(std::holds_alternative<QImage>(composed)) << c.frame.width();
        EXPECT_EQ(std::get<QImage>(composed).size(), c.expected);
    }
}

TEST(OCRScreenCapture, FailuresAndCancellation)
{
    // Same id with the top at y = 0 instead of 100. The case's area still meets both displays,
    // before and after the move, so the changed frame alone must cause the failure.
    const OCRDisplayTarget rightMoved{2, QRectF(1000, 0, 1000, 600), QStringLiteral("Right"), 2};
    struct Case {
        const char* name;
        OCROutcome<QSet<quint32>> offered;
        QList<OCRDisplayTarget> current;
        QRectF rect;
        OCRError expected;
        // Zero in each case: the failure has to be found before a display is grabbed.
        size_t grabs;
    };
    const Case cases[] = {
        {"screen recording declined", OCRError::screenPermission, {leftDisplay, rightDisplay}, QRectF(10, 10, 50, 50),
         OCRError::screenPermission, 0},
        {"the screen cannot be read", OCRError::captureFailed, {leftDisplay, rightDisplay}, QRectF(10, 10, 50, 50),
         OCRError::captureFailed, 0},
        {"a display moved since the area was chosen", QSet<quint32>{1, 2}, {leftDisplay, rightMoved},
         QRectF(900, 200, 200, 100), OCRError::captureFailed, 0},
        {"an area on no display", QSet<quint32>{1, 2}, {leftDisplay, rightDisplay}, QRectF(5000, 5000, 50, 50),
         OCRError::captureFailed, 0},
    };
    for (const Case& c : cases) {
        PaintedDisplays source = twoDisplays();
        source.offered = c.offered;
        const OCROutcome<QImage> composed =
            OCRScreenCapture::compose({c.rect, {leftDisplay, rightDisplay}}, c.current, source);
        const OCRError* error = std::get_if<OCRError>(&composed);
        ASSERT_NE(error, nullptr) << c.name;
        EXPECT_EQ(*error, c.expected) << c.name;
        EXPECT_EQ(source.grabs.size(), c.grabs) << c.name;
    }
}

TEST(OCRScreenCapture, TheApplicationsOwnWindowsNamedWhenACaptureStartsAreLeftOutOfEveryGrab)
{
    PaintedDisplays source = twoDisplays();
    MemoryTextRecognizer recognizer;
    OCRService service(recognizer);
    int asked = 0;
    bool askedOnTheMainThread = false;
    OCRScreenCapture capture(source, service, [&] {
        ++asked;
        askedOnTheMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        return QList<quint32>{0x400006, 0x600002};
    });
    std::optional<OCROutcome<OCRResult>> outcome;
    capture.recognize({QRectF(900, 200, 200, 100), {leftDisplay, rightDisplay}}, {},
                      std::make_shared<TaskCancellation>(), [&](OCROutcome<OCRResult> result) { outcome = result; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(askedOnTheMainThread);
    // Checked first, because the loop below would pass without looking at anything if no grab had
    // been made.
    ASSERT_EQ(source.leftOutAsked.size(), 2u);
    for (const QList<quint32>& leftOut : source.leftOutAsked)
        EXPECT_EQ(leftOut, (QList<quint32>{0x400006, 0x600002}));
}

TEST(OCRScreenCapture, CancellingDuringTheFirstOfTwoGrabsEndsWithTheCancellationAndNoSecondGrab)
{
    PaintedDisplays source = twoDisplays();
    TaskCancellation cancellation;
    source.cancelDuringGrab = &cancellation;
    const OCROutcome<QImage> composed = OCRScreenCapture::compose(
        {QRectF(900, 200, 200, 100), {leftDisplay, rightDisplay}}, source.displays, source, {}, &cancellation);
    // The token has to be looked at after a grab too: the first one returned its picture, yet the
    // result is the cancellation and not a half-filled picture.
    EXPECT_TRUE(std::holds_alternative<OCRCancelled>(composed));
    EXPECT_EQ(source.grabs.size(), 1u);
}

// A left-out window's place takes the colour around it, so that the
// picture's ink and paper stay what they were: white over a dark desktop
// made the recogniser lose pale text elsewhere on the screen.
TEST(OCRScreenCapture, ALeftOutPartIsPaintedInTheColourThatSurroundsIt)
{
    const QRgb dark = qRgb(24, 26, 28);
    const QRgb light = qRgb(238, 240, 242);
    struct Case {
        const char* name;
        QRgb desktop;
        QList<QRect> parts;
        // A few pixels of another colour on the first part's ring.
        QList<QPoint> specks;
        QList<QRgb> expected; // each part's colour after
    };
    // A 20 × 10 part at (10, 10) covers x 10 to 29 and y 10 to 19, so the specks touch it
    // directly. They must not tint the result: the exact desktop colour is expected, which an
    // average would miss. The part at y 30 to 39 ends on the last row and has nothing below it.
    // Two parts that touch must not take each other's label pixels as surroundings, and with no
    // surroundings at all the part turns white.
    const std::vector<Case> cases{
        {"dark desktop", dark, {QRect(10, 10, 20, 10)}, {}, {dark}},
        {"light desktop", light, {QRect(10, 10, 20, 10)}, {}, {light}},
        {"a few specks of text on the ring", dark, {QRect(10, 10, 20, 10)},
         {QPoint(12, 9), QPoint(13, 9), QPoint(9, 15), QPoint(30, 12)}, {dark}},
        {"along the picture's bottom edge", dark, {QRect(5, 30, 50, 10)}, {}, {dark}},
        {"beside another part, whose pixels do not count", light, {QRect(10, 10, 20, 10), QRect(30, 10, 20, 10)},
         {}, {light, light}},
        {"the whole picture: nothing around it", dark, {QRect(0, 0, 60, 40)}, {}, {qRgb(255, 255, 255)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(60, 40, QImage::Format_RGB32);
        image.fill(c.desktop);
        // What the windows show: bright and dark labels.
        for (const QRect& part : c.parts)
            for (int y = part.top(); y <= part.bottom(); ++y)
                for (int x = part.left(); x <= part.right(); ++x)
                    image.setPixel(x, y, (x + y) % 3 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        for (const QPoint& speck : c.specks)
            image.setPixel(speck, qRgb(250, 250, 250));
        // Taken once labels and specks are painted, so that the comparison at the end sees the
        // work of coverParts() alone.
        const QImage before = image;
        OCRScreenCapture::coverParts(image, c.parts);
        for (qsizetype i = 0; i < c.parts.size(); ++i) {
            const QRect part = c.parts[i];
            // One colour in the set means the whole part was painted over; a label pixel left
            // behind would add a second.
            QSet<QRgb> seen;
            for (int y = part.top(); y <= part.bottom(); ++y)
                for (int x = part.left(); x <= part.right(); ++x)
                    seen.insert(image.pixel(x, y));
            EXPECT_EQ(seen, QSet<QRgb>{c.expected[i]}) << "part " << i;
        }
        // Nothing outside the parts changes.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const bool inPart = std::any_of(c.parts.begin(), c.parts.end(),
                                                [&](const QRect& part) { return part.contains(x, y); });
                if (!inPart && image.pixel(x, y) != before.pixel(x, y))
                    ADD_FAILURE() << "pixel " << x << "," << y << " changed";
            }
    }
}

} // namespace
