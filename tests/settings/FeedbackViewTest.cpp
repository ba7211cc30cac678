#include "foundation/TaskCancellation.h"
#include "platform/SystemAppearance.h"
#include "platform/memory/MemoryPasteboard.h"
#include "support/RecordingFeedbackSavePanel.h"
#include "support/TestEnvironment.h"
#include "support/views/FeedbackView.h"
#include "widgets/SettingsPageRegistry.h"
#include "widgets/kit/ActivitySpinner.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

using namespace pierlane;
using pierlane::testsupport::waitUntil;

namespace {

class FeedbackViewTest : public ::testing::Test {
protected:
    void make(bool preview = false)
    {
        FeedbackDelivery::Options delivery;
        delivery.temporaryFolder = m_temp.path();
        // No program exists at this path, so composing always ends in the "mail program is
        // unavailable" outcome, whatever the machine has installed.
        delivery.mailProgram = QStringLiteral("/nonexistent/xdg-email");
        delivery.savePanel = &panel;
        view = std::make_unique<FeedbackView>(
            [this](FeedbackDiagnostics::Done done) {
                // Keeps the callback instead of answering it. A test can look at the page while
                // the report is still being gathered, then finish it with pending.at(0)(outcome).
                pending.push_back(std::move(done));
                return std::make_shared<TaskCancellation>();
            },
            delivery, &pasteboard, appearance, preview);
        view->resize(640, 800);
        // Qt's isVisible() is false for every child of a window that was never shown, so the
        // visibility checks depend on this call.
        view->show();
    }
    void type(const QString& recipient, const QString& message)
    {
        // Key clicks insert into what is already there. Without the clear, the table's second case
        // would read "   nobody@" instead of "nobody@".
        view->recipientField()->clear();
        QTest::keyClicks(view->recipientField(), recipient);
        view->messageEditor()->setPlainText(message);
    }
    struct Buttons {
        bool compose, copy, exportIt;
        friend bool operator==(const Buttons&, const Buttons&) = default;
    };
    Buttons buttons() const
    {
        return {view->composeButton()->isEnabled(), view->copyButton()->isEnabled(),
                view->exportButton()->isEnabled()};
    }

    QTemporaryDir m_temp;
    MemorySystemAppearance appearance;
    MemoryPasteboard pasteboard;
    testsupport::RecordingFeedbackSavePanel panel;
    std::vector<FeedbackDiagnostics::Done> pending;
    // Declared last so that it is destroyed first, while the panel, pasteboard and appearance it
    // was handed still exist.
    std::unique_ptr<FeedbackView> view;
};

TEST_F(FeedbackViewTest, TheSettingsWindowFindsTheFeedbackPage)
{
    SettingsPageRegistry pages;
    FeedbackLogBuffer log;
    FeedbackDiagnostics diagnostics(log);
    FeedbackView::registerPage(pages, diagnostics, &pasteboard);
    EXPECT_TRUE(pages.contains(SettingsPage::feedback));
}

TEST_F(FeedbackViewTest, RecipientCheckAndButtonsFollowTheMessage)
{
    make();
    EXPECT_EQ(view->counter()->text(), QStringLiteral("0 / 12000"));
    EXPECT_FALSE(view->recipientError()->isVisible()); // empty: no error line
    EXPECT_EQ(buttons(), (Buttons{false, false, false}));
    EXPECT_FALSE(view->reviewRow()->isVisible());
    EXPECT_FALSE(view->statusLine()->isVisible());

    struct Case {
        const char* name;
        QString recipient;
        QString message;
        bool errorLine;
        Buttons enabled;
    };
    // The recipient gates compose alone: "nobody@" with "Hi" gives {false, true, true}. The
    // message gates all three: a good address with only spaces and newlines gives {false, false,
    // false}, and its counter still reads 4, as blank characters count.
    const std::vector<Case> cases{
        {"blank recipient", QStringLiteral("   "), QStringLiteral("Hi"), true, {false, true, true}},
        {"rejected recipient", QStringLiteral("nobody@"), QStringLiteral("Hi"), true, {false, true, true}},
        {"option-like recipient", QStringLiteral("-x@example.org"), QStringLiteral("Hi"), true, {false, true, true}},
        {"blank message", QStringLiteral("name@example.org"), QStringLiteral(" \n \n"), false, {false, false, false}},
        {"ready", QStringLiteral("name@example.org"), QStringLiteral("Hi"), false, {true, true, true}},
    };
    // One view serves every case, so the run also shows that the error line goes away again once a
    // valid address follows a rejected one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        type(c.recipient, c.message);
        EXPECT_EQ(view->recipientError()->isVisible(), c.errorLine);
        EXPECT_EQ(buttons(), c.enabled);
        EXPECT_EQ(view->counter()->text(), QString::number(c.message.size()) + QStringLiteral(" / 12000"));
    }
}

TEST_F(FeedbackViewTest, TheCounterCountsWhatTheUserSeesAndTheEditorStopsAtTwelveThousand)
{
    make();
    // The thumb and its skin tone are two code points and four UTF-16 units but one character on
    // screen. With the space, "o" and "k" that makes 4, where QString::size() would give 7.
    view->messageEditor()->setPlainText(QStringLiteral("\U0001F44D\U0001F3FD ok"));
    EXPECT_EQ(view->counter()->text(), QStringLiteral("4 / 12000"));
    view->messageEditor()->setPlainText(QString(12005, QLatin1Char('x')));
    // For plain letters size() and the visible count agree, so 12005 in and 12000 out means the
    // last five were dropped.
    EXPECT_EQ(view->messageEditor()->toPlainText().size(), 12000);
    EXPECT_EQ(view->counter()->text(), QStringLiteral("12000 / 12000"));
}

TEST_F(FeedbackViewTest, TheAttachmentIsReviewedInTheSheetBeforeItCanTravel)
{
    make();
    type(QStringLiteral("name@example.org"), QStringLiteral("Hi"));
    view->diagnosticsBox()->click();
    EXPECT_TRUE(view->reviewRow()->isVisible());
    EXPECT_EQ(view->reviewLabel()->text(), QStringLiteral("Review required"));
    // An unapproved attachment holds back the two ways that would carry it. Copy stays live
    // because it takes the message text only.
    EXPECT_EQ(buttons(), (Buttons{false, true, false}));

    view->reviewButton()->click();
    EXPECT_TRUE(view->spinner()->isVisible());
    EXPECT_FALSE(view->reviewButton()->isEnabled());
    EXPECT_FALSE(view->diagnosticsBox()->isEnabled());
    // While the report is being gathered copy is off as well, unlike in the state just before.
    EXPECT_EQ(buttons(), (Buttons{false, false, false}));
    ASSERT_EQ(pending.size(), 1u);

    // The accented letter is one QChar but two bytes in UTF-8, so a size line built from the
    // character count would come out one short.
    const QString text = QStringLiteral("PierLane diagnostic attachment\n-1.0s launch begin\n\u00e9\n");
    pending.at(0)(FeedbackReportOutcome::of({text, 1}));
    EXPECT_FALSE(view->spinner()->isVisible());
    ASSERT_TRUE(view->review());
    EXPECT_EQ(view->review()->size(), QSize(560, 460));
    EXPECT_EQ(view->review()->sizeLine()->text(), QStringLiteral("1 app events \u00b7 %1 bytes").arg(text.toUtf8().size()));
    EXPECT_EQ(view->review()->reportText()->toPlainText(), text);
    EXPECT_TRUE(view->review()->reportText()->isReadOnly());

    // Export from the sheet leaves the report unapproved.
    view->review()->exportButton()->click();
    EXPECT_EQ(panel.names, QStringList{QStringLiteral("PierLane-diagnostics.txt")});
    panel.answer(std::nullopt);
    EXPECT_EQ(view->reviewLabel()->text(), QStringLiteral("Review required"));

    // Close, then review again: the same report at once.
    view->review()->closeButton()->click();
    EXPECT_FALSE(view->review());
    view->reviewButton()->click();
    ASSERT_TRUE(view->review());
    // Still one request: the second review showed the report already held and did not gather a new
    // one.
    EXPECT_EQ(pending.size(), 1u);

    view->review()->useButton()->click();
    EXPECT_FALSE(view->review());
    EXPECT_EQ(view->reviewLabel()->text(), QStringLiteral("Reviewed and ready"));
    EXPECT_EQ(buttons(), (Buttons{true, true, true}));

    view->exportButton()->click();
    EXPECT_EQ(panel.names.last(), QStringLiteral("PierLane-feedback.txt"));
    EXPECT_EQ(panel.titles.last(), QStringLiteral("Export feedback"));

    // Clearing the box drops the report and its approval.
    panel.answer(std::nullopt);
    view->diagnosticsBox()->click();
    EXPECT_FALSE(view->reviewRow()->isVisible());
    // Ticking the box again starts from nothing. Had the approval survived, the label would read
    // "Reviewed and ready" for a report nobody has seen.
    view->diagnosticsBox()->click();
    EXPECT_EQ(view->reviewLabel()->text(), QStringLiteral("Review required"));
}

TEST_F(FeedbackViewTest, DismissingTheSheetDoesNotApprove)
{
    make();
    view->diagnosticsBox()->click();
    view->reviewButton()->click();
    pending.at(0)(FeedbackReportOutcome::of({QStringLiteral("x\n"), 0}));
    ASSERT_TRUE(view->review());
    // QDialog also calls reject() for the Escape key, so this covers leaving the sheet without
    // pressing any of its buttons.
    view->review()->reject();
    EXPECT_FALSE(view->model().showingReview());
    EXPECT_FALSE(view->model().reportReviewed());
    EXPECT_EQ(view->reviewLabel()->text(), QStringLiteral("Review required"));
}

TEST_F(FeedbackViewTest, TheStatusLineShowsTheOutcome)
{
    make();
    type(QStringLiteral("name@example.org"), QStringLiteral("Hi"));
    view->copyButton()->click();
    EXPECT_TRUE(view->statusLine()->isVisible());
    EXPECT_EQ(view->statusLine()->text(),
              QStringLiteral("Message copied. Export diagnostics separately if you want to attach them."));
    EXPECT_TRUE(view->statusLine()->wordWrap());
    view->composeButton()->click();
    // The compose outcome arrives later than the click. Read too early, the line could still hold
    // the text from the copy above.
    ASSERT_TRUE(waitUntil([&] { return !view->model().busy(); }));
    EXPECT_EQ(view->statusLine()->text(), QStringLiteral("Your mail program is unavailable. Copy your message or export it below."));
}

TEST_F(FeedbackViewTest, APreviewPageIsInert)
{
    make(true);
    EXPECT_FALSE(view->recipientField()->isEnabled());
    EXPECT_FALSE(view->diagnosticsBox()->isEnabled());
    EXPECT_TRUE(view->recipientField()->isVisible());
}

} // namespace
