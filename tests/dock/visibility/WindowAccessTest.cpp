/*
 * Runs one window access request for each of two sets of installed settings programs and looks at
 * the handoff from outside. A listener on the notifications samples the number of open permission
 * requests while the request is still running. Once the request has returned, the same count has
 * to be back at zero and the handoff inactive.
 */
#include "dock/visibility/WindowAccess.h"
#include "platform/PermissionFocusSession.h"
#include "platform/PermissionSettingsHandoff.h"
#include "platform/AppNotifications.h"
#include "platform/memory/MemoryPermissionProvider.h"
#include "platform/memory/MemorySettingsPrograms.h"
#include "platform/memory/MemoryWorkspace.h"

#include <QSet>

#include <gtest/gtest.h>

#include <vector>

using namespace pierlane;

TEST(WindowAccess, RequestOpensNothingButBracketsItsFocusSession)
{
    // Window access has no settings program on this desktop: whatever is
    // installed, the request opens nothing and answers so, with the focus
    // session open around it all the same.
    auto provider = std::make_shared<MemoryPermissionProvider>();
    MemoryWorkspace workspace;
    AppNotifications notifications;
    PermissionSettingsHandoff handoff;
    handoff.install(&workspace, &notifications);

    struct Case {
        const char* name;
        QSet<QString> installed;
    };
    const std::vector<Case> cases = {
        {"no programs", {}},
        {"every sound panel", {QStringLiteral("pavucontrol.desktop"), QStringLiteral("gnome-sound-panel.desktop")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySettingsPrograms programs(c.installed, QStringLiteral("/data/Calendars"));
        handoff.installPrograms(programs.programs());
        // -1 stands for "no notice seen yet", which keeps a missing notice apart from a count of
        // zero.
        int openDuringRequest = -1;
        // Declared after the counter that the lambda writes to, so it is destroyed first at the
        // end of each case and takes the connection with it.
        QObject listener;
        QObject::connect(&notifications, &AppNotifications::posted, &listener,
                         [&](const QString& name) {
                             // Only the first such notice is sampled, because the value is no
                             // longer negative afterwards.
                             if (name == NotificationName::permissionFocusBegan && openDuringRequest < 0)
                                 openDuringRequest = handoff.openPermissionRequests();
                         });

        EXPECT_FALSE(WindowAccess::request(handoff, notifications));

        EXPECT_TRUE(programs.opened().empty());
        EXPECT_EQ(openDuringRequest, 1); // the session was open around the request
        EXPECT_EQ(handoff.openPermissionRequests(), 0);
        EXPECT_FALSE(handoff.isActive());
    }
}
