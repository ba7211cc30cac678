/*
 * Drives the feedback model through editing, diagnostics review, copying and composing, with its
 * collaborators replaced by controllable ones. Asking for a review calls the generator, which
 * stores the completion callback until a test answers it, so the moments before, during and after
 * a request can each be checked. Composing goes through the real delivery code, whose result
 * arrives later, so those tests wait until the model is no longer busy. Results show up in the
 * model's status sentence, its flags and the in-memory pasteboard.
 */
#include "foundation/TaskCancellation.h"
#include "platform/memory/MemoryPasteboard.h"
#include "support/FeedbackModel.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

using namespace pierlane;
using pierlane::testsupport::ScopedEnvironment;
using pierlane::testsupport::waitUntil;

namespace {

// A report generator the test answers by hand.
struct ManualGenerator {
    int requests = 0;
    // Callbacks and tokens are appended together, so one index refers to the same request in both
    // lists.
    std::vector<FeedbackDiagnostics::Done> pending;
    std::vector<std::shared_ptr<TaskCancellation>> tokens;

    FeedbackModel::Generator function()
    {
        // The lambda captures this, so the generator must outlive the model that holds the
        // function. The token is shared with the model, which lets a test see a cancellation even
        // after the model is gone.
        return [this](FeedbackDiagnostics::Done done) {
            ++requests;
            pending.push_back(std::move(done));
            tokens.push_back(std::make_shared<TaskCancellation>());
            return tokens.back();
        };
    }
    // The callback stays in the list after the call, so a test can answer one request twice or
    // long after it was abandoned. A wrong index throws instead of reading out of bounds.
    void answer(std::size_t index, FeedbackReportOutcome outcome) { pending.at(index)(std::move(outcome)); }
};

const FeedbackDiagnosticReport sampleReport{QStringLiteral("PierLane diagnostic attachment\n"), 0};

class FeedbackModelTest : public ::testing::Test {
protected:
    FeedbackModelTest()
    {
        FeedbackDelivery::Options delivery;
        delivery.temporaryFolder = m_temp.path();
        // No mail program here: compose reports that no mail program is available.
        delivery.mailProgram = QStringLiteral("/nonexistent/xdg-email");
        model = std::make_unique<FeedbackModel>(generator.function(), delivery, &pasteboard);
    }
    // The spaces around the address are deliberate: the draft is expected to carry it trimmed.
    void writeValidMessage()
    {
        model->setRecipient(QStringLiteral(" name@example.org "));
        model->setMessage(QStringLiteral("It works."));
    }
    // Turns the attachment on, prepares a report and approves it.
    void approveAReport()
    {
        // The order matters, since approval has no effect without a report, and a report is
        // requested only while the attachment is on. This also assumes no report is held yet,
        // because reviewing again would show the old one and add no new request to answer.
        model->setIncludeDiagnostics(true);
        model->reviewDiagnostics();
        generator.answer(generator.pending.size() - 1, FeedbackReportOutcome::of(sampleReport));
        model->approveReport();
    }

    // Members are destroyed in reverse order, so the model goes first, while the pasteboard it
    // points to, the generator and the folder still exist. Keep the model last.
    QTemporaryDir m_temp;
    ManualGenerator generator;
    MemoryPasteboard pasteboard;
    std::unique_ptr<FeedbackModel> model;
};

TEST_F(FeedbackModelTest, MessagesAreKeptToTwelveThousandCharacters)
{
    model->setMessage(QString(12001, QLatin1Char('m')));
    EXPECT_EQ(model->message(), QString(12000, QLatin1Char('m')));
    model->setMessage(QString(12000, QLatin1Char('n')));
    EXPECT_EQ(model->message().size(), 12000);
    // Characters as the user sees them: 12,001 emoji are cut to 12,000.
    QString emoji;
    // Each emoji takes two UTF-16 units, so a cut by QString size would keep only 6,000 of them.
    for (int i = 0; i < 12001; ++i)
        emoji += QStringLiteral("\U0001F600");
    model->setMessage(emoji);
    EXPECT_EQ(feedbackCharacterCount(model->message()), 12000);
}

// Walks one model through the whole attachment cycle; the trailing notes name the state reached.
// Later steps depend on earlier ones, so the order of the calls is part of the test.
TEST_F(FeedbackModelTest, TheAttachmentMovesThroughItsStates)
{
    writeValidMessage();
    EXPECT_TRUE(model->canCompose()); // Off

    model->setIncludeDiagnostics(true); // Requested
    EXPECT_FALSE(model->attachmentReady());
    EXPECT_FALSE(model->canCompose());

    model->reviewDiagnostics(); // Preparing
    model->reviewDiagnostics(); // seen busy: no second request
    EXPECT_EQ(generator.requests, 1);
    EXPECT_TRUE(model->busy());
    EXPECT_FALSE(model->canCompose());

    generator.answer(0, FeedbackReportOutcome::of(sampleReport)); // Shown
    EXPECT_FALSE(model->busy());
    EXPECT_TRUE(model->showingReview());
    EXPECT_EQ(model->report(), sampleReport);
    EXPECT_FALSE(model->reportReviewed());

    // Closing the review is not approval, but the report is kept. That is why the next review
    // opens at once and the request count stays at 1.
    model->setShowingReview(false); // Unapproved
    EXPECT_FALSE(model->attachmentReady());
    model->reviewDiagnostics(); // Shown again, the same report, no request
    EXPECT_TRUE(model->showingReview());
    EXPECT_FALSE(model->busy());
    EXPECT_EQ(generator.requests, 1);

    model->approveReport(); // Approved
    EXPECT_TRUE(model->reportReviewed());
    EXPECT_FALSE(model->showingReview());
    EXPECT_TRUE(model->canCompose());
    EXPECT_EQ(model->draft().diagnostic, sampleReport);
    EXPECT_EQ(model->draft().recipient, QStringLiteral("name@example.org"));

    // Switching off discards both the report and its approval, so switching on again cannot revive
    // an earlier consent.
    model->setIncludeDiagnostics(false); // Off
    EXPECT_FALSE(model->report());
    EXPECT_FALSE(model->reportReviewed());
    EXPECT_FALSE(model->draft().diagnostic);
    model->setIncludeDiagnostics(true);
    EXPECT_FALSE(model->attachmentReady()); // a fresh review is needed
}

TEST_F(FeedbackModelTest, ReportFailuresEndInOneSentenceAndStayRequested)
{
    struct Case {
        const char* name;
        FeedbackReportOutcome outcome;
    };
    // The last case is a successful answer that the model itself refuses: 24,577 one-byte
    // characters are one byte over its limit.
    const std::vector<Case> cases{
        {"timed out", FeedbackReportOutcome::failed(FeedbackDiagnosticError::timedOut)},
        {"cancelled", FeedbackReportOutcome::cancellation()},
        {"over-size", FeedbackReportOutcome::of({QString(24577, QLatin1Char('x')), 0})},
    };
    // Set once, outside the loop, because a failure must leave the attachment switched on for the
    // next attempt.
    model->setIncludeDiagnostics(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model->reviewDiagnostics();
        // A failed attempt keeps no report, so each pass makes a new request, and the newest one
        // is the one to answer.
        generator.answer(generator.pending.size() - 1, c.outcome);
        EXPECT_EQ(model->status(),
                  QStringLiteral("Diagnostics could not be prepared. Try again or leave the attachment off."));
        EXPECT_FALSE(model->busy());
        EXPECT_FALSE(model->report());
        EXPECT_TRUE(model->includeDiagnostics());
        EXPECT_FALSE(model->showingReview());
    }
    // A report of exactly 24,576 bytes is fine.
    model->reviewDiagnostics();
    generator.answer(generator.pending.size() - 1, FeedbackReportOutcome::of({QString(24576, QLatin1Char('x')), 0}));
    EXPECT_TRUE(model->report());
}

TEST_F(FeedbackModelTest, TurningTheAttachmentOffDropsALateReportSilently)
{
    model->setIncludeDiagnostics(true);
    model->reviewDiagnostics();
    model->setIncludeDiagnostics(false);
    EXPECT_FALSE(model->busy());
    EXPECT_TRUE(generator.tokens.at(0)->isCancelled());
    // Switched on again so that the late answers cannot be dropped merely because the attachment
    // is off. They must be recognised as belonging to the cancelled request.
    model->setIncludeDiagnostics(true);
    generator.answer(0, FeedbackReportOutcome::failed(FeedbackDiagnosticError::timedOut));
    generator.answer(0, FeedbackReportOutcome::of(sampleReport));
    EXPECT_FALSE(model->report());
    EXPECT_FALSE(model->status());
    EXPECT_FALSE(model->showingReview());
}

// Tries approval first with the attachment off, then with it on but no report prepared. Both calls
// must leave the approval unset.
TEST_F(FeedbackModelTest, ApprovalNeedsAReportAndTheAttachmentOn)
{
    model->approveReport();
    EXPECT_FALSE(model->reportReviewed());
    model->setIncludeDiagnostics(true);
    model->approveReport();
    EXPECT_FALSE(model->reportReviewed());
}

TEST_F(FeedbackModelTest, BlankMessagesNeitherComposeNorCopy)
{
    model->setRecipient(QStringLiteral("name@example.org"));
    model->setMessage(QStringLiteral(" \n\t\n "));
    EXPECT_FALSE(model->hasMessage());
    EXPECT_FALSE(model->canCompose());
    // With a valid recipient in place, the blank message alone makes both calls do nothing, and
    // they leave no status sentence behind.
    model->copyMessage();
    model->compose();
    EXPECT_FALSE(model->status());
    EXPECT_TRUE(pasteboard.items().isEmpty());
}

TEST_F(FeedbackModelTest, CopyPutsOnlyTheBodyOnThePasteboard)
{
    writeValidMessage();
    approveAReport();
    model->copyMessage();
    EXPECT_EQ(model->status(),
              QStringLiteral("Message copied. Export diagnostics separately if you want to attach them."));
    ASSERT_EQ(pasteboard.items().size(), 1);
    const QString copied = QString::fromUtf8(pasteboard.items().first().value(QStringLiteral("text/plain")));
    EXPECT_EQ(copied, model->draft().body());
    EXPECT_TRUE(copied.endsWith(QStringLiteral("Reviewed diagnostic attachment: Yes.")));
    // The body says a report is attached, yet the report's text must not travel with the copy; the
    // status sentence tells the user to export it separately.
    EXPECT_FALSE(copied.contains(sampleReport.text));

    // The earlier success sentence must be replaced, so a failed copy cannot look like a good one.
    pasteboard.setWritable(false);
    model->copyMessage();
    EXPECT_EQ(model->status(), QStringLiteral("The message could not be copied. Try exporting it."));
}

TEST_F(FeedbackModelTest, ComposeReportsTheDeliverysSentence)
{
    writeValidMessage();
    model->compose();
    ASSERT_TRUE(waitUntil([&] { return !model->busy(); }));
    EXPECT_EQ(model->status(), QStringLiteral("Your mail program is unavailable. Copy your message or export it below."));
}

TEST_F(FeedbackModelTest, AnAttachmentThatCannotBeWrittenMeansMailCouldNotOpen)
{
    FeedbackDelivery::Options delivery;
    // This subfolder is never created, so the report has nowhere to be written. An approved report
    // is needed to reach that step.
    delivery.temporaryFolder = m_temp.filePath(QStringLiteral("missing"));
    model = std::make_unique<FeedbackModel>(generator.function(), delivery, &pasteboard);
    writeValidMessage();
    approveAReport();
    model->compose();
    // The model is busy as soon as compose returns, which blocks a second compose until the result
    // is in. After the failure the draft is still complete, so composing is possible again.
    EXPECT_TRUE(model->busy());
    EXPECT_FALSE(model->canCompose());
    ASSERT_TRUE(waitUntil([&] { return !model->busy(); }));
    EXPECT_EQ(model->status(), QStringLiteral("Your mail program could not open. Copy or export your feedback instead."));
    EXPECT_TRUE(model->canCompose());
}

TEST_F(FeedbackModelTest, DestroyingTheModelCancelsItsWork)
{
    model->setIncludeDiagnostics(true);
    model->reviewDiagnostics();
    // Destroyed with a request outstanding. The generator still holds its share of the token and
    // the callback, so both can be used below, and the callback must not touch the deleted model.
    model.reset();
    EXPECT_TRUE(generator.tokens.at(0)->isCancelled());
    generator.answer(0, FeedbackReportOutcome::of(sampleReport)); // the late answer finds nobody
}

} // namespace
