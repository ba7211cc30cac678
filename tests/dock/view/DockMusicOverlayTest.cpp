#include "widgets/AreaWidgetServices.h"
#include "dock/model/DockStoreTestFixture.h"
#include "dock/services/DockMusicServices.h"

#include "agents/views/AgentActivityMusicStatus.h"
#include "dock/view/DockMusicOverlay.h"
#include "dock/view/InlineLyricsView.h"
#include "music/NowPlayingService.h"
#include "widgets/kit/AccessibilityHiding.h"
#include "widgets/kit/CircularControl.h"
#include "widgets/WidgetView.h"

#include <QAccessible>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// A strip 800 wide (inset 10) over a row that is clickable everywhere; the
// music widget sits in the row 120 wide, centred at a quarter of the strip.
class DockMusicOverlayTest : public DockStoreFixture {
protected:
    void SetUp() override
    {
        // The store asks the overlay's player what plays, as the application
        // wires it.
        musicPlayback = [this] { return DockMusicServices::playbackOf(nowPlaying.item()); };
        store = makeStore();
        agents = std::make_unique<DockAgentServices>(*store);
        DockConfiguration configuration = store->configuration();
        configuration.height = 56;
        configuration.padding = 12;
        configuration.widgets = {DockWidget::create(WidgetKind::cpu), DockWidget::create(WidgetKind::music)};
        store->setConfiguration(configuration);
        music = store->dockMusicWidget();
        ASSERT_EQ(music.kind, WidgetKind::music);
        other = configuration.widgets[0];
        ASSERT_EQ(store->panelConfiguration().height, 56);
        ASSERT_EQ(store->panelConfiguration().padding, 12);

        composition.width = 800;
        composition.widgets.visible = {other, music};
        composition.widgets.widths = {{other.id, 90}, {music.id, 120}};
        centres = {{other.id, 0.1}, {music.id, 0.25}};

        host.resize(800, 64);
        row = new QWidget(&host);
        row->setGeometry(0, 0, 800, 64);
        overlay = new DockMusicOverlay(*store, &nowPlaying, &host, withAgentServices(*agents));
        host.show();
    }

    DockMusicLayout layout(bool showTokens = false) const
    {
        return DockMusicLayout::make(composition, store->panelConfiguration(), music, centres, showTokens);
    }

    // Places the overlay the way the strip does.
    void apply(const DockMusicLayout& music, double phase, bool playing)
    {
        overlay->apply(music, phase, playing, true);
        overlay->move(music.overlayFrame(host.height()).topLeft().toPoint());
    }

    // Which widget a click at this point of the strip reaches.
    QWidget* hitAt(int x, int y) const { return host.childAt(x, y); }
    bool inside(QWidget* hit, QWidget* container) const
    {
        return hit && (hit == container || container->isAncestorOf(hit));
    }

    NowPlayingService nowPlaying;
    std::unique_ptr<DockStore> store;
    // The agents' services the usage chip shows.
    std::unique_ptr<DockAgentServices> agents;
    DockWidget music;
    DockWidget other;
    DockComposition composition;
    QHash<QUuid, double> centres;
    QWidget host;
    QWidget* row = nullptr;
    DockMusicOverlay* overlay = nullptr;
};

// The overlay's own drawing, on a clear image (no window background).
QImage drawing(QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

bool drawsIn(const QImage& image, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
        }
    }
    return false;
}

// The largest alpha drawn inside `area`.
int strongestAlpha(const QImage& image, const QRect& area)
{
    int strongest = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            strongest = std::max(strongest, qAlpha(image.pixel(x, y)));
    }
    return strongest;
}

} // namespace

TEST_F(DockMusicOverlayTest, NamesItsPartsAndLaysTheLyricRowOut)
{
    apply(layout(), 1, true);
    EXPECT_EQ(overlay->size(), QSize(780, 56));
    EXPECT_EQ(overlay->pos(), QPoint(10, 4));
    EXPECT_EQ(overlay->playerSlot()->objectName(), QStringLiteral("dock-music-player"));
    ASSERT_TRUE(overlay->player());
    EXPECT_EQ(overlay->player()->widget(), music);
    EXPECT_FALSE(overlay->player()->ambientTint());

    struct Control {
        CircularControl* control;
        const char* identifier;
        const char* label;
        const char* symbol;
        QRect frame; // in the overlay: player 210.6, gap 22, lyrics 469.4, control gap 10
    };
    const std::vector<Control> controls = {
        {overlay->moveToNotchControl(), "dock-music-to-notch", "Move music to notch", "arrow.up.to.line",
         QRect(712, 15, 26, 26)},
        {overlay->exitControl(), "dock-music-exit", "Exit Music Mode", "xmark", QRect(744, 15, 26, 26)},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.identifier);
        EXPECT_EQ(overlay->findChild<CircularControl*>(QString::fromLatin1(c.identifier)), c.control);
        EXPECT_EQ(c.control->accessibleName(), QString::fromUtf8(c.label));
        EXPECT_EQ(c.control->symbol(), QString::fromLatin1(c.symbol));
        EXPECT_EQ(c.control->controlSize(), 26);
        EXPECT_FALSE(c.control->selected());
        EXPECT_FALSE(c.control->filled());
        EXPECT_TRUE(c.control->blendsWithArtwork());
        EXPECT_EQ(QRect(c.control->mapTo(overlay, QPoint(0, 0)), c.control->size()), c.frame);
    }
    EXPECT_EQ(overlay->lyricsView()->geometry(), QRect(qRound(232.6), 0, qRound(469.4), 56));
    EXPECT_EQ(overlay->usageChip(), nullptr);

    // With the usage switch on there is room for the chip (lyrics 357.4); it
    // fills the row's height, its status being two lines.
    apply(layout(true), 1, true);
    ASSERT_TRUE(overlay->usageChip());
    EXPECT_EQ(overlay->moveToNotchControl()->mapTo(overlay, QPoint(0, 0)).x(), 600);
    EXPECT_EQ(QRect(overlay->usageChip()->mapTo(overlay, QPoint(0, 0)), overlay->usageChip()->size()),
              QRect(668, 0, 102, 56));
    EXPECT_EQ(overlay->usageChip()->service(), agents->agentActivity());
    apply(layout(false), 1, true);
    EXPECT_EQ(overlay->usageChip(), nullptr);
}

TEST_F(DockMusicOverlayTest, DrivesThePlayerLyricsAndHitsFromPhaseZeroToOne)
{
    WidgetEnvironment environment;
    environment.musicSurfaceClear = true;
    environment.darkAppearance = true;
    overlay->setEnvironment(environment);

    struct Step {
        double phase;
        bool playing;
        QRect playerFrame;     // the slot across, in the overlay
        bool lyricsHits;
        bool overlayTakesAll;  // no mask: the row beneath gets nothing
        bool playerLive;
        bool lyricsLive;
    };
    // The player goes from origin 130 / width 120 to 0 / 210.6.
    const std::vector<Step> steps = {
        {0, false, QRect(130, 0, 120, 56), false, false, true, false},
        // Music starts: the overlay takes the hits at once.
        {0, true, QRect(130, 0, 120, 56), true, true, true, true},
        // g = 0.5: width 165.3, offset 65
        {0.5, true, QRect(65, 0, 165, 56), true, true, true, true},
        {1, true, QRect(0, 0, 211, 56), true, true, true, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(::testing::Message() << "phase " << s.phase << " playing " << s.playing);
        apply(layout(), s.phase, s.playing);
        EXPECT_EQ(overlay->playerSlot()->geometry(), s.playerFrame);
        EXPECT_EQ(overlay->player()->width(), s.playerFrame.width());
        EXPECT_EQ(overlay->player()->widgetWidth(), overlay->playerState().transition.width);
        EXPECT_EQ(overlay->lyricsSlot()->testAttribute(Qt::WA_TransparentForMouseEvents), !s.lyricsHits);
        EXPECT_EQ(isHiddenFromAccessibility(overlay->lyricsSlot()), !s.lyricsHits);
        // What a screen reader gets: nothing inside the slot while it is hidden.
        QAccessibleInterface* lyricsElement = QAccessible::queryAccessibleInterface(overlay->lyricsSlot());
        ASSERT_TRUE(lyricsElement);
        EXPECT_EQ(bool(lyricsElement->state().invisible), !s.lyricsHits);
        EXPECT_EQ(lyricsElement->childCount() > 0, s.lyricsHits);
        EXPECT_FALSE(isHiddenFromAccessibility(overlay->playerSlot()));
        EXPECT_EQ(overlay->player()->environment().widgetLive, s.playerLive);
        EXPECT_TRUE(overlay->player()->environment().musicSurfaceClear);
        EXPECT_EQ(overlay->lyricsView()->environment().widgetLive, s.lyricsLive);
        EXPECT_EQ(overlay->exitControl()->environment().widgetLive, s.lyricsLive);

        // The music widget at its place in the row answers clicks in every step.
        const QPoint player = overlay->mapTo(&host, s.playerFrame.center());
        EXPECT_TRUE(inside(hitAt(player.x(), player.y()), overlay->playerSlot()));
        // Over the lyric area the row is reached only outside music mode.
        const QPoint lyrics = overlay->mapTo(&host, QPoint(500, 28));
        EXPECT_EQ(hitAt(lyrics.x(), lyrics.y()) == row, !s.overlayTakesAll);
        const QPoint exit = overlay->exitControl()->mapTo(&host, QPoint(13, 13));
        EXPECT_EQ(hitAt(exit.x(), exit.y()) == overlay->exitControl(), s.playing);
    }

    // In music mode the exit control leaves it.
    nowPlaying.setItem(PlayingItem{QStringLiteral("Track"), true});
    store->setMusicMode(true);
    QTest::mouseClick(overlay->exitControl(), Qt::LeftButton);
    EXPECT_FALSE(store->musicMode());
}

TEST_F(DockMusicOverlayTest, LeavingHandsHitsBackToTheRowAndRestsOnThePlayer)
{
    apply(layout(), 1, true);
    // Playback stopped: the lyrics still fade out, the row beneath is live.
    apply(layout(), 0.8, false);
    EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(isHiddenFromAccessibility(overlay->lyricsSlot()));
    const QPoint lyrics = overlay->mapTo(&host, QPoint(500, 28));
    EXPECT_EQ(hitAt(lyrics.x(), lyrics.y()), row);

    // At rest only the player takes hits.
    apply(layout(), 0, false);
    EXPECT_FALSE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(overlay->mask(), QRegion(QRect(130, 0, 120, 56)));
    const QPoint beside = overlay->mapTo(&host, QPoint(125, 28));
    EXPECT_EQ(hitAt(beside.x(), beside.y()), row);

    // A music widget without a slot in the row is inert and invisible at rest.
    DockMusicLayout loose = layout();
    loose.restingVisible = false;
    apply(loose, 0, false);
    EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(isHiddenFromAccessibility(overlay->playerSlot()));
    const QPoint player = overlay->mapTo(&host, QPoint(190, 28));
    EXPECT_EQ(hitAt(player.x(), player.y()), row);
}

TEST_F(DockMusicOverlayTest, PlayerWithoutASlotFadesInWithThePhase)
{
    DockMusicLayout loose = layout();
    loose.restingVisible = false;
    apply(loose, 0, false);
    const QImage hidden = drawing(overlay);
    apply(loose, 1, true);
    const QImage shown = drawing(overlay);
    const QRect player = overlay->playerSlot()->geometry();
    EXPECT_FALSE(drawsIn(hidden, QRect(130, 0, 120, 56)));
    EXPECT_TRUE(drawsIn(shown, player));

    // In between, the player's opacity is the player curve
    // p = S((phase - 0.08) / 0.84), S the smoothstep 3t^2 - 2t^3, measured as
    // the strongest alpha in its slot against the fully shown player's.
    const int fullAlpha = strongestAlpha(shown, player);
    ASSERT_GT(fullAlpha, 200);
    struct Case {
        double phase;
        double opacity;
    };
    const std::vector<Case> cases{
        {0.05, 0.0}, {0.29, 0.15625}, {0.5, 0.5}, {0.71, 0.84375}, {0.95, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        apply(loose, c.phase, true);
        const QImage image = drawing(overlay);
        const int alpha = strongestAlpha(image, overlay->playerSlot()->geometry());
        EXPECT_NEAR(double(alpha) / fullAlpha, c.opacity, 0.03);
    }
}

TEST_F(DockMusicOverlayTest, MoveToNotchFollowsTheCompanionAndHandsTheMusicOver)
{
    QList<std::pair<NotchActivity, bool>> calls;
    store->companionOpenHandler = [&calls](NotchActivity activity, bool transfer) {
        calls.append({activity, transfer});
        return true;
    };
    nowPlaying.setItem(PlayingItem{QStringLiteral("Track"), true});
    apply(layout(true), 1, true);
    EXPECT_TRUE(overlay->moveToNotchControl()->isEnabled());
    QTest::mouseClick(overlay->moveToNotchControl(), Qt::LeftButton);
    ASSERT_TRUE(overlay->usageChip());
    QTest::mouseClick(overlay->usageChip(), Qt::LeftButton);
    const QList<std::pair<NotchActivity, bool>> expected{{NotchActivity::music, true}, {NotchActivity::usage, false}};
    EXPECT_EQ(calls, expected);
}

namespace pierlane {
namespace {

TEST_F(DockMusicOverlayTest, EveryEvaluationOfTheTransitionReportsItsPhaseToItsObserver)
{
    std::vector<double> phases;
    const QMetaObject::Connection observer = QObject::connect(
        overlay, &DockMusicOverlay::phaseEvaluated, [&phases](double phase) { phases.push_back(phase); });
    for (double phase : {0.0, 0.25, 0.25, 1.0})
        apply(layout(), phase, true);
    QObject::disconnect(observer);
    // Repeated evaluations of one phase are reported each time.
    EXPECT_EQ(phases, (std::vector<double>{0.0, 0.25, 0.25, 1.0}));
    apply(layout(), 0.5, true);
    EXPECT_EQ(phases.size(), 4u);
}

} // namespace
} // namespace pierlane
