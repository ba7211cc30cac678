/*
 * Checks the tools that work on text, Base64 decoding and timestamp conversion, along with their
 * shared input limits, error sentences and stored names. Two tables list inputs beside the exact
 * outcome, and a loop sends each row through the service. The last test goes through run, which
 * picks the tool from the type of the request and gives up when the cancellation passed to it is
 * already set. These sentences and names are compared word for word, so a change of wording must
 * be made here as well.
 */
#include "foundation/TaskCancellation.h"
#include "platform/QtMessageDigests.h"
#include "tools/desk/LocalUtilityService.h"

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

const QString kInvalidBase64 =
    QStringLiteral("Use standard Base64 with correct padding. Only spaces, tabs and line breaks are ignored.");
const QString kInvalidUtf8 = QStringLiteral("The decoded bytes are not UTF-8 text. Binary output is not supported.");
// Read as UTF-8 because of the dash between the years, which is not an ASCII character.
const QString kInvalidTimestamp = QString::fromUtf8(
    "Enter a valid timestamp from years 1900\u20139999 UTC. Seconds allow up to 3 decimal places; milliseconds "
    "must be whole. ISO 8601 needs a timezone, for example 2026-09-29T12:00:00Z.");

// Builds the expected text of a conversion: one instant in three forms, each under its heading and
// parted by blank lines.
QString stampText(const QString& iso, const QString& seconds, const QString& milliseconds)
{
    // The three values go in with a single call, so a percent sign in one of them would not be
    // taken for a place marker.
    return QStringLiteral("ISO 8601 (UTC)\n%1\n\nUnix seconds\n%2\n\nUnix milliseconds\n%3").arg(iso, seconds, milliseconds);
}

} // namespace

TEST(LocalUtilityValuesTest, RawValuesAndSentences)
{
    EXPECT_EQ(LocalUtilityTools::rawValue(LocalUtilityTool::checksum), QStringLiteral("checksum"));
    EXPECT_EQ(LocalUtilityTools::rawValue(LocalUtilityTool::base64), QStringLiteral("base64"));
    EXPECT_EQ(LocalUtilityTools::rawValue(LocalUtilityTool::timestamp), QStringLiteral("timestamp"));
    // Order counts in this comparison, so adding or moving a tool means changing this list.
    EXPECT_EQ(LocalUtilityTools::allCases(),
        (QList<LocalUtilityTool>{LocalUtilityTool::checksum, LocalUtilityTool::base64, LocalUtilityTool::timestamp}));
    EXPECT_EQ(LocalUtilityTimeFormats::rawValue(LocalUtilityTimeFormat::seconds), QStringLiteral("Unix seconds"));
    EXPECT_EQ(LocalUtilityTimeFormats::rawValue(LocalUtilityTimeFormat::milliseconds), QStringLiteral("Unix milliseconds"));
    EXPECT_EQ(LocalUtilityTimeFormats::rawValue(LocalUtilityTimeFormat::iso8601), QStringLiteral("ISO 8601"));
    EXPECT_EQ(LocalUtilityTimeFormats::fromRawValue(QStringLiteral("ISO 8601")), LocalUtilityTimeFormat::iso8601);
    // The lookup takes the exact raw value. The name of the enumerator is not accepted, and an
    // unknown text gives nothing instead of a default.
    EXPECT_EQ(LocalUtilityTimeFormats::fromRawValue(QStringLiteral("iso8601")), std::nullopt);

    EXPECT_EQ(message(LocalUtilityError::emptyInput), QStringLiteral("Enter some input first."));
    EXPECT_EQ(message(LocalUtilityError::inputLimit),
        QStringLiteral("Input is limited to 256 KiB of UTF-8 text. The edit was not accepted."));
    EXPECT_EQ(message(LocalUtilityError::invalidTimestamp), kInvalidTimestamp);
    EXPECT_EQ(message(LocalUtilityError::localFileRequired),
        QStringLiteral(
            "Choose a regular file on a local volume, not a folder, symbolic link or undownloaded cloud file."));
    EXPECT_EQ(message(LocalUtilityError::saveFailed),
        QStringLiteral("Could not save the result. Choose a writable local folder and a new filename; existing "
                       "files are never replaced."));
}

TEST(LocalUtilityValuesTest, ResultsAreEqualOnlyWhenEveryFieldIs)
{
    const LocalUtilityResult a{QStringLiteral("x"), QStringLiteral("m"), false};
    // The equal pair comes first; each line after it changes one field, so a comparison that
    // skipped a field would fail on one of them.
    EXPECT_EQ(a, (LocalUtilityResult{QStringLiteral("x"), QStringLiteral("m"), false}));
    EXPECT_NE(a, (LocalUtilityResult{QStringLiteral("y"), QStringLiteral("m"), false}));
    EXPECT_NE(a, (LocalUtilityResult{QStringLiteral("x"), QStringLiteral("n"), false}));
    EXPECT_NE(a, (LocalUtilityResult{QStringLiteral("x"), QStringLiteral("m"), true}));
}

TEST(LocalUtilityServiceTest, TextValidationLimits)
{
    // Text made only of spaces, tabs and line breaks counts as empty.
    EXPECT_EQ(LocalUtilityService::validateText(QStringLiteral(" \t\r\n ")), LocalUtilityError::emptyInput);
    EXPECT_EQ(LocalUtilityService::validateText(QString(262'145, QLatin1Char('A'))), LocalUtilityError::inputLimit);
    // 256 KiB is 262,144 bytes, and a text of exactly that size is accepted.
    EXPECT_EQ(LocalUtilityService::validateText(QString(262'144, QLatin1Char('A'))), std::nullopt);
    // Bytes of UTF-8, not characters: 131,073 two-byte letters are 262,146 bytes.
    EXPECT_EQ(LocalUtilityService::validateText(QString(131'073, QChar(0xE9))), LocalUtilityError::inputLimit);
    // Over the limit wins over blank.
    EXPECT_EQ(LocalUtilityService::validateText(QString(262'145, QLatin1Char(' '))), LocalUtilityError::inputLimit);
    // Both tools check for blank input first, so the user is asked for input and not told that it
    // has the wrong form.
    EXPECT_EQ(LocalUtilityService::decodeBase64(QStringLiteral("   ")).error(), LocalUtilityError::emptyInput);
    EXPECT_EQ(LocalUtilityService::convertTimestamp(QStringLiteral("\n\t"), LocalUtilityTimeFormat::seconds).error(),
        LocalUtilityError::emptyInput);
}

TEST(LocalUtilityServiceTest, Base64Table)
{
    // A row has either a decoded text or the sentence of its refusal. The sentence tells two
    // failures apart: text that is not proper Base64, and proper Base64 whose bytes are not UTF-8.
    struct Case {
        const char* input;
        std::optional<QString> decoded; // nothing: refused
        QString failure;
    };
    // Unused bits must be zero, so that a text has one spelling. In "bG8=" the 8 stands for 60,
    // binary 111100, whose last two bits are spare and zero; 9 is 61, binary 111101, and is
    // refused. In the row with the non-breaking space the literal is split because the b after
    // \xa0 would otherwise be read as another hex digit.
    const Case cases[] = {
        {"SGVsbG8=", QStringLiteral("Hello"), {}},
        {"SGVs\nbG8=", QStringLiteral("Hello"), {}},
        {"SGVs\r\nbG8=", QStringLiteral("Hello"), {}},
        {"SG\tVsb G8 =", QStringLiteral("Hello"), {}},
        {"  SGVsbG8=  ", QStringLiteral("Hello"), {}},
        {"SGVsbG8", std::nullopt, kInvalidBase64},          // final padding missing
        {"SGVsbG9=", std::nullopt, kInvalidBase64},         // unused bits not zero
        {"SGVsbA==", QStringLiteral("Hell"), {}},
        {"SGVsbB==", std::nullopt, kInvalidBase64},         // unused bits not zero
        {"SG=sbG8=", std::nullopt, kInvalidBase64},         // padding inside
        {"SGVsbG8==", std::nullopt, kInvalidBase64},        // length
        {"SGVsbA=A", std::nullopt, kInvalidBase64},         // padding then a letter
        {"-_8=", std::nullopt, kInvalidBase64},             // URL-safe alphabet
        {"SGVs\xc2\xa0" "bG8=", std::nullopt, kInvalidBase64}, // a non-breaking space stays
        {"/w==", std::nullopt, kInvalidUtf8},               // the byte 0xFF
        {"w6k=", QString(QChar(0xE9)), {}},                 // é
        {"7aCA", std::nullopt, kInvalidUtf8},               // a lone surrogate in UTF-8
        {"wg==", std::nullopt, kInvalidUtf8},               // a cut two-byte sequence
    };
    for (const Case& c : cases) {
        // Read as UTF-8 so that the bytes C2 A0 become one non-breaking space, which is not among
        // the blanks that are ignored.
        const LocalUtilityOutcome outcome = LocalUtilityService::decodeBase64(QString::fromUtf8(c.input));
        SCOPED_TRACE(c.input);
        if (c.decoded) {
            // Leaves the test at once on failure, so that result() is not read from an outcome
            // that has none.
            ASSERT_TRUE(outcome.ok());
            EXPECT_EQ(outcome.result().text, *c.decoded);
            EXPECT_FALSE(outcome.result().isWarning);
        } else {
            EXPECT_FALSE(outcome.ok());
            EXPECT_EQ(outcome.failureDescription(), c.failure);
        }
    }
    EXPECT_EQ(LocalUtilityService::decodeBase64(QStringLiteral("SGVsbG8=")).result().message,
        QStringLiteral("Decoded 5 UTF-8 bytes. Input preserved."));
    // One letter but two bytes, C3 and A9: the message counts bytes, not characters.
    EXPECT_EQ(LocalUtilityService::decodeBase64(QStringLiteral("w6k=")).result().message,
        QStringLiteral("Decoded 2 UTF-8 bytes. Input preserved."));
}

// The range is 1900 to 9999 in UTC, checked at both ends with the last valid value and one beyond
// it. For seconds, -2208988800 passes and -2208988801 does not; 253402300799.999 passes and
// 253402300800 does not.
TEST(LocalUtilityServiceTest, TimestampTable)
{
    using F = LocalUtilityTimeFormat;
    // A fraction is read by place, not as a whole number: ".5" is 500 milliseconds and ".05" is
    // 50. A fourth decimal is refused and not rounded, even where it might be harmless.
    struct Case {
        // The same text can be good in one format and bad in another: "1.5" is valid as seconds
        // but not as milliseconds, which must be whole.
        F format;
        const char* input;
        const char* iso; // nullptr: refused with invalidTimestamp
        // Below zero the sign belongs to the whole value. Minus one millisecond is "-0.001",
        // although its whole seconds are zero, and in ISO form it is the last millisecond of 1969.
        const char* seconds;
        const char* milliseconds;
    };
    // Blanks around a value are dropped, but "1 000" is refused. The ISO form is strict: capital T
    // and Z, seconds present, a colon in the offset, real calendar dates. 29 February passes for
    // 2024 and fails for 2026, and neither hour 24 nor second 60 is rolled over into the next day
    // or minute.
    const Case cases[] = {
        {F::seconds, "0", "1970-01-01T00:00:00.000Z", "0.000", "0"},
        {F::seconds, "1.5", "1970-01-01T00:00:01.500Z", "1.500", "1500"},
        {F::seconds, "  1704067200.123 \n", "2024-01-01T00:00:00.123Z", "1704067200.123", "1704067200123"},
        {F::seconds, "-1.5", "1969-12-31T23:59:58.500Z", "-1.500", "-1500"},
        {F::seconds, "1.2345", nullptr, nullptr, nullptr},
        {F::seconds, "+1", nullptr, nullptr, nullptr},
        {F::seconds, "1e3", nullptr, nullptr, nullptr},
        {F::seconds, ".5", nullptr, nullptr, nullptr},
        {F::seconds, "1.", nullptr, nullptr, nullptr},
        {F::seconds, "1,5", nullptr, nullptr, nullptr},
        {F::seconds, "1 000", nullptr, nullptr, nullptr},
        {F::seconds, "-2208988800", "1900-01-01T00:00:00.000Z", "-2208988800.000", "-2208988800000"},
        {F::seconds, "-2208988801", nullptr, nullptr, nullptr},
        {F::seconds, "253402300799.999", "9999-12-31T23:59:59.999Z", "253402300799.999", "253402300799999"},
        {F::seconds, "253402300800", nullptr, nullptr, nullptr},
        {F::milliseconds, "1500", "1970-01-01T00:00:01.500Z", "1.500", "1500"},
        {F::milliseconds, "-1", "1969-12-31T23:59:59.999Z", "-0.001", "-1"},
        {F::milliseconds, "1704067200123", "2024-01-01T00:00:00.123Z", "1704067200.123", "1704067200123"},
        {F::milliseconds, "1.5", nullptr, nullptr, nullptr},
        {F::iso8601, "2026-09-29T12:00:00Z", "2026-09-29T12:00:00.000Z", "1790683200.000", "1790683200000"},
        {F::iso8601, "2026-09-29T12:00:00+02:00", "2026-09-29T10:00:00.000Z", "1790676000.000", "1790676000000"},
        {F::iso8601, "2026-09-29T12:00:00.5-01:30", "2026-09-29T13:30:00.500Z", "1790688600.500", "1790688600500"},
        {F::iso8601, "1970-01-01T00:00:00.05Z", "1970-01-01T00:00:00.050Z", "0.050", "50"},
        {F::iso8601, "2024-02-29T00:00:00Z", "2024-02-29T00:00:00.000Z", "1709164800.000", "1709164800000"},
        {F::iso8601, "2026-09-29T12:00:00+14:00", "2026-09-28T22:00:00.000Z", "1790632800.000", "1790632800000"},
        {F::iso8601, "2026-09-29T12:00:00-00:00", "2026-09-29T12:00:00.000Z", "1790683200.000", "1790683200000"},
        {F::iso8601, "2026-02-29T00:00:00Z", nullptr, nullptr, nullptr},
        {F::iso8601, "2026-09-29T24:00:00Z", nullptr, nullptr, nullptr},
        {F::iso8601, "2026-09-29T12:60:00Z", nullptr, nullptr, nullptr},
        {F::iso8601, "2026-09-29T12:00:60Z", nullptr, nullptr, nullptr},
        {F::iso8601, "2026-13-01T12:00:00Z", nullptr, nullptr, nullptr},
        {F::iso8601, "2026-00-01T12:00:00Z", nullptr, nullptr, nullptr},
        {F::iso8601, "2026-09-00T12:00:00Z", nullptr, nullptr, nullptr},
        {F::iso8601, "0000-01-01T00:00:00Z", nullptr, nullptr, nullptr},
        {F::iso8601, "2026-09-29T12:00:00+14:30", nullptr, nullptr, nullptr},
        {F::iso8601, "2026-09-29T12:00:00+15:00", nullptr, nullptr, nullptr},
        {F::iso8601, "2026-09-29T12:00:00+02:60", nullptr, nullptr, nullptr},
        {F::iso8601, "2026-09-29T12:00:00", nullptr, nullptr, nullptr},
        {F::iso8601, "2026-09-29 12:00:00Z", nullptr, nullptr, nullptr},
        {F::iso8601, "2026-09-29t12:00:00Z", nullptr, nullptr, nullptr},
        {F::iso8601, "2026-09-29T12:00:00z", nullptr, nullptr, nullptr},
        {F::iso8601, "2026-09-29T12:00:00+0200", nullptr, nullptr, nullptr},
        {F::iso8601, "2026-09-29T12:00:00+02", nullptr, nullptr, nullptr},
        {F::iso8601, "2026-09-29T12:00Z", nullptr, nullptr, nullptr},
        {F::iso8601, "2026-09-29T12:00:00.1234Z", nullptr, nullptr, nullptr},
        {F::iso8601, "2026-W40-2T12:00:00Z", nullptr, nullptr, nullptr},
        {F::iso8601, "x2026-09-29T12:00:00Z", nullptr, nullptr, nullptr},
        {F::iso8601, "1900-01-01T00:30:00+01:00", nullptr, nullptr, nullptr},
        {F::iso8601, "1900-01-01T00:00:00Z", "1900-01-01T00:00:00.000Z", "-2208988800.000", "-2208988800000"},
        {F::iso8601, "9999-12-31T23:59:59.999Z", "9999-12-31T23:59:59.999Z", "253402300799.999", "253402300799999"},
        {F::iso8601, "9999-12-31T23:59:59-01:00", nullptr, nullptr, nullptr},
    };
    // Offsets are taken off before the range is checked. "1900-01-01T00:30:00+01:00" is 23:30 UTC
    // on the last day of 1899 and is refused, though its written year is 1900;
    // "9999-12-31T23:59:59-01:00" falls in the year 10000. The largest offset accepted here is
    // +14:00, while +14:30 is refused.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const LocalUtilityOutcome outcome = LocalUtilityService::convertTimestamp(QString::fromUtf8(c.input), c.format);
        if (c.iso) {
            ASSERT_TRUE(outcome.ok()) << outcome.failureDescription().toStdString();
            // Compares text, message and warning flag together, so the three forms must agree with
            // one another for each row.
            EXPECT_EQ(outcome.result(),
                (LocalUtilityResult{stampText(QString::fromLatin1(c.iso), QString::fromLatin1(c.seconds),
                                        QString::fromLatin1(c.milliseconds)),
                    QString::fromUtf8("Same instant in UTC \u00b7 millisecond precision."), false}));
        } else {
            EXPECT_EQ(outcome.error(), LocalUtilityError::invalidTimestamp);
        }
    }
}

TEST(LocalUtilityServiceTest, TimestampOfEightyOneBytesIsRefusedInEveryFormat)
{
    // Eighty zeros are still the number zero, so neither the value nor the range can cause a
    // refusal and the length alone is tested.
    const QString digits80(80, QLatin1Char('0'));
    EXPECT_TRUE(LocalUtilityService::convertTimestamp(digits80, LocalUtilityTimeFormat::milliseconds).ok());
    const QString digits81(81, QLatin1Char('0'));
    // For the two number formats only the length can be at fault, as 81 zeros would otherwise be a
    // valid zero. The answer is the ordinary timestamp error and not the input limit.
    for (LocalUtilityTimeFormat format : LocalUtilityTimeFormats::allCases())
        EXPECT_EQ(LocalUtilityService::convertTimestamp(QStringLiteral("  ") + digits81 + QStringLiteral(" "), format).error(),
            LocalUtilityError::invalidTimestamp);
}

TEST(LocalUtilityServiceTest, RunRoutesAndHonoursCancellation)
{
    QtMessageDigests digests;
    // The type of the request selects the tool. The digests are passed in each case, although
    // these two requests need no checksum.
    EXPECT_EQ(LocalUtilityService::run(LocalUtilityBase64Request{QStringLiteral("SGVsbG8=")}, digests).result().text,
        QStringLiteral("Hello"));
    EXPECT_EQ(LocalUtilityService::run(
                  LocalUtilityTimestampRequest{QStringLiteral("1500"), LocalUtilityTimeFormat::milliseconds}, digests)
                  .result()
                  .text,
        stampText(QStringLiteral("1970-01-01T00:00:01.500Z"), QStringLiteral("1.500"), QStringLiteral("1500")));
    // Cancelled before the call. The request is the one that decoded to "Hello" above, so the
    // cancellation alone accounts for the different outcome.
    TaskCancellation cancelled;
    cancelled.cancel();
    EXPECT_TRUE(
        LocalUtilityService::run(LocalUtilityBase64Request{QStringLiteral("SGVsbG8=")}, digests, &cancelled).isCancelled());
}
