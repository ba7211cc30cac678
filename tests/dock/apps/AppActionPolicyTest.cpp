/*
 * Checks the rule that decides whether the dock may ask a process to quit, first on bare values
 * and then through the application interface. The second test plays the caller: it asks the policy
 * about an instance's identifier and process id, skips the instance if refused, and otherwise
 * sends one request of the chosen kind. The fakes count requests and return a preset delivery
 * result, so the test can tell which instances were reached. Their counters run on across both
 * quit modes.
 */
#include "platform/AppActionApplication.h"
#include "dock/model/AppActionPolicy.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace pierlane;

namespace {

constexpr qint32 ownPID = 99;

// A running application that records the requests it receives.
class FakeApplication : public AppActionApplication {
public:
    FakeApplication(qint32 pid, std::optional<QString> identifier, bool delivers = true)
        : m_pid(pid)
        , m_identifier(std::move(identifier))
        , m_delivers(delivers)
    {
    }

    qint32 processIdentifier() const override { return m_pid; }
    std::optional<QUrl> bundleURL() const override
    {
        if (!m_identifier)
            return std::nullopt;
        return QUrl::fromLocalFile(QStringLiteral("/usr/share/applications/") + *m_identifier);
    }
    std::optional<QString> bundleIdentifier() const override { return m_identifier; }
    bool isTerminated() const override { return m_terminated; }
    bool isHidden() const override { return m_hidden; }

    bool hide() override
    {
        if (m_delivers)
            m_hidden = true;
        return m_delivers;
    }
    bool unhide() override
    {
        if (m_delivers)
            m_hidden = false;
        return m_delivers;
    }
    bool terminate() override
    {
        // Only counts: a normal request leaves isTerminated() false even when it is delivered, so
        // the same instance can still take the force request of the second pass.
        ++terminateRequests;
        return m_delivers;
    }
    bool forceTerminate() override
    {
        ++forceRequests;
        m_terminated = m_delivers;
        return m_delivers;
    }

    int terminateRequests = 0;
    int forceRequests = 0;

private:
    qint32 m_pid;
    std::optional<QString> m_identifier;
    bool m_delivers;
    bool m_hidden = false;
    bool m_terminated = false;
};

} // namespace

TEST(AppActionPolicy, CanQuit)
{
    struct Case {
        std::optional<QString> identifier;
        qint32 pid;
        qint32 own;
        bool expected;
    };
    // The identifier is matched exactly: a changed capital, a trailing space or a missing last
    // letter makes the process quittable again. The process id has to be positive, so 0 is refused
    // even when the own id is also 0, while 1 is accepted. The own id is refused whether or not an
    // identifier is present.
    const std::vector<Case> cases = {
        {std::nullopt, 1234, ownPID, true},
        {QStringLiteral("com.apple.finder"), 1234, ownPID, false},
        {QStringLiteral("com.apple.Finder"), 1234, ownPID, true},
        {QStringLiteral("Com.apple.finder"), 1234, ownPID, true},
        {QStringLiteral("com.apple.finder "), 1234, ownPID, true},
        {QStringLiteral("com.apple.finde"), 1234, ownPID, true},
        {QString(), 1234, ownPID, true},
        {QStringLiteral("org.gnome.TextEditor.desktop"), 1234, ownPID, true},
        {std::nullopt, 0, ownPID, false},
        {std::nullopt, -5, ownPID, false},
        {QStringLiteral("org.gnome.TextEditor.desktop"), 0, 0, false},
        {std::nullopt, ownPID, ownPID, false},
        {QStringLiteral("pierlane.desktop"), ownPID, ownPID, false},
        {std::nullopt, 1, ownPID, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier.value_or(QStringLiteral("<absent>")).toStdString() + " pid "
                     + std::to_string(c.pid) + " own " + std::to_string(c.own));
        EXPECT_EQ(AppActionPolicy::canQuit(c.identifier, c.pid, c.own), c.expected);
    }
}

// How a caller quits through the interface: only the instances the policy
// allows receive a request, and each gets exactly one of the mode's kind.
TEST(AppActionPolicy, QuitRequestsReachOnlyAllowedInstances)
{
    struct Instance {
        std::shared_ptr<FakeApplication> app;
        bool allowed;
    };
    const std::vector<Instance> instances = {
        {std::make_shared<FakeApplication>(ownPID, QStringLiteral("pierlane.desktop")), false},
        {std::make_shared<FakeApplication>(300, QStringLiteral("com.apple.finder")), false},
        {std::make_shared<FakeApplication>(400, std::nullopt), true},
        {std::make_shared<FakeApplication>(500, QStringLiteral("org.gnome.TextEditor.desktop"), false), true},
        {std::make_shared<FakeApplication>(0, QStringLiteral("org.gnome.TextEditor.desktop")), false},
    };

    // The order matters for the counts below. After the normal pass an allowed instance stands at
    // one terminate and no force request. After the force pass it stands at one of each, which is
    // why the expected terminate count stays 1 in both passes.
    for (const bool force : {false, true}) {
        SCOPED_TRACE(force ? "force" : "normal");
        std::vector<bool> delivered;
        for (const Instance& instance : instances) {
            AppActionApplication& app = *instance.app;
            if (!AppActionPolicy::canQuit(app.bundleIdentifier(), app.processIdentifier(), ownPID))
                continue;
            delivered.push_back(force ? app.forceTerminate() : app.terminate());
        }
        // The two results come from processes 400, which delivers, and 500, which refuses, in list
        // order.
        EXPECT_EQ(delivered, (std::vector<bool>{true, false})) << "one refusal does not stop the next request";
        for (const Instance& instance : instances) {
            SCOPED_TRACE(instance.app->processIdentifier());
            EXPECT_EQ(instance.app->terminateRequests, instance.allowed ? 1 : 0);
            EXPECT_EQ(instance.app->forceRequests, instance.allowed && force ? 1 : 0);
        }
    }
}
