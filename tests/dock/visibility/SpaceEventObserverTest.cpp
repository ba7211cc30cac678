/*
 * Drives a SpaceEventObserver against an in-memory Spaces backend and checks both ends of it:
 * which codes it registers and removes there, and which notices it posts to AppNotifications. The
 * tests walk through start, repeated start, stop and restart, then a refused code and a backend
 * that cannot open. Notices are either delivered through the backend or emitted straight from its
 * signal, which bypasses registration and shows what the observer itself filters out.
 */
#include "dock/visibility/SpaceEventObserver.h"

#include "platform/AppNotifications.h"
#include "platform/memory/MemorySpaces.h"

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// Collects the codes posted as "PierLane.windowServerSpaceChanged".
class PostedCodes {
public:
    // The connection has no context object, and its lambda writes to this collector, so the
    // destructor has to disconnect it. Declare the collector after the notifications it listens
    // to.
    explicit PostedCodes(AppNotifications& notifications)
    {
        m_connection = QObject::connect(&notifications, &AppNotifications::posted,
                                        [this](const QString& name, const QVariant& object, const QVariantMap& info) {
                                            if (name != NotificationName::windowServerSpaceChanged)
                                                return;
                                            // The exact type is checked because value<quint32>()
                                            // would also convert other numeric types and hide a
                                            // change in the payload.
                                            EXPECT_EQ(object.typeId(), QMetaType::UInt);
                                            EXPECT_TRUE(info.isEmpty());
                                            codes.append(object.value<quint32>());
                                        });
    }
    ~PostedCodes() { QObject::disconnect(m_connection); }

    QList<quint32> codes;

private:
    QMetaObject::Connection m_connection;
};

// List comparison respects order, so each check against this list also fixes the order of the
// codes.
const QList<quint32> allCodes{1400, 1401, 1329};

} // namespace

TEST(SpaceEventObserver, RegistersTheThreeCodesInOrderAndPostsEachNotice)
{
    MemorySpaces spaces;
    AppNotifications notifications;
    SpaceEventObserver observer(spaces, notifications);
    PostedCodes posted(notifications);

    observer.start();
    EXPECT_TRUE(observer.isStarted());
    EXPECT_EQ(observer.registered(), allCodes);
    // The backend's own record must match too, not just what the observer reports about itself.
    EXPECT_EQ(spaces.registrationAttempts(), allCodes);

    for (const quint32 code : allCodes)
        ASSERT_TRUE(spaces.deliver(code));
    EXPECT_EQ(posted.codes, allCodes);
}

TEST(SpaceEventObserver, StartTwiceRegistersOnceAndStopThenStartRegistersAgain)
{
    MemorySpaces spaces;
    AppNotifications notifications;
    SpaceEventObserver observer(spaces, notifications);
    PostedCodes posted(notifications);

    observer.start();
    // The second start must neither open the backend nor register again; a doubled registration or
    // connection would show up as a code posted twice below.
    observer.start();
    EXPECT_EQ(spaces.registrationAttempts(), allCodes);
    EXPECT_EQ(spaces.openCount(), 1);
    spaces.deliver(1401);
    EXPECT_EQ(posted.codes, QList<quint32>{1401}); // one notice, posted once

    observer.stop();
    EXPECT_FALSE(observer.isStarted());
    EXPECT_TRUE(observer.registered().isEmpty());
    // Codes are removed in the order in which they were registered.
    EXPECT_EQ(spaces.removals(), allCodes);
    EXPECT_EQ(spaces.closeCount(), 1);
    EXPECT_FALSE(spaces.isOpen());

    // A notice that still arrives after stopping is not posted.
    emit spaces.notified(1401);
    EXPECT_EQ(posted.codes, QList<quint32>{1401});

    observer.start();
    // The backend's record keeps growing across restarts: three attempts from the first start and
    // three from this one.
    EXPECT_EQ(spaces.registrationAttempts(), allCodes + allCodes);
    EXPECT_EQ(observer.registered(), allCodes);
    spaces.deliver(1329);
    EXPECT_EQ(posted.codes, (QList<quint32>{1401, 1329}));
}

TEST(SpaceEventObserver, ARefusedCodeIsSkippedAndTheOthersStillRegister)
{
    MemorySpaces spaces;
    spaces.setRefusedCodes({1400});
    AppNotifications notifications;
    SpaceEventObserver observer(spaces, notifications);
    PostedCodes posted(notifications);

    observer.start();
    // The refused code still counts as an attempt, and the two after it are tried all the same.
    EXPECT_EQ(spaces.registrationAttempts(), allCodes);
    EXPECT_EQ(observer.registered(), (QList<quint32>{1401, 1329}));

    // Only the registered codes are removed on stop.
    observer.stop();
    EXPECT_EQ(spaces.removals(), (QList<quint32>{1401, 1329}));
    // A backend that emits a code the observer did not register is ignored.
    observer.start();
    emit spaces.notified(1400);
    emit spaces.notified(7);
    // Code 1400 is one the observer asks for but was refused, and 7 is one it never asks for.
    // Neither may be posted, even though the observer is running.
    EXPECT_TRUE(posted.codes.isEmpty());
}

TEST(SpaceEventObserver, ABackendThatCannotOpenLeavesTheObserverStopped)
{
    MemorySpaces spaces;
    spaces.setOpenSucceeds(false);
    AppNotifications notifications;
    SpaceEventObserver observer(spaces, notifications);
    PostedCodes posted(notifications);

    observer.start();
    EXPECT_FALSE(observer.isStarted());
    EXPECT_TRUE(observer.registered().isEmpty());
    // Opening comes first, so after it fails no code may be tried.
    EXPECT_TRUE(spaces.registrationAttempts().isEmpty());
    EXPECT_FALSE(spaces.isOpen());
    emit spaces.notified(1401);
    EXPECT_TRUE(posted.codes.isEmpty());

    observer.stop(); // safe while stopped
    // Nothing was opened, so stopping must not close the backend or remove codes.
    EXPECT_EQ(spaces.closeCount(), 0);
    EXPECT_TRUE(spaces.removals().isEmpty());

    // Once the backend can open, a later start works.
    spaces.setOpenSucceeds(true);
    observer.start();
    EXPECT_TRUE(observer.isStarted());
    EXPECT_EQ(observer.registered(), allCodes);
}
