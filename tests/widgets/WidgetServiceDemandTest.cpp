/*
 * Checks how a list of widgets, the ids of those drawn and the dock's visibility turn into the set
 * of widget kinds that need a service. The first tests look at the demand directly, including its
 * music flag, which follows the configured widgets and not the drawn ones. The later ones
 * translate the demand into one entry per service and compare that with a table. The helpers build
 * widgets from kinds and collect their ids, so that a drawn set refers to the very widgets passed
 * in.
 */
#include "dock/model/WidgetServiceDemand.h"

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// What the store's synchronisation reads from a demand, one entry per service.
struct Services {
    bool github = false;
    bool folderPins = false;
    bool tokenUsage = false;
    bool downloads = false;
    bool recordingMeters = false;
    // A set and not a flag, because the four metric kinds are told apart: a lone battery widget
    // must not ask for the others.
    QSet<WidgetKind> metrics{};
    bool calendar = false;
    bool weather = false;

    friend bool operator==(const Services&, const Services&) = default;
};

// Three kinds of question are put to the demand: a service tied to one kind asks whether it is
// contained, metrics take the overlap with their group, and the calendar runs if either of its two
// kinds is present. Designated initialisers must stay in the order the fields are declared.
Services servicesOf(const WidgetServiceDemand& demand)
{
    return Services{
        .github = demand.contains(WidgetKind::github),
        .folderPins = demand.contains(WidgetKind::folder),
        .tokenUsage = demand.contains(WidgetKind::tokens),
        .downloads = demand.contains(WidgetKind::downloads),
        .recordingMeters = demand.contains(WidgetKind::recording),
        .metrics = demand.intersection(WidgetServiceDemand::metricKinds()),
        .calendar = demand.intersects(WidgetServiceDemand::calendarKinds()),
        .weather = demand.contains(WidgetKind::weather),
    };
}

// Keeps the order of the kinds, so a test can pick a widget by its index. Repeated kinds give
// separate widgets.
QList<DockWidget> widgetsOf(std::initializer_list<WidgetKind> kinds)
{
    QList<DockWidget> widgets;
    for (WidgetKind kind : kinds)
        widgets.append(DockWidget::create(kind));
    return widgets;
}

// The result serves as the drawn set when every widget in the list is on screen.
QSet<QUuid> idsOf(const QList<DockWidget>& widgets)
{
    QSet<QUuid> ids;
    for (const DockWidget& widget : widgets)
        ids.insert(widget.id);
    return ids;
}

} // namespace

// Kinds are those of the candidates whose id is in the drawn set, and none when the dock is
// hidden. Music ignores both conditions and looks at the configured list, or at the candidates if
// no such list is given.
TEST(WidgetServiceDemand, KindsFollowTheDrawnWidgetsAndMusicTheConfiguredOnes)
{
    // Created once, ahead of the table, because a drawn set matches by id: a second widget of the
    // same kind would not count as drawn.
    const DockWidget clock = DockWidget::create(WidgetKind::clock);
    const DockWidget github = DockWidget::create(WidgetKind::github);
    const DockWidget music = DockWidget::create(WidgetKind::music);
    const DockWidget secondClock = DockWidget::create(WidgetKind::clock);

    struct Case {
        const char* name;
        QList<DockWidget> widgets;
        // Absent means that no drawn set is known and every candidate counts. An empty set means
        // that nothing is drawn.
        std::optional<QSet<QUuid>> rendered;
        bool dockVisible;
        // Absent falls back to the candidates, while an empty list is taken at its word and gives
        // no music.
        std::optional<QList<DockWidget>> configured;
        QSet<WidgetKind> kinds;
        bool music;
    };
    // Take clock and music with only the clock's id drawn: the kinds are clock alone, yet the
    // music flag is true because the candidates still hold a music widget.
    const std::vector<Case> cases{
        {"no rendered set: every candidate is drawn", {clock, github, music}, std::nullopt, true, std::nullopt,
         {WidgetKind::clock, WidgetKind::github, WidgetKind::music}, true},
        {"only the rendered ones", {clock, github, music}, QSet<QUuid>{github.id}, true, std::nullopt,
         {WidgetKind::github}, true},
        {"an empty rendered set draws none", {clock, github}, QSet<QUuid>{}, true, std::nullopt, {}, false},
        {"a rendered id without a candidate adds nothing", {clock}, QSet<QUuid>{clock.id, github.id}, true,
         std::nullopt, {WidgetKind::clock}, false},
        {"a kind counts once", {clock, secondClock}, std::nullopt, true, std::nullopt, {WidgetKind::clock}, false},
        {"hidden dock demands no kind, music still seen", {clock, github, music}, std::nullopt, false, std::nullopt,
         {}, true},
        {"the configured widgets decide music", {clock, music}, std::nullopt, true, QList<DockWidget>{clock},
         {WidgetKind::clock, WidgetKind::music}, false},
        {"a configured music widget that is no candidate", {clock}, std::nullopt, true,
         QList<DockWidget>{clock, music}, {WidgetKind::clock}, true},
        {"an empty configured list has no music", {music}, std::nullopt, true, QList<DockWidget>{},
         {WidgetKind::music}, false},
        {"a music widget not drawn still sets the flag", {clock, music}, QSet<QUuid>{clock.id}, true, std::nullopt,
         {WidgetKind::clock}, true},
        {"nothing at all", {}, std::nullopt, true, std::nullopt, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WidgetServiceDemand demand(c.widgets, c.rendered, c.dockVisible, c.configured);
        EXPECT_EQ(demand.kinds(), c.kinds);
        EXPECT_EQ(demand.music(), c.music);
        // Asks about kinds that are demanded and kinds that are not, so an answer of true for
        // everything would fail.
        for (WidgetKind kind : {WidgetKind::clock, WidgetKind::github, WidgetKind::music})
            EXPECT_EQ(demand.contains(kind), c.kinds.contains(kind));
    }
}

TEST(WidgetServiceDemand, ThreeArgumentFormReadsMusicFromTheCandidates)
{
    const QList<DockWidget> widgets = widgetsOf({WidgetKind::music, WidgetKind::weather});
    // Index 1 is the weather widget, so the music widget is a candidate that is not drawn.
    const WidgetServiceDemand demand(widgets, QSet<QUuid>{widgets[1].id}, true);
    EXPECT_EQ(demand.kinds(), QSet<WidgetKind>{WidgetKind::weather});
    EXPECT_TRUE(demand.music());
    EXPECT_EQ(demand, WidgetServiceDemand(widgets, QSet<QUuid>{widgets[1].id}, true, std::nullopt));
    // Without a drawn set both widgets count, so the kinds differ while the music flag is true on
    // both sides. Equality must therefore look at the kinds too.
    EXPECT_FALSE(demand == WidgetServiceDemand(widgets, std::nullopt, true));
}

TEST(WidgetServiceDemand, TheKindGroupsOfTheMetricsAndCalendarServices)
{
    // The extra parentheses around the expected set keep its commas from being read as macro
    // argument separators.
    EXPECT_EQ(WidgetServiceDemand::metricKinds(),
              (QSet<WidgetKind>{WidgetKind::cpu, WidgetKind::memory, WidgetKind::battery, WidgetKind::storage}));
    EXPECT_EQ(WidgetServiceDemand::calendarKinds(), (QSet<WidgetKind>{WidgetKind::calendar, WidgetKind::reminders}));
}

// Which services each set of drawn widgets keeps running.
TEST(WidgetServiceDemand, DrawnKindsMapToTheServicesTheyNeed)
{
    using K = WidgetKind;
    struct Case {
        const char* name;
        QList<DockWidget> widgets;
        // The drawn widgets by index into `widgets`; absent: no rendered set.
        std::optional<std::vector<int>> drawn;
        // False must empty every service, even where the widgets would otherwise ask for all of
        // them.
        bool dockVisible;
        Services services;
    };
    // Services that a row does not name stay off, so each row also checks that nothing else
    // starts. With cpu and tokens in the list and only index 0 drawn, metrics hold cpu and token
    // usage stays false. The last row fills the fields by position and so depends on their
    // declared order.
    const std::vector<Case> cases{
        {"nothing that needs a service", widgetsOf({K::clock, K::music, K::photo, K::clipboard}), std::nullopt, true,
         {}},
        {"github", widgetsOf({K::github}), std::nullopt, true, {.github = true}},
        {"folder", widgetsOf({K::folder}), std::nullopt, true, {.folderPins = true}},
        {"tokens", widgetsOf({K::tokens}), std::nullopt, true, {.tokenUsage = true}},
        {"downloads", widgetsOf({K::downloads}), std::nullopt, true, {.downloads = true}},
        {"recording", widgetsOf({K::recording}), std::nullopt, true, {.recordingMeters = true}},
        {"weather", widgetsOf({K::weather}), std::nullopt, true, {.weather = true}},
        {"calendar", widgetsOf({K::calendar}), std::nullopt, true, {.calendar = true}},
        {"only a reminders widget resumes the calendar", widgetsOf({K::reminders}), std::nullopt, true,
         {.calendar = true}},
        {"two battery widgets and one memory widget", widgetsOf({K::battery, K::memory, K::battery}), std::nullopt,
         true, {.metrics = {K::battery, K::memory}}},
        {"all four metrics", widgetsOf({K::storage, K::cpu, K::memory, K::battery, K::clock}), std::nullopt, true,
         {.metrics = {K::cpu, K::memory, K::battery, K::storage}}},
        {"a tokens widget cut from the strip demands nothing", widgetsOf({K::cpu, K::tokens}), std::vector<int>{0},
         true, {.metrics = {K::cpu}}},
        {"empty rendered set on a visible dock", widgetsOf({K::github, K::weather, K::cpu}), std::vector<int>{},
         true, {}},
        {"hidden dock stops every service", widgetsOf({K::github, K::folder, K::tokens, K::downloads, K::recording,
                                                       K::cpu, K::calendar, K::weather}),
         std::nullopt, false, {}},
        {"everything drawn", widgetsOf({K::github, K::folder, K::tokens, K::downloads, K::recording, K::storage,
                                        K::reminders, K::weather}),
         std::nullopt, true,
         {true, true, true, true, true, {K::storage}, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<QSet<QUuid>> rendered;
        if (c.drawn) {
            // Creates the set before any id goes in. An empty index list must become an empty set,
            // since leaving it absent would count every widget as drawn.
            rendered.emplace();
            for (int index : *c.drawn)
                rendered->insert(c.widgets[index].id);
        }
        const WidgetServiceDemand demand(c.widgets, rendered, c.dockVisible);
        const Services services = servicesOf(demand);
        // Compared field by field, so a failure names the service that is wrong.
        EXPECT_EQ(services.github, c.services.github);
        EXPECT_EQ(services.folderPins, c.services.folderPins);
        EXPECT_EQ(services.tokenUsage, c.services.tokenUsage);
        EXPECT_EQ(services.downloads, c.services.downloads);
        EXPECT_EQ(services.recordingMeters, c.services.recordingMeters);
        EXPECT_EQ(services.metrics, c.services.metrics);
        EXPECT_EQ(services.calendar, c.services.calendar);
        EXPECT_EQ(services.weather, c.services.weather);
    }
}

TEST(WidgetServiceDemand, IntersectionKeepsOnlyTheDemandedKindsOfTheGroup)
{
    const QList<DockWidget> widgets = widgetsOf({WidgetKind::cpu, WidgetKind::clock, WidgetKind::weather});
    const WidgetServiceDemand demand(widgets, idsOf(widgets), true);
    // Memory is in the group but not demanded, and weather is demanded but not in the group, so
    // neither appears in the result.
    EXPECT_EQ(demand.intersection({WidgetKind::cpu, WidgetKind::memory, WidgetKind::clock}),
              (QSet<WidgetKind>{WidgetKind::cpu, WidgetKind::clock}));
    EXPECT_TRUE(demand.intersection({}).isEmpty());
    // One shared kind is enough, here weather. An empty group shares none, as the last check
    // shows.
    EXPECT_TRUE(demand.intersects({WidgetKind::memory, WidgetKind::weather}));
    EXPECT_FALSE(demand.intersects({WidgetKind::memory, WidgetKind::github}));
    EXPECT_FALSE(demand.intersects({}));
}
