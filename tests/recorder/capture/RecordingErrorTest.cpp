/*
 * Pins the observable contract of RecordingError: the exact sentence for every kind, the names and
 * order of the kinds, and equality. Errors are built through the named factories, and each is also
 * wrapped in a RecordingException to show that the text and the value survive being thrown. The
 * sentences are compared whole, so any wording change has to be made here as well.
 */
#include "recorder/capture/RecordingError.h"

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

TEST(RecordingErrorTest, EachCaseHasItsSentence)
{
    struct Case {
        RecordingError error;
        const char* sentence;
    };
    // lowDiskSpace takes the free bytes first and the required bytes second. Sizes use decimal
    // units without trailing zeros: 1'500'000'000 reads "1.5 GB", 2'000'000'000 reads "2 GB", and
    // 0 reads "Zero KB". An empty writer detail still leaves the colon and space.
    const Case cases[] = {
        {RecordingError::writer(QStringLiteral("the encoder stopped")),
         "Video could not be written: the encoder stopped"},
        {RecordingError::writer(QString()), "Video could not be written: "},
        {RecordingError::lowDiskSpace(1'500'000'000, 2'000'000'000),
         "Not enough free space to record: 1.5 GB free, at least 2 GB needed. Free up space or pick another folder."},
        {RecordingError::lowDiskSpace(0, 512'000'000),
         "Not enough free space to record: Zero KB free, at least 512 MB needed. Free up space or pick another "
         "folder."},
        {RecordingError::kept(QUrl::fromLocalFile(QStringLiteral("/tmp/rec dir/.pierlane-recording-AbC123/Demo.mp4"))),
         "The video could not be moved to the chosen folder. Your recording was kept at "
         "/tmp/rec dir/.pierlane-recording-AbC123/Demo.mp4."},
        {RecordingError::targetGone(),
         "The selected display or window is no longer available. Refresh sources and choose again."},
        {RecordingError::privacyUnavailable(),
         "PierLane could not establish application exclusion. Capture was not started."},
        {RecordingError::invalidDimensions(), "The selected source has an unsupported capture size."},
        {RecordingError::empty(),
         "No complete video frames were captured. Check the source and Screen Recording permission."},
        {RecordingError::save(), "The video could not be saved. Check available disk space and folder access."},
        {RecordingError::invalidTrim(), "Choose a finite trim range of at least 0.1 seconds within the video."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        EXPECT_EQ(c.error.errorDescription(), QString::fromUtf8(c.sentence));
        // The temporary exception lives until the end of the full expression, so the pointer from
        // what() is still valid during the comparison.
        EXPECT_STREQ(RecordingException(c.error).what(), c.sentence);
        EXPECT_EQ(RecordingException(c.error).error(), c.error);
    }
}

TEST(RecordingErrorTest, CasesKeepTheirOrderAndNames)
{
    // Vector equality checks order as well as content, so reordering, adding or renaming a kind
    // fails here.
    const std::vector<QString> names{
        QStringLiteral("writer"),           QStringLiteral("lowDiskSpace"), QStringLiteral("kept"),
        QStringLiteral("targetGone"),       QStringLiteral("privacyUnavailable"),
        QStringLiteral("invalidDimensions"), QStringLiteral("empty"),       QStringLiteral("save"),
        QStringLiteral("invalidTrim"),
    };
    std::vector<QString> listed;
    for (RecordingError::Kind kind : allCases<RecordingError::Kind>()) {
        listed.push_back(rawValue(kind));
        EXPECT_EQ(fromRawValue<RecordingError::Kind>(rawValue(kind)), kind);
    }
    EXPECT_EQ(listed, names);
    // Lookup is case-sensitive, and an unknown name yields nullopt.
    EXPECT_EQ(fromRawValue<RecordingError::Kind>(QStringLiteral("Writer")), std::nullopt);
}

TEST(RecordingErrorTest, ErrorsCompareByCaseAndPayload)
{
    EXPECT_EQ(RecordingError::lowDiskSpace(1, 2), RecordingError::lowDiskSpace(1, 2));
    // Swapped amounts must differ, so each payload field is compared in its own position.
    EXPECT_NE(RecordingError::lowDiskSpace(1, 2), RecordingError::lowDiskSpace(2, 1));
    EXPECT_NE(RecordingError::writer(QStringLiteral("a")), RecordingError::writer(QStringLiteral("b")));
    // Neither error is given a payload, so the kind alone must tell them apart.
    EXPECT_NE(RecordingError::empty(), RecordingError::save());
}

} // namespace
