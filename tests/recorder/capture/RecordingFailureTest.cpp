/*
 * Checks how RecordingFailure::classify turns a failure cause and a permission preflight flag into
 * a message plus a flag for pointing the user to System Settings. One table passes causes as plain
 * values, and the other passes exception pointers holding the matching exceptions, so both
 * overloads must agree. The preflight flag changes the outcome only for stream errors other than
 * the declined code.
 */
#include "recorder/capture/RecordingFailure.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace pierlane;

namespace {

// These three texts are shared by several rows below. The first two go with needsSettings true,
// while the last goes with false because permission is already granted.
const char* const declined =
    "Screen Recording was declined. Enable this copy of PierLane in System Settings, then quit and reopen it if the system "
    "asks.";
const char* const notAvailable =
    "Access is not available to this running copy. Enable PierLane in System Settings, then reopen it. A rebuilt "
    "local app may need its entry removed and added again.";
const char* const serviceFailed =
    "Permission is allowed, but the system could not start its capture service. Try again after unlocking the computer or "
    "restarting PierLane. This is not a denied permission.";

// Fixes the domain to the one whose codes are read as permission or capture service failures, so
// rows vary only the code.
ScreenCaptureError streamError(int code)
{
    return {QStringLiteral("SCStreamErrorDomain"), code};
}

TEST(RecordingFailureTest, EveryFailureBecomesASentenceWithASettingsFlag)
{
    struct Case {
        const char* name;
        // Each row's value converts implicitly to this type, which accepts a cancellation, a
        // RecordingError, a ScreenCaptureError or an OtherRecordingFailure.
        RecordingFailureCause cause;
        bool preflight;
        const char* message;
        bool needsSettings;
    };
    // Rows come in allowed and not allowed pairs where the flag could matter. Code -3801 means
    // declined whatever the preflight says. Code -3802 gives serviceFailed without settings when
    // preflight is true, but notAvailable with settings when it is false. The domain is matched
    // too: -3801 under NSOSStatusErrorDomain gets only the generic sentence with domain and code.
    const Case cases[] = {
        {"cancelled, allowed", RecordingCancelled{}, true, "Recording cancelled.", false},
        {"cancelled, not allowed", RecordingCancelled{}, false, "Recording cancelled.", false},
        {"own error", RecordingError::targetGone(), false,
         "The selected display or window is no longer available. Refresh sources and choose again.", false},
        {"kept file", RecordingError::kept(QUrl::fromLocalFile(QStringLiteral("/srv/takes/.pierlane-recording-x/a b.mp4"))),
         true,
         "The video could not be moved to the chosen folder. Your recording was kept at "
         "/srv/takes/.pierlane-recording-x/a b.mp4.",
         false},
        {"declined, allowed", streamError(-3801), true, declined, true},
        {"declined, not allowed", streamError(-3801), false, declined, true},
        {"other stream code, allowed", streamError(-3802), true, serviceFailed, false},
        {"other stream code, not allowed", streamError(-3802), false, notAvailable, true},
        {"stream code zero, not allowed", streamError(0), false, notAvailable, true},
        {"our own backend's error", ScreenCaptureError{QStringLiteral("PierLane.ScreenCapture"), 2}, false,
         "The X server refused the capture.", false},
        {"the user-declined code of another domain", ScreenCaptureError{QStringLiteral("NSOSStatusErrorDomain"), -3801},
         false, "Screen capture failed (NSOSStatusErrorDomain error -3801).", false},
        {"anything else", OtherRecordingFailure{QStringLiteral("The disk is on fire.")}, false,
         "The disk is on fire.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RecordingFailure expected{QString::fromUtf8(c.message), c.needsSettings};
        EXPECT_EQ(RecordingFailure::classify(c.cause, c.preflight), expected);
    }
}

TEST(RecordingFailureTest, ThrownFailuresAreClassifiedAsTheirValues)
{
    struct Case {
        const char* name;
        std::exception_ptr thrown;
        bool preflight;
        const char* message;
        bool needsSettings;
    };
    // make_exception_ptr stores each exception without a throw and catch in the test. The
    // std::runtime_error row shows the fallback, where the what() text becomes the message and no
    // settings hint is given.
    const Case cases[] = {
        {"cancellation", std::make_exception_ptr(RecordingCancelledException()), false, "Recording cancelled.", false},
        {"own error", std::make_exception_ptr(RecordingException(RecordingError::writer(QStringLiteral("no codec")))),
         false, "Video could not be written: no codec", false},
        {"capture error", std::make_exception_ptr(ScreenCaptureException(streamError(-3801))), true, declined, true},
        {"capture service", std::make_exception_ptr(ScreenCaptureException(streamError(-1))), true, serviceFailed,
         false},
        {"a standard exception", std::make_exception_ptr(std::runtime_error("Input/output error")), true,
         "Input/output error", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing whole values checks the message and the settings flag together.
        const RecordingFailure expected{QString::fromUtf8(c.message), c.needsSettings};
        EXPECT_EQ(RecordingFailure::classify(c.thrown, c.preflight), expected);
    }
}

TEST(RecordingFailureTest, FailuresCompareFieldByField)
{
    // The extra parentheses keep the commas inside the braces from being read as macro argument
    // separators.
    EXPECT_EQ((RecordingFailure{QStringLiteral("a"), true}), (RecordingFailure{QStringLiteral("a"), true}));
    EXPECT_NE((RecordingFailure{QStringLiteral("a"), true}), (RecordingFailure{QStringLiteral("a"), false}));
    EXPECT_NE((RecordingFailure{QStringLiteral("a"), true}), (RecordingFailure{QStringLiteral("b"), true}));
}

} // namespace
