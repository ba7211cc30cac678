/*
 * Drives the in-memory text recognizer, whose requests answer from a script, end cancelled, or
 * wait until someone cancels them. The recognizer keeps the options, images and cancellations of
 * its requests, and the tests check those next to the results. In the held cases perform() runs on
 * a second thread, and the test cancels only after waitUntilHeld() has confirmed that the request
 * is waiting.
 */
#include "platform/memory/MemoryTextRecognizer.h"

#include <gtest/gtest.h>

#include <future>

using namespace pierlane;

namespace {

// Only the text and the height differ between lines, as the height is what the filter looks at.
TextObservation line(const char* text, double height)
{
    return {QString::fromUtf8(text), 0.9, QRectF(0.1, 0.5, 0.3, height)};
}

QImage anImage()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

TEST(MemoryTextRecognizer, AnswersTheScriptKeepingLinesAsHighAsAsked)
{
    MemoryTextRecognizer recognizer;
    recognizer.setScript([](const QImage&) {
        return TextRecognitionResult{TextRecognitionResult::Status::succeeded,
                                     {line("low", 0.02), line("tall", 0.05), line("edge", 0.025)}, {}};
    });
    TextRecognitionOptions options;
    // The bound is inclusive: 0.025 keeps "edge" at exactly 0.025 and "tall" at 0.05, drops "low"
    // at 0.02, and leaves the script's order as it was.
    options.minimumTextHeight = 0.025;
    const TextRecognitionResult result = recognizer.createRequest(options)->perform(anImage());
    EXPECT_EQ(result.status, TextRecognitionResult::Status::succeeded);
    EXPECT_EQ(result.observations, (QList<TextObservation>{line("tall", 0.05), line("edge", 0.025)}));
    EXPECT_EQ(recognizer.requestedOptions(), std::vector<TextRecognitionOptions>{options});
    EXPECT_EQ(recognizer.performedImages().size(), 1u);
}

TEST(MemoryTextRecognizer, WithoutAScriptReadsNoLinesAndANullImageFails)
{
    MemoryTextRecognizer recognizer;
    EXPECT_EQ(recognizer.createRequest({})->perform(anImage()), TextRecognitionResult{});
    EXPECT_EQ(recognizer.createRequest({})->perform(QImage()).status, TextRecognitionResult::Status::failed);
}

TEST(MemoryTextRecognizer, ARequestCancelledFirstDoesNoWork)
{
    MemoryTextRecognizer recognizer;
    auto request = recognizer.createRequest({});
    request->cancel();
    // Cancelling again has no further effect; the recognizer counts one cancelled request.
    request->cancel();
    EXPECT_EQ(request->perform(anImage()).status, TextRecognitionResult::Status::cancelled);
    EXPECT_TRUE(recognizer.performedImages().empty());
    EXPECT_EQ(recognizer.cancelledRequests(), 1);
}

TEST(MemoryTextRecognizer, AHeldRequestEndsCancelledWhenCancelledFromAnotherThread)
{
    MemoryTextRecognizer recognizer;
    recognizer.setHoldsUntilCancelled(true);
    auto request = recognizer.createRequest({});
    // launch::async forces a thread of its own. A deferred call would not start before get(), and
    // nothing would be held to wait for.
    auto running = std::async(std::launch::async, [&] { return request->perform(anImage()); });
    ASSERT_TRUE(recognizer.waitUntilHeld(5000));
    request->cancel();
    EXPECT_EQ(running.get().status, TextRecognitionResult::Status::cancelled);
    // The request has ended by now, so a wait of 0 ms finds none held and returns false at once.
    EXPECT_FALSE(recognizer.waitUntilHeld(0));
}

TEST(MemoryTextRecognizer, CancelAllLetsGoOfAHeldRequest)
{
    MemoryTextRecognizer recognizer;
    recognizer.setHoldsUntilCancelled(true);
    auto request = recognizer.createRequest({});
    auto running = std::async(std::launch::async, [&] { return request->perform(anImage()); });
    ASSERT_TRUE(recognizer.waitUntilHeld(5000));
    // Reaches the held request through the recognizer instead of the request itself, and still
    // counts it as one cancelled request.
    recognizer.cancelAll();
    EXPECT_EQ(running.get().status, TextRecognitionResult::Status::cancelled);
    EXPECT_EQ(recognizer.cancelledRequests(), 1);
}

} // namespace
