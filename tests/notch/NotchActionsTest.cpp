/*
 * Covers both ends of a request to open the notch: `open` switches the preference on and posts a
 * notice, and `requestedActivity` reads the tab back out of that notice's user info. A recorder
 * connected to the `posted` signal copies the state of the preferences from inside the slot, so
 * the order of the two steps can still be checked after `open` has returned. The table tests hand
 * maps straight to the reading functions and expect a default wherever a value is absent or has
 * the wrong type.
 */
#include "notch/NotchActions.h"

#include "dock/model/NotchPreferences.h"
#include "platform/AppNotifications.h"
#include "platform/memory/MemoryUserDefaults.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pierlane;

namespace {

struct PostedNotchNotice {
    QString name;
    QVariant object;
    QVariantMap userInfo;
    bool enabledWhenPosted = false;
    // Optional, so that a key with no stored value can stay distinct from a stored false. A
    // comparison with true fails for both.
    std::optional<bool> storedWhenPosted;
};

// Records every notice posted while it lives, with the state of the given
// preferences at that moment.
class NotchNoticeRecorder {
public:
    // The slot keeps references to both preferences and defaults, so they must outlive the
    // recorder. The tests declare them first, which destroys them after it.
    NotchNoticeRecorder(AppNotifications& notifications, const NotchPreferences& preferences,
                        const MemoryUserDefaults& defaults)
    {
        // The lambda is connected without a context object, so it runs directly inside the emit,
        // and the connection does not end by itself when the recorder goes away.
        m_connection = QObject::connect(
            &notifications, &AppNotifications::posted,
            [this, &preferences, &defaults](const QString& name, const QVariant& object, const QVariantMap& info) {
                // Both states are read here, during the post. Read after `open` returned, they
                // would be true whichever step came first.
                notices.push_back({name, object, info, preferences.enabled(),
                                   defaults.boolValue(NotchPreferences::enabledKey)});
            });
    }
    // Without this, a later post would call the lambda with a dangling `this`.
    ~NotchNoticeRecorder() { QObject::disconnect(m_connection); }

    std::vector<PostedNotchNotice> notices;

private:
    QMetaObject::Connection m_connection;
};

TEST(NotchActionsTest, OpenSwitchesTheNotchOnBeforeItPostsTheTabTitle)
{
    // Each tab gets fresh defaults and preferences, because `open` leaves the preference on and
    // the check that it starts off would fail from the second tab onwards.
    for (NotchActivity activity : allCases<NotchActivity>()) {
        SCOPED_TRACE(rawValue(activity).toStdString());
        MemoryUserDefaults defaults;
        NotchPreferences preferences(&defaults);
        ASSERT_FALSE(preferences.enabled());
        AppNotifications notifications;
        NotchNoticeRecorder recorder(notifications, preferences, defaults);
        NotchActions::open(activity, preferences, notifications);

        // This has to stop the test on failure, since `front()` on an empty vector is undefined.
        ASSERT_EQ(recorder.notices.size(), 1u);
        const PostedNotchNotice& notice = recorder.notices.front();
        EXPECT_EQ(notice.name, QStringLiteral("PierLane.openNotch"));
        EXPECT_FALSE(notice.object.isValid());
        EXPECT_EQ(notice.userInfo, (QVariantMap{{QStringLiteral("activity"), rawValue(activity)}}));
        EXPECT_TRUE(notice.enabledWhenPosted);
        EXPECT_EQ(notice.storedWhenPosted, true) << "the preference is stored before the request goes out";
        // The round trip: what `open` wrote must be readable by the function at the receiving end.
        EXPECT_EQ(NotchActions::requestedActivity(notice.userInfo), activity);
    }
}

TEST(NotchActionsTest, OpenAlsoPostsWhenTheNotchIsAlreadyOn)
{
    MemoryUserDefaults defaults;
    NotchPreferences preferences(&defaults);
    // With the preference already on there is no change to report, so a notice tied to the change
    // alone would leave the recorder empty.
    preferences.setEnabled(true);
    AppNotifications notifications;
    NotchNoticeRecorder recorder(notifications, preferences, defaults);
    NotchActions::open(NotchActivity::focus, preferences, notifications);
    ASSERT_EQ(recorder.notices.size(), 1u);
    EXPECT_EQ(recorder.notices.front().userInfo.value(QStringLiteral("activity")), QStringLiteral("Focus"));
}

TEST(NotchActionsTest, OpenSwitchesTheGivenPreferencesOn)
{
    MemoryUserDefaults defaults;
    NotchPreferences preferences(&defaults);
    // Stores an explicit false, where the first test starts with nothing stored.
    preferences.setEnabled(false);
    std::vector<QVariantMap> infos;
    AppNotifications notifications;
    const auto connection = QObject::connect(&notifications, &AppNotifications::posted,
                                             [&](const QString& name, const QVariant&, const QVariantMap& info) {
                                                 // Counts just the open request, so a notice under
                                                 // another name would not upset the size check below.
                                                 if (name == NotificationName::openNotch)
                                                     infos.push_back(info);
                                             });
    NotchActions::open(NotchActivity::script, preferences, notifications);
    QObject::disconnect(connection);
    EXPECT_TRUE(preferences.enabled());
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos.front().value(QStringLiteral("activity")), QStringLiteral("Script"));
}

struct NotchOpenRequestCase {
    std::string name;
    QVariantMap userInfo;
    NotchActivity expected;
};

TEST(NotchActionsTest, AMalformedOpenRequestFallsBackToTheAgenda)
{
    const QString key = QStringLiteral("activity");
    // The title must match exactly and be a real string: "Files" gives `files`, while "files",
    // "Weather" and the bytes "Files" all give `agenda`. The bytes matter because QVariant could
    // convert them to a string. The last row shows that a title can differ from its enumerator, as
    // "Wendo" maps to `buddy`.
    const NotchOpenRequestCase cases[] = {
        {"no user info", {}, NotchActivity::agenda},
        {"another key", {{QStringLiteral("tab"), QStringLiteral("Files")}}, NotchActivity::agenda},
        {"a number", {{key, 3}}, NotchActivity::agenda},
        {"bytes, not a string", {{key, QByteArray("Files")}}, NotchActivity::agenda},
        {"no tab title", {{key, QStringLiteral("Weather")}}, NotchActivity::agenda},
        {"lower case", {{key, QStringLiteral("files")}}, NotchActivity::agenda},
        {"a tab title", {{key, QStringLiteral("Files")}}, NotchActivity::files},
        {"home", {{key, QStringLiteral("Home")}}, NotchActivity::home},
        {"a hidden tab still names itself", {{key, QStringLiteral("Wendo")}}, NotchActivity::buddy},
    };
    for (const NotchOpenRequestCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(NotchActions::requestedActivity(row.userInfo), row.expected);
    }
}

struct NotchTextFeedbackCase {
    std::string name;
    QVariantMap userInfo;
    NotchActions::TextFeedback expected;
};

TEST(NotchActionsTest, TextFeedbackReadsTitleAndSymbolEachOnItsOwn)
{
    const QString title = QStringLiteral("title");
    const QString symbol = QStringLiteral("symbol");
    const QString noText = QStringLiteral("No text");
    const QString viewfinder = QStringLiteral("text.viewfinder");
    // Each key falls back alone, so a lone title keeps the default symbol and the other way round.
    // QVariant could turn 4 into "4" and true into "true", and the last row expects the defaults
    // instead of such text.
    const NotchTextFeedbackCase cases[] = {
        {"no user info", {}, {noText, viewfinder}},
        {"a title alone", {{title, QStringLiteral("3 lines")}}, {QStringLiteral("3 lines"), viewfinder}},
        {"a symbol alone", {{symbol, QStringLiteral("checkmark")}}, {noText, QStringLiteral("checkmark")}},
        {"both", {{title, QStringLiteral("Copied")}, {symbol, QStringLiteral("checkmark")}},
         {QStringLiteral("Copied"), QStringLiteral("checkmark")}},
        {"values that are not strings", {{title, 4}, {symbol, true}}, {noText, viewfinder}},
    };
    for (const NotchTextFeedbackCase& row : cases) {
        SCOPED_TRACE(row.name);
        const NotchActions::TextFeedback feedback = NotchActions::textFeedback(row.userInfo);
        EXPECT_EQ(feedback.title, row.expected.title);
        EXPECT_EQ(feedback.symbol, row.expected.symbol);
    }
}

} // namespace
