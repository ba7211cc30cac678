/*
 * Checks which widget kinds need their services running, and whether music does. The two answers
 * have different sources: the kinds come from the widgets actually rendered in a visible dock,
 * while music follows the configured widgets even when the dock is hidden. Each case builds one
 * demand object and reads both answers from it.
 */
#include "widgets/WidgetServiceDemand.h"

#include <gtest/gtest.h>

using namespace pierlane;

TEST(WidgetServiceDemand, KindsFollowTheRenderedWidgetsAndMusicTheConfiguredOnes)
{
    const DockWidget clock = DockWidget::create(WidgetKind::clock);
    const DockWidget github = DockWidget::create(WidgetKind::github);
    const DockWidget music = DockWidget::create(WidgetKind::music);
    // A second widget of the same kind with its own id, so that the rendered set can name one
    // clock and not the other.
    const DockWidget secondClock = DockWidget::create(WidgetKind::clock);

    struct Case {
        const char* name;
        QList<DockWidget> widgets;
        std::optional<QSet<QUuid>> rendered;
        bool dockVisible;
        std::optional<QList<DockWidget>> configured;
        QSet<WidgetKind> kinds;
        bool music;
    };
    // An absent rendered set means every widget is rendered, whereas an empty one means none is.
    // Without a configured list, music is decided by the first list: it stays true when only
    // github is rendered or the dock is hidden. When a configured list is given it alone decides,
    // so a list with just the clock turns music off although the music kind is still needed.
    const std::vector<Case> cases{
        {"all rendered when no set is given", {clock, github, music}, std::nullopt, true, std::nullopt,
         {WidgetKind::clock, WidgetKind::github, WidgetKind::music}, true},
        {"only the rendered ones", {clock, github, music}, QSet<QUuid>{github.id}, true, std::nullopt,
         {WidgetKind::github}, true},
        {"an empty rendered set needs nothing", {clock, github}, QSet<QUuid>{}, true, std::nullopt, {}, false},
        {"a kind counts once", {clock, secondClock}, QSet<QUuid>{secondClock.id}, true, std::nullopt,
         {WidgetKind::clock}, false},
        {"hidden dock needs no kind", {clock, github, music}, std::nullopt, false, std::nullopt, {}, true},
        {"configured widgets decide music", {clock, music}, std::nullopt, true, QList<DockWidget>{clock},
         {WidgetKind::clock, WidgetKind::music}, false},
        {"a configured music widget that is not a service widget", {clock}, std::nullopt, true,
         QList<DockWidget>{clock, music}, {WidgetKind::clock}, true},
        {"nothing at all", {}, std::nullopt, true, std::nullopt, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WidgetServiceDemand demand(c.widgets, c.rendered, c.dockVisible, c.configured);
        EXPECT_EQ(demand.kinds(), c.kinds);
        EXPECT_EQ(demand.music(), c.music);
        // The single lookup has to agree with the set for kinds that are needed and for those that
        // are not.
        for (WidgetKind kind : {WidgetKind::clock, WidgetKind::github, WidgetKind::music})
            EXPECT_EQ(demand.contains(kind), c.kinds.contains(kind));
    }
}
