// The live calendar face: the day tile, the next event or the status, the
// join-meeting button and which links it may open.
#include "widgets/LiveCalendarWidget.h"
#include "platform/PermissionSettingsHandoff.h"

#include "platform/AppNotifications.h"
#include "platform/memory/MemoryCalendarStore.h"
#include "support/TestEnvironment.h"
#include "widgets/CalendarEventFace.h"
#include "widgets/kit/CircularControl.h"
#include "widgets/WidgetSampleData.h"
#include "widgets/live/CalendarService.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// Drives a calendar face over an in-memory event store and checks what it lays out, which links it
// opens and when it ticks or glides. Tests put events or access into the store, the publish
// helpers refresh the service and wait for its read to finish, and a face built on that service
// shows the result. The service and the faces from makeFace read this same fixed moment, so dates
// and start times don't depend on when the tests run. Preview faces get no service and show sample
// data.
const QDateTime kCalendarNow(QDate(2026, 12, 17), QTime(9, 0), QTimeZone::utc());

// Members are built in the order they are declared, and the service takes the three above it, so
// it has to stay last. It is then also destroyed first, while what it was given still exists.
class LiveCalendarWidgetTest : public ::testing::Test {
protected:
    std::shared_ptr<MemoryCalendarStore> store = std::make_shared<MemoryCalendarStore>();
    AppNotifications notifications;
    PermissionSettingsHandoff handoff;
    CalendarService service{handoff, notifications, store, [] { return kCalendarNow; }};

    // Publishes one next event (or none) and waits for the service.
    void publishNext(std::optional<QUrl> url, qint64 startSeconds = 3600)
    {
        // With the default start of 3600 seconds the event runs from 10:00 to 10:30 UTC, an hour
        // after the fixed moment.
        CalendarStore::Event event;
        event.eventIdentifier = QStringLiteral("meeting");
        event.calendarItemIdentifier = QStringLiteral("meeting");
        event.title = QStringLiteral("Standup");
        event.startDate = kCalendarNow.addSecs(startSeconds);
        event.endDate = kCalendarNow.addSecs(startSeconds + 1800);
        event.url = url;
        store->setEvents({event});
        service.refresh();
        // The identifiers are the same on every call, so they can't tell a new event from one
        // published earlier in the test. The link and the start are compared instead, and the wait
        // ends only when the service holds this event and has no read under way.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return !service.refreshInFlight() && service.next() && service.next()->url == url
                   && service.next()->startDate == event.startDate;
        }));
    }

    void publishNothing()
    {
        store->setEvents({});
        service.refresh();
        // Both conditions are needed: a read still in flight could yet bring an event, and a
        // finished one must have left none.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !service.refreshInFlight() && !service.next(); }));
    }

    // Metrics are given as height, then width, so {80, 260} is a wide, low face. The opened list
    // is held by pointer and must outlive the face; without it, links are still accepted but not
    // recorded.
    std::unique_ptr<LiveCalendarWidget> makeFace(WidgetMetrics metrics, QList<QUrl>* opened = nullptr)
    {
        auto face = std::make_unique<LiveCalendarWidget>(&service, metrics, false);
        face->setClock([] { return kCalendarNow; });
        LiveCalendarWidget::Actions actions;
        // Stands in for opening a link: it records the URL and reports success, so a test can
        // press the button without starting a browser.
        actions.openUrl = [opened](const QUrl& url) {
            if (opened)
                opened->append(url);
            return true;
        };
        actions.openCalendarApp = [] { return true; };
        face->setActions(actions);
        // The constructor gets the exact metrics, but the widget's size is cut to whole pixels:
        // 219.9 wide becomes 219.
        face->resize(int(metrics.width), int(metrics.height));
        face->show(); // lays the face out at its size
        return face;
    }
};

bool calendarImageHasInk(const QImage& image)
{
    // A picture counts as drawn when it holds at least two different colours. A plain fill gives
    // one and an image without pixels gives none, so both fail.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return colours.size() > 1;
}

} // namespace

TEST(LiveCalendarWidgetLinks, OnlyWebLinksCanBeJoined)
{
    struct Case {
        const char* name;
        std::optional<QUrl> link;
        bool joinable;
    };
    const std::vector<Case> cases{
        {"https", QUrl(QStringLiteral("https://meet.example.com/abc-defg")), true},
        {"http", QUrl(QStringLiteral("http://zoom.us/j/123")), true},
        {"upper-case scheme", QUrl(QStringLiteral("HTTPS://teams.microsoft.com/l/x")), true},
        {"zoom app scheme", QUrl(QStringLiteral("zoommtg://zoom.us/join?confno=123")), false},
        {"script", QUrl(QStringLiteral("javascript:alert(1)")), false},
        {"local file", QUrl(QStringLiteral("file:///etc/passwd")), false},
        {"web scheme without host", QUrl(QStringLiteral("https:///path")), false},
        {"empty", QUrl(), false},
        {"none", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QUrl> joinable = LiveCalendarWidget::joinableLink(c.link);
        EXPECT_EQ(joinable.has_value(), c.joinable);
        // The expectation above doesn't stop the test when it fails, so the value is read only if
        // there is one. An accepted link must come back unchanged.
        if (joinable) {
            EXPECT_EQ(*joinable, *c.link);
        }
    }
}

TEST_F(LiveCalendarWidgetTest, TheJoinButtonOpensOnlyWebLinks)
{
    struct Case {
        const char* name;
        QString link;
        bool button;
    };
    const std::vector<Case> cases{
        {"https", QStringLiteral("https://meet.example.com/abc"), true},
        {"http", QStringLiteral("http://zoom.us/j/1"), true},
        {"zoommtg", QStringLiteral("zoommtg://zoom.us/join?confno=1"), false},
        {"javascript", QStringLiteral("javascript:alert(1)"), false},
        {"file", QStringLiteral("file:///etc/passwd"), false},
        {"empty", QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty string becomes an event without a link, not an event with an empty URL.
        publishNext(c.link.isEmpty() ? std::nullopt : std::optional<QUrl>(QUrl(c.link)));
        QList<QUrl> opened;
        // 80 high and 260 wide is above both limits for the button, so here the link alone decides
        // whether it appears.
        auto face = makeFace({80, 260}, &opened);
        ASSERT_NE(face->eventFace(), nullptr);
        EXPECT_EQ(face->joinButton() != nullptr, c.button);
        // Called directly even when there is no button: the action itself must refuse the link,
        // not just lack a control to press.
        face->joinMeeting();
        if (c.button) {
            EXPECT_EQ(face->joinButton()->label(), QStringLiteral("Join meeting"));
            EXPECT_EQ(opened, (QList<QUrl>{QUrl(c.link)}));
        } else {
            EXPECT_TRUE(opened.isEmpty());
        }
    }
}

TEST_F(LiveCalendarWidgetTest, SizesDecideTheTileAndTheJoinButton)
{
    // The link is one that can be joined, so only the size can keep the button away.
    publishNext(QUrl(QStringLiteral("https://meet.example.com/x")));
    struct Case {
        double height;
        double width;
        bool tight;
        bool join;
    };
    // The cases sit on both sides of each limit. The tile is tight below 58 high; the button needs
    // 70 high and 220 wide together, so 69.9 by 260 and 70 by 219.9 both go without.
    const std::vector<Case> cases{
        {57.9, 260, true, false}, {58, 260, false, false}, {69.9, 260, false, false},
        {70, 220, false, true},   {70, 219.9, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " x " << c.width);
        auto face = makeFace({c.height, c.width});
        EXPECT_EQ(face->tile()->tight(), c.tight);
        EXPECT_EQ(face->tile()->size(), c.tight ? QSize(30, 30) : QSize(40, 46));
        EXPECT_EQ(face->joinButton() != nullptr, c.join);
        EXPECT_EQ(face->spacing(), 8);
    }
}

TEST_F(LiveCalendarWidgetTest, TheTileShowsTheNextEventsDayElseToday)
{
    auto face = makeFace({80, 240});
    EXPECT_EQ(face->tile()->date(), kCalendarNow.toLocalTime().date());
    // Published while the face already exists, so the tile has to follow the service. Three days
    // of 86400 seconds put the start at 20 December, 09:00 UTC.
    publishNext(std::nullopt, 3 * 86400);
    EXPECT_EQ(face->tile()->date(), kCalendarNow.addSecs(3 * 86400 + 3600).toLocalTime().date());
    EXPECT_EQ(face->tileHelp(), QStringLiteral("Open Calendar"));
    EXPECT_TRUE(face->tileButton()->accessibleName().startsWith(QStringLiteral("Open Calendar, ")));
}

TEST_F(LiveCalendarWidgetTest, WithoutAnEventTheStatusOrTheTileAlone)
{
    publishNothing();
    // A status to show (an empty read leaves the tile alone).
    service.setDateOnly(false);
    struct Case {
        double height;
        int lines;
    };
    // The second status line comes at 70 high, the same height from which a wide enough face has
    // the join button.
    for (const Case& c : {Case{69.9, 1}, Case{70, 2}}) {
        SCOPED_TRACE(c.height);
        auto face = makeFace({c.height, 240});
        EXPECT_EQ(face->eventFace(), nullptr);
        ASSERT_NE(face->statusButton(), nullptr);
        EXPECT_EQ(face->statusButton()->text(), service.calendarStatus());
        EXPECT_EQ(face->statusLines(), c.lines);
        // The limit is read from the button as well, to show that the face's line count reaches
        // the widget that draws the text.
        EXPECT_EQ(static_cast<CalendarStatusButton*>(face->statusButton())->maxLines(), c.lines);
    }

    // Set before the face is built, so its first layout already has the tile alone. With nothing
    // beside it, the spacing is 0 instead of 8.
    service.setDateOnly(true);
    auto face = makeFace({80, 240});
    EXPECT_EQ(face->statusButton(), nullptr);
    EXPECT_EQ(face->spacing(), 0);
    // The tile stands alone, centred.
    EXPECT_EQ(face->tileButton()->geometry().center().x(), face->rect().center().x());
}

TEST_F(LiveCalendarWidgetTest, StatusAndTileConnectWithoutAccessAndRefreshWithIt)
{
    store->setAccess(CalendarStore::Kind::events, CalendarStore::Access::undetermined);
    store->setRequestAnswer(CalendarStore::Kind::events, {false, std::nullopt});
    publishNothing();
    auto face = makeFace({80, 240});
    EXPECT_EQ(face->tileHelp(), service.calendarStatus());
    // Counts are compared with a value taken just before the taps, so earlier calls don't matter.
    // The status and the tile add one connect each.
    const int connects = service.connectCount();
    face->activateStatus();
    face->activateTile();
    EXPECT_EQ(service.connectCount(), connects + 2);

    // The face is kept and only the store's access changes, so the same tap on the status must now
    // refresh instead of connect.
    store->setAccess(CalendarStore::Kind::events, CalendarStore::Access::full);
    const int refreshes = service.refreshCount();
    face->activateStatus();
    EXPECT_EQ(service.refreshCount(), refreshes + 1);
}

TEST_F(LiveCalendarWidgetTest, TicksOnlyWhileLiveAndNotASnapshot)
{
    struct Case {
        bool live;
        bool snapshot;
        bool ticks;
    };
    // Being live is not enough: a live snapshot stands still too.
    for (const Case& c : {Case{true, false, true}, Case{true, true, false}, Case{false, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.live << c.snapshot);
        auto face = makeFace({80, 240});
        WidgetEnvironment environment;
        environment.widgetLive = c.live;
        environment.widgetSnapshot = c.snapshot;
        face->setEnvironment(environment);
        EXPECT_EQ(face->ticking(), c.ticks);
    }
    LiveCalendarWidget preview(nullptr, {80, 240}, true);
    EXPECT_FALSE(preview.ticking());
}

TEST_F(LiveCalendarWidgetTest, APreviewShowsTheSampleEvent)
{
    // The event keeps to the sample moment; the tile shows today, and the
    // sample day only in a still picture.
    const QDateTime today(QDate(2031, 3, 9), QTime(9, 0));
    // If the two days were equal, the tile's date couldn't show which source it came from.
    ASSERT_NE(today.date(), WidgetSampleData::date().toLocalTime().date());
    for (const bool snapshot : {false, true}) {
        SCOPED_TRACE(snapshot ? "snapshot" : "on screen");
        LiveCalendarWidget preview(nullptr, {80, 240}, true);
        preview.setClock([today] { return today; });
        WidgetEnvironment environment;
        environment.widgetSnapshot = snapshot;
        preview.setEnvironment(environment);
        ASSERT_NE(preview.eventFace(), nullptr);
        EXPECT_EQ(preview.eventFace()->displayTitle(), WidgetSampleData::event().title.value());
        EXPECT_EQ(preview.tile()->date(), snapshot ? WidgetSampleData::date().toLocalTime().date() : today.date());
        EXPECT_EQ(preview.accessibleName(), QStringLiteral("Sample calendar"));
        EXPECT_FALSE(preview.ticking());
    }
}

TEST_F(LiveCalendarWidgetTest, RendersOffscreenCompactAndFullLiveAndPreview)
{
    publishNext(QUrl(QStringLiteral("https://meet.example.com/x")));
    // 54 high gives the tight tile; 80 by 260 gives the full one with room for the join button.
    for (const WidgetMetrics metrics : {WidgetMetrics{54, 200}, WidgetMetrics{80, 260}}) {
        for (const bool preview : {false, true}) {
            SCOPED_TRACE(testing::Message() << metrics.height << (preview ? " preview" : " live"));
            LiveCalendarWidget face(preview ? nullptr : &service, metrics, preview);
            face.resize(int(metrics.width), int(metrics.height));
            const QImage image = face.grab().toImage();
            ASSERT_FALSE(image.isNull());
            EXPECT_TRUE(calendarImageHasInk(image));
        }
    }
}

TEST_F(LiveCalendarWidgetTest, TheTileGlidesWhenItComesToStandAloneUnlessMotionIsReduced)
{
    publishNothing();
    service.setDateOnly(false);
    struct Case {
        bool reduceMotion;
        bool glides;
    };
    for (const Case& c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.reduceMotion ? "reduce motion" : "full motion");
        // The status must be showing before the face is built, so that its first layout puts the
        // tile at the leading edge and the later change has a distance to cover.
        service.setDateOnly(false);
        auto face = makeFace({80, 240});
        WidgetEnvironment environment;
        environment.reduceMotion = c.reduceMotion;
        face->setEnvironment(environment);
        // The first layout never glides.
        EXPECT_FALSE(face->dateOnlyTransitionRunning());
        ASSERT_EQ(face->tileButton()->x(), 0);
        // The resting place when the tile stands alone: in a face 240 wide, a button 40 wide would
        // come to x 100. It must be above 0, or the two ends of the glide would be the same.
        const int centred = (face->width() - face->tileButton()->width()) / 2;
        ASSERT_GT(centred, 0);

        service.setDateOnly(true);
        EXPECT_EQ(face->dateOnlyTransitionRunning(), c.glides);
        if (c.glides) {
            // On its way: not yet in the middle.
            EXPECT_LT(face->tileButton()->x(), centred);
            // Ends the glide at once, so the test needn't wait for the animation. With reduced
            // motion the tile must be in the middle without this call.
            face->settleDateOnlyTransition();
            EXPECT_FALSE(face->dateOnlyTransitionRunning());
        }
        EXPECT_NEAR(face->tileButton()->x(), centred, 1);

        // And back: the status returns and the tile goes to the leading edge.
        service.setDateOnly(false);
        EXPECT_EQ(face->dateOnlyTransitionRunning(), c.glides);
        EXPECT_NE(face->statusButton(), nullptr);
        // Also called when nothing is running, in the reduced motion case; the tile must be at the
        // edge either way.
        face->settleDateOnlyTransition();
        EXPECT_EQ(face->tileButton()->x(), 0);
    }
}

TEST_F(LiveCalendarWidgetTest, ReduceMotionComingOnMidGlidePutsTheTileInPlace)
{
    publishNothing();
    service.setDateOnly(false);
    auto face = makeFace({80, 240});
    service.setDateOnly(true);
    ASSERT_TRUE(face->dateOnlyTransitionRunning());
    WidgetEnvironment environment;
    environment.reduceMotion = true;
    // The glide has only just begun, so the tile can reach the middle here only if the new
    // environment ends the glide and places it.
    face->setEnvironment(environment);
    EXPECT_FALSE(face->dateOnlyTransitionRunning());
    EXPECT_NEAR(face->tileButton()->x(), (face->width() - face->tileButton()->width()) / 2, 1);
}
