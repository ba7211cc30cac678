// The whole application over in-memory backends talks to no X server: every
// backend that would reach the display comes from the composition root, and
// the test's root hands in none. The test points DISPLAY at a port of its own
// that refuses every client, and counts the clients that try it.

#include "app/AppDelegate.h"
#include "app/support/TestApplication.h"
#include "dock/model/DockStore.h"
#include "support/TestEnvironment.h"
#include "widgets/kit/SettingsPage.h"
#include "widgets/utility/UtilityKit.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

using namespace pierlane;
using pierlane::testsupport::ScopedEnvironment;
using pierlane::testsupport::TestApplication;

namespace {

// An X display on the loopback (TCP port 6000 plus its number) that closes
// every connection as soon as it is made, so that a client fails at once
// instead of waiting for the server's answer; it counts them.
class RefusingDisplay {
public:
    RefusingDisplay()
    {
        for (int number = 47; number < 100 && m_listener < 0; ++number) {
            const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (listener < 0)
                return;
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(quint16(6000 + number));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
                && ::listen(listener, 16) == 0) {
                m_listener = listener;
                m_name = "127.0.0.1:" + QByteArray::number(number);
            } else {
                ::close(listener);
            }
        }
        if (m_listener >= 0)
            m_refuser = std::thread([this] { refuse(); });
    }
    ~RefusingDisplay()
    {
        m_stop = true;
        if (m_refuser.joinable())
            m_refuser.join();
        if (m_listener >= 0)
            ::close(m_listener);
    }
    RefusingDisplay(const RefusingDisplay&) = delete;
    RefusingDisplay& operator=(const RefusingDisplay&) = delete;

    // Empty when no port was free.
    const QByteArray& name() const { return m_name; }
    int clients() const { return m_clients; }

private:
    void refuse()
    {
        while (!m_stop) {
            pollfd waiting{m_listener, POLLIN, 0};
            if (::poll(&waiting, 1, 20) <= 0)
                continue;
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                ++m_clients;
                ::close(client);
            }
        }
    }

    int m_listener = -1;
    QByteArray m_name;
    std::atomic<int> m_clients = 0;
    std::atomic<bool> m_stop = false;
    std::thread m_refuser;
};

} // namespace

TEST(InMemoryApplication, MakesNoConnectionToTheDisplay)
{
    RefusingDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "no loopback port for a display was free";
    ScopedEnvironment onDisplay("DISPLAY", display.name());

    // Built, launched, with both settings windows opened on the desktop and
    // a colour sampled from the screen: what reads the window manager and
    // what grabs the screen on a real session.
    {
        TestApplication application;
        application.defaults().setValue(QStringLiteral("guidedOnboardingVersion"), 1);
        AppDelegate& delegate = application.build();
        delegate.applicationDidFinishLaunching();
        delegate.openEditor();
        delegate.openCustomizer(std::nullopt, SettingsPage::widgets);
        ASSERT_NE(delegate.utilityServices().utilities(), nullptr);
        delegate.sampleColor();
        EXPECT_EQ(delegate.utilityServices().utilities()->captureColorCount(), 1);
        QElapsedTimer settling;
        settling.start();
        while (settling.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    EXPECT_EQ(display.clients(), 0);
}
