#include "recorder/render/RecorderTextAnalysisCancellation.h"

#include "recorder/capture/RecordingFailure.h"
#include "recorder/render/RecorderTextAnalysisError.h"

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

struct CountingGenerator : RecorderTextFrameGenerator {
    int cancels = 0;
    RecorderTextFrame frame(double) override { return {}; }
    void cancelAllRequests() override { ++cancels; }
};

// The tests keep their own shared pointer to it, so the count can still be read after the handle
// has let the request go.
struct CountingRequest : TextRecognitionRequest {
    int cancels = 0;
    TextRecognitionResult perform(QImage) override { return {}; }
    void cancel() override { ++cancels; }
};

enum class Outcome { goesOn, cancelled, timeLimit };

// Exceptions of other types are not caught and fail the test that called this.
Outcome checked(const RecorderTextAnalysisCancellation& handle)
{
    try {
        handle.check();
        return Outcome::goesOn;
    } catch (const RecordingCancelledException&) {
        return Outcome::cancelled;
    } catch (const RecorderTextAnalysisException& e) {
        return e.error() == RecorderTextAnalysisError::timeLimit ? Outcome::timeLimit : Outcome::goesOn;
    }
}

TEST(RecorderTextAnalysisCancellation, TheStopsDecideWhatTheCheckThrows)
{
    struct Case {
        const char* name;
        std::vector<bool> stops; // each a cancel(timedOut:)
        Outcome outcome;
    };
    // A time limit wins over a plain cancel in either order: {true, false} stays expired, and
    // {false, true} becomes expired although the cancel came first.
    const std::vector<Case> cases{
        {"open", {}, Outcome::goesOn},
        {"cancelled", {false}, Outcome::cancelled},
        {"timed out", {true}, Outcome::timeLimit},
        {"timed out, then the scan ended", {true, false}, Outcome::timeLimit},
        {"cancelled, then timed out", {false, true}, Outcome::timeLimit},
        {"cancelled twice", {false, false}, Outcome::cancelled},
    };
    for (const Case& c : cases) {
        // A new handle for each case, because a stop cannot be taken back.
        RecorderTextAnalysisCancellation handle;
        for (const bool timedOut : c.stops)
            handle.cancel(timedOut);
        EXPECT_EQ(checked(handle), c.outcome) << c.name;
        // An expired handle counts as cancelled too, so isCancelled() is true after either kind of
        // stop, while isExpired() tells them apart.
        EXPECT_EQ(handle.isCancelled(), !c.stops.empty()) << c.name;
        EXPECT_EQ(handle.isExpired(), c.outcome == Outcome::timeLimit) << c.name;
    }
}

TEST(RecorderTextAnalysisCancellation, AStopCancelsWhatIsInstalled)
{
    RecorderTextAnalysisCancellation handle;
    auto generator = std::make_shared<CountingGenerator>();
    auto request = std::make_shared<CountingRequest>();
    handle.install(generator);
    handle.install(request);
    // Installing alone cancels nothing as long as no stop has come.
    EXPECT_EQ(generator->cancels, 0);
    // One stop reaches both, since the generator and the request are held side by side and neither
    // replaces the other.
    handle.cancel(false);
    EXPECT_EQ(generator->cancels, 1);
    EXPECT_EQ(request->cancels, 1);
}

TEST(RecorderTextAnalysisCancellation, AClearedRequestIsNotCancelledLater)
{
    RecorderTextAnalysisCancellation handle;
    auto request = std::make_shared<CountingRequest>();
    handle.install(request);
    // For a request that has finished: once cleared, it is out of reach of a later stop.
    handle.clearRequest();
    handle.cancel(false);
    EXPECT_EQ(request->cancels, 0);
}

TEST(RecorderTextAnalysisCancellation, WhatIsInstalledAfterAStopIsCancelledAtOnceAndThrows)
{
    RecorderTextAnalysisCancellation cancelled;
    cancelled.cancel(false);
    auto generator = std::make_shared<CountingGenerator>();
    EXPECT_THROW(cancelled.install(generator), RecordingCancelledException);
    // The count is already 1 although install() threw, so the cancel is passed on before the
    // exception leaves.
    EXPECT_EQ(generator->cancels, 1);

    RecorderTextAnalysisCancellation expired;
    expired.cancel(true);
    auto request = std::make_shared<CountingRequest>();
    // The type thrown follows the kind of stop, as in check(): a time limit gives the analysis
    // exception, a cancel the cancelled one.
    EXPECT_THROW(expired.install(request), RecorderTextAnalysisException);
    EXPECT_EQ(request->cancels, 1);
    // Neither is kept: a later stop does not cancel them again.
    cancelled.cancel(false);
    // A stop without a time limit on a handle that has already expired; the request was not kept,
    // so its count stays at 1.
    expired.cancel(false);
    EXPECT_EQ(generator->cancels, 1);
    EXPECT_EQ(request->cancels, 1);
}

} // namespace
