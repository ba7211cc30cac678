// The resting notch's agent chips inside the surface: shown on the usage tab
// while sessions are active, and a pick selects that session for every list
// before it opens the notch.

#include "widgets/AreaWidgetServices.h"
#include "notch/NotchSurface.h"

#include "agents/AgentActivityService.h"
#include "agents/AgentActivityTestReader.h"
#include "agents/views/AgentActivityCompactView.h"
#include "agents/views/AgentActivityList.h"
#include "dock/model/DockStoreTestFixture.h"
#include "dock/model/NotchPreferences.h"
#include "notch/NotchPresentation.h"
#include "platform/SystemAppearance.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "widgets/OverlayPrivacyController.h"
#include "support/StoreRecorder.h"
#include "clipboard/ClipboardManagerService.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

using namespace pierlane;
using pierlane::testsupport::DockStoreFixture;

namespace {

// A fixed clock for the snapshots: a session made with `secondsAgo` 5 has its last event at
// 11:59:55Z, and every snapshot is stamped 12:00:00Z.
const QDateTime chipsNow = QDateTime::fromString(QStringLiteral("2026-12-19T12:00:00Z"), Qt::ISODate);

// The same text goes into `id` and `sessionID`, so a test can name a session by one string. A
// positive `secondsAgo` lies in the past.
AgentActivitySession chipSession(const char* id, AgentActivityStatus status, int secondsAgo)
{
    AgentActivitySession s;
    s.id = QString::fromLatin1(id);
    s.sessionID = QString::fromLatin1(id);
    s.status = status;
    s.lastEventAt = chipsNow.addSecs(-secondsAgo);
    return s;
}

class NotchAgentChipsFixture : public DockStoreFixture {
protected:
    // Builds from the bottom up: the store and reader come first, the agent services take both,
    // and the surface comes last because it takes references to the store, recorder, presentation
    // and preferences.
    void SetUp() override
    {
        reader = std::make_shared<agentActivityTest::ScriptedActivityReader>();
        store = std::make_unique<DockStore>(false, documentPath(), environment());
        DockAgentServices::Environment given;
        // The reader is shared with the services, so the fixture keeps its own handle and can feed
        // new snapshots through it later.
        given.agentActivityReader = reader;
        agents = std::make_unique<DockAgentServices>(*store, given);
        recorder = pierlane::testsupport::storeRecorder(*store);
        preferences = std::make_unique<NotchPreferences>(&defaults);
        presentation.setHeaderHeight(32);
        presentation.setCompactHeaderHeight(28);
        presentation.setContentWidth(432);
        presentation.setContentHeight(196);
        presentation.setIdleWidth(480);
        presentation.setCompactWidth(480);
        presentation.setPlaybackWidth(480);
        // The width of 480 less this cutout of 180 leaves 300, or 150 on each side, which is the
        // width the paint test scans.
        presentation.setCutoutWidth(180);
        presentation.setSize(QSizeF(480, 28));
        // The chips depend on this tab being selected, so the tests start on it and need only
        // publish sessions.
        presentation.setActivity(NotchActivity::usage);
        // The two counters tell the callbacks apart, so a test can prove which way of opening was
        // asked for.
        surface = std::make_unique<NotchSurface>(
            *store, *recorder, clipboard, presentation, *preferences, privacy, [this] { ++expands; }, [this] { ++agentExpands; },
            [] {});
        surface->setServices(withAgentServices(*agents, withSessionServices(*store)));
        surface->setAppearance(&appearance);
        surface->resize(480, 228);
    }
    // Takes things down in reverse: the surface refers to the store and was given the agent
    // services, and those were built on the store, so the store has to go last of the three.
    void TearDown() override
    {
        surface.reset();
        agents.reset();
        store.reset();
    }
    // Every call hands over a complete list of sessions. A test ends a session by leaving it out
    // of the next call, as when "main" is dropped and just "done" remains.
    void publish(std::vector<AgentActivitySession> sessions)
    {
        AgentActivitySnapshot snapshot;
        snapshot.sessions = std::move(sessions);
        snapshot.checkedAt = chipsNow;
        agentActivityTest::publishThrough(*agents->agentActivity(), *reader, std::move(snapshot));
    }

    std::shared_ptr<agentActivityTest::ScriptedActivityReader> reader;
    // Must stay above `privacy`, whose initializer uses it, because members are initialized in the
    // order they are declared.
    MemoryUserDefaults privacyDefaults;
    OverlayPrivacyController privacy{privacyDefaults};
    std::unique_ptr<DockStore> store;
    std::unique_ptr<DockAgentServices> agents;
    // The clipboard tab's history: an inert one (off, nothing saved).
    ClipboardManagerService clipboard;
    std::unique_ptr<RecorderServices> recorder;
    std::unique_ptr<NotchPreferences> preferences;
    NotchPresentation presentation;
    MemorySystemAppearance appearance;
    std::unique_ptr<NotchSurface> surface;
    int expands = 0;
    int agentExpands = 0;
};

// Every message Qt logs about a painter while it is installed.
class PainterMessages {
public:
    // Qt's message handler is a plain function with no room for user data, so the live object is
    // found through a static pointer. That allows one instance at a time: a second one would take
    // over the pointer and clear it when it ends.
    PainterMessages()
    {
        // Set before the handler is installed, so that the first message already finds its
        // collector.
        s_current = this;
        m_previous = qInstallMessageHandler(&PainterMessages::handle);
    }
    ~PainterMessages()
    {
        // The old handler goes back before the pointer is cleared, so messages have somewhere to
        // go in between.
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    const QStringList& messages() const { return m_messages; }

private:
    // Text that mentions QPainter is collected and not passed on. Other messages go to the
    // previous handler, or are dropped if there was none.
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (s_current && message.contains(QLatin1String("QPainter")))
            s_current->m_messages << message;
        else if (s_current && s_current->m_previous)
            s_current->m_previous(type, context, message);
    }

    static inline PainterMessages* s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    QStringList m_messages;
};

} // namespace

TEST_F(NotchAgentChipsFixture, TheRestingChipsPaintWithoutAPainterWarning)
{
    // Starts listening before anything is published or shown, so a warning from the very first
    // paint is caught as well.
    PainterMessages painter;
    publish({chipSession("main", AgentActivityStatus::running, 5),
             chipSession("other", AgentActivityStatus::waiting, 5)});
    surface->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(surface.get()));
    // Makes sure the chips really are the side content. Otherwise the test could pass without
    // painting them at all.
    ASSERT_EQ(surface->sideContentView(), surface->agentsView());
    ASSERT_EQ(surface->agentsView()->chips().size(), 2u);
    ASSERT_FALSE(surface->agentsView()->isHidden());
    // Each poll redraws the chips; a chip and the status are pressed too.
    for (int poll = 0; poll < 3; ++poll) {
        // The age of "main" goes 5, 4, 3 over the rounds, so each poll brings a changed session
        // and not an identical snapshot.
        publish({chipSession("main", AgentActivityStatus::running, 5 - poll),
                 chipSession("other", AgentActivityStatus::waiting, 5)});
        // `repaint` paints at once, and the event pass after it handles whatever the poll left
        // queued.
        surface->repaint();
        QCoreApplication::processEvents();
    }
    // Pressed with no release, so the buttons are still held down while the wait below runs the
    // event loop and paints them in that state.
    QTest::mousePress(surface->agentsView()->chips()[1], Qt::LeftButton);
    QTest::mousePress(surface->agentsView()->statusButton(), Qt::LeftButton);
    QTest::qWait(200);
    surface->repaint();
    EXPECT_TRUE(painter.messages().isEmpty())
        << painter.messages().size() << " messages, the first: " << painter.messages().value(0).toStdString();
    // The chips are on screen: the left of the cutout is lit by the robots.
    const QImage image = surface->grab().toImage();
    // Guards against a surface that gives no warnings because it paints nothing. The scan covers
    // 150 by 28, or 4200 pixels, and more than 40 must be lit.
    int lit = 0;
    for (int y = 0; y < 28; ++y) {
        // A pixel counts as 1 if it is not fully transparent and its grey value is above 60, which
        // leaves out the dark ground.
        for (int x = 0; x < 150; ++x)
            lit += qAlpha(image.pixel(x, y)) > 0 && qGray(image.pixel(x, y)) > 60;
    }
    EXPECT_GT(lit, 40);
}

TEST_F(NotchAgentChipsFixture, ActiveSessionsOnTheUsageTabShowTheChips)
{
    // Nothing has been published yet, so the usage tab alone is not enough to bring up the chips.
    EXPECT_NE(surface->shownSideContent(), NotchSideContentChoice::agents);
    publish({chipSession("main", AgentActivityStatus::running, 5),
             chipSession("done", AgentActivityStatus::finished, 5)});
    EXPECT_EQ(surface->shownSideContent(), NotchSideContentChoice::agents);
    ASSERT_NE(surface->agentsView(), nullptr);
    EXPECT_EQ(surface->sideContentView(), surface->agentsView());
    // Two sessions were published but the finished one gets no chip.
    ASSERT_EQ(surface->agentsView()->chips().size(), 1u);
    EXPECT_TRUE(surface->agentsView()->isContentVisible());
    // With this attribute set, clicks would pass through the chips to whatever lies beneath.
    EXPECT_FALSE(surface->agentsView()->testAttribute(Qt::WA_TransparentForMouseEvents));

    // Another tab, or no active session left: the other resting content.
    presentation.setActivity(NotchActivity::home);
    // "main" is still running here, so the change of tab by itself removes the chips.
    EXPECT_NE(surface->shownSideContent(), NotchSideContentChoice::agents);
    presentation.setActivity(NotchActivity::usage);
    // Back on the usage tab first, so that the missing active session is the one reason left.
    publish({chipSession("done", AgentActivityStatus::finished, 5)});
    EXPECT_NE(surface->shownSideContent(), NotchSideContentChoice::agents);
}

TEST_F(NotchAgentChipsFixture, AChipPickSelectsItsSessionInTheListAndOpensTheAgents)
{
    publish({chipSession("waiting", AgentActivityStatus::waiting, 5),
             chipSession("running", AgentActivityStatus::running, 5)});
    // The list is built on the same service as the surface and has no link to the chips. Whatever
    // it shows after the pick must have come through the service.
    AgentActivityList list(agents->agentActivity(), std::nullopt, false);
    ASSERT_EQ(list.rows().size(), 2u);
    // Before a pick the first row is the selected one, so the test picks the second to make the
    // change visible.
    EXPECT_TRUE(list.rows()[0]->isSelectedRow());

    ASSERT_EQ(surface->agentsView()->chips().size(), 2u);
    AgentActivityCompactChip* chip = surface->agentsView()->chips()[1];
    ASSERT_EQ(chip->session().id, QStringLiteral("running"));
    chip->click();
    EXPECT_EQ(agents->agentActivity()->selectedSessionID(), std::optional<QString>(QStringLiteral("running")));
    // The pick uses the agents callback once and leaves the plain one alone, so the notch is not
    // asked to open twice.
    EXPECT_EQ(agentExpands, 1);
    EXPECT_EQ(expands, 0);
    EXPECT_FALSE(list.rows()[0]->isSelectedRow());
    EXPECT_TRUE(list.rows()[1]->isSelectedRow());
    // Checked before the dereference below. The composer must follow the pick along with the
    // highlighted row.
    ASSERT_TRUE(list.composerSession());
    EXPECT_EQ(list.composerSession()->id, QStringLiteral("running"));
}

TEST_F(NotchAgentChipsFixture, OpenOrOpeningTheChipsAreNotOnScreen)
{
    publish({chipSession("main", AgentActivityStatus::running, 5)});
    ASSERT_TRUE(surface->agentsView()->isContentVisible());
    // Visible content is enough to hide the chips while the notch is not yet expanded.
    presentation.setContentVisible(true);
    EXPECT_FALSE(surface->agentsView()->isContentVisible());
    // Once hidden, the chips must also let the mouse through, or they would take clicks meant for
    // the open content.
    EXPECT_TRUE(surface->agentsView()->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Cleared before expanding, so that each of the two states is shown to hide the chips without
    // the other.
    presentation.setContentVisible(false);
    presentation.setExpanded(true);
    EXPECT_FALSE(surface->agentsView()->isContentVisible());
    presentation.setExpanded(false);
    // With both states off again the chips return, with no new snapshot published.
    EXPECT_TRUE(surface->agentsView()->isContentVisible());
}
