// The permission report of the real executable on real X servers (Xvfb, bare
// or with openbox, started by the test).
#include "app/PermissionReportRun.h"
#include "platform/linux/LinuxPermissionProvider.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

// Runs the permission report once per case, each time on a new X server with or without a window
// manager, and checks that its JSON tells the two apart. Server and home live for one loop pass,
// so the second case inherits neither.
TEST(PermissionDiagnosticsX11, ReportsTheDisplayAndItsWindowManager)
{
    struct Case {
        const char* name;
        XServer::WindowManager manager;
        bool accessibility;
    };
    const std::vector<Case> cases{
        {"with openbox", XServer::WindowManager::openbox, true},
        {"bare display", XServer::WindowManager::none, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XServer server(c.manager);
        ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
        ASSERT_EQ(server.windowManagerRunning(), c.manager == XServer::WindowManager::openbox);
        if (c.accessibility) {
            // The manager announces itself before it lists its clients.
            LinuxPermissionProvider::Endpoints endpoints;
            endpoints.display = server.display();
            // Each poll builds a new provider in the test's own process, for up to 15 s; without
            // this wait the report could run before openbox is ready and read false.
            ASSERT_TRUE(waitUntil([&] { return LinuxPermissionProvider(endpoints).windowAccess(); }, 15000));
        }
        PermissionReportHome home;
        ASSERT_TRUE(home.isValid());
        QProcessEnvironment environment = home.environment();
        environment.insert(QStringLiteral("DISPLAY"), server.display());

        const PermissionReportRun run = home.run({}, environment);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out.count('\n'), 1);
        const QJsonObject report = run.object();
        // The fallback is the opposite of the expected value, so a missing or non-boolean key
        // fails in both cases: with openbox it yields false where true is wanted.
        EXPECT_EQ(report.value(QStringLiteral("accessibility")).toBool(!c.accessibility), c.accessibility);
        EXPECT_TRUE(report.value(QStringLiteral("screenRecordingPreflight")).toBool(false));
        // Xvfb with one screen shows one monitor.
        EXPECT_EQ(report.value(QStringLiteral("displayCount")).toInt(-1), 1);
    }
}
