/*
 * Checks what AppNotifications hands to listeners of its posted signal, that two instances keep
 * their listeners apart, and that the name constants carry the expected texts. The listeners are
 * connected directly in one thread, so they have run by the time post returns and the collected
 * values can be read at once.
 */
#include "platform/AppNotifications.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace pierlane;

TEST(AppNotifications, PostDeliversNameObjectAndUserInfo)
{
    struct Posted {
        QString name;
        QVariant object;
        QVariantMap userInfo;
    };
    AppNotifications notifications;
    std::vector<Posted> posted;
    // The handle is kept because this connection has no receiver object that would end it. The
    // lambda writes to the local vector, which is destroyed before notifications, so the test
    // disconnects while both still exist.
    const QMetaObject::Connection connection = QObject::connect(
        &notifications, &AppNotifications::posted,
        [&](const QString& name, const QVariant& object, const QVariantMap& userInfo) {
            posted.push_back({name, object, userInfo});
        });
    // The empty braces pass an invalid QVariant as the object, which the isValid() check below
    // relies on.
    notifications.post(NotificationName::openNotch, {},
                       QVariantMap{{QStringLiteral("activity"), QStringLiteral("Music")}});
    notifications.post(NotificationName::windowServerSpaceChanged, QVariant::fromValue<quint32>(1401));

    QObject::disconnect(connection);

    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].name, QStringLiteral("PierLane.openNotch"));
    EXPECT_FALSE(posted[0].object.isValid());
    EXPECT_EQ(posted[0].userInfo.value(QStringLiteral("activity")).toString(), QStringLiteral("Music"));
    EXPECT_EQ(posted[1].name, QStringLiteral("PierLane.windowServerSpaceChanged"));
    // The type is checked apart from the value, since value<quint32>() would also convert other
    // number types. quint32 is unsigned int, hence QMetaType::UInt.
    EXPECT_EQ(posted[1].object.typeId(), QMetaType::UInt);
    EXPECT_EQ(posted[1].object.value<quint32>(), 1401u);
    EXPECT_TRUE(posted[1].userInfo.isEmpty());
}

TEST(AppNotifications, ANoticeReachesOnlyTheListenersOfTheCentreItIsPostedOn)
{
    AppNotifications first;
    AppNotifications second;
    QStringList heardOnFirst;
    QStringList heardOnSecond;
    // Serves as the context of both connections. It is declared after the two lists and so
    // destroyed before them, which ends the connections while the lists are alive.
    QObject receiver;
    // Qt lets a listener take fewer arguments than the signal sends, so the object and user info
    // are dropped here.
    QObject::connect(&first, &AppNotifications::posted, &receiver,
                     [&](const QString& name) { heardOnFirst.append(name); });
    QObject::connect(&second, &AppNotifications::posted, &receiver,
                     [&](const QString& name) { heardOnSecond.append(name); });

    first.post(NotificationName::spaceTransition);

    EXPECT_EQ(heardOnFirst, QStringList{QStringLiteral("PierLane.spaceTransition")});
    EXPECT_TRUE(heardOnSecond.isEmpty());
}

TEST(AppNotifications, NamesAreDistinctAndTheLongNamesAgree)
{
    namespace N = NotificationName;
    // The list is kept by hand: a new name is checked for duplicates and for its prefix only once
    // it is added here.
    const QStringList names = {
        N::openNotch, N::revealMusic, N::revealConverter, N::collapseCompanion, N::detachMusic,
        N::ocrFeedback, N::ocrScreenTextCopied, N::closeScript, N::companionQuickActionsVisibility,
        N::compositorSuspensionChanged, N::surfaceRecoveryRequested, N::windowGeometryChanged,
        N::missionControlChanged, N::spaceTransition, N::windowServerSpaceChanged, N::permissionsChanged,
        N::permissionFocusBegan, N::batteryChargeConnectionChanged, N::clipboardManagerBecameKey,
    };
    // A set drops duplicates, so the sizes are equal only if no two names share a text.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());
    for (const QString& name : names)
        EXPECT_TRUE(name.startsWith(QLatin1String("PierLane."))) << name.toStdString();

    // Notices are told apart by their text, so a long name works only if its text equals that of
    // the short one. The texts are spelled out, so changing both constants together fails too. The
    // "dock" prefix does not appear in the text, and clipboardManagerBecameKey has an additional
    // "ClipboardManager." part.
    EXPECT_EQ(N::pierLaneOpenNotch, QStringLiteral("PierLane.openNotch"));
    EXPECT_EQ(N::pierLaneOCRFeedback, QStringLiteral("PierLane.ocrFeedback"));
    EXPECT_EQ(N::dockCompositorSuspensionChanged, QStringLiteral("PierLane.compositorSuspensionChanged"));
    EXPECT_EQ(N::dockSpaceTransition, QStringLiteral("PierLane.spaceTransition"));
    EXPECT_EQ(N::dockWindowServerSpaceChanged, QStringLiteral("PierLane.windowServerSpaceChanged"));
    EXPECT_EQ(N::dockPermissionsChanged, QStringLiteral("PierLane.permissionsChanged"));
    EXPECT_EQ(N::clipboardManagerBecameKey, QStringLiteral("PierLane.ClipboardManager.becameKey"));
}
