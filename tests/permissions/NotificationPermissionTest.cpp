/*
 * Drives NotificationPermission through connect, refresh and stop and checks the status, the
 * error, the requesting flag and the number of open permission sessions. The first fixture gives
 * the model operations that store their callbacks, so a test decides when each read or prompt
 * ends; the second runs the model over MemoryPermissionProvider and waits for the outcome. A
 * connect reads the status first, then either prompts and reads again or opens the settings. The
 * session that connect opens has to be closed on each of these paths, also when stop came in
 * between.
 */
#include "permissions/NotificationPermission.h"
#include "platform/AppNotifications.h"
#include "platform/PermissionFocusSession.h"
#include "platform/PermissionSettingsHandoff.h"
#include "platform/memory/MemorySettingsPrograms.h"
#include "platform/memory/MemoryPermissionProvider.h"
#include "platform/memory/MemoryWorkspace.h"
#include "support/TestEnvironment.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

using namespace pierlane;
using pierlane::testsupport::waitUntil;

namespace {

using Status = NotificationPermission::Status;
using Failure = std::optional<QString>;

const QString requestFailed = QStringLiteral("Could not request notifications. Try again.");
// Nothing to open for notifications: the error says what they need.
const QString settingsFailed = QStringLiteral(
    "Notifications need a notification service on the session bus, such as the desktop’s own or dunst.");

// System operations that hold their answers until the test gives them, so
// every interleaving of the model's steps can be played out in order.
struct HeldOperations {
    // Answers stay in their vector after they are called, so an index counts the operations
    // started: reads.at(1) is the second read, and a size of 1 shows that no second read began.
    std::vector<std::function<void(Status)>> reads;
    std::vector<std::function<void(Failure)>> requests;
    int opens = 0;
    bool opensSettings = true;

    NotificationPermission::Read read()
    {
        // The callback holds a plain pointer to this object, so it must stay at the same address
        // for as long as the model may call it.
        return [this](std::function<void(Status)> answer) { reads.push_back(std::move(answer)); };
    }
    NotificationPermission::Request request()
    {
        return [this](std::function<void(Failure)> answer) { requests.push_back(std::move(answer)); };
    }
    NotificationPermission::OpenSettings openSettings()
    {
        return [this] {
            ++opens;
            return opensSettings;
        };
    }
};

class NotificationPermissionFixture : public ::testing::Test {
protected:
    HeldOperations system;
    AppNotifications notifications;
    PermissionSettingsHandoff handoff;
    // The order of these members matters. The model is built from handoff, notifications and
    // system, so they stand above it, and the spies that watch it stand below. Destruction runs
    // the other way round.
    NotificationPermission model{handoff, notifications, system.read(), system.request(), system.openSettings()};
    QSignalSpy statusSpy{&model, &NotificationPermission::statusChanged};
    QSignalSpy requestingSpy{&model, &NotificationPermission::requestingChanged};
    QSignalSpy errorSpy{&model, &NotificationPermission::errorChanged};
    // Taken after the model is built and subtracted in openSessions(), so the tests count the
    // sessions opened since then, whatever number the hand-off starts from.
    const int sessionsBefore = handoff.openPermissionRequests();

    int openSessions() const { return handoff.openPermissionRequests() - sessionsBefore; }
};

} // namespace

TEST_F(NotificationPermissionFixture, StartsNotDeterminedIdleAndWithoutError)
{
    EXPECT_EQ(model.status(), Status::notDetermined);
    EXPECT_FALSE(model.requesting());
    EXPECT_EQ(model.error(), std::nullopt);
    EXPECT_EQ(model.errorText(), QString());
}

TEST_F(NotificationPermissionFixture, NotDeterminedPromptsOnceThenRereads)
{
    model.connect();
    EXPECT_TRUE(model.requesting());
    EXPECT_EQ(openSessions(), 1);
    ASSERT_EQ(system.reads.size(), 1u);
    system.reads.at(0)(Status::notDetermined);

    ASSERT_EQ(system.requests.size(), 1u);
    EXPECT_TRUE(model.requesting());
    // An empty Failure says that the prompt ran without an error, not that access was granted. The
    // status becomes authorized only through the second read.
    system.requests.at(0)(std::nullopt);

    // The answer is read back; the request is still running until then.
    ASSERT_EQ(system.reads.size(), 2u);
    EXPECT_TRUE(model.requesting());
    EXPECT_EQ(openSessions(), 1);
    system.reads.at(1)(Status::authorized);

    EXPECT_EQ(model.status(), Status::authorized);
    EXPECT_FALSE(model.requesting());
    EXPECT_EQ(model.error(), std::nullopt);
    EXPECT_EQ(system.requests.size(), 1u);
    EXPECT_EQ(system.opens, 0);
    EXPECT_EQ(openSessions(), 0);
    EXPECT_EQ(requestingSpy.count(), 2); // on, then off
}

TEST_F(NotificationPermissionFixture, DeterminedStatusOpensTheSettingsWithoutPrompting)
{
    // One model goes through all four statuses, so the counts are compared with their values
    // before each pass: the first pass takes opens from 0 to 1, the second from 1 to 2. It also
    // shows that a finished connect can be followed by another.
    for (Status status : {Status::denied, Status::authorized, Status::provisional, Status::restricted}) {
        SCOPED_TRACE(static_cast<int>(status));
        const int opensBefore = system.opens;
        const size_t readsBefore = system.reads.size();
        model.connect();
        ASSERT_EQ(system.reads.size(), readsBefore + 1);
        system.reads.back()(status);
        EXPECT_EQ(model.status(), status);
        EXPECT_EQ(system.opens, opensBefore + 1);
        EXPECT_TRUE(system.requests.empty());
        EXPECT_FALSE(model.requesting());
        EXPECT_EQ(model.error(), std::nullopt);
        EXPECT_EQ(openSessions(), 0);
    }
}

TEST_F(NotificationPermissionFixture, SettingsThatDoNotOpenShowTheFailureSentence)
{
    system.opensSettings = false;
    model.connect();
    system.reads.at(0)(Status::denied);
    EXPECT_EQ(system.opens, 1);
    EXPECT_EQ(model.error(), settingsFailed);
    EXPECT_EQ(model.errorText(), settingsFailed);
    EXPECT_FALSE(model.requesting());

    // The next attempt starts clean and keeps the sentence off when it works.
    system.opensSettings = true;
    model.connect();
    // The old sentence goes away as soon as connect is called, before the second read has been
    // answered.
    EXPECT_EQ(model.error(), std::nullopt);
    system.reads.at(1)(Status::denied);
    EXPECT_EQ(model.error(), std::nullopt);
}

TEST_F(NotificationPermissionFixture, AFailedRequestShowsItsSentenceAndKeepsTheFirstReading)
{
    model.connect();
    system.reads.at(0)(Status::notDetermined);
    // The reason given here does not reach the user: error() holds the fixed request sentence
    // instead.
    system.requests.at(0)(QStringLiteral("the daemon went away"));

    EXPECT_EQ(model.error(), requestFailed);
    EXPECT_EQ(model.status(), Status::notDetermined);
    EXPECT_FALSE(model.requesting());
    EXPECT_EQ(system.reads.size(), 1u); // no second read after a failure
    EXPECT_EQ(openSessions(), 0);
}

TEST_F(NotificationPermissionFixture, ConnectWhileRequestingDoesNothing)
{
    model.connect();
    // The second call neither starts a read nor opens a session. One answer is therefore enough to
    // open the settings once and bring the session count back to 0.
    model.connect();
    EXPECT_EQ(system.reads.size(), 1u);
    EXPECT_EQ(openSessions(), 1);
    system.reads.at(0)(Status::denied);
    EXPECT_EQ(system.opens, 1);
    EXPECT_EQ(openSessions(), 0);
}

TEST_F(NotificationPermissionFixture, StopDuringThePromptWritesNothingWhenItIsAnswered)
{
    struct Case {
        const char* name;
        Failure answer;
    };
    const std::vector<Case> cases = {{"granted", std::nullopt}, {"failed", QStringLiteral("gone")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied so that index 0 means this pass's read and prompt. The model itself is kept, so
        // the second pass also shows that connect works again after a stop.
        system.reads.clear();
        system.requests.clear();
        model.connect();
        system.reads.at(0)(Status::notDetermined);
        ASSERT_EQ(system.requests.size(), 1u);
        // Cleared after the first read has been answered, so the spies count only what happens
        // from the stop onwards.
        statusSpy.clear();
        errorSpy.clear();

        // Stopping ends the request for the model but does not take back a prompt that is already
        // up. The session count is thus still 1 after this call and drops to 0 with the late
        // answer, whether that answer is a success or a failure.
        model.stop();
        EXPECT_FALSE(model.requesting()); // at once, not when the prompt ends
        EXPECT_EQ(openSessions(), 1);     // the prompt is still up

        system.requests.at(0)(c.answer);
        EXPECT_EQ(system.reads.size(), 1u); // nothing is read back
        EXPECT_EQ(statusSpy.count(), 0);
        EXPECT_EQ(errorSpy.count(), 0);
        EXPECT_EQ(model.error(), std::nullopt);
        EXPECT_FALSE(model.requesting());
        EXPECT_EQ(openSessions(), 0); // the bracket is closed all the same
    }
}

TEST_F(NotificationPermissionFixture, StopDuringTheFirstReadWritesNothing)
{
    model.connect();
    model.stop();
    EXPECT_FALSE(model.requesting());
    // While the connect was still wanted, this answer would set the status to denied and open the
    // settings. After the stop it does neither, but it still closes the session.
    system.reads.at(0)(Status::denied);
    EXPECT_EQ(model.status(), Status::notDetermined);
    EXPECT_EQ(system.opens, 0);
    EXPECT_EQ(openSessions(), 0);
}

TEST_F(NotificationPermissionFixture, RefreshIsDroppedWhileAnythingIsInFlight)
{
    model.connect();
    // The count of reads shows which calls are dropped: 1 during the connect, 2 after the next two
    // refreshes, since the second of them finds the first still running, and 3 once that read has
    // been answered.
    model.refresh();
    EXPECT_EQ(system.reads.size(), 1u);
    system.reads.at(0)(Status::denied);

    model.refresh();
    model.refresh();
    EXPECT_EQ(system.reads.size(), 2u);
    system.reads.at(1)(Status::authorized);
    EXPECT_EQ(model.status(), Status::authorized);

    // Free again once the read has ended.
    model.refresh();
    EXPECT_EQ(system.reads.size(), 3u);
}

TEST_F(NotificationPermissionFixture, AnEqualReadingWritesNothing)
{
    model.refresh();
    system.reads.at(0)(Status::denied);
    EXPECT_EQ(statusSpy.count(), 1);
    // The second refresh does read again, but denied equals the stored status, so statusChanged
    // stays at 1 from the step from notDetermined to denied.
    model.refresh();
    system.reads.at(1)(Status::denied);
    EXPECT_EQ(statusSpy.count(), 1);
    EXPECT_EQ(model.status(), Status::denied);
}

TEST_F(NotificationPermissionFixture, ConnectSupersedesARefreshInFlight)
{
    model.refresh();
    // A refresh gives way to a running read, but connect does not: it starts a read of its own,
    // which makes 2. The late answer to the first read must not end the request either, so
    // requesting stays true until the second is answered.
    model.connect();
    ASSERT_EQ(system.reads.size(), 2u);
    system.reads.at(0)(Status::authorized); // the old read's answer counts for nothing
    EXPECT_EQ(model.status(), Status::notDetermined);
    EXPECT_TRUE(model.requesting());
    system.reads.at(1)(Status::denied);
    EXPECT_EQ(model.status(), Status::denied);
    EXPECT_FALSE(model.requesting());
}

TEST_F(NotificationPermissionFixture, StopDropsARefreshInFlight)
{
    model.refresh();
    model.stop();
    // The stop has made this read void, so its answer leaves the status at notDetermined. The
    // refresh that follows is not held back and starts the second read.
    system.reads.at(0)(Status::authorized);
    EXPECT_EQ(model.status(), Status::notDetermined);
    model.refresh();
    EXPECT_EQ(system.reads.size(), 2u);
}

namespace {

// The model over a session provider, with its own worker and the settings
// hand-off, as the views build it.
class ProviderNotificationPermission : public ::testing::Test {
protected:
    void SetUp() override
    {
        handoff.install(&workspace);
        handoff.installPrograms(programs.programs());
        handoff.setPhase(PermissionSettingsHandoff::Phase::idle);
    }
    void TearDown() override
    {
        // The phase goes back to idle while the workspace is still installed, and only then is the
        // workspace taken out, so that the hand-off no longer has it when the members are
        // destroyed.
        handoff.setPhase(PermissionSettingsHandoff::Phase::idle);
        handoff.install(nullptr);
    }

    std::shared_ptr<MemoryPermissionProvider> provider = std::make_shared<MemoryPermissionProvider>();
    AppNotifications notifications;
    MemoryWorkspace workspace;
    MemorySettingsPrograms programs;
    PermissionSettingsHandoff handoff;
};

} // namespace

TEST_F(ProviderNotificationPermission, AGrantedPromptIsReadBack)
{
    // Built in the test body, so it starts after SetUp has equipped the hand-off and is gone
    // before TearDown takes the workspace out again.
    NotificationPermission model(handoff, notifications, provider);
    model.connect();
    // In a granted request the flag falls only after the status has been read back, so the values
    // below are final once this wait ends.
    ASSERT_TRUE(waitUntil([&] { return !model.requesting(); }));
    EXPECT_EQ(provider->notificationRequests(), 1);
    EXPECT_EQ(model.status(), Status::authorized);
    EXPECT_EQ(model.error(), std::nullopt);
    EXPECT_TRUE(programs.opened().empty());
}

TEST_F(ProviderNotificationPermission, AFailedPromptShowsTheRequestSentence)
{
    provider->setNotificationAnswer(MemoryPermissionProvider::NotificationAnswer::fail,
                                    QStringLiteral("no notification daemon"));
    NotificationPermission model(handoff, notifications, provider);
    model.connect();
    ASSERT_TRUE(waitUntil([&] { return !model.requesting(); }));
    EXPECT_EQ(model.error(), requestFailed);
    EXPECT_EQ(model.status(), Status::notDetermined);
}

TEST_F(ProviderNotificationPermission, ADeterminedStatusSaysWhatNotificationsNeed)
{
    // No settings program stands for notifications here, whatever is
    // installed: nothing opens, and the error says what is needed.
    for (bool soundSettings : {false, true}) {
        SCOPED_TRACE(soundSettings ? "with sound settings" : "without programs");
        if (soundSettings)
            programs.setInstalled({QStringLiteral("pavucontrol.desktop")});
        provider->setNotifications(PermissionProvider::Status::denied);
        NotificationPermission model(handoff, notifications, provider);
        model.connect();
        ASSERT_TRUE(waitUntil([&] { return !model.requesting(); }));
        EXPECT_EQ(model.status(), Status::denied);
        EXPECT_EQ(provider->notificationRequests(), 0);
        EXPECT_TRUE(programs.opened().empty());
        EXPECT_EQ(model.error(), settingsFailed);
        // The hand-off and the provider are shared by both passes while the model is new in each,
        // so the phase is reset here to let the second pass begin like the first.
        handoff.setPhase(PermissionSettingsHandoff::Phase::idle);
    }
}

TEST_F(ProviderNotificationPermission, RefreshReadsTheProvider)
{
    provider->setNotifications(PermissionProvider::Status::provisional);
    NotificationPermission model(handoff, notifications, provider);
    QSignalSpy statusSpy(&model, &NotificationPermission::statusChanged);
    model.refresh();
    ASSERT_TRUE(waitUntil([&] { return model.status() == Status::provisional; }));
    // The step from notDetermined to provisional is one change and gives one signal.
    EXPECT_EQ(statusSpy.count(), 1);
}
