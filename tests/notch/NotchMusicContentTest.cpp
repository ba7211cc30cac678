// The notch's music tab over a real now-playing service fed by an in-memory
// helper: what it shows in each state, which buttons are enabled and what
// they send, the timeline's texts and drag-to-seek, the player controls and
// opening a player, the status area and the tab's lifecycle.
#include "NotchMusicTestBench.h"

#include "notch/NotchMusicButton.h"
#include "notch/NotchMusicText.h"
#include "notch/NotchMusicTimeline.h"
#include "widgets/kit/AccessibilityHiding.h"

#include <QAccessible>
#include <QApplication>
#include <QAction>
#include <QMenu>
#include <QTest>

#include <cmath>
#include <limits>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// A widget without an accessible interface gives an empty string, the same result as an interface
// that has no text of this kind.
QString accessibleText(QWidget* widget, QAccessible::Text kind)
{
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(widget);
    return element ? element->text(kind) : QString();
}

// Presses a widget the way a screen reader does, through its action interface. It returns false
// and does nothing if the widget has no interface, no actions or no press action among them.
bool pressThroughAccessibility(QWidget* widget)
{
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(widget);
    if (!element || !element->actionInterface())
        return false;
    const QStringList actions = element->actionInterface()->actionNames();
    if (!actions.contains(QAccessibleActionInterface::pressAction()))
        return false;
    element->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    return true;
}

} // namespace

TEST(NotchMusicContent, TitlesFollowTheItem)
{
    struct Case {
        const char* name;
        std::optional<QJsonObject> item;
        QString title;
        QString subtitle;
        bool hint;
    };
    // An artist made only of blanks and a line break must be treated like a missing one: both
    // variants end up with the subtitle "Now playing".
    QJsonObject blankArtist = notchMusicItem(true);
    blankArtist.insert(QStringLiteral("artist"), QStringLiteral("  \n "));
    QJsonObject noArtist = notchMusicItem(true);
    noArtist.remove(QStringLiteral("artist"));
    const std::vector<Case> cases{
        {"nothing playing", std::nullopt, QStringLiteral("Nothing playing"),
         QStringLiteral("Open a player to get started."), true},
        {"a track", notchMusicItem(true), QStringLiteral("Blue"), QStringLiteral("Band"), false},
        {"an artist of blanks", blankArtist, QStringLiteral("Blue"), QStringLiteral("Now playing"), false},
        {"no artist", noArtist, QStringLiteral("Blue"), QStringLiteral("Now playing"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new bench and tab, so no item or pending command carries over from the
        // case before.
        NotchMusicBench bench;
        auto tab = bench.make();
        // The tab is shown before the item arrives for two reasons: the item then reaches it as a
        // change, and isVisible() on its children is false in Qt as long as the parent is hidden.
        tab->show();
        if (c.item)
            bench.play(*c.item);
        EXPECT_EQ(tab->title(), c.title);
        EXPECT_EQ(tab->subtitle(), c.subtitle);
        EXPECT_EQ(tab->findChild<NotchMusicText*>(QStringLiteral("NotchMusic.Title"))->text(), c.title);
        EXPECT_EQ(tab->findChild<NotchMusicText*>(QStringLiteral("NotchMusic.Title"))->toolTip(), c.title);
        EXPECT_EQ(tab->findChild<NotchMusicText*>(QStringLiteral("NotchMusic.Subtitle"))->text(), c.subtitle);
        // The hint and the timeline exclude each other: the hint stands in while there is no item,
        // and the timeline appears with the first one.
        EXPECT_EQ(tab->hintText()->isVisible(), c.hint);
        EXPECT_EQ(tab->hintText()->text(), QStringLiteral("Apple Music \u00B7 Spotify \u00B7 supported browsers"));
        EXPECT_EQ(tab->timeline()->isVisible(), !c.hint);
        // Without an item the transport row is disabled although nothing is pending.
        EXPECT_EQ(tab->transportRow()->isEnabled(), !c.hint);
        EXPECT_FALSE(bench.service->commandPending());
    }
}

TEST(NotchMusicContent, TransportButtonsSendOnlyWhileActive)
{
    // The last column serves twice: it says whether the button is enabled and whether a command
    // reaches the service. Each of the four rows after the first breaks one condition, so a
    // failure points to that condition.
    struct Case {
        const char* name;
        bool preview;
        bool live;
        bool shown;
        bool sample;
        bool sends;
    };
    const Case cases[] = {
        {"active", false, true, true, false, true},
        {"not live", false, false, true, false, false},
        {"hidden", false, true, false, false, false},
        {"preview store", true, true, true, false, false},
        {"sample item", false, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The command the button stands for and the one that must be sent differ only for toggle,
        // which is turned into an explicit pause because the item below is playing.
        struct Press {
            int command;
            int sent;
        };
        // Play or pause resolves against the playing state: a playing item pauses.
        for (const Press press : {Press{NowPlayingService::toggle, NowPlayingService::pause},
                                  Press{NowPlayingService::nextTrack, NowPlayingService::nextTrack},
                                  Press{NowPlayingService::previousTrack, NowPlayingService::previousTrack}}) {
            // Each route on its own bench: one sent command stays pending and
            // would hold back the next route's.
            enum class Route { click, accessibility, action };
            for (const Route route : {Route::click, Route::accessibility, Route::action}) {
                SCOPED_TRACE(route == Route::click           ? "click"
                             : route == Route::accessibility ? "assistive technologies"
                                                             : "the action itself");
                SCOPED_TRACE(press.command);
                NotchMusicBench bench;
                std::optional<PlayingItem> sample;
                if (c.sample)
                    sample = PlayingItem::fromJson(notchMusicItem(true));
                // The arguments are the preview store, whether the host offers the lyrics and
                // detach actions, and an optional sample item that the tab shows in place of the
                // service's own.
                auto tab = bench.make(c.preview, true, sample);
                WidgetEnvironment environment;
                environment.widgetLive = c.live;
                tab->setEnvironment(environment);
                if (c.shown)
                    tab->show();
                // The item is played in the inactive rows too. Without it the transport row would
                // be disabled anyway, and those rows would pass for the wrong reason.
                bench.play(notchMusicItem(true));
                NotchMusicButton* button = tab->transportButton(press.command);
                ASSERT_NE(button, nullptr);
                EXPECT_EQ(button->isEnabled(), c.sends);
                // In Qt, click() on a disabled button does nothing, so the first route checks the
                // enabled state. sendCommand() goes past the button and checks that the tab itself
                // refuses while it is inactive.
                switch (route) {
                case Route::click:
                    button->click();
                    break;
                case Route::accessibility:
                    // The result is ignored on purpose, because a disabled button may offer no
                    // press action. The service's list of requested commands decides below.
                    pressThroughAccessibility(button);
                    break;
                case Route::action:
                    tab->sendCommand(press.command);
                    break;
                }
                if (c.sends) {
                    // The request is recorded at once, but the helper is launched later, so the
                    // launch has to be waited for before its arguments are read.
                    EXPECT_EQ(bench.service->requestedCommands(), QList<int>{press.sent});
                    ASSERT_TRUE(waitUntil([&] { return !bench.launches.empty(); }));
                    // The helper receives the resolved command: for toggle the last argument is
                    // the number of pause.
                    EXPECT_EQ(bench.launches.front(),
                              (QStringList{QStringLiteral("--media-helper"), QStringLiteral("send"),
                                           QString::number(press.sent)}))
                        << bench.launches.front().join(u' ').toStdString();
                } else {
                    EXPECT_TRUE(bench.service->requestedCommands().isEmpty());
                }
            }
        }
    }
}

TEST(NotchMusicContent, PlayButtonFollowsThePlayingState)
{
    struct Case {
        std::optional<bool> playing; // none: no item
        QString symbol;
        QString title;
        double offset;
    };
    // The play symbol is shifted by 2 and the pause symbol is not. Having no item looks the same
    // as a paused one.
    const Case cases[] = {
        {true, QStringLiteral("pause.fill"), QStringLiteral("Pause music"), 0},
        {false, QStringLiteral("play.fill"), QStringLiteral("Play music"), 2},
        {std::nullopt, QStringLiteral("play.fill"), QStringLiteral("Play music"), 2},
    };
    for (const Case& c : cases) {
        NotchMusicBench bench;
        auto tab = bench.make();
        tab->show();
        if (c.playing)
            bench.play(notchMusicItem(*c.playing));
        NotchMusicButton* button = tab->transportButton(NowPlayingService::toggle);
        EXPECT_EQ(button->symbol(), c.symbol);
        EXPECT_EQ(button->symbolOffset(), c.offset);
        EXPECT_EQ(button->toolTip(), c.title);
        // The button shows only a symbol, so its accessible name has to carry the same text as the
        // tooltip and change with the playing state.
        EXPECT_EQ(accessibleText(button, QAccessible::Name), c.title);
        EXPECT_EQ(button->size(), QSize(40, 36));
    }
    // This tab is neither shown nor given an item: the symbols and names of the other transport
    // and skip buttons depend on neither.
    NotchMusicBench bench;
    auto tab = bench.make();
    const struct {
        int command;
        QString symbol;
        QString title;
    } others[] = {{NowPlayingService::previousTrack, QStringLiteral("backward.fill"), QStringLiteral("Previous track")},
                  {NowPlayingService::nextTrack, QStringLiteral("forward.fill"), QStringLiteral("Next track")}};
    for (const auto& other : others) {
        NotchMusicButton* button = tab->transportButton(other.command);
        EXPECT_EQ(button->symbol(), other.symbol);
        EXPECT_EQ(button->symbolOffset(), 0);
        EXPECT_EQ(accessibleText(button, QAccessible::Name), other.title);
    }
    // The skip buttons are looked up by their signed number of seconds, so -10 is the back button
    // and 10 the forward one.
    EXPECT_EQ(accessibleText(tab->skipButton(-10), QAccessible::Name), QStringLiteral("Back 10 seconds"));
    EXPECT_EQ(accessibleText(tab->skipButton(10), QAccessible::Name), QStringLiteral("Forward 10 seconds"));
    EXPECT_EQ(tab->skipButton(-10)->symbol(), QStringLiteral("gobackward.10"));
    EXPECT_EQ(tab->skipButton(10)->symbol(), QStringLiteral("goforward.10"));
    EXPECT_EQ(tab->skipButton(10)->size(), QSize(30, 36));
}

TEST(NotchMusicContent, SkipButtonsSeekTenSecondsWithinTheTrack)
{
    struct Case {
        const char* name;
        double elapsed;
        double seconds;
        double target; // seconds into the track
    };
    // Targets are clamped to the track: 4 - 10 would be -6 and becomes 0, and 195 + 10 would be
    // 205 and becomes the duration, 200.
    const Case cases[] = {
        {"forward", 30, 10, 40},
        {"back", 30, -10, 20},
        {"back past the start", 4, -10, 0},
        {"forward past the end", 195, 10, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NotchMusicBench bench;
        auto tab = bench.make();
        tab->show();
        // The item is paused so that the elapsed time stands still. While playing it would move on
        // before the click, and the target would miss the tolerance of 1e-6.
        bench.play(notchMusicItem(false, c.elapsed, 200.0));
        ASSERT_TRUE(tab->skipButton(c.seconds)->isEnabled());
        tab->skipButton(c.seconds)->click();
        // The status changes as part of the click, before the helper has been asked to seek, so it
        // can be checked without waiting.
        EXPECT_EQ(bench.service->status(), NowPlayingService::seekingText());
        ASSERT_TRUE(waitUntil([&] { return !bench.seeks().empty(); }));
        EXPECT_NEAR(bench.seeks().front(), c.target, 1e-6);
    }
}

TEST(NotchMusicContent, InvalidDurationsDisableSeeking)
{
    // Besides a missing, zero or negative duration, absurdly long ones are refused as well; 1e9
    // itself is already too long.
    const std::optional<double> durations[] = {std::nullopt, 0.0, -5.0, 1e9, 2e9};
    for (const std::optional<double>& duration : durations) {
        SCOPED_TRACE(duration ? std::to_string(*duration) : std::string("absent"));
        NotchMusicBench bench;
        auto tab = bench.make();
        tab->show();
        bench.play(notchMusicItem(true, 10, duration));
        // The service must still accept the item. A bad duration takes away only seeking, so play
        // and pause stay enabled below.
        ASSERT_TRUE(bench.service->item().has_value());
        EXPECT_FALSE(tab->skipButton(-10)->isEnabled());
        EXPECT_FALSE(tab->skipButton(10)->isEnabled());
        EXPECT_TRUE(tab->transportButton(NowPlayingService::toggle)->isEnabled());
        EXPECT_FALSE(tab->timeline()->isEnabled());
        EXPECT_EQ(tab->timeline()->leadingText(), QStringLiteral("Duration unavailable"));
        EXPECT_EQ(tab->timeline()->trailingText(), QString());
        const QString status = bench.service->status();
        // These calls go past the disabled buttons and timeline, so they check the tab's own
        // guards: neither a skip nor a complete drag may turn into a seek.
        tab->skip(10);
        tab->beginScrub();
        tab->moveScrub(0.5);
        tab->endScrub();
        // A seek would be pending with its status set at once.
        EXPECT_FALSE(bench.service->commandPending());
        EXPECT_EQ(bench.service->status(), status);
        EXPECT_TRUE(bench.launches.empty());
    }
}

TEST(NotchMusicContent, TimeTextsTruncateBothEnds)
{
    struct Case {
        double duration;
        double elapsed;
        QString leading;
        QString trailing;
    };
    // Minutes are not carried into hours: 3725 s is 62 min 5 s and reads 62:05. Both ends drop
    // fractions separately, so at 30.5 of 61 s each shows 0:30, and at 59.9 of 200 s the remaining
    // 140.1 s show as 2:20.
    const Case cases[] = {
        {3725, 0, QStringLiteral("0:00"), QStringLiteral("\u221262:05")},
        {61, 30.5, QStringLiteral("0:30"), QStringLiteral("\u22120:30")},
        {200, 200, QStringLiteral("3:20"), QStringLiteral("\u22120:00")},
        {200, 59.9, QStringLiteral("0:59"), QStringLiteral("\u22122:20")},
    };
    for (const Case& c : cases) {
        NotchMusicBench bench;
        auto tab = bench.make();
        tab->show();
        // A paused item keeps the elapsed time fixed, since a running one could pass a full second
        // before the texts are read.
        bench.play(notchMusicItem(false, c.elapsed, c.duration));
        EXPECT_EQ(tab->timeline()->leadingText(), c.leading) << c.duration << " " << c.elapsed;
        EXPECT_EQ(tab->timeline()->trailingText(), c.trailing) << c.duration << " " << c.elapsed;
    }
}

TEST(NotchMusicContent, DraggingTheTimelineSeeksWhereItIsLetGo)
{
    NotchMusicBench bench;
    auto tab = bench.make();
    tab->show();
    bench.play(notchMusicItem(false, 20, 200.0));
    NotchMusicTimeline* timeline = tab->timeline();
    ASSERT_TRUE(timeline->isEnabled());
    const double y = NotchMusicTimeline::sliderHeight / 2;
    // The centre of the knob travels between half a knob from the left edge and half a knob from
    // the right one. Fraction 0 is therefore x = knobSize / 2 and fraction 1 is x = width -
    // knobSize / 2.
    auto xFor = [&](double fraction) {
        const double inset = NotchMusicTimeline::knobSize / 2;
        return int(std::lround(inset + (timeline->width() - 2 * inset) * fraction));
    };
    // The press alone already starts the drag and writes a position, before the pointer has moved.
    QTest::mousePress(timeline, Qt::LeftButton, {}, QPoint(xFor(0.25), int(y)));
    ASSERT_TRUE(tab->scrub().has_value());
    // The drag remembers which item it began on. That is how a track change in the middle can be
    // told apart from a drag that may still seek.
    EXPECT_EQ(tab->scrubIdentity(), NotchCompanionMusic::identity(bench.service->item()));
    // The event is built by hand so that it reports the left button as held while no button
    // changes, which is what a move during a drag looks like.
    QMouseEvent move(QEvent::MouseMove, QPointF(xFor(0.5), y), timeline->mapToGlobal(QPointF(xFor(0.5), y)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(timeline, &move);
    // The times follow the thumb, not the playback.
    EXPECT_NEAR(*tab->scrub(), 0.5, 0.01);
    // The leading text comes from the drag position times the duration of 200 s, so it reads about
    // 1:40 although the playback stands at 0:20.
    EXPECT_EQ(timeline->leadingText(), NotchCompanionMusic::time(*tab->scrub() * 200));
    EXPECT_NEAR(timeline->position(), *tab->scrub(), 1e-9);
    QTest::mouseRelease(timeline, Qt::LeftButton, {}, QPoint(xFor(0.5), int(y)));
    // Letting go clears both the position and the remembered item, so the next drag starts from
    // nothing.
    EXPECT_FALSE(tab->scrub().has_value());
    EXPECT_FALSE(tab->scrubIdentity().has_value());
    ASSERT_TRUE(waitUntil([&] { return !bench.seeks().empty(); }));
    // Half of 200 s is 100 s. The tolerance of 2 s equals 0.01 of the track, the same allowance as
    // for the position above, and covers the rounding to whole pixels.
    EXPECT_NEAR(bench.seeks().front(), 100, 2);
}

TEST(NotchMusicContent, DragsThatMustNotSeek)
{
    // during is what happens between the start of the drag and its end. writes says whether a
    // position was set first, so that there would be something to seek to without the
    // interruption.
    struct Case {
        const char* name;
        std::function<void(NotchMusicBench&, NotchMusicContent&)> during;
        bool writes;
    };
    const std::vector<Case> cases{
        {"a drag that never wrote a position", [](NotchMusicBench&, NotchMusicContent&) {}, false},
        {"a track change in the middle",
         [](NotchMusicBench& bench, NotchMusicContent& tab) {
             // A new title and duration make this another track, and the position must be dropped
             // as soon as it arrives, not only when the drag ends.
             bench.play(notchMusicItem(false, 0, 180.0, QStringLiteral("Red")));
             EXPECT_FALSE(tab.scrub().has_value());
             // The pointer moves on over the new track: the drag began on the old one.
             tab.moveScrub(0.3);
         },
         true},
        {"the tab hidden in the middle", [](NotchMusicBench&, NotchMusicContent& tab) { tab.hide(); }, true},
        {"the host no longer live",
         [](NotchMusicBench&, NotchMusicContent& tab) {
             // The tab loses its live host in the middle of the drag, which has to cancel it just
             // as hiding does.
             WidgetEnvironment environment;
             environment.widgetLive = false;
             tab.setEnvironment(environment);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NotchMusicBench bench;
        auto tab = bench.make();
        tab->show();
        bench.play(notchMusicItem(false, 20, 200.0));
        // The drag is driven through the tab's own methods, without mouse events, so each case
        // controls exactly which steps take place. Where a position is written, it stands for 150
        // s of the 200 s track.
        tab->beginScrub();
        if (c.writes)
            tab->moveScrub(0.75);
        c.during(bench, *tab);
        // The status is read after the interruption, because a track change may alter it. Only a
        // change made by endScrub() itself may count.
        const QString status = bench.service->status();
        // The end still arrives after an interrupted drag, as a user lets go of the button in any
        // case. By then it must find nothing left to seek to.
        tab->endScrub();
        // A seek would be pending with its status set at once.
        EXPECT_FALSE(bench.service->commandPending());
        EXPECT_EQ(bench.service->status(), status);
        EXPECT_TRUE(bench.seeks().empty());
        EXPECT_FALSE(tab->scrub().has_value());
    }
}

TEST(NotchMusicContent, PlayerControlsOfferTheInstalledPlayers)
{
    struct Case {
        const char* name;
        QList<std::pair<QString, QString>> installed;
        QStringList menu;
    };
    // The menu has its own order: Rhythmbox is installed second but listed first. The flatpak id
    // of Spotify leads to the same entry as the plain one.
    const std::vector<Case> cases{
        {"none", {}, {}},
        {"only Spotify", {{QStringLiteral("spotify.desktop"), QStringLiteral("Spotify")}},
         {QStringLiteral("Open Spotify")}},
        {"both, the flatpak Spotify",
         {{QStringLiteral("com.spotify.Client.desktop"), QStringLiteral("Spotify")},
          {QStringLiteral("org.gnome.Rhythmbox3.desktop"), QStringLiteral("Rhythmbox")}},
         {QStringLiteral("Open Rhythmbox"), QStringLiteral("Open Spotify")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The players are installed before the tab is made and shown, because the first time it is
        // visible is when the tab reads the applications.
        NotchMusicBench bench;
        for (const auto& [id, name] : c.installed)
            bench.install(id, name);
        auto tab = bench.make();
        EXPECT_FALSE(tab->playersLoaded()); // not before the tab is first visible
        tab->show();
        EXPECT_TRUE(tab->playersLoaded());
        QStringList titles;
        for (QAction* action : tab->playersMenu()->actions())
            titles << action->text();
        EXPECT_EQ(titles, c.menu);
        // With no installed player there is nothing to open, so the button is hidden and not shown
        // with an empty menu.
        EXPECT_EQ(tab->playersButton()->isVisible(), !c.menu.isEmpty());
        // Without an item and without a source application the controls hold
        // nothing but the menu.
        EXPECT_FALSE(tab->sourceButton()->isVisible());
        EXPECT_FALSE(tab->sourceText()->isVisible());
        EXPECT_EQ(tab->playersButton()->text(), QStringLiteral("Open player"));
        EXPECT_EQ(tab->playersButton()->toolTip(), QStringLiteral("Open an installed music player"));
    }
}

TEST(NotchMusicContent, TheSourceNamesTheApplicationBehindTheItem)
{
    // An empty shown means that no application was found. It selects the first half of the checks
    // below, where a plain text replaces the button.
    struct Case {
        const char* name;
        QString bundle;
        QString parent;
        QString shown; // empty: "Now playing" instead of a button
    };
    // The parent application wins over the bundle: in the browser row the bundle matches nothing
    // installed, and firefox-esr.desktop provides the name.
    const Case cases[] = {
        {"the player itself", QStringLiteral("spotify.desktop"), QString(), QStringLiteral("Spotify")},
        {"a browser hosting the player", QStringLiteral("org.mpris.MediaPlayer2.firefox"),
         QStringLiteral("firefox-esr.desktop"), QStringLiteral("Firefox ESR")},
        {"nothing installed", QStringLiteral("org.mpris.MediaPlayer2.unknown"), QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NotchMusicBench bench;
        // Both applications are installed in every case, so the last row fails to match because of
        // its identifier and not because there is nothing to match.
        bench.install(QStringLiteral("spotify.desktop"), QStringLiteral("Spotify"));
        bench.install(QStringLiteral("firefox-esr.desktop"), QStringLiteral("Firefox ESR"));
        auto tab = bench.make();
        tab->show();
        QJsonObject item = notchMusicItem(true);
        item.insert(QStringLiteral("bundleIdentifier"), c.bundle);
        if (!c.parent.isEmpty()) {
            item.insert(QStringLiteral("parentApplicationBundleIdentifier"), c.parent);
            // A browser source is shown once a tab check vouches for it; the
            // test publishes it as the stream's accepted item.
        }
        PlayingItem published = *PlayingItem::fromJson(item);
        // The item is handed to the service directly instead of through the helper's stream, so
        // the browser row needs no tab check.
        bench.service->setItem(published);
        if (c.shown.isEmpty()) {
            EXPECT_FALSE(tab->sourceApp().has_value());
            EXPECT_FALSE(tab->sourceButton()->isVisible());
            EXPECT_TRUE(tab->sourceText()->isVisible());
            EXPECT_EQ(tab->sourceText()->text(), QStringLiteral("Now playing"));
            // The label depends on the source: it is "Open player" while no application is known,
            // and "Players" once a source button stands next to it.
            EXPECT_EQ(tab->playersButton()->text(), QStringLiteral("Open player"));
            continue;
        }
        ASSERT_TRUE(tab->sourceApp().has_value());
        EXPECT_TRUE(tab->sourceButton()->isVisible());
        EXPECT_FALSE(tab->sourceText()->isVisible());
        EXPECT_EQ(tab->sourceButton()->text(), c.shown);
        EXPECT_EQ(tab->sourceButton()->symbol(), QStringLiteral("arrow.up.right"));
        EXPECT_EQ(tab->sourceButton()->toolTip(), QStringLiteral("Open ") + c.shown);
        EXPECT_EQ(accessibleText(tab->sourceButton(), QAccessible::Name), QStringLiteral("Open ") + c.shown);
        EXPECT_EQ(tab->playersButton()->text(), QStringLiteral("Players"));
        tab->sourceButton()->click();
        // The workspace of the bench records what is to be opened. The path must name the entry in
        // the bench's applications folder, taken from the parent if there is one and from the
        // bundle otherwise.
        ASSERT_EQ(bench.workspace.opens.size(), 1);
        EXPECT_EQ(bench.workspace.opens.front().path, bench.applications.path() + QLatin1Char('/') +
                                                          (c.parent.isEmpty() ? c.bundle : c.parent));
    }
}

TEST(NotchMusicContent, OpeningAPlayerReportsAFailureUntilTheTrackChanges)
{
    NotchMusicBench bench;
    bench.install(QStringLiteral("spotify.desktop"), QStringLiteral("Spotify"));
    auto tab = bench.make();
    tab->show();
    bench.play(notchMusicItem(true));
    // The lyrics button has to be visible at first, or its absence after the failure would prove
    // nothing.
    ASSERT_TRUE(tab->lyricsButton()->isVisible());
    ASSERT_EQ(tab->playersMenu()->actions().size(), 1);

    tab->playersMenu()->actions().front()->trigger();
    ASSERT_EQ(bench.workspace.opens.size(), 1);
    // The test runs the completion itself, so it decides when and how the opening ends: a text
    // means failure and nullopt means success. The message names the player and leaves out the
    // reason passed here.
    bench.workspace.opens.front().completion(QStringLiteral("no such program"));
    EXPECT_EQ(tab->actionError(), std::optional<QString>(QStringLiteral("Could not open Spotify")));
    // The error replaces "Lyrics in dock" in the status area.
    EXPECT_FALSE(tab->lyricsButton()->isVisible());
    EXPECT_TRUE(tab->statusText()->isVisible());
    EXPECT_EQ(tab->statusText()->text(), QStringLiteral("Could not open Spotify"));
    EXPECT_EQ(tab->statusText()->toolTip(), QStringLiteral("Could not open Spotify"));

    // A later attempt that succeeds clears it.
    tab->playersMenu()->actions().front()->trigger();
    // The workspace keeps its earlier entries, so the newest attempt is the last one and not the
    // first.
    bench.workspace.opens.back().completion(std::nullopt);
    EXPECT_FALSE(tab->actionError().has_value());
    EXPECT_TRUE(tab->lyricsButton()->isVisible());

    // So does a track change.
    tab->playersMenu()->actions().front()->trigger();
    bench.workspace.opens.back().completion(QStringLiteral("no"));
    ASSERT_TRUE(tab->actionError().has_value());
    // A different title makes this a new track to the tab, which is what drops the error; no
    // further attempt to open a player is involved.
    bench.play(notchMusicItem(true, 0, 200.0, QStringLiteral("Red")));
    EXPECT_FALSE(tab->actionError().has_value());

    // Nothing is opened while the tab is not live.
    WidgetEnvironment environment;
    environment.widgetLive = false;
    tab->setEnvironment(environment);
    // Earlier attempts are still in the list, so the check compares with this count instead of
    // expecting an empty list.
    const qsizetype opened = bench.workspace.opens.size();
    // The action is triggered directly and not through its disabled button, so the tab itself must
    // refuse to open anything while it is not live.
    tab->playersMenu()->actions().front()->trigger();
    EXPECT_EQ(bench.workspace.opens.size(), opened);
    EXPECT_FALSE(tab->playerControls()->isEnabled());
}

TEST(NotchMusicContent, HidingAndShowingClearsTheDragAndTheErrorButKeepsThePlayers)
{
    NotchMusicBench bench;
    bench.install(QStringLiteral("spotify.desktop"), QStringLiteral("Spotify"));
    auto tab = bench.make();
    tab->show();
    bench.play(notchMusicItem(false, 20, 200.0));
    // This count is the baseline for the end of the test, where it must still be 1 after the tab
    // has been shown a second time.
    EXPECT_EQ(tab->applicationScans(), 1);
    tab->playersMenu()->actions().front()->trigger();
    bench.workspace.opens.back().completion(QStringLiteral("no"));
    // An error and a drag are both in place before the tab is hidden. Without them the checks
    // after hide() would pass on a tab that clears nothing.
    tab->beginScrub();
    tab->moveScrub(0.4);
    ASSERT_TRUE(tab->actionError().has_value());

    tab->hide();
    EXPECT_FALSE(tab->isVisibleTab());
    EXPECT_FALSE(tab->actionError().has_value());
    EXPECT_FALSE(tab->scrub().has_value());
    tab->show();
    EXPECT_TRUE(tab->isVisibleTab());
    // The players and the source application are still known after the tab returns, although no
    // second scan has taken place.
    EXPECT_EQ(tab->players().size(), 1);
    EXPECT_TRUE(tab->sourceApp().has_value());
    // The applications are read once per view lifetime.
    EXPECT_EQ(tab->applicationScans(), 1);
}

TEST(NotchMusicContent, PreviewsShowTheItemButActOnNothing)
{
    struct Case {
        const char* name;
        bool previewStore;
        bool sample;
    };
    // Either condition is enough to make a preview: a store that is itself a preview, or a sample
    // item passed to a tab on an ordinary store.
    const Case cases[] = {{"preview store", true, false}, {"sample item", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NotchMusicBench bench;
        bench.install(QStringLiteral("spotify.desktop"), QStringLiteral("Spotify"));
        std::optional<PlayingItem> sample;
        if (c.sample)
            sample = PlayingItem::fromJson(notchMusicItem(false, 10, 200.0, QStringLiteral("Sample")));
        auto tab = bench.make(c.previewStore, true, sample);
        tab->show();
        // The sample is already in the tab from its creation, so only the preview store needs an
        // item from the service.
        if (!c.sample)
            bench.play(notchMusicItem(false));
        EXPECT_TRUE(tab->isPreview());
        EXPECT_FALSE(tab->isActive());
        EXPECT_FALSE(tab->transportRow()->isEnabled());
        // Spotify is installed on this bench, so an empty list and a scan count of 0 show that a
        // preview does not even look for players.
        EXPECT_TRUE(tab->players().isEmpty());
        EXPECT_FALSE(tab->playersLoaded());
        EXPECT_EQ(tab->applicationScans(), 0);
        EXPECT_FALSE(tab->playersButton()->isVisible());
        EXPECT_FALSE(tab->sourceButton()->isVisible());
        EXPECT_TRUE(tab->sourceText()->isVisible());
        // The visible text says "Preview", while the tooltip still carries the real status of the
        // service.
        EXPECT_EQ(tab->statusText()->text(), QStringLiteral("Preview"));
        EXPECT_EQ(tab->statusText()->toolTip(), bench.service->status());
        // The detach button exists in a preview because the host offers the action, but it is
        // disabled.
        ASSERT_NE(tab->detachButton(), nullptr);
        EXPECT_FALSE(tab->detachButton()->isEnabled());
        EXPECT_FALSE(tab->schedule()->isRunning());
        // Both ways of acting are tried, a click on a disabled button and a direct call that goes
        // past the transport buttons. Neither may reach the host or the service.
        tab->detachButton()->click();
        tab->sendCommand(NowPlayingService::toggle);
        EXPECT_EQ(bench.detachCalls, 0);
        EXPECT_TRUE(bench.service->requestedCommands().isEmpty());
    }
}

TEST(NotchMusicContent, PendingCommandsCoverTheStatusArea)
{
    struct Case {
        QString status;
        QString pending;
    };
    // A status that is empty or only blanks would leave the area looking bare while a command is
    // pending, so a general text takes its place.
    const Case cases[] = {
        {QStringLiteral("Pausing\u2026"), QStringLiteral("Pausing\u2026")},
        {QStringLiteral(" \n "), QStringLiteral("Updating playback\u2026")},
        {QString(), QStringLiteral("Updating playback\u2026")},
    };
    for (const Case& c : cases) {
        NotchMusicBench bench;
        auto tab = bench.make();
        tab->show();
        bench.play(notchMusicItem(true));
        ASSERT_TRUE(tab->lyricsButton()->isVisible());
        // The state is set on the service directly, with no helper involved. The pending flag
        // comes first and the text second, so the tab has to follow a status that changes while a
        // command is already pending.
        bench.service->setCommandPending(true);
        bench.service->setStatus(c.status);
        EXPECT_EQ(tab->pendingStatus(), std::optional<QString>(c.pending));
        EXPECT_TRUE(tab->pendingText()->isVisible());
        EXPECT_EQ(tab->pendingText()->text(), c.pending);
        EXPECT_EQ(tab->pendingText()->toolTip(), c.pending);
        // The content keeps its place, unseen and untouchable.
        EXPECT_FALSE(tab->lyricsButton()->isVisible());
        // Retaining the size keeps the hidden button's space in the layout, so the row does not
        // jump when the pending text comes and goes.
        EXPECT_TRUE(tab->lyricsButton()->sizePolicy().retainSizeWhenHidden());
        EXPECT_FALSE(tab->lyricsButton()->isEnabled());
        EXPECT_FALSE(tab->transportRow()->isEnabled());
        EXPECT_FALSE(tab->timeline()->isEnabled());
        // The three transport buttons expose the pending text as their accessible value, so that
        // assistive technologies can tell why the buttons do not respond.
        for (int command : {NowPlayingService::previousTrack, NowPlayingService::toggle, NowPlayingService::nextTrack})
            EXPECT_EQ(accessibleText(tab->transportButton(command), QAccessible::Value), c.pending);

        // The end of the command alone must bring everything back: the lyrics button reappears and
        // the accessible value is empty again, although the status text has not been changed.
        bench.service->setCommandPending(false);
        EXPECT_FALSE(tab->pendingText()->isVisible());
        EXPECT_TRUE(tab->lyricsButton()->isVisible());
        EXPECT_EQ(accessibleText(tab->transportButton(NowPlayingService::toggle), QAccessible::Value), QString());
    }
}

TEST(NotchMusicContent, StatusAreaAndActionsOfTheTwoHosts)
{
    struct Case {
        const char* name;
        bool withActions;
        bool playing;
        bool lyrics;
    };
    // The lyrics button needs both a host that offers the actions and a playing item. The second
    // row lacks the playing and the third lacks the actions, and both fall back to the status
    // text.
    const Case cases[] = {
        {"notch, playing", true, true, true},
        {"notch, paused", true, false, false},
        {"detached player, playing", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NotchMusicBench bench;
        auto tab = bench.make(false, c.withActions);
        tab->show();
        bench.play(notchMusicItem(c.playing));
        EXPECT_EQ(tab->lyricsButton()->isVisible(), c.lyrics);
        EXPECT_EQ(tab->statusText()->isVisible(), !c.lyrics);
        if (!c.lyrics) {
            EXPECT_EQ(tab->statusText()->text(), bench.service->status());
        }
        // Without the actions the detach button is not created at all, so detachButton() returns
        // null and callers have to check it.
        EXPECT_EQ(tab->detachButton() != nullptr, c.withActions);
        if (c.lyrics) {
            EXPECT_EQ(tab->lyricsButton()->text(), QStringLiteral("Lyrics in dock"));
            EXPECT_EQ(tab->lyricsButton()->symbol(), QStringLiteral("text.alignleft"));
            EXPECT_EQ(tab->lyricsButton()->toolTip(),
                      QStringLiteral("Continue in the dock with lyrics and music controls"));
            tab->lyricsButton()->click();
            EXPECT_EQ(bench.showLyricsCalls, 1);
        }
        if (c.withActions) {
            // The button is also looked up by its object name, and both ways must lead to the same
            // widget.
            NotchMusicButton* detach = tab->findChild<NotchMusicButton*>(QStringLiteral("NotchMusic.Detach"));
            ASSERT_EQ(detach, tab->detachButton());
            EXPECT_EQ(detach->toolTip(), QStringLiteral("Detach music player"));
            EXPECT_EQ(accessibleText(detach, QAccessible::Name), QStringLiteral("Detach music player"));
            EXPECT_EQ(detach->size(), QSize(24, 24));
            EXPECT_TRUE(detach->isEnabled());
            // The click must reach the host exactly once; the bench counts the calls.
            detach->click();
            EXPECT_EQ(bench.detachCalls, 1);
        }
    }
}

TEST(NotchMusicContent, ArtworkScaleAndTheTimelineSchedule)
{
    struct Case {
        const char* name;
        std::optional<bool> playing;
        bool live;
        bool reduceMotion;
        double scale;
        bool ticking;
    };
    // The artwork shrinks to 0.96 when nothing plays, unless Reduce Motion holds it at 1.0. The
    // last row shows that the scale ignores whether the host is live, while the schedule needs
    // both a live host and a playing item.
    const Case cases[] = {
        {"playing", true, true, false, 1.0, true},
        {"paused", false, true, false, 0.96, false},
        {"nothing", std::nullopt, true, false, 0.96, false},
        {"reduce motion", false, true, true, 1.0, false},
        {"not live", true, false, false, 1.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NotchMusicBench bench;
        auto tab = bench.make();
        WidgetEnvironment environment;
        environment.widgetLive = c.live;
        environment.reduceMotion = c.reduceMotion;
        // The environment is set before the tab is shown and the item arrives, so the scale and
        // the schedule are worked out under these settings from the start.
        tab->setEnvironment(environment);
        tab->show();
        if (c.playing)
            bench.play(notchMusicItem(*c.playing));
        EXPECT_DOUBLE_EQ(tab->artworkScale(), c.scale);
        EXPECT_EQ(tab->schedule()->isRunning(), c.ticking);
        // The artwork adds nothing for a screen reader that the title and subtitle do not already
        // say, so it has to stay out of the accessibility tree in every state.
        EXPECT_TRUE(isHiddenFromAccessibility(tab->artworkView()));
    }
}

TEST(NotchMusicContent, EveryControlIsTallEnoughToHit)
{
    // The tab as it is shown while a track of an installed player plays, laid
    // out at the notch's size: every control a user clicks is at least 24
    // tall, the label-sized ones of the bottom row included.
    NotchMusicBench bench;
    // Two players are installed, and the item below names one of them as its source. That puts
    // both the source button and the "Players" button on screen in the bottom row.
    bench.install(QStringLiteral("audacious.desktop"), QStringLiteral("Audacious"));
    bench.install(QStringLiteral("org.gnome.Rhythmbox3.desktop"), QStringLiteral("Rhythmbox"));
    auto tab = bench.make();
    tab->show();
    // The item is playing, because the lyrics button is shown only then and its height is to be
    // checked too.
    QJsonObject item = notchMusicItem(true);
    item.insert(QStringLiteral("bundleIdentifier"), QStringLiteral("audacious.desktop"));
    bench.service->setItem(*PlayingItem::fromJson(item));
    // Qt may put layout work off until the event loop runs. Handling the pending events first
    // gives the widgets their final geometry before it is measured.
    QApplication::processEvents();
    // This stops the test early if the source was not recognised, as the bottom row would then
    // hold other controls than the ones listed below.
    ASSERT_EQ(tab->sourceButton()->text(), QStringLiteral("Audacious"));

    struct Control {
        const char* name;
        QWidget* widget;
    };
    // The names are used only to mark a failure. A new clickable control has to be added to this
    // list by hand to be covered.
    const Control controls[] = {
        {"Open Audacious", tab->sourceButton()},
        {"Players", tab->playersButton()},
        {"Lyrics in dock", tab->lyricsButton()},
        {"Detach music player", tab->detachButton()},
        {"Back 10 seconds", tab->skipButton(-10)},
        {"Previous track", tab->transportButton(NowPlayingService::previousTrack)},
        {"Pause music", tab->transportButton(NowPlayingService::toggle)},
        {"Next track", tab->transportButton(NowPlayingService::nextTrack)},
        {"Forward 10 seconds", tab->skipButton(10)},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.widget, nullptr);
        EXPECT_TRUE(c.widget->isVisible());
        EXPECT_GE(c.widget->geometry().height(), 24);
        // Inside the tab, not cut off by it.
        const QRect inTab(c.widget->mapTo(tab.get(), QPoint(0, 0)), c.widget->size());
        EXPECT_TRUE(tab->rect().contains(inTab)) << inTab.y() << " " << inTab.height();
    }
}
