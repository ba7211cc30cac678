/*
 * Exercises the in-memory screen capture source, from the listing of displays and windows to a
 * stream's last stop. A test sets the listing, asks for a stream with a configuration built by
 * take(), and then plays the system's part through lastStream(), delivering frames or failing the
 * stream. Creation checks the target, the size and the exclusions against what was set up, while a
 * start error shows only once the stream is started.
 */
#include "platform/memory/MemoryScreenFrameStream.h"

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// The ids 7 for the display and 4711 for the window are the ones the cases below count as listed;
// 8 and 4712 are not there.
ScreenShareableContent oneOfEach()
{
    ScreenShareableContent content;
    content.displays = {{7, QRect(0, 0, 1920, 1080), {}}};
    content.windows = {{4711, 42, QStringLiteral("Notes"), QStringLiteral("Editor"), QRect(10, 10, 300, 200), 0, true}};
    return content;
}

ScreenStreamConfiguration take(ScreenStreamConfiguration::Target target, quint32 id, QSize size,
                               QList<quint32> excluded = {})
{
    ScreenStreamConfiguration configuration;
    configuration.target = target;
    configuration.id = id;
    configuration.size = size;
    configuration.excludedWindows = excluded;
    return configuration;
}

} // namespace

TEST(MemoryScreenFrameStreams, RefusesWhatTheDisplayWouldRefuse)
{
    using Target = ScreenStreamConfiguration::Target;
    struct Case {
        const char* name;
        ScreenStreamConfiguration configuration;
        bool canExclude;
        // Empty where a stream must be created, otherwise the code the error must carry.
        std::optional<int> refusal;
    };
    // An id is looked up only among targets of its own kind, so window 4711 asked for as a display
    // is gone. Leaving out windows is refused only when the list is not empty and exclusion is
    // unavailable: with exclusion off, {99} fails and an empty list passes. Window 99 is not in
    // the listing, and that alone is no reason to refuse.
    const Case cases[] = {
        {"listed display", take(Target::display, 7, {1920, 1080}), true, std::nullopt},
        {"listed window", take(Target::window, 4711, {300, 200}), true, std::nullopt},
        {"display not listed", take(Target::display, 8, {1920, 1080}), true, ScreenCaptureError::targetGoneCode},
        {"window id given as a display", take(Target::display, 4711, {300, 200}), true,
         ScreenCaptureError::targetGoneCode},
        {"window not listed", take(Target::window, 4712, {300, 200}), true, ScreenCaptureError::targetGoneCode},
        {"a side below 2", take(Target::display, 7, {1, 1080}), true, ScreenCaptureError::grabFailedCode},
        {"left out where it can be", take(Target::display, 7, {1920, 1080}, {99}), true, std::nullopt},
        {"left out where it cannot be", take(Target::display, 7, {1920, 1080}, {99}), false,
         ScreenCaptureError::excludeUnavailableCode},
        {"nothing to leave out", take(Target::display, 7, {1920, 1080}), false, std::nullopt},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        MemoryScreenFrameStreams streams;
        streams.setContent(oneOfEach());
        streams.setCanExcludeWindows(test.canExclude);
        // Filled with other values first, so the comparison after a refusal proves that both the
        // domain and the code were written.
        ScreenCaptureError error{QStringLiteral("untouched"), 0};
        const auto stream = streams.createStream(test.configuration, &error);
        EXPECT_EQ(stream != nullptr, !test.refusal);
        if (test.refusal)
            EXPECT_EQ(error, (ScreenCaptureError{ScreenCaptureError::platformDomain, *test.refusal}));
        else
            EXPECT_EQ(streams.lastStream()->configuration(), test.configuration);
    }
}

TEST(MemoryScreenFrameStreams, DeliversFramesOnlyWhileRunningAndEndsOnce)
{
    MemoryScreenFrameStreams streams;
    streams.setContent(oneOfEach());
    auto stream = streams.createStream(take(ScreenStreamConfiguration::Target::display, 7, {1920, 1080}));
    ASSERT_TRUE(stream);
    // Another pointer to the object that `stream` owns, giving access to the calls that play the
    // system's side. It must not be used after stream.reset() below, from where lastStream() is
    // null.
    MemoryScreenFrameStream* running = streams.lastStream();
    ASSERT_EQ(running, stream.get());

    int frames = 0;
    QList<ScreenCaptureError> stops;
    ScreenFrame frame;
    frame.bootTimeNanoseconds = 123;
    EXPECT_FALSE(running->deliver(frame)); // not started
    // The comparison adds 1 only for a frame that arrives with its time stamp of 123 intact, so
    // the count checks the content as well as the delivery.
    ASSERT_TRUE(stream->start([&](const ScreenFrame& got) { frames += got.bootTimeNanoseconds == 123; },
                              [&](const ScreenCaptureError& error) { stops.append(error); }));
    // The refused second start leaves the first handlers in place: the two frames below still
    // reach them.
    EXPECT_FALSE(stream->start({}, {})); // a stream starts once
    EXPECT_TRUE(running->deliver(frame));
    EXPECT_TRUE(running->deliver(frame));
    EXPECT_EQ(frames, 2);
    const ScreenCaptureError gone{ScreenCaptureError::platformDomain, ScreenCaptureError::targetGoneCode};
    // The first failure ends the stream and reaches the stop handler; the second finds nothing
    // running and returns false, so `stops` holds one error.
    EXPECT_TRUE(running->fail(gone));
    EXPECT_FALSE(running->fail(gone));
    EXPECT_EQ(stops, QList<ScreenCaptureError>{gone});
    EXPECT_FALSE(running->deliver(frame));
    EXPECT_EQ(frames, 2);
    // Stopping is allowed after a failure and more than once, and wasStopped() still records it.
    stream->stop();
    stream->stop();
    EXPECT_TRUE(running->wasStopped());
    stream.reset();
    EXPECT_EQ(streams.lastStream(), nullptr);
}

TEST(MemoryScreenFrameStreams, PassesOnTheListingAndStartErrors)
{
    MemoryScreenFrameStreams streams;
    streams.setContent(oneOfEach());
    EXPECT_EQ(streams.shareableContent(), oneOfEach());
    const ScreenCaptureError broken{ScreenCaptureError::platformDomain, ScreenCaptureError::noDisplayCode};
    streams.setListError(broken);
    ScreenCaptureError error;
    EXPECT_FALSE(streams.shareableContent(&error));
    EXPECT_EQ(error, broken);

    // A start error does not hinder createStream(), and neither does the listing error set above;
    // the stream exists and only start() reports the error.
    streams.setStartError(broken);
    auto stream = streams.createStream(take(ScreenStreamConfiguration::Target::window, 4711, {300, 200}));
    ASSERT_TRUE(stream);
    // Cleared because it still equals `broken` from the listing, which would let the last
    // comparison pass without start() writing anything.
    error = {};
    EXPECT_FALSE(stream->start({}, {}, &error));
    EXPECT_EQ(error, broken);
}
