/*
 * Covers the feedback message as plain data: which recipient addresses are accepted, how the mail
 * body and the exported text are put together, and how text length is measured. The exported text
 * wraps the same body in header lines and adds the diagnostic report when there is one, so the
 * tests compare it against body() instead of spelling the body out twice. The character helpers
 * count what a reader sees as one character, not code points or UTF-16 units.
 */
#include "support/FeedbackDraft.h"

#include <gtest/gtest.h>

#include <vector>

using namespace pierlane;

namespace {

// Spaces and tabs around the address are tolerated, but a line break is refused even at the very
// end, so trimming must not swallow it before the check. The domain needs at least one dot, and
// its labels may not be empty or begin or end with a hyphen.
TEST(FeedbackDraftTest, RecipientRule)
{
    struct Case {
        QString text;
        bool valid;
    };
    // These sit exactly on the limits: 64 bytes before the @ and 63 for one domain label. The
    // cases accept both and refuse each with one more character.
    const QString local64(64, QLatin1Char('a'));
    const QString label63(63, QLatin1Char('b'));
    const std::vector<Case> cases{
        {QStringLiteral("name@example-domain.org"), true},
        {QStringLiteral("  name@example.org\t"), true},
        {QStringLiteral("name@example.org\n"), false},
        {QStringLiteral("na\rme@example.org"), false},
        {QStringLiteral("name@localhost"), false},
        {QStringLiteral("name@-example.org"), false},
        {QStringLiteral("name@example-.org"), false},
        {QStringLiteral("na..me@example.org"), false},
        {QStringLiteral(".name@example.org"), false},
        {QStringLiteral("name.@example.org"), false},
        {QStringLiteral("@example.org"), false},
        {QStringLiteral("a@b@example.org"), false},
        {QStringLiteral("name@example..org"), false},
        {QStringLiteral("name@ex_ample.org"), false},
        {QStringLiteral("n\u00e4me@example.org"), false},
        {QStringLiteral("\"quoted\"@example.org"), false},
        {QStringLiteral("o'brien+tag/x=y?{}|~^`#$%&*!@example.org"), true},
        {local64 + QStringLiteral("@example.org"), true},
        {local64 + QStringLiteral("a@example.org"), false},
        {QStringLiteral("name@") + label63 + QStringLiteral(".org"), true},
        {QStringLiteral("name@") + label63 + QStringLiteral("b.org"), false},
        {QStringLiteral("   "), false},
        {QString(), false},
        // 255 bytes in all: over the 254-byte limit although each part fits.
        {local64 + QStringLiteral("@") + label63 + QLatin1Char('.') + label63 + QLatin1Char('.') +
             QString(62, QLatin1Char('c')),
         false},
        // A mail program's command line would read these as an option.
        {QStringLiteral("-name@example.org"), false},
        {QStringLiteral("--attach@example.org"), false},
        {QStringLiteral("na-me@example.org"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(FeedbackDraft::validRecipient(c.text), c.valid);
    }
}

TEST(FeedbackDraftTest, BodyAndExportText)
{
    // Blank space around the message is there to be trimmed: the body starts directly with "Hello"
    // and has exactly one empty line before the permission lines.
    FeedbackDraft draft{QStringLiteral("name@example.org"), QStringLiteral("\n  Hello there. \n\n"), false,
                        std::nullopt};
    EXPECT_EQ(draft.body(), QStringLiteral("Hello there.\n\n"
                                           "Allow my feedback on the PierLane website: No.\n"
                                           "This permission applies to the feedback message, not diagnostic logs.\n"
                                           "Reviewed diagnostic attachment: No."));
    // Without a report the export ends with the body, and not even the diagnostics heading
    // appears.
    EXPECT_EQ(draft.exportText(), QStringLiteral("To: name@example.org\nSubject: PierLane feedback\n\n") + draft.body());
    EXPECT_FALSE(draft.exportText().contains(QStringLiteral("--- Reviewed diagnostics ---")));

    draft.allowWebsiteUse = true;
    // The same draft is changed in place, so the texts must be built from the current fields on
    // each call.
    draft.diagnostic = FeedbackDiagnosticReport{QStringLiteral("PierLane diagnostic attachment\nX\n"), 0};
    // The body only says that a report is attached. The report's text appears in the export alone,
    // copied unchanged with its final newline.
    EXPECT_TRUE(draft.body().endsWith(QStringLiteral("website: Yes.\n"
                                                     "This permission applies to the feedback message, not "
                                                     "diagnostic logs.\nReviewed diagnostic attachment: Yes.")));
    EXPECT_EQ(draft.exportText(), QStringLiteral("To: name@example.org\nSubject: PierLane feedback\n\n") +
                                      draft.body() +
                                      QStringLiteral("\n\n--- Reviewed diagnostics ---\n"
                                                     "PierLane diagnostic attachment\nX\n"));
}

TEST(FeedbackDraftTest, CharactersAreCountedAsTheUserSeesThem)
{
    // A family emoji of seven code points and a letter with a combining mark.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466");
    // Three visible characters made of 14 UTF-16 units: 11 for the family, 2 for the accented e
    // and 1 for x.
    const QString text = family + QStringLiteral("e\u0301x");
    EXPECT_EQ(feedbackCharacterCount(text), 3);
    // A prefix of 2 therefore spans 13 units. Cutting by units or code points would split the
    // family or drop the accent.
    EXPECT_EQ(feedbackCharacterPrefix(text, 2), family + QStringLiteral("e\u0301"));
    EXPECT_EQ(feedbackCharacterCount(QString()), 0);
}

} // namespace
