#include "dock/visibility/WindowAccess.h"
#include "platform/PermissionFocusSession.h"
#include "platform/PermissionSettingsHandoff.h"
#include "platform/AppNotifications.h"
#include "platform/memory/MemoryPermissionProvider.h"
#include "platform/memory/MemoryWorkspace.h"

#include <gtest/gtest.h>

#include <vector>

using namespace pierlane;

TEST(WindowAccess, RequestOpensTheAccessibilityPaneInsideAFocusSession)
{
    auto provider = std::make_shared<MemoryPermissionProvider>();
    MemoryWorkspace workspace;
    AppNotifications notifications;
    PermissionSettingsHandoff handoff;
    handoff.install(provider, &workspace, &notifications);

    struct Case {
        const char* name;
        bool paneOpens;
    };
    const std::vector<Case> cases = {{"the pane opens", true}, {"no pane opens", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        provider->setSettingsOpen(c.paneOpens);
        const qsizetype panesBefore = provider->openedPanes().size();
        int openDuringRequest = -1;
        QObject listener;
        QObject::connect(&notifications, &AppNotifications::posted, &listener,
                         [&](const QString& name) {
                             if (name == NotificationName::permissionFocusBegan && openDuringRequest < 0)
                                 openDuringRequest = handoff.openPermissionRequests();
                         });

        EXPECT_EQ(WindowAccess::request(handoff, notifications), c.paneOpens);

        ASSERT_EQ(provider->openedPanes().size(), panesBefore + 1);
        EXPECT_EQ(provider->openedPanes().last(),
                  QUrl(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility")));
        EXPECT_EQ(openDuringRequest, 1); // the session was open around the request
        EXPECT_EQ(handoff.openPermissionRequests(), 0);
        EXPECT_EQ(handoff.isActive(), c.paneOpens);
        handoff.setPhase(PermissionSettingsHandoff::Phase::idle);
    }
}
