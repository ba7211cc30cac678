// Stored thumbnails: the decoder refuses anything outside the bounds of a
// stored thumbnail before decoding and scales the rest down to the asked
// bound; the view shows the placeholder until its own, current request has
// decoded, and never a late result.

#include "clipboard/views/ClipboardManagerThumbnail.h"
#include "clipboard/ClipboardManagerThumbnailDecoder.h"
#include "clipboard/ClipboardPngFixtures.h"
#include "support/TestEnvironment.h"

#include <QSemaphore>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <optional>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace thumbnail_test {

using Decoder = ClipboardManagerThumbnailDecoder;
using Mode = ClipboardManagerThumbnail::ContentMode;

// Holds a decoder's queue until released, so that what is queued behind it
// finishes only when the test says so.
class DecoderGate {
public:
    // The semaphore starts with no permit, so the queued task blocks in acquire() and holds up
    // whatever is queued after it. The gate therefore has to be created before the request it
    // should delay.
    explicit DecoderGate(Decoder& decoder)
    {
        decoder.run([this] { m_open.acquire(); });
    }
    // Opens the gate on every way out of the scope, also when a failed ASSERT returns early;
    // otherwise the decoder's queue would stay blocked.
    ~DecoderGate() { release(); }
    void release()
    {
        // Lets an explicit release() be followed by the destructor's without handing out a second
        // permit.
        if (!m_released) {
            m_released = true;
            m_open.release();
        }
    }

private:
    QSemaphore m_open;
    bool m_released = false;
};

// Lets every queued decode finish and its result arrive.
void settle(Decoder& decoder)
{
    // Any gate must be open before this call, or the wait would not end. That is why the tests
    // close the gate's scope first.
    decoder.waitForDone();
    // Results reach their receiver through the event loop. Without these passes a check that
    // nothing was delivered would hold simply because nothing had had the chance to arrive.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace thumbnail_test

using namespace thumbnail_test;

TEST(ClipboardManagerThumbnailDecoder, DecodesOnlyCompleteSmallPngsAndScalesThemToTheBound)
{
    const QByteArray small = solidPng(64, 64);
    const QByteArray png = solidPng(320, 160);
    struct Case {
        const char* name;
        QByteArray data;
        int maxPixelSize;
        // Empty means that the decoder must refuse the input; otherwise the exact size of the
        // decoded image.
        std::optional<QSize> expected;
    };
    // The input limit of 1048576 bytes is itself allowed, and bounds run from 1 to 640. Scaling
    // keeps the proportions: 320 by 160 at 112 is a factor of 0.35, giving 112 by 56. At a bound
    // of 1 the short side would be half a pixel and is kept at 1. A PNG's end chunk is 12 bytes,
    // so cutting 12 removes it whole and cutting 3 damages its checksum. Offset 33 follows the
    // 8-byte signature and the 25-byte header chunk, which is where the next chunk's length
    // stands.
    const Case cases[] = {
        {"empty data", QByteArray(), 112, std::nullopt},
        {"one byte over the input limit", paddedPng(small, 1048577), 112, std::nullopt},
        {"exactly the input limit", paddedPng(small, 1048576), 112, QSize(64, 64)},
        {"a bound of 0", png, 0, std::nullopt},
        {"a bound of 641", png, 641, std::nullopt},
        {"a negative bound", png, -5, std::nullopt},
        {"a bound of 1", png, 1, QSize(1, 1)},
        {"a bound of 640 keeps 640 by 640", solidPng(640, 640), 640, QSize(640, 640)},
        {"641 pixels wide", solidPng(641, 8), 640, std::nullopt},
        {"641 pixels high", solidPng(8, 641), 640, std::nullopt},
        {"scaled to the bound on its longer side", png, 112, QSize(112, 56)},
        {"scaled on a longer height", solidPng(100, 400), 240, QSize(60, 240)},
        {"never enlarged", solidPng(40, 20), 240, QSize(40, 20)},
        {"cut in half", png.left(png.size() / 2), 112, std::nullopt},
        {"cut before its end chunk", png.left(png.size() - 12), 112, std::nullopt},
        {"cut inside its end chunk", png.left(png.size() - 3), 112, std::nullopt},
        {"bytes after its end chunk", png + QByteArray("tail"), 112, QSize(112, 56)},
        {"a header claiming 100000 by 100000", pngClaiming(small, 100000, 100000), 112, std::nullopt},
        {"a header claiming no width", pngClaiming(small, 0, 64), 112, std::nullopt},
        {"a chunk length past the end", pngClaiming(small, 64, 64).replace(33, 4, QByteArray("\x7f\xff\xff\xff", 4)),
         112, std::nullopt},
        {"text", QByteArray("Weekend field notes"), 112, std::nullopt},
        {"only the signature", QByteArray("\x89PNG\r\n\x1a\n", 8), 112, std::nullopt},
        {"a JPEG", [] {
             // A complete image in another format, to show that being readable as an image is not
             // enough: the decoder takes PNG alone.
             QImage image(32, 32, QImage::Format_RGB32);
             image.fill(Qt::blue);
             QByteArray bytes;
             QBuffer buffer(&bytes);
             buffer.open(QIODevice::WriteOnly);
             image.save(&buffer, "jpg");
             return bytes;
         }(),
         112, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QImage> image = Decoder::decode(c.data, c.maxPixelSize);
        // Stops the test on a mismatch, so that below the expected size may be read whenever there
        // is an image.
        ASSERT_EQ(image.has_value(), c.expected.has_value());
        if (image) {
            EXPECT_EQ(image->size(), *c.expected);
            EXPECT_EQ(image->format(), QImage::Format_ARGB32_Premultiplied);
        }
    }
}

TEST(ClipboardManagerThumbnailDecoder, KeepsTheColoursOfTheImage)
{
    const QColor colour(12, 150, 90);
    // The three channels differ, so a swapped pair would show. The result is 50 by 25 and is
    // sampled at (25, 12); scaling a single colour must not shift it.
    const std::optional<QImage> image = Decoder::decode(solidPng(200, 100, colour), 50);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelColor(image->width() / 2, image->height() / 2), colour);
}

TEST(ClipboardManagerThumbnailDecoder, RefusesACancelledRequestAndNeverDeliversIt)
{
    const QByteArray png = solidPng(64, 64);
    // The bytes and the bound are both valid, so the flag alone has to cause the refusal.
    const std::atomic<bool> cancelled(true);
    EXPECT_FALSE(Decoder::decode(png, 64, &cancelled));

    Decoder decoder;
    QObject receiver;
    std::optional<QSize> kept;
    int delivered = 0;
    // Counts every call, also one without an image, so a refused request that still reported back
    // would be noticed.
    auto keep = [&](std::optional<QImage> image) {
        ++delivered;
        kept = image ? std::optional<QSize>(image->size()) : std::nullopt;
    };
    {
        // Queued ahead of the request, so the flag is sure to be set before the decoder gets to
        // it.
        DecoderGate gate(decoder);
        auto late = std::make_shared<std::atomic<bool>>(false);
        decoder.image(png, 32, late, &receiver, keep);
        // Cancelled while it waits its turn.
        late->store(true);
    }
    settle(decoder);
    EXPECT_EQ(delivered, 0);

    // A request without a cancel flag on the same decoder and receiver. It shows that the earlier
    // silence came from the cancellation, and a count of exactly 1 that the cancelled result did
    // not turn up late.
    decoder.image(png, 32, nullptr, &receiver, keep);
    ASSERT_TRUE(waitUntil([&] { return delivered == 1; }));
    EXPECT_EQ(kept, QSize(32, 32));
}

TEST(ClipboardManagerThumbnailDecoder, DropsAResultWhoseReceiverIsGone)
{
    Decoder decoder;
    int delivered = 0;
    {
        DecoderGate gate(decoder);
        auto receiver = std::make_unique<QObject>();
        decoder.image(solidPng(16, 16), 16, nullptr, receiver.get(), [&](std::optional<QImage>) { ++delivered; });
        // Destroyed while the request is still behind the gate, which opens only at the end of
        // this scope. The callback touches just the counter, so a wrong delivery would be counted.
        receiver.reset();
    }
    settle(decoder);
    EXPECT_EQ(delivered, 0);
}

TEST(ClipboardManagerThumbnail, ShowsThePlaceholderUntilItsBitmapIsDecoded)
{
    Decoder decoder;
    // The view gets the test's own decoder, since a gate can hold back only the queue it was
    // placed in. The decoder is declared first and so outlives the view.
    ClipboardManagerThumbnail view(solidPng(320, 160), 112, Mode::fit, nullptr, &decoder);
    EXPECT_EQ(view.accessibleName(), QStringLiteral("Saved image preview"));
    view.resize(120, 80);
    // Nothing is decoded before the view is on screen.
    EXPECT_FALSE(view.loading());
    {
        // Placed before show(), because showing the view is what queues its decode.
        DecoderGate gate(decoder);
        view.show();
        EXPECT_TRUE(view.loading());
        EXPECT_FALSE(view.image());
    }
    ASSERT_TRUE(waitUntil([&] { return view.image().has_value(); }));
    // The size follows from the bound of 112 and not from the 120 by 80 view.
    EXPECT_EQ(view.image()->size(), QSize(112, 56));
    EXPECT_FALSE(view.loading());
}

TEST(ClipboardManagerThumbnail, UnreadableBytesLeaveThePlaceholder)
{
    Decoder decoder;
    const QByteArray png = solidPng(64, 64);
    const QByteArray unreadable[] = {QByteArray(), QByteArray("no image at all"), png.left(png.size() / 2),
                                     paddedPng(png, 1048577)};
    for (const QByteArray& data : unreadable) {
        ClipboardManagerThumbnail view(data, 112, Mode::fit, nullptr, &decoder);
        view.resize(60, 60);
        view.show();
        // A refused decode must still end the loading state; otherwise the view would wait for a
        // bitmap that cannot come.
        ASSERT_TRUE(waitUntil([&] { return !view.loading(); }));
        EXPECT_FALSE(view.image());
        // The placeholder symbol leaves ink in the middle of a bare face.
        const QImage face = view.grab().toImage();
        const QColor bare = face.pixelColor(0, 0);
        bool ink = false;
        // Looks through the middle 20 by 20 pixels of the 60 by 60 view and stops at the first one
        // that differs from the corner pixel, which stands for the bare background.
        for (int y = 20; y < 40 && !ink; ++y)
            for (int x = 20; x < 40 && !ink; ++x)
                ink = face.pixelColor(x, y) != bare;
        EXPECT_TRUE(ink);
    }
}

TEST(ClipboardManagerThumbnail, ANewRequestShowsThePlaceholderThenTheNewBitmap)
{
    Decoder decoder;
    ClipboardManagerThumbnail view(solidPng(200, 200), 100, Mode::fit, nullptr, &decoder);
    view.show();
    ASSERT_TRUE(waitUntil([&] { return view.image().has_value(); }));

    struct Change {
        const char* name;
        std::function<void()> apply;
        QSize expected;
    };
    // The second change builds on the first. The 90 by 30 image fits the bound of 100 and keeps
    // its size; lowering the bound to 45 then halves it to 45 by 15.
    const Change changes[] = {
        {"other bytes", [&] { view.setData(solidPng(90, 30)); }, QSize(90, 30)},
        {"another bound alone", [&] { view.setMaxPixelSize(45); }, QSize(45, 15)},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        // Holds the new decode back, so that the moment between the request and its result can be
        // checked.
        DecoderGate gate(decoder);
        change.apply();
        // The old bitmap must go at once, so that it is not shown for the new request.
        EXPECT_FALSE(view.image());
        EXPECT_TRUE(view.loading());
        // Opened by hand because the wait below runs inside the gate's scope and would otherwise
        // time out.
        gate.release();
        ASSERT_TRUE(waitUntil([&] { return view.image().has_value(); }));
        EXPECT_EQ(view.image()->size(), change.expected);
    }

    // The same bytes again are no new request.
    view.setData(view.data());
    EXPECT_FALSE(view.loading());
    EXPECT_TRUE(view.image());
}

TEST(ClipboardManagerThumbnail, AContentModeChangeRedrawsWithoutDecoding)
{
    Decoder decoder;
    const QColor colour(0, 0, 255);
    ClipboardManagerThumbnail view(solidPng(100, 100, colour), 100, Mode::fit, nullptr, &decoder);
    // The frame is twice as wide as the square image. Fitted, the square covers x from 50 to 149,
    // so x = 100 is coloured and x = 5 is bare.
    view.resize(200, 100);
    view.show();
    ASSERT_TRUE(waitUntil([&] { return view.image().has_value(); }));
    const QImage before = *view.image();

    // Fit: a square in the middle of a wide frame leaves its sides bare.
    QImage face = view.grab().toImage();
    EXPECT_EQ(face.pixelColor(100, 50), colour);
    EXPECT_NE(face.pixelColor(5, 50), colour);

    // Created after the first bitmap has arrived, so it counts only what the mode change sets off.
    QSignalSpy changed(&view, &ClipboardManagerThumbnail::imageChanged);
    view.setContentMode(Mode::fill);
    // Checked without waiting: a change of mode may neither start a decode nor replace the bitmap,
    // only draw it differently.
    EXPECT_FALSE(view.loading());
    EXPECT_EQ(changed.count(), 0);
    ASSERT_TRUE(view.image());
    EXPECT_EQ(*view.image(), before);
    // Fill: the square covers the frame, cut at top and bottom.
    face = view.grab().toImage();
    // Filling scales the square to 200 by 200, so points close to the left and right edges now lie
    // inside it.
    EXPECT_EQ(face.pixelColor(5, 50), colour);
    EXPECT_EQ(face.pixelColor(195, 95), colour);
}

TEST(ClipboardManagerThumbnail, AViewThatDisappearsNeverShowsTheLateResultAndDecodesAgainWhenShown)
{
    Decoder decoder;
    ClipboardManagerThumbnail view(solidPng(64, 64), 64, Mode::fit, nullptr, &decoder);
    // Connected before the first show(), so even a single late result would be counted.
    QSignalSpy changed(&view, &ClipboardManagerThumbnail::imageChanged);
    {
        DecoderGate gate(decoder);
        view.show();
        // Hiding withdraws the request while it is still held behind the gate; the view stops
        // loading at once, before the queue moves.
        view.hide();
        EXPECT_FALSE(view.loading());
    }
    settle(decoder);
    EXPECT_FALSE(view.image());
    EXPECT_EQ(changed.count(), 0);

    view.show();
    ASSERT_TRUE(waitUntil([&] { return view.image().has_value(); }));
    // Going off screen releases the bitmap.
    view.hide();
    EXPECT_FALSE(view.image());
    // The bitmap was released, so showing the view again has to start a fresh decode from the
    // bytes it kept.
    view.show();
    EXPECT_TRUE(view.loading());
    ASSERT_TRUE(waitUntil([&] { return view.image().has_value(); }));
}
