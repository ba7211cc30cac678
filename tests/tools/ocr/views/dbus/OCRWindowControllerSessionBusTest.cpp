// A running capture cancelled by the login session as logind announces it:
// logind as python-dbusmock plays it, on a dbus-daemon of the test's own
// that stands in for both buses (the machine's own are never asked), with
// one active session of its own.

#include "tools/ocr/views/OCRWindowController.h"

#include "tools/ocr/OCRModelFixture.h"

#include "platform/linux/LogindSessionState.h"
#include "support/MockedLogind.h"
#include "support/TestEnvironment.h"

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// Each case builds its own mocked logind, session watcher, model fixture and controller, starts a
// capture through the action the controller hands to its content, then triggers one logind event
// and waits for the model to stop capturing. The same id is registered with the mock and given to
// LogindSessionState, so both mean one session.
const QString sessionId = QStringLiteral("c7");

TEST(OCRWindowControllerSessionBus, ALogindLockOrSleepCancelsTheWindowsCaptureAndKeepsTheWindowHidden)
{
    struct Case {
        const char* name;
        std::function<bool(const testsupport::MockedLogind&, const QString& sessionPath)> happen;
    };
    const QList<Case> cases = {
        {"logind locks the session",
         [](const testsupport::MockedLogind& logind, const QString& path) {
             // An error reply has another message type, so a refused Lock call fails the case
             // before the wait on the model.
             return logind.call(path, LogindSessionState::sessionInterface, QStringLiteral("Lock")).type()
                 == QDBusMessage::ReplyMessage;
         }},
        {"logind announces a sleep",
         [](const testsupport::MockedLogind& logind, const QString&) { return logind.prepareForSleep(true); }},
    };
    // The displays' power level is not part of this test: no X display.
    testsupport::ScopedEnvironment noDisplay("DISPLAY", std::nullopt);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew in each pass: a lock left from the first case would break the unlocked start
        // asserted below.
        testsupport::MockedLogind logind;
        const std::string missing = logind.missing();
        ASSERT_TRUE(missing.empty()) << missing;
        const QDBusMessage added = logind.call(testsupport::MockedLogind::path, testsupport::MockedLogind::mock,
            QStringLiteral("AddSession"), {sessionId, QStringLiteral("seat0"), 1000u, QStringLiteral("pier"), true});
        ASSERT_EQ(added.type(), QDBusMessage::ReplyMessage);
        const QString sessionPath = added.arguments().value(0).toString();

        LogindSessionState::Options options;
        options.systemBusAddress = logind.address();
        options.sessionBusAddress = logind.address();
        options.sessionId = sessionId;
        LogindSessionState login(options);
        ASSERT_TRUE(testsupport::waitUntil([&] { return login.ready(); }, 10000));
        ASSERT_FALSE(login.conditions().locked);

        ocrtest::Fixture f;
        // Declared before the controller, since makeContent writes to it by reference; reverse
        // destruction also ends the controller before the fixture and login it points to.
        std::function<void()> capture;
        OCRWindowController::Environment environment;
        environment.pasteboard = &f.pasteboard;
        environment.notifications = &f.notifications;
        environment.session = &login;
        environment.makeContent = [&capture](OCRModel&, std::function<void()> action) {
            capture = std::move(action);
            return new QLabel(QStringLiteral("content"));
        };
        OCRWindowController controller(*f.model, std::move(environment));
        controller.show();
        // Set only if makeContent has run by now; calling an empty std::function would throw.
        ASSERT_TRUE(capture);
        capture();
        ocrtest::settle();
        // Guards the requests[0] access below. The capture must also be running here, or the later
        // wait for its end would succeed at once and prove nothing.
        ASSERT_EQ(f.requests.size(), 1);
        ASSERT_TRUE(f.model->isCapturing());

        ASSERT_TRUE(c.happen(logind, sessionPath));
        // The event travels over D-Bus, so the model is polled for up to ten seconds.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !f.model->isCapturing(); }, 10000));
        EXPECT_TRUE(f.requests[0].cancellation->isCancelled());
        EXPECT_EQ(f.model->message(), ocrtest::cancelledMessage);
        ocrtest::settle();
        EXPECT_FALSE(controller.window()->isVisible());
    }
}

} // namespace
