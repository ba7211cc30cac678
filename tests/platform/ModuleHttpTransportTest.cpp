/*
 * Starts HTTP exchanges that cannot succeed, with the network module and without it, and checks
 * that callers see the same course either way: start() returns an exchange, and the failure
 * reaches the outcome handler later, from the event loop. Only the error text and isLoaded() tell
 * the two cases apart. Aborting must silence the handler, and the network path monitor gives no
 * watch when its module is missing.
 */
#include "platform/ModuleHttpTransport.h"
#include "platform/ModuleNetworkPathMonitor.h"

#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

QString networkModuleFolder()
{
    return QFileInfo(testsupport::buildPath("pierlane_network")).absolutePath();
}

} // namespace

// Port 1 on the loopback address has no listener here: a transport that
// really connects is refused, one without the module never tries.
TEST(ModuleHttpTransport, LoadsTheModuleOnTheFirstExchangeAndFailsPlainlyWithoutIt)
{
    QTemporaryDir empty;
    struct Case {
        const char* name;
        QString folder;
        bool loaded;
        bool unavailableText;
    };
    const Case cases[] = {
        {"module built", networkModuleFolder(), true, false},
        {"no module", empty.path(), false, true},
    };
    for (const Case& c : cases) {
        ModuleHttpTransport transport({c.folder});
        EXPECT_FALSE(transport.isLoaded()) << c.name;
        std::optional<HttpOutcome> outcome;
        bool heardHead = false;
        HttpRequest request;
        request.url = QUrl(QStringLiteral("http://127.0.0.1:1/"));
        // The exchange is held until the end of the round, and the handlers write to locals
        // declared before it, so these outlive it.
        const std::unique_ptr<HttpExchange> exchange = transport.start(
            request, HttpHandlers{[&](const HttpHead&) { heardHead = true; }, {},
                                  [&](const HttpOutcome& o) { outcome = o; }});
        ASSERT_TRUE(exchange) << c.name;
        EXPECT_FALSE(outcome) << c.name << ": never from inside start()";
        QElapsedTimer clock;
        clock.start();
        // Turns the event loop until the outcome arrives, for ten seconds at most, so a lost
        // outcome fails the ASSERT below instead of hanging the test.
        while (!outcome && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(outcome) << c.name;
        EXPECT_FALSE(heardHead) << c.name;
        EXPECT_EQ(outcome->failure, HttpFailure::transport) << c.name;
        // Compares two truths: the text must be there without the module and must be absent with
        // it, where the connection's own error is reported.
        EXPECT_EQ(outcome->errorString == QStringLiteral("Network access is not available."), c.unavailableText)
            << c.name << ": " << outcome->errorString.toStdString();
        EXPECT_EQ(transport.isLoaded(), c.loaded) << c.name;
    }
}

TEST(ModuleHttpTransport, AnAbortedExchangeWithoutTheModuleHearsNothing)
{
    QTemporaryDir empty;
    ModuleHttpTransport transport({empty.path()});
    bool heard = false;
    HttpRequest request;
    request.url = QUrl(QStringLiteral("http://127.0.0.1:1/"));
    const std::unique_ptr<HttpExchange> exchange =
        transport.start(request, HttpHandlers{{}, {}, [&](const HttpOutcome&) { heard = true; }});
    // The abort comes before the event loop has turned, so the failure is still to be delivered.
    // The turns that follow give it the chance to arrive, and it must not.
    exchange->abort();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(heard);
}

TEST(ModuleNetworkPathMonitor, WithoutTheModuleThereIsNoWatch)
{
    QTemporaryDir empty;
    ModuleNetworkPathMonitor monitor({empty.path()});
    EXPECT_EQ(monitor.watch([] {}), nullptr);
    EXPECT_FALSE(monitor.isLoaded());
}
