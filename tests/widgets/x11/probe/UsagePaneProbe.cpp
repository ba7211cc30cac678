// Shows the Connections settings page, with its local AI usage pane, as a
// window of its own on the display in DISPLAY (run with QT_QPA_PLATFORM=xcb)
// over a store whose services run. Prints "MAPPED <native window id>" once
// the window is exposed, then "TOKENS 1" or "TOKENS 0" each time the
// token-usage service starts or stops, and stays until it is terminated.
//
//   pierlane_usage_pane_probe [--home-logs]
//
// With --home-logs token usage and agent activity read the agents' logs
// under HOME, as the application does; without it nothing is found. Whether
// other windows cover the page is asked of the display, as the application
// asks it.

#include "dock/model/ProfileTestSupport.h"

#include "agents/CombinedAgentActivityReader.h"
#include "agents/TokenUsageDiscovery.h"
#include "agents/TokenUsageService.h"
#include "platform/linux/SqliteReadOnlyDatabases.h"
#include "platform/linux/X11WindowOcclusion.h"
#include "widgets/AreaWidgetServices.h"
#include "widgets/ConnectionSettings.h"
#include "dock/services/DockLiveServices.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QTextStream>
#include <QTimer>
#include <QWindow>

using namespace pierlane;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    X11WindowOcclusion occlusion;
    testsupport::StoreHarness harness;
    DockAgentServices::Environment given;
    given.windowOcclusion = &occlusion;
    if (app.arguments().contains(QStringLiteral("--home-logs"))) {
        given.tokenUsageDiscovery = TokenUsageService::homeDiscovery();
        given.agentActivityReader =
            CombinedAgentActivityReader::forHome(QDir::homePath(), TokenUsageDiscovery::processEnvironment(),
                                                 std::make_shared<SqliteReadOnlyDatabases>());
    }
    DockStore& store = harness.make();
    DockAgentServices agents(store, given);
    DockLiveServices live(store);
    store.startServices(false);

    ConnectionSettings page(&store, nullptr, withLiveServices(live, withAgentServices(agents)));
    page.setWindowTitle(QStringLiteral("PierLane Settings"));
    page.resize(560, 480);
    page.show();

    const QDeadlineTimer deadline(15000);
    const auto exposed = [&] { return page.windowHandle() && page.windowHandle()->isExposed(); };
    QEventLoop waiting;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &waiting, [&] {
        if (exposed() || deadline.hasExpired())
            waiting.quit();
    });
    poll.start(20);
    waiting.exec();
    poll.stop();
    QTextStream out(stdout);
    if (!exposed()) {
        out << "NOT MAPPED" << Qt::endl;
        return 1;
    }
    out << "MAPPED " << page.winId() << Qt::endl;
    // The service may have started before the window id was printed.
    const auto tell = [&] { out << "TOKENS " << (agents.tokenUsage()->isActive() ? 1 : 0) << Qt::endl; };
    QObject::connect(agents.tokenUsage(), &TokenUsageService::isActiveChanged, &app, tell);
    tell();
    return app.exec();
}
