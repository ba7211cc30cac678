/*
 * Checks the geometry and state rules of the dock's music mode as plain values, without building
 * the overlay. A strip composition, a panel configuration and the widgets' centres go into
 * DockMusicLayout::make, and the resulting layout is then passed to the DockMusicMode functions
 * together with a phase from 0 (row at rest) to 1 (music mode fully shown) and a playing flag.
 * Most tests run a table of named cases, so a new rule usually means a new row. The store tests go
 * further and follow the controls to the companion handler and the agent service, and the last
 * tests drive DockMusicPhase, which supplies the phase over time.
 */
#include "dock/services/DockAgentServices.h"
#include "dock/model/DockStoreTestFixture.h"

#include "agents/AgentActivityService.h"
#include "dock/view/DockMusicLayout.h"
#include "dock/view/DockMusicPhase.h"
#include "music/NowPlayingService.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Stands in for a padding that is not a usable number. NaN compares false with everything, so a
// plain min or max could let it through into the inset.
constexpr double musicNaN = std::numeric_limits<double>::quiet_NaN();

// An empty `playing` means the state is unknown, which is a different input from false. The
// arguments come in the opposite order to the fields of PlayingItem, because the tests vary the
// playing state far more often than the title.
PlayingItem musicItem(std::optional<bool> playing, std::optional<QString> title = QStringLiteral("Track"))
{
    return PlayingItem{title, playing};
}

DockConfiguration musicPanel(double height, double padding)
{
    DockConfiguration configuration;
    configuration.height = height;
    configuration.padding = padding;
    return configuration;
}

// A strip 800 wide whose row shows `other` and then `music` (120 wide,
// centred at a quarter of the strip).
struct MusicStrip {
    // The widths and centres below are keyed by widget id, so tests must take the ids from the
    // same MusicStrip they take the composition from.
    DockWidget other = DockWidget::create(WidgetKind::cpu);
    DockWidget music = DockWidget::create(WidgetKind::music);
    DockComposition composition;
    QHash<QUuid, double> centres;

    MusicStrip()
    {
        composition.width = 800;
        composition.widgets.visible = {other, music};
        composition.widgets.widths = {{other.id, 90}, {music.id, 120}};
        // Centres are fractions of the strip width, widths are in its units. Here 0.25 x 800 =
        // 200, so the music widget spans 140 to 260, and the other one, centred at 80, spans 35 to
        // 125.
        centres = {{other.id, 0.1}, {music.id, 0.25}};
    }
};

} // namespace

TEST(DockMusicLayoutTest, MusicModePlaysOnlyWithTheModeOnAndAnItemPlaying)
{
    struct Case {
        const char* name;
        bool musicMode;
        std::optional<PlayingItem> item;
        bool playing;
        // Depends on the item alone, so it can be true while `playing` is false: with the mode off
        // and a track playing, the surface is clear but music mode does not play.
        bool surfaceClear;
    };
    const std::vector<Case> cases = {
        {"on and playing", true, musicItem(true), true, true},
        {"on, paused", true, musicItem(false), false, false},
        {"on, playing unknown", true, musicItem(std::nullopt), false, false},
        {"on, nothing", true, std::nullopt, false, false},
        {"off while playing", false, musicItem(true), false, true},
        {"off, paused", false, musicItem(false), false, false},
    };
    for (const Case& c : cases) {
        // An unknown playing state counts as not playing in both functions. Only an explicit true
        // is enough.
        EXPECT_EQ(DockMusicMode::musicModePlaying(c.musicMode, c.item), c.playing) << c.name;
        EXPECT_EQ(DockMusicMode::musicSurfaceClear(c.item), c.surfaceClear) << c.name;
    }
}

TEST(DockMusicLayoutTest, DrawingPhaseJumpsToItsRestUnderReduceMotion)
{
    struct Case {
        double musicPhase;
        bool playing;
        bool reduceMotion;
        double drawn;
    };
    // Without reduce motion the phase passes through unchanged, whatever the playing flag says.
    // With it, the flag alone decides: 0.3 while playing is drawn as 1, and 0.7 after playback
    // ends is drawn as 0, so no value in between reaches the screen.
    const std::vector<Case> cases = {
        {0.3, true, false, 0.3}, {0.3, true, true, 1}, {0.7, false, true, 0}, {0.7, false, false, 0.7},
        {0, true, true, 1},      {1, false, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DockMusicMode::drawingPhase(c.musicPhase, c.playing, c.reduceMotion), c.drawn)
            << c.musicPhase << " playing " << c.playing << " reduce " << c.reduceMotion;
}

TEST(DockMusicLayoutTest, PlayerGeometryFromTheMusicWidgetsSlot)
{
    const MusicStrip strip;
    // A widget that overflowed is missing from the visible list, the widths and the centres alike,
    // so all of them are edited to keep the case consistent. The copies leave `strip` intact for
    // the other rows.
    DockComposition overflowed = strip.composition;
    overflowed.widgets.visible = {strip.other};
    overflowed.widgets.widths.remove(strip.music.id);
    QHash<QUuid, double> withoutMusic = strip.centres;
    withoutMusic.remove(strip.music.id);

    struct Case {
        const char* name;
        DockComposition composition;
        QHash<QUuid, double> centres;
        MusicPlayerGeometry player;
        // Tells whether the player has a slot in the row to rest in. A missing centre does not
        // clear it: that case starts at origin 0 but keeps its row width of 120, whereas the
        // overflowed widget has no row width and starts at its final 210.6.
        bool restingVisible;
    };
    // Inset min(max((56 - 36) / 2, 4), 12) = 10; the music row of 800 at 10
    // gives a player of 210.6 and a lyric gap of 22.
    const std::vector<Case> cases = {
        // origin 0.25 x 800 - 60 - 10
        {"in the row", strip.composition, strip.centres, {130, 120, 210.6, 22}, true},
        {"overflowed", overflowed, withoutMusic, {0, 210.6, 210.6, 22}, false},
        // A width but no centre yet (not rendered).
        {"no centre", strip.composition, withoutMusic, {0, 120, 210.6, 22}, true},
    };
    for (const Case& c : cases) {
        const DockMusicLayout layout
            = DockMusicLayout::make(c.composition, musicPanel(56, 12), strip.music, c.centres, false);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(layout.inset, 10);
        EXPECT_EQ(layout.overlayWidth, 780);
        EXPECT_EQ(layout.overlayHeight, 56);
        EXPECT_NEAR(layout.player.origin, c.player.origin, 1e-9);
        EXPECT_NEAR(layout.player.fromWidth, c.player.fromWidth, 1e-9);
        EXPECT_NEAR(layout.player.toWidth, c.player.toWidth, 1e-9);
        EXPECT_EQ(layout.player.lyricGap, c.player.lyricGap);
        EXPECT_EQ(layout.restingVisible, c.restingVisible);
        EXPECT_EQ(layout.musicWidget, strip.music);
        EXPECT_EQ(layout.row, InlineMusicLayout(800, 10, false));
        ASSERT_TRUE(layout.musicSource());
        // The source is the middle of the fully shown player as a fraction of the strip: inset 10
        // plus half of 210.6, over 800, about 0.144. It is the same in all the cases, since it
        // does not depend on where the widget sits in the row.
        EXPECT_NEAR(*layout.musicSource(), (10 + 105.3) / 800, 1e-12);
    }
}

TEST(DockMusicLayoutTest, InsetOverlayFrameAndChipFollowTheConfiguration)
{
    const MusicStrip strip;
    struct Case {
        const char* name;
        DockConfiguration configuration;
        double stripWidth;
        bool showTokens;
        double inset;
        double overlayWidth;
        double chip;
    };
    // The inset never goes below 4 or above 16 here. Height 40 gives (40 - 36) / 2 = 2, raised to
    // 4; height 80 gives 22 and padding 30, cut to 16. The overlay loses the inset on both sides,
    // 800 - 2 x 16 = 768, and stops at 0 when the strip is narrower than that. The chip needs the
    // switch and enough width, so 420 leaves it at 0.
    const std::vector<Case> cases = {
        {"padding not finite", musicPanel(72, musicNaN), 800, false, 4, 792, 0},
        {"height below 44", musicPanel(40, 12), 800, false, 4, 792, 0},
        {"padding above 16", musicPanel(80, 30), 800, true, 16, 768, 112},
        {"tokens on but narrow", musicPanel(56, 12), 420, true, 10, 400, 0},
        {"narrower than the insets", musicPanel(56, 12), 12, false, 10, 0, 0},
    };
    for (const Case& c : cases) {
        DockComposition composition = strip.composition;
        composition.width = c.stripWidth;
        const DockMusicLayout layout
            = DockMusicLayout::make(composition, c.configuration, strip.music, strip.centres, c.showTokens);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(layout.inset, c.inset);
        EXPECT_EQ(layout.overlayWidth, c.overlayWidth);
        EXPECT_EQ(layout.row.usageChipWidth, c.chip);
        // The strip is made 8 taller than the panel, so a vertically centred overlay starts at y =
        // 4 for any configured height.
        const QRectF frame = layout.overlayFrame(c.configuration.height + 8);
        EXPECT_EQ(frame, QRectF(c.inset, 4, c.overlayWidth, c.configuration.height));
    }

    DockComposition empty = strip.composition;
    // The source is a fraction of the strip width, so a width of 0 has to give no value instead of
    // a division by zero.
    empty.width = 0;
    EXPECT_FALSE(DockMusicLayout::make(empty, musicPanel(56, 12), strip.music, strip.centres, false).musicSource());
}

TEST(DockMusicLayoutTest, AmbientSourceIsThePlayerInMusicModeElseTheRowsMusicWidget)
{
    const MusicStrip strip;
    const DockMusicLayout layout = DockMusicLayout::make(strip.composition, musicPanel(56, 12), strip.music, strip.centres, false);
    // Has an id of its own, so its centre at 0.6 can be told apart from the first music widget's
    // 0.25.
    const DockWidget second = DockWidget::create(WidgetKind::music);
    QHash<QUuid, double> centres = strip.centres;
    centres.insert(second.id, 0.6);

    struct Case {
        const char* name;
        bool playing;
        QList<DockWidget> visible;
        QHash<QUuid, double> centres;
        std::optional<double> source;
    };
    // While playing, the answer comes from the layout, which is why that row can pass an empty
    // centres table. At rest the order of the visible list decides, not the widget the layout was
    // made for: with `second` listed first the source is 0.6 instead of 0.25.
    const std::vector<Case> cases = {
        {"music mode", true, {strip.other}, {}, (10 + 105.3) / 800},
        {"resting on the music widget", false, {strip.other, strip.music}, centres, 0.25},
        {"first music widget wins", false, {strip.other, second, strip.music}, centres, 0.6},
        {"no music widget", false, {strip.other}, centres, std::nullopt},
        {"music widget without centre", false, {strip.music}, {{strip.other.id, 0.1}}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto source = DockMusicMode::ambientSource(c.playing, layout, c.visible, c.centres);
        // Comparing presence first is what makes reading the expected value below valid, as
        // dereferencing an empty optional is undefined.
        ASSERT_EQ(source.has_value(), c.source.has_value()) << c.name;
        if (source) {
            EXPECT_NEAR(*source, *c.source, 1e-12) << c.name;
        }
    }

    // A strip without width has no player centre to move the source to.
    DockComposition empty = strip.composition;
    empty.width = 0;
    const DockMusicLayout flat = DockMusicLayout::make(empty, musicPanel(56, 12), strip.music, strip.centres, false);
    // The centres still hold 0.25 for this widget, so an empty result shows that music mode does
    // not fall back to the row's position.
    EXPECT_FALSE(DockMusicMode::ambientSource(true, flat, {strip.music}, centres).has_value());
}

TEST(DockMusicLayoutTest, RowSwitchFadesWithThePhaseAndStopsAtOnceWithMusic)
{
    struct Case {
        double phase;
        bool playing;
        bool dockVisible;
        double opacity;
        double offset;
        bool hits;
        bool hidden;
        bool live;
    };
    // Opacity and offset follow the phase, while hits, accessibility and liveness switch with the
    // playing flag at once. At 0.24 the tiles are half faded and moved by half of the full -12; by
    // 0.6 they are already gone. A hidden dock stops the widgets being live but leaves hit testing
    // alone.
    const std::vector<Case> cases = {
        {0, false, true, 1, 0, true, false, true},
        {0, false, false, 1, 0, true, false, false},
        // Music mode just began: the row still shows but takes no hits.
        {0, true, true, 1, 0, false, true, false},
        {0.24, true, true, 0.5, -6, false, true, false},
        {1, true, true, 0, -12, false, true, false},
        // Leaving: hits come back before the row is back.
        {0.6, false, true, 0, -12, true, false, true},
    };
    for (const Case& c : cases) {
        const DockMusicRowSwitch row = DockMusicMode::rowSwitch(c.phase, c.playing, c.dockVisible);
        SCOPED_TRACE(::testing::Message() << c.phase << " playing " << c.playing << " visible " << c.dockVisible);
        EXPECT_NEAR(row.tiles.opacity(), c.opacity, 1e-12);
        EXPECT_NEAR(row.tiles.offset(), c.offset, 1e-12);
        EXPECT_EQ(row.hitTesting, c.hits);
        EXPECT_EQ(row.accessibilityHidden, c.hidden);
        EXPECT_EQ(row.widgetLive, c.live);
    }
}

TEST(DockMusicLayoutTest, SlotsTakeHitsAndStayLiveByRestAndMusicMode)
{
    const MusicStrip strip;
    DockMusicLayout resting = DockMusicLayout::make(strip.composition, musicPanel(56, 12), strip.music, strip.centres, false);
    DockMusicLayout loose = resting;
    // Models a music widget that has no slot in the row, with all the geometry unchanged, so
    // differences between the two layouts come from this flag alone.
    loose.restingVisible = false;

    struct Case {
        const char* name;
        const DockMusicLayout* layout;
        double phase;
        bool playing;
        bool dockVisible;
        bool playerHits;
        bool playerLive;
        double playerOpacity;
        bool lyricsHits;
        bool lyricsLive;
        double lyricsOpacity;
    };
    // The player takes hits if it has a slot or music plays, the lyrics only if music plays. Each
    // is live when it takes hits and the dock is visible, so hiding the dock changes liveness but
    // not hits or opacity.
    const std::vector<Case> cases = {
        {"resting", &resting, 0, false, true, true, true, 1, false, false, 0},
        {"resting, dock hidden", &resting, 0, false, false, true, false, 1, false, false, 0},
        {"no slot", &loose, 0, false, true, false, false, 0, false, false, 0},
        {"no slot, playing", &loose, 1, true, true, true, true, 1, true, true, 1},
        {"playing, dock hidden", &resting, 1, true, false, true, false, 1, true, false, 1},
    };
    for (const Case& c : cases) {
        const DockMusicPlayerSlot player = DockMusicMode::playerSlot(*c.layout, c.phase, c.playing, c.dockVisible);
        const DockMusicLyricsSlot lyrics = DockMusicMode::lyricsSlot(*c.layout, c.phase, c.playing, c.dockVisible);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(player.hitTesting, c.playerHits);
        EXPECT_EQ(player.accessibilityHidden, !c.playerHits);
        EXPECT_EQ(player.widgetLive, c.playerLive);
        EXPECT_EQ(player.transition.opacity, c.playerOpacity);
        // Ties the slot to the same phase, geometry and resting flag as the layout, so a slot that
        // mixed up its inputs fails here even where the opacity happens to match.
        EXPECT_EQ(player.transition, MusicPlayerTransition(c.phase, c.layout->player, c.layout->restingVisible));
        EXPECT_EQ(lyrics.hitTesting, c.lyricsHits);
        EXPECT_EQ(lyrics.accessibilityHidden, !c.lyricsHits);
        EXPECT_EQ(lyrics.widgetLive, c.lyricsLive);
        EXPECT_EQ(lyrics.transition.opacity, c.lyricsOpacity);
    }
}

TEST_F(DockStoreFixture, MusicControlsActOnlyWhenTheyMay)
{
    struct Case {
        const char* name;
        bool preview;
        std::optional<PlayingItem> item;
        bool handler;
        std::optional<NotchActivity> notchCall; // what "Move music to notch" hands the notch
        bool usageCall;
    };
    // Moving music needs an item with a title that is more than spaces, but not one that is
    // playing. Opening usage ignores the item and needs only a handler and an available companion.
    const std::vector<Case> cases = {
        {"playing with title", false, musicItem(true), true, NotchActivity::music, true},
        {"paused still moves", false, musicItem(false), true, NotchActivity::music, true},
        {"nothing plays", false, std::nullopt, true, std::nullopt, true},
        {"no title", false, musicItem(true, QStringLiteral("  ")), true, std::nullopt, true},
        {"no handler", false, musicItem(true), false, std::nullopt, false},
        {"companion unavailable", true, musicItem(true), true, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each case, so a handler installed by an earlier row cannot answer for
        // the "no handler" one.
        auto store = makeStore(c.preview);
        store->nowPlaying()->setItem(c.item);
        QList<std::pair<NotchActivity, bool>> calls;
        if (c.handler) {
            store->companionOpenHandler = [&calls](NotchActivity activity, bool transfer) {
                calls.append({activity, transfer});
                return true;
            };
        }
        EXPECT_EQ(DockMusicMode::moveMusicToNotch(*store), c.notchCall.has_value());
        if (c.notchCall) {
            ASSERT_EQ(calls.size(), 1);
            EXPECT_EQ(calls[0].first, *c.notchCall);
            // The second argument marks a transfer: true when the music is handed over, false when
            // usage is merely opened.
            EXPECT_TRUE(calls[0].second);
        } else {
            EXPECT_TRUE(calls.isEmpty());
        }
        // Both controls share the same recorder, so it is emptied to let the size check below
        // count the usage call alone.
        calls.clear();
        EXPECT_EQ(DockMusicMode::openUsageInNotch(*store), c.usageCall);
        if (c.usageCall) {
            ASSERT_EQ(calls.size(), 1);
            EXPECT_EQ(calls[0].first, NotchActivity::usage);
            EXPECT_FALSE(calls[0].second);
        } else {
            EXPECT_TRUE(calls.isEmpty());
        }
    }
}

TEST_F(DockStoreFixture, ExitLeavesMusicModeAndResynchronisesServices)
{
    auto store = makeStore();
    DockAgentServices agents(*store);
    store->startServices(false);
    store->nowPlaying()->setItem(musicItem(true));
    store->setMusicModeTokenUsage(true);
    store->setMusicMode(true);
    // Asserted before leaving, because the inactive check at the end would prove nothing if the
    // service had never started. It takes started services, a playing item, the token switch and
    // music mode to get here.
    ASSERT_TRUE(agents.agentActivity()->isActive()); // the usage chip's service runs in music mode
    // Attached after music mode was switched on, so the count of 1 belongs to the exit alone.
    QSignalSpy modeChanges(store.get(), &DockStore::musicModeChanged);

    DockMusicMode::exitMusicMode(*store);

    EXPECT_FALSE(store->musicMode());
    EXPECT_EQ(modeChanges.count(), 1);
    EXPECT_FALSE(agents.agentActivity()->isActive());
    store->stopServices();
}

TEST(DockMusicPhaseTest, JumpsWhenToldOrWhenMotionMustNotRun)
{
    struct Case {
        const char* name;
        bool immediately;
        bool reduceMotion;
        bool dockVisible;
    };
    // Each row has a single reason to jump, so a failure names the condition that was ignored. The
    // visible flag works the other way round: false is what forces the jump.
    const std::vector<Case> cases = {
        {"immediately", true, false, true},
        {"reduce motion", false, true, true},
        {"dock hidden", false, false, false},
    };
    for (const Case& c : cases) {
        DockMusicPhase phase;
        QSignalSpy changes(&phase, &DockMusicPhase::phaseChanged);
        phase.update(true, c.immediately, c.reduceMotion, c.dockVisible);
        EXPECT_EQ(phase.phase(), 1) << c.name;
        EXPECT_FALSE(phase.isAnimating()) << c.name;
        // Read before the second update, so it shows that the jump from 0 to 1 is announced once,
        // with no steps in between.
        EXPECT_EQ(changes.count(), 1) << c.name;
        phase.update(false, c.immediately, c.reduceMotion, c.dockVisible);
        EXPECT_EQ(phase.phase(), 0) << c.name;
    }
}

TEST(DockMusicPhaseTest, AnimatesLinearlyToTheTargetAndBack)
{
    DockMusicPhase phase;
    QList<double> values;
    QObject::connect(&phase, &DockMusicPhase::phaseChanged, [&values](double value) { values.append(value); });

    phase.update(true, false, false, true);
    EXPECT_EQ(phase.target(), 1);
    EXPECT_TRUE(phase.isAnimating());
    EXPECT_LT(phase.phase(), 1);
    // Asserted because the checks that follow, including the one for a repeated request, hold only
    // once the animation has come to rest.
    ASSERT_TRUE(waitUntil([&] { return !phase.isAnimating(); }));
    EXPECT_EQ(phase.phase(), 1);
    // Every step lies on the way up.
    ASSERT_FALSE(values.isEmpty());
    // Equal neighbours are allowed, since a step may repeat a value; only a fall would mean the
    // phase turned back.
    for (qsizetype i = 1; i < values.size(); ++i)
        EXPECT_GE(values[i], values[i - 1]);

    // Asking again for where it rests starts nothing.
    phase.update(true, false, false, true);
    EXPECT_FALSE(phase.isAnimating());

    phase.update(false, false, false, true);
    EXPECT_EQ(phase.target(), 0);
    // Must still be running here, or the hidden dock below would have nothing to settle. That
    // update asks for the same target, 0, so an unchanged target alone must not make it return
    // early.
    EXPECT_TRUE(phase.isAnimating());
    // Hiding the dock mid-way settles it at once.
    phase.update(false, false, false, false);
    EXPECT_FALSE(phase.isAnimating());
    EXPECT_EQ(phase.phase(), 0);
}
