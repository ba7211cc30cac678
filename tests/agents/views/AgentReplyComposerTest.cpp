/*
 * Drives the reply composer through its child widgets, on an AgentReplyService backed by an
 * in-memory connector. A typical test builds a ComposerRig, then a composer on the rig's service,
 * and uses a ComposerFace to type, click and read back what is shown. A message goes from the
 * field through the service to the connector and waits there until the test calls answer(); the
 * outcome comes back as a status line and a kept or emptied draft. Composers on one rig share its
 * service, so the rig is declared first and outlives them.
 */
#include "agents/AgentReplyService.h"
#include "agents/AgentReplyTestTransport.h"
#include "agents/views/AgentReplyComposer.h"
#include "widgets/kit/LineLimitedLabel.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <optional>
#include <vector>

using namespace pierlane;
using namespace pierlane::test;

namespace {

// The composer as the user sees it.
struct ComposerFace {
    explicit ComposerFace(AgentReplyComposer& composer)
        : composer(composer)
    {
    }

    // Looks for a descendant by object name and type. A missing part, or one of another type, is
    // recorded as a failure and returned as null, and the test carries on.
    template <typename T> T* part(const char* name) const
    {
        T* found = composer.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // isVisibleTo() tells whether the part would be visible if the composer were shown, so a test
    // can check visibility without calling show(). A part inside a hidden container counts as not
    // shown.
    bool shows(const char* name) const
    {
        QWidget* widget = part<QWidget>(name);
        return widget && widget->isVisibleTo(&composer);
    }
    QLineEdit* field() const { return part<QLineEdit>("agent-reply-field"); }
    QPushButton* button() const { return part<QPushButton>("agent-reply-send"); }
    QString title() const { return part<QLabel>("agent-reply-title")->text(); }
    QString continueIn() const { return part<QLabel>("agent-reply-continue")->text(); }
    // nullopt means that the row is hidden. A row shown with no text would give an empty string
    // instead and fail the comparisons with nullopt.
    std::optional<QString> status() const
    {
        if (!shows("agent-reply-status"))
            return std::nullopt;
        return part<QLabel>("agent-reply-status")->text();
    }
    // Replaces the draft by editing, as a user would, because setText() emits no textEdited
    // signal. An empty text leaves the field cleared.
    void type(const QString& text) const
    {
        field()->selectAll();
        field()->del();
        field()->insert(text);
    }
    void pressReturn() const { QTest::keyClick(field(), Qt::Key_Return); }

    // Held by reference, so a face must not be used once its composer is destroyed.
    AgentReplyComposer& composer;
};

// Holds both ends of a send, so a test can use the service and answer for the host. The connector
// comes first because members are initialised in declaration order and the service is built from
// it.
struct ComposerRig {
    explicit ComposerRig(bool connected = true)
        : connector(std::make_shared<MemoryReplyConnector>())
        , replies(connector, false)
    {
        connector->setConnected(connected);
    }

    std::shared_ptr<MemoryReplyConnector> connector;
    AgentReplyService replies;
};

// The expected wording is spelled out here and not taken from AgentReplyComposer::message(), so a
// changed text fails the tests. A refused delivery leads to rejectedLine and a failed one to
// unconfirmedLine.
const QString acceptedLine = QStringLiteral("Session accepted the message.");
const QString unconfirmedLine = QStringLiteral("Delivery could not be confirmed. Check the session before retrying.");
const QString rejectedLine = QStringLiteral("Session did not accept this message.");
const QString enterShorterLine = QStringLiteral("Enter a message of 16 KB or less.");

} // namespace

// The title is the project name, or "Agent" without one, then a dot and the first six characters
// of an id. A sub-agent's own id wins over its session id: "agent-42abcdef" gives "agent-", not
// "0a1b2c". With no id the title ends after the name.
TEST(AgentReplyComposer, StartsWithAnEmptyDraftNoStatusAndATitleNamingTheSession)
{
    AgentActivitySession noProject = hostThread("thread-1", "9f8e7d6c5b4a");
    noProject.projectName.reset();
    AgentActivitySession subAgent = hostThread("thread-2", "0a1b2c3d4e5f");
    subAgent.agentID = QStringLiteral("agent-42abcdef");
    AgentActivitySession bare = logSession("claude:/p/x.jsonl", TokenUsageProvider::claude);
    bare.sessionID.reset();

    struct Case {
        AgentActivitySession session;
        const char* title;
    };
    const std::vector<Case> cases{
        {hostThread("thread-0", "0a1b2c3d4e5f"), "Message pierlane \u00b7 0a1b2c"},
        {noProject, "Message Agent \u00b7 9f8e7d"},
        {subAgent, "Message pierlane \u00b7 agent-"},
        {bare, "Message notes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ComposerRig setup;
        AgentReplyComposer composer(c.session, setup.replies);
        ComposerFace face(composer);
        // The middle dot takes two bytes in UTF-8, which fromLatin1() would turn into two wrong
        // characters.
        EXPECT_EQ(face.title(), QString::fromUtf8(c.title));
        EXPECT_EQ(face.part<LineLimitedLabel>("agent-reply-title")->maximumLines(), 1);
        EXPECT_EQ(face.field()->text(), QString());
        EXPECT_EQ(face.field()->placeholderText(), QStringLiteral("Message selected agent"));
        EXPECT_EQ(face.field()->accessibleName(), QStringLiteral("Message selected agent"));
        EXPECT_EQ(face.status(), std::nullopt);
    }
}

// In these rows the input appears just for a connected host thread that is not catching up.
// Otherwise the user is told where to continue: in the app the session names, so "Zed" wins over
// Codex, or else in the provider's own app. The setup button needs both a host thread and a
// factory, so the log sessions get none although a factory is passed.
TEST(AgentReplyComposer, SaysWhyASessionCannotTakeRepliesAndWhereToContinue)
{
    AgentActivitySession caughtUpThread = hostThread("thread-3", "s-3");
    caughtUpThread.catchingUp = true;
    struct Case {
        const char* label;
        AgentActivitySession session;
        bool connected;
        bool withHostSetup;
        bool field;
        const char* continueIn; // only when the field is not offered
        bool hostSetup;
    };
    const std::vector<Case> cases{
        {"host thread, connected", hostThread("thread-1", "s-1"), true, true, true, nullptr, false},
        {"host thread, no connection", hostThread("thread-1", "s-1"), false, true, false, "Continue in T3 Code.",
         true},
        {"host thread, no connection, no setup to offer", hostThread("thread-1", "s-1"), false, false, false,
         "Continue in T3 Code.", false},
        {"host thread catching up", caughtUpThread, true, true, false, "Continue in T3 Code.", true},
        {"log session naming its app", logSession("codex:/a.jsonl", TokenUsageProvider::codex, QStringLiteral("Zed")),
         true, true, false, "Continue in Zed.", false},
        {"claude log session", logSession("claude:/a.jsonl", TokenUsageProvider::claude), true, true, false,
         "Continue in Claude Code.", false},
        {"codex log session", logSession("codex:/b.jsonl", TokenUsageProvider::codex), true, true, false,
         "Continue in Codex.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ComposerRig setup(c.connected);
        AgentReplyComposer::HostSetupFactory factory;
        // Without this assignment the factory stays empty, which stands for having no setup to
        // offer.
        if (c.withHostSetup)
            factory = [](AgentReplyConnector*, QWidget* parent) { return new QLabel(QStringLiteral("setup"), parent); };
        AgentReplyComposer composer(c.session, setup.replies, factory);
        ComposerFace face(composer);
        EXPECT_EQ(composer.available(), c.field);
        EXPECT_EQ(face.shows("agent-reply-input"), c.field);
        EXPECT_EQ(face.shows("agent-reply-unavailable"), !c.field);
        EXPECT_EQ(face.shows("agent-reply-continue"), !c.field);
        // The row that offers the field has a null continueIn, so it is read only in this branch.
        if (!c.field) {
            EXPECT_EQ(face.part<QLabel>("agent-reply-unavailable")->text(),
                      QStringLiteral("Input unavailable \u00b7 no authorized connection to this agent."));
            EXPECT_EQ(face.continueIn(), QString::fromLatin1(c.continueIn));
        }
        EXPECT_EQ(face.shows("agent-reply-host-setup"), c.hostSetup);
        if (c.hostSetup) {
            EXPECT_EQ(face.part<QToolButton>("agent-reply-host-setup")->text(),
                      QStringLiteral("Connect T3 for replies"));
        }
    }
}

// The setup is built on a click, not along with the composer, and choosing another session closes
// it. The second click therefore calls the factory again, and madeFor grows from 0 to 1 to 2. A
// setup reused from the first session would leave it at 1.
TEST(AgentReplyComposer, OpensAFreshHostSetupOverTheServicesConnector)
{
    ComposerRig setup(false);
    std::vector<AgentReplyConnector*> madeFor;
    AgentReplyComposer composer(hostThread("thread-1", "s-1"), setup.replies,
                                [&](AgentReplyConnector* t3, QWidget* parent) {
                                    madeFor.push_back(t3);
                                    return new QLabel(QStringLiteral("setup"), parent);
                                });
    ComposerFace face(composer);
    EXPECT_FALSE(face.shows("agent-reply-host-setup-content"));
    EXPECT_TRUE(madeFor.empty());
    face.part<QToolButton>("agent-reply-host-setup")->click();
    ASSERT_EQ(madeFor.size(), 1u);
    EXPECT_EQ(madeFor[0], setup.connector.get());
    EXPECT_TRUE(face.shows("agent-reply-host-setup-content"));

    composer.setSession(hostThread("thread-2", "s-2"));
    EXPECT_FALSE(face.shows("agent-reply-host-setup-content"));
    face.part<QToolButton>("agent-reply-host-setup")->click();
    EXPECT_EQ(madeFor.size(), 2u);
}

// The limit counts UTF-8 bytes of the untrimmed draft, not characters: 8,192 two-byte characters
// make exactly 16,384 bytes and pass, and one more "a" makes 16,385 and fails. "ok" with 16,383
// spaces is also 16,385 bytes, so spaces count towards the size although a draft of nothing but
// blanks cannot be sent.
TEST(AgentReplyComposer, EnablesSendOnlyForADraftWithTextWithinSixteenKilobytes)
{
    struct Case {
        const char* label;
        QString draft;
        bool enabled;
        bool warning;
    };
    const std::vector<Case> cases{
        {"empty", QString(), false, false},
        {"spaces and line breaks", QStringLiteral("  \t  "), false, false},
        {"a word", QStringLiteral("continue"), true, false},
        {"exactly 16,384 bytes", QString(16384, QLatin1Char('a')), true, false},
        {"16,385 bytes", QString(16385, QLatin1Char('a')), false, true},
        {"16,384 bytes of two-byte characters", QString(8192, QChar(0x00e9)), true, false},
        {"one byte more", QString(8192, QChar(0x00e9)) + QLatin1Char('a'), false, true},
        {"over by trailing spaces alone", QStringLiteral("ok") + QString(16383, QLatin1Char(' ')), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ComposerRig setup;
        AgentReplyComposer composer(hostThread("thread-1", "s-1"), setup.replies);
        ComposerFace face(composer);
        face.type(c.draft);
        // The draft must come back uncut and untrimmed. If the field shortened long input, the
        // oversize rows would no longer test the limit.
        EXPECT_EQ(composer.draft(), c.draft);
        EXPECT_EQ(face.button()->isEnabled(), c.enabled);
        EXPECT_EQ(face.button()->text(), QStringLiteral("Send"));
        EXPECT_EQ(face.shows("agent-reply-size-warning"), c.warning);
        if (c.warning) {
            EXPECT_EQ(face.part<QLabel>("agent-reply-size-warning")->text(),
                      QStringLiteral("Shorten this message to 16 KB or less."));
        }
    }
}

// Return still works while the button is disabled, so the user learns why nothing was sent. The
// same line covers blank and oversize drafts, nothing reaches the connector, and the draft stays
// to be corrected.
TEST(AgentReplyComposer, ReturnWithADraftTheServiceRefusesSaysWhy)
{
    struct Case {
        const char* label;
        QString draft;
    };
    const std::vector<Case> cases{
        {"empty", QString()},
        {"blank", QStringLiteral("   ")},
        {"too long", QString(16385, QLatin1Char('x'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ComposerRig setup;
        AgentReplyComposer composer(hostThread("thread-1", "s-1"), setup.replies);
        ComposerFace face(composer);
        face.type(c.draft);
        face.pressReturn();
        EXPECT_EQ(face.status(), enterShorterLine);
        EXPECT_TRUE(setup.connector->sends.empty());
        EXPECT_EQ(composer.draft(), c.draft);
    }
}

// Runs three deliveries through both ways of sending, six sends in all, each on a fresh rig so
// that no draft or status carries over. The leading spaces show that the text is sent, and kept
// after a failure, exactly as typed.
TEST(AgentReplyComposer, ShowsTheOutcomeOfASendAndEmptiesOnlyAnAcceptedDraft)
{
    struct Case {
        AgentReplyDelivery delivery;
        QString status;
        QString draftAfter;
    };
    const std::vector<Case> cases{
        {AgentReplyDelivery::accepted, acceptedLine, QString()},
        {AgentReplyDelivery::refused, rejectedLine, QStringLiteral("  Run the tests")},
        {AgentReplyDelivery::failed, unconfirmedLine, QStringLiteral("  Run the tests")},
    };
    for (bool byButton : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.status.toStdString() + (byButton ? " (button)" : " (Return)"));
            ComposerRig setup;
            AgentReplyComposer composer(hostThread("thread-1", "s-1"), setup.replies);
            ComposerFace face(composer);
            face.type(QStringLiteral("  Run the tests"));
            if (byButton)
                face.button()->click();
            else
                face.pressReturn();
            // The message has reached the connector but has no answer yet, so the checks that
            // follow see the state in between: the draft is still there and no outcome is claimed.
            ASSERT_EQ(setup.connector->sends.size(), 1u);
            EXPECT_EQ(setup.connector->sends[0].text, QStringLiteral("  Run the tests"));
            EXPECT_EQ(face.button()->text(), QStringLiteral("Sending\u2026"));
            EXPECT_FALSE(face.button()->isEnabled());
            EXPECT_EQ(composer.draft(), QStringLiteral("  Run the tests"));
            EXPECT_EQ(face.status(), std::nullopt);

            // Nothing runs the event loop after this call, so the outcome has to reach the
            // composer during the call itself.
            setup.connector->answer(c.delivery);
            EXPECT_EQ(face.status(), c.status);
            EXPECT_EQ(composer.draft(), c.draftAfter);
            EXPECT_EQ(face.button()->text(), QStringLiteral("Send"));
        }
    }
}

// Acceptance must not empty a draft that has changed since it was sent. The message sent was
// "first" and the field holds "first and second" when the answer comes, so clearing it would lose
// words that never went out.
TEST(AgentReplyComposer, TextTypedDuringASendSurvivesItsAcceptance)
{
    ComposerRig setup;
    AgentReplyComposer composer(hostThread("thread-1", "s-1"), setup.replies);
    ComposerFace face(composer);
    face.type(QStringLiteral("first"));
    face.button()->click();
    face.field()->end(false);
    face.field()->insert(QStringLiteral(" and second"));
    setup.connector->answer(AgentReplyDelivery::accepted);
    EXPECT_EQ(composer.draft(), QStringLiteral("first and second"));
    EXPECT_EQ(face.status(), acceptedLine);
    EXPECT_TRUE(face.button()->isEnabled());
}

// The shared service carries one reply at a time. The draft in b is valid, so its button can be
// disabled only because of a's reply; its label stays "Send" because that reply is not its own.
TEST(AgentReplyComposer, OneReplyInFlightDisablesEveryComposersButton)
{
    ComposerRig setup;
    AgentReplyComposer a(hostThread("thread-a", "s-a"), setup.replies);
    AgentReplyComposer b(hostThread("thread-b", "s-b"), setup.replies);
    ComposerFace faceA(a);
    ComposerFace faceB(b);
    faceA.type(QStringLiteral("to a"));
    faceB.type(QStringLiteral("to b"));
    faceA.button()->click();

    EXPECT_EQ(faceA.button()->text(), QStringLiteral("Sending\u2026"));
    EXPECT_FALSE(faceA.button()->isEnabled());
    EXPECT_EQ(faceB.button()->text(), QStringLiteral("Send"));
    EXPECT_FALSE(faceB.button()->isEnabled());
    // Return in b starts nothing while a's reply is in flight.
    faceB.pressReturn();
    EXPECT_EQ(setup.connector->sends.size(), 1u);
    EXPECT_EQ(faceB.status(), std::nullopt);

    // The answer frees the service, and b has to notice by itself: its button comes back although
    // neither its text nor its session changed.
    setup.connector->answer(AgentReplyDelivery::accepted);
    EXPECT_TRUE(faceB.button()->isEnabled());
    EXPECT_EQ(faceB.status(), std::nullopt);
    EXPECT_EQ(faceA.status(), acceptedLine);
}

// Leaving a session while its reply is on its way must not lose what happened
// to it: the host may already have the reply, and a user who cannot tell
// sends it twice.
TEST(AgentReplyComposer, ASendUnderWayOutlivesLeavingItsSessionAndShowsOnReturn)
{
    struct Case {
        const char* label;
        AgentReplyDelivery delivery;
        QString status;
        QString draftOnReturn;
    };
    const QString typed = QStringLiteral("Ship it");
    const std::vector<Case> cases{
        {"accepted", AgentReplyDelivery::accepted, acceptedLine, QString()},
        {"refused", AgentReplyDelivery::refused, rejectedLine, typed},
        {"unconfirmed", AgentReplyDelivery::failed, unconfirmedLine, typed},
    };
    // The composer is turned to another session, hidden or destroyed. With three outcomes for
    // each, that makes nine runs.
    enum class Leave { selectAnother, hide, close };
    for (Leave leave : {Leave::selectAnother, Leave::hide, Leave::close}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.label) + (leave == Leave::selectAnother ? ", another selected"
                                                 : leave == Leave::hide        ? ", hidden"
                                                                               : ", composer gone"));
            ComposerRig setup;
            const AgentActivitySession a = hostThread("thread-a", "s-a");
            const AgentActivitySession b = hostThread("thread-b", "s-b");
            // On the heap so that the close run can destroy it during the send and build another
            // later. The two composers share only the session and the service, so the draft and
            // the outcome must be kept outside the widget.
            auto composer = std::make_unique<AgentReplyComposer>(a, setup.replies);
            composer->show();
            ComposerFace(*composer).type(typed);
            ComposerFace(*composer).button()->click();
            ASSERT_EQ(setup.connector->pending(), 1);

            if (leave == Leave::selectAnother) {
                composer->setSession(b);
                ComposerFace face(*composer);
                EXPECT_EQ(composer->draft(), QString());
                EXPECT_EQ(face.status(), std::nullopt);
                EXPECT_EQ(face.button()->text(), QStringLiteral("Send"));
                // Disabled on two counts: the draft of b is empty, and a's reply still occupies
                // the service.
                EXPECT_FALSE(face.button()->isEnabled());
            } else if (leave == Leave::hide) {
                composer->hide();
            } else {
                composer.reset();
            }
            // Nothing was called off: the send is still waiting for the host.
            EXPECT_EQ(setup.connector->pending(), 1);
            // The service still names a as the destination, which is how the answer can be
            // credited to a and not to the session on show.
            EXPECT_EQ(setup.replies.sending(), AgentReplyDestination::of(a));

            setup.connector->answer(c.delivery);
            if (leave == Leave::selectAnother) {
                // Not shown on the other session's composer.
                EXPECT_EQ(ComposerFace(*composer).status(), std::nullopt);
                composer->setSession(a);
            } else if (leave == Leave::hide) {
                composer->show();
            } else {
                composer = std::make_unique<AgentReplyComposer>(a, setup.replies);
            }
            // Made anew because after the close run the composer is a different object.
            ComposerFace face(*composer);
            EXPECT_EQ(face.status(), c.status);
            EXPECT_EQ(composer->draft(), c.draftOnReturn);
            EXPECT_EQ(face.button()->text(), QStringLiteral("Send"));
        }
    }
}

// Covers the time before the answer: going to b and back must bring back a's sending label and
// draft. The reply is never answered, so the rig is also torn down with a send pending.
TEST(AgentReplyComposer, ReturningToASessionStillSendingShowsItSending)
{
    ComposerRig setup;
    const AgentActivitySession a = hostThread("thread-a", "s-a");
    AgentReplyComposer composer(a, setup.replies);
    ComposerFace face(composer);
    face.type(QStringLiteral("hello"));
    face.button()->click();
    composer.setSession(hostThread("thread-b", "s-b"));
    composer.setSession(a);
    EXPECT_EQ(face.button()->text(), QStringLiteral("Sending\u2026"));
    EXPECT_EQ(composer.draft(), QStringLiteral("hello"));
    EXPECT_EQ(face.status(), std::nullopt);
}

// One field serves both sessions, so setSession() has to put the old draft away before it shows
// the new one. The second visit to b checks that loading a's draft did not overwrite "for b".
TEST(AgentReplyComposer, KeepsEachSessionsDraftAcrossSelections)
{
    ComposerRig setup;
    const AgentActivitySession a = hostThread("thread-a", "s-a");
    const AgentActivitySession b = hostThread("thread-b", "s-b");
    AgentReplyComposer composer(a, setup.replies);
    ComposerFace face(composer);
    face.type(QStringLiteral("for a"));
    composer.setSession(b);
    EXPECT_EQ(composer.draft(), QString());
    face.type(QStringLiteral("for b"));
    composer.setSession(a);
    EXPECT_EQ(composer.draft(), QStringLiteral("for a"));
    composer.setSession(b);
    EXPECT_EQ(composer.draft(), QStringLiteral("for b"));
}

// Availability has two sources: the connector's state, which must reach the composer with no
// further call, and the session's own fields, which arrive through setSession() in an updated copy
// of the same session.
TEST(AgentReplyComposer, FollowsAvailabilityAsTheConnectionAndTheSessionChange)
{
    ComposerRig setup(false);
    AgentActivitySession session = hostThread("thread-1", "s-1");
    AgentReplyComposer composer(session, setup.replies);
    ComposerFace face(composer);
    EXPECT_FALSE(face.shows("agent-reply-input"));

    setup.connector->setConnected(true);
    EXPECT_TRUE(face.shows("agent-reply-input"));
    EXPECT_FALSE(face.shows("agent-reply-unavailable"));

    session.catchingUp = true;
    composer.setSession(session);
    EXPECT_FALSE(face.shows("agent-reply-input"));
    EXPECT_TRUE(face.shows("agent-reply-unavailable"));

    // Both changes arrive in one call and both must show. The id "s-1" is shorter than six
    // characters, so the title has it whole.
    session.catchingUp = false;
    session.projectName = QStringLiteral("renamed");
    composer.setSession(session);
    EXPECT_TRUE(face.shows("agent-reply-input"));
    EXPECT_EQ(face.title(), QStringLiteral("Message renamed \u00b7 s-1"));
}

// No composer is needed to call message(). The texts for unavailable and busy are checked nowhere
// else in these tests.
TEST(AgentReplyComposer, GivesEachResultItsStatusLine)
{
    using R = AgentReplyService::Result;
    struct Case {
        R result;
        const char* message;
    };
    const std::vector<Case> cases{
        {R::accepted, "Session accepted the message."},
        {R::unavailable, "Connection unavailable. Message was not sent."},
        {R::rejected, "Session did not accept this message."},
        {R::unconfirmed, "Delivery could not be confirmed. Check the session before retrying."},
        {R::busy, "Another message is being sent."},
        {R::invalid, "Enter a message of 16 KB or less."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AgentReplyComposer::message(c.result), QString::fromLatin1(c.message));
}

TEST(AgentReplyComposer, ASessionLosingItsConnectionBeforeSendShowsUnavailable)
{
    ComposerRig setup;
    const AgentActivitySession session = hostThread("thread-1", "s-1");
    AgentReplyComposer composer(session, setup.replies);
    ComposerFace face(composer);
    face.type(QStringLiteral("hello"));
    // Another view sends first and the connection fails meanwhile.
    setup.replies.send(QStringLiteral("elsewhere"), hostThread("thread-2", "s-2"));
    // The connection drops while another view's reply holds the service, so the composer has to
    // follow the connection although the failed send was not its own. Its draft must survive until
    // the connection is back.
    setup.connector->setConnected(false);
    setup.connector->answer(AgentReplyDelivery::failed);
    EXPECT_FALSE(face.shows("agent-reply-input"));
    EXPECT_EQ(face.continueIn(), QStringLiteral("Continue in T3 Code."));
    setup.connector->setConnected(true);
    EXPECT_EQ(composer.draft(), QStringLiteral("hello"));
}

// The quiet lines take the colour of the surface around the composer: white text gives white at
// alpha 153 of 255, which is 60 per cent, and black gives black at the same alpha.
TEST(AgentReplyComposer, QuietLinesTakeTheSurfacesTextColourAndTheWarningIsOrange)
{
    ComposerRig setup(false);
    QWidget surface;
    QPalette dark = surface.palette();
    dark.setColor(QPalette::WindowText, QColor(255, 255, 255));
    surface.setPalette(dark);
    auto* composer = new AgentReplyComposer(hostThread("thread-1", "s-1"), setup.replies);
    // This hands ownership to surface. As surface is declared after setup, it is destroyed first
    // and takes the composer with it while the service still exists.
    composer->setParent(&surface);
    ComposerFace face(*composer);
    for (const char* line : {"agent-reply-unavailable", "agent-reply-continue", "agent-reply-status"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(face.part<QLabel>(line)->palette().color(QPalette::WindowText), QColor(255, 255, 255, 153));
    }

    // The composer is already in place here, so a colour worked out just once, on joining the
    // surface, would still be white.
    dark.setColor(QPalette::WindowText, QColor(0, 0, 0));
    surface.setPalette(dark);
    EXPECT_EQ(face.part<QLabel>("agent-reply-continue")->palette().color(QPalette::WindowText), QColor(0, 0, 0, 153));
    // Compares the channels loosely and not with an exact colour: strong red, less green and still
    // less blue make an orange.
    const QColor warning = face.part<QLabel>("agent-reply-size-warning")->palette().color(QPalette::WindowText);
    EXPECT_GT(warning.red(), 200);
    EXPECT_GT(warning.green(), 100);
    EXPECT_LT(warning.green(), warning.red());
    EXPECT_LT(warning.blue(), warning.green());
}

// A title that wrapped would be taller at a width of 80 than at 4000. The font's own line height
// then rules out two lines at both widths.
TEST(AgentReplyComposer, ALongTitleStaysOnOneLine)
{
    ComposerRig setup;
    AgentActivitySession session = hostThread("thread-1", "s-1");
    session.projectName = QStringLiteral("a project with a very long name that cannot fit beside anything at all");
    AgentReplyComposer composer(session, setup.replies);
    auto* title = ComposerFace(composer).part<LineLimitedLabel>("agent-reply-title");
    EXPECT_EQ(title->heightForWidth(80), title->heightForWidth(4000));
    EXPECT_EQ(title->heightForWidth(80), QFontMetrics(title->font()).height());
    // The whole name stays readable by screen readers.
    EXPECT_EQ(title->text(), QStringLiteral("Message ") + *session.projectName + QStringLiteral(" \u00b7 s-1"));
}
