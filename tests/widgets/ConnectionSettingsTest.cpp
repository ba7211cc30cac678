/*
 * Builds the connections settings page over a test store and checks what it shows, which service
 * objects its sections use and what its buttons do. A page test makes the store first, then the
 * objects that own the services, and hands these to the page through the nested with...Services
 * calls, so the owners must outlive the page. The calendar row is also tested alone, with its
 * access read through a callback. Visibility and permission changes travel through the event loop,
 * so the tests let events run before they read the result.
 */
#include "widgets/AreaWidgetServices.h"
#include "settings/SettingsTestSupport.h"
#include "platform/AppNotifications.h"
#include "platform/PermissionSettingsHandoff.h"
#include "support/TestEnvironment.h"
#include "dock/model/ProfileTestSupport.h"

#include "widgets/AgentUsageVisibilityView.h"
#include "agents/views/TokenUsageConnection.h"
#include "platform/PermissionFocusSession.h"
#include "dock/model/PermissionMonitor.h"
#include "widgets/CalendarConnection.h"
#include "widgets/ConnectionSettings.h"
#include "dock/services/DockLiveServices.h"
#include "platform/LocationProvider.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "widgets/live/CalendarService.h"
#include "widgets/live/WeatherService.h"
#include "widgets/GitHubConnection.h"
#include "widgets/WebSearchSettings.h"

#include "support/UtilityServicesSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

TEST(ConnectionSettings, RendersItsSourcesAndTexts)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    const UtilityServicesOver utility(store);
    DockAgentServices agents(store);
    DockLiveServices live(store);
    ConnectionSettings page(&store, nullptr,
                            utility.services(withLiveServices(live, withAgentServices(agents))));
    // The width is fixed and the height follows the page's own size hint, so the snapshot holds
    // the whole page. The size check below relies on a device pixel ratio of 1, as grab() works in
    // device pixels.
    page.resize(560, page.widget()->sizeHint().height());
    page.show();
    const QImage image = page.grab().toImage();
    saveSnapshot(image, QStringLiteral("settings-connections.png"));
    EXPECT_EQ(image.size(), QSize(560, page.widget()->sizeHint().height()));
    // More than 20 colours rules out a blank or single-colour picture without pinning exact
    // pixels.
    EXPECT_GT(distinctColours(image), 20);

    const QStringList texts = shownTexts(&page);
    for (const char* text : {
             "Web search", "Search provider", "GitHub activity", "Calendar", "Optional widget connections. Connect only the sources you want to display.",
             "Connect", "Local AI usage", "Agents", "AUTOMATIC", "[↑] Open in notch", "System readings",
             "CPU, memory, battery and storage read directly from your computer.",
             "No account or network access required. System-control buttons open their corresponding Settings panes.",
         })
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;

    // GitHub's fields start empty; the pieces are the store's services.
    EXPECT_TRUE(page.gitHub()->usernameField()->text().isEmpty());
    EXPECT_TRUE(page.gitHub()->tokenField()->text().isEmpty());
    EXPECT_EQ(page.gitHub()->tokenField()->echoMode(), QLineEdit::Password);
    // Pointers are compared: the page must use the very objects it was given, not make its own.
    EXPECT_EQ(page.gitHub()->service(), utility.github());
    EXPECT_EQ(page.tokenUsage()->service(), agents.tokenUsage());
    EXPECT_EQ(page.tokenUsage()->activity(), agents.agentActivity());
    ASSERT_NE(page.calendar(), nullptr);

    // Top to bottom: web search, GitHub, calendar, usage, readings.
    ASSERT_NE(page.webSearch(), nullptr);
    // y() is relative to the parent widget. The usage section sits one level deeper, so its
    // parent's y is compared.
    EXPECT_LT(page.webSearch()->y(), page.gitHub()->y());
    EXPECT_LT(page.gitHub()->y(), page.calendar()->y());
    EXPECT_LT(page.calendar()->y(), page.tokenUsage()->parentWidget()->y());
}

TEST(ConnectionSettings, OpenInNotchOpensTheUsageTabOnlyWhenTheCompanionMayOpen)
{
    struct Case {
        const char* label;
        bool handler;
        bool focusSession;
        bool called;
    };
    // Opening needs both a handler and no permission request in front; each of the last two rows
    // takes away one of these.
    const std::vector<Case> cases{
        {"available", true, false, true},
        {"permission request in front", true, true, false},
        {"no notch", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        StoreHarness harness;
        DockStore& store = harness.make();
        QList<std::pair<NotchActivity, bool>> calls;
        if (c.handler) {
            store.companionOpenHandler = [&](NotchActivity activity, bool transferMusic) {
                calls.append({activity, transferMusic});
                return true;
            };
        }
        DockAgentServices agents(store);
        DockLiveServices live(store);
        ConnectionSettings page(&store, nullptr, withLiveServices(live, withAgentServices(agents, withSessionServices(store))));
        // Optional, so that it exists for just one case yet lives on past the click. While it
        // exists, the request counts as being in front and the handler must not be reached.
        std::optional<PermissionFocusSession> session;
        if (c.focusSession)
            session.emplace(store.permissionHandoff(), harness.notifications);
        ASSERT_NE(page.tokenUsage()->openInNotchButton(), nullptr);
        EXPECT_EQ(page.tokenUsage()->openInNotchButton()->accessibleName(), "Open Agents in notch");
        page.tokenUsage()->openInNotchButton()->click();
        if (c.called)
            EXPECT_EQ(calls, (QList<std::pair<NotchActivity, bool>>{{NotchActivity::usage, false}}));
        else
            EXPECT_TRUE(calls.isEmpty());
    }
}

TEST(ConnectionSettings, UsageSectionHoldsUsageVisibilityWhileOnScreen)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    DockLiveServices live(store);
    // The window's exposure arrives as a window-system event, and the probe
    // tells the store one event-loop turn after it changes.
    const auto settle = [] {
        // Two passes: the first handles the window-system events, the second delivers queued calls
        // posted meanwhile. Without the second, the set could be read one turn too early.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    };
    QStackedWidget window;
    auto* other = new QWidget;
    DockAgentServices agents(store);
    // On the heap because addWidget() makes the stack the parent and owner of both widgets; the
    // page can still be deleted early, as the end of the test does.
    auto* page = new ConnectionSettings(&store, nullptr, withLiveServices(live, withAgentServices(agents)));
    // The first widget added becomes the current one, so the page starts hidden behind it, even
    // once the window shows.
    window.addWidget(other);
    window.addWidget(page);
    settle();
    EXPECT_TRUE(store.usageVisibility().isEmpty());

    window.show();
    settle();
    EXPECT_TRUE(store.usageVisibility().isEmpty()) << "another page is shown";
    window.setCurrentWidget(page);
    settle();
    // Compared with the page's own holder id, so the entry is known to be this page's; later
    // checks just count one holder.
    EXPECT_EQ(store.usageVisibility(), QSet<QUuid>{page->usageVisibility()->holder()});
    window.setCurrentWidget(other);
    settle();
    EXPECT_TRUE(store.usageVisibility().isEmpty());
    window.setCurrentWidget(page);
    settle();
    EXPECT_EQ(store.usageVisibility().size(), 1);
    window.hide();
    settle();
    EXPECT_TRUE(store.usageVisibility().isEmpty());
    window.show();
    settle();
    EXPECT_EQ(store.usageVisibility().size(), 1);
    // Deleted while it is on screen, with no hide() or page switch first, so its destruction must
    // itself give up the holder.
    delete page;
    settle();
    EXPECT_TRUE(store.usageVisibility().isEmpty());
}

TEST(CalendarConnection, ButtonFollowsTheEventAccess)
{
    struct Case {
        AccessState access;
        const char* title;
        int refreshes;
        int connects;
    };
    // Only full access gives "Refresh"; limited access still asks to connect. Both counters are
    // checked after the click, so a press that did both would fail.
    const std::vector<Case> cases{
        {AccessState::notRequested, "Connect", 0, 1},
        {AccessState::denied, "Connect", 0, 1},
        {AccessState::restricted, "Connect", 0, 1},
        {AccessState::limited, "Connect", 0, 1},
        {AccessState::allowed, "Refresh", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.access).toStdString());
        AppNotifications notifications;
        PermissionSettingsHandoff handoff;
        CalendarService service(handoff, notifications);
        AccessState access = c.access;
        CalendarConnection row(&service, [&] { return access; });
        EXPECT_EQ(row.title(), "Calendar");
        EXPECT_EQ(row.button()->text(), c.title);
        row.button()->click();
        EXPECT_EQ(service.refreshCount(), c.refreshes);
        EXPECT_EQ(service.connectCount(), c.connects);
    }

    // The access is read again when the button is pressed.
    AppNotifications notifications;
    PermissionSettingsHandoff handoff;
    CalendarService service(handoff, notifications);
    AccessState access = AccessState::notRequested;
    CalendarConnection row(&service, [&] { return access; });
    EXPECT_EQ(row.button()->text(), "Connect");
    // Changed with no signal to the row. The press must act on the access as it is now, not on the
    // "Connect" label shown before, and must bring the label up to date.
    access = AccessState::allowed;
    row.button()->click();
    EXPECT_EQ(service.refreshCount(), 1);
    EXPECT_EQ(service.connectCount(), 0);
    EXPECT_EQ(row.button()->text(), "Refresh");

    const QImage image = renderAtNaturalSize(&row, 480);
    saveSnapshot(image, QStringLiteral("settings-calendar.png"));
    EXPECT_GT(distinctColours(image), 10);
}

TEST(CalendarConnection, ConnectionPageReadsTheStoresCalendarAccess)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    DockLiveServices live(store);
    ConnectionSettings page(&store, nullptr, withLiveServices(live, withSessionServices(store)));
    EXPECT_EQ(page.calendar()->button()->text(), "Connect");
    // The provider holds the new status, refresh() makes the store read it, and the button may
    // follow later, hence the wait.
    harness.permissions->setCalendar(PermissionProvider::Status::authorized);
    store.permissions()->refresh(false);
    EXPECT_TRUE(waitUntil([&] { return page.calendar()->button()->text() == "Refresh"; }));
    page.calendar()->button()->click();
    EXPECT_EQ(live.calendar()->refreshCount(), 1);
}
