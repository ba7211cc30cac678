/*
 * Turns the strip's composition and the playing state into the geometry and slot states of music
 * mode. make() gathers the measurements, and the slot functions combine them with the drawing
 * phase. The phase drives the transitions gradually, while the playing flag switches hits,
 * accessibility and liveness at once. The last three functions act on the store instead and belong
 * on the main thread.
 */
#include "dock/view/DockMusicLayout.h"

#include "dock/model/DockStore.h"
#include "dock/model/DockLayout.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

void assertMainThread()
{
    // Passes when no application object exists, since there is then no main thread to compare
    // with.
    Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
}

} // namespace

DockMusicLayout DockMusicLayout::make(const DockComposition& composition, const DockConfiguration& panelConfiguration,
                                      const DockWidget& musicWidget, const QHash<QUuid, double>& widgetCenters,
                                      bool showTokens)
{
    DockMusicLayout result;
    result.inset = DockLayout::contentInset(panelConfiguration);
    result.stripWidth = composition.width;
    const double overlay = composition.width - 2 * result.inset;
    // NaN needs its own test: std::max(NaN, 0.0) returns its first argument, so the clamp alone
    // would let it through.
    result.overlayWidth = std::isnan(overlay) ? 0 : std::max(overlay, 0.0);
    result.overlayHeight = panelConfiguration.height;
    result.row = InlineMusicLayout(composition.width, result.inset, showTokens);
    result.musicWidget = musicWidget;

    // Without a composed width the player starts at its final width, so it does not grow during
    // the transition.
    const auto width = composition.widgets.widths.constFind(musicWidget.id);
    result.player.fromWidth = width != composition.widgets.widths.constEnd() ? *width : result.row.playerWidth;
    const auto centre = widgetCenters.constFind(musicWidget.id);
    // Turns the centre fraction into a left edge measured from the overlay, which itself starts
    // after the inset. With a strip of 1000, a centre of 0.5, a width of 100 and an inset of 10,
    // that is 500 - 50 - 10 = 440. A widget without a known centre starts at the overlay's left
    // edge.
    result.player.origin = centre != widgetCenters.constEnd()
        ? *centre * composition.width - 0.5 * result.player.fromWidth - result.inset
        : 0;
    result.player.toWidth = result.row.playerWidth;
    result.player.lyricGap = result.row.lyricGap;
    // Matched by id, so another visible widget of the music kind does not count as this one's
    // resting place.
    result.restingVisible = std::any_of(composition.widgets.visible.cbegin(), composition.widgets.visible.cend(),
                                        [&](const DockWidget& widget) { return widget.id == musicWidget.id; });
    return result;
}

std::optional<double> DockMusicLayout::musicSource() const
{
    // Written as a negated comparison so that a NaN width is turned away along with zero and
    // negative ones.
    if (!(stripWidth > 0))
        return std::nullopt;
    // With an inset of 10, a player 200 wide and a strip of 1000, the result is 110 / 1000 = 0.11.
    return (inset + row.playerWidth * 0.5) / stripWidth;
}

QRectF DockMusicLayout::overlayFrame(double stripHeight) const
{
    // The top goes negative when the overlay is taller than the strip, so it overhangs equally
    // above and below.
    return QRectF(inset, (stripHeight - overlayHeight) / 2, overlayWidth, overlayHeight);
}

namespace DockMusicMode {

bool musicModePlaying(bool musicMode, const std::optional<PlayingItem>& item)
{
    return musicMode && item && item->isPlaying();
}

bool musicSurfaceClear(const std::optional<PlayingItem>& item) { return item && item->isPlaying(); }

double phaseTarget(bool musicModePlaying) { return musicModePlaying ? 1 : 0; }

double drawingPhase(double musicPhase, bool musicModePlaying, bool reduceMotion)
{
    return reduceMotion ? phaseTarget(musicModePlaying) : musicPhase;
}

std::optional<double> ambientSource(bool musicModePlaying, const DockMusicLayout& layout,
                                    const QList<DockWidget>& visible, const QHash<QUuid, double>& widgetCenters)
{
    if (musicModePlaying)
        return layout.musicSource();
    // Searches by kind in row order, so the first music widget decides even if its centre turns
    // out to be missing.
    const auto music = std::find_if(visible.cbegin(), visible.cend(),
                                    [](const DockWidget& widget) { return widget.kind == WidgetKind::music; });
    if (music == visible.cend())
        return std::nullopt;
    const auto centre = widgetCenters.constFind(music->id);
    if (centre == widgetCenters.constEnd())
        return std::nullopt;
    return *centre;
}

DockMusicRowSwitch rowSwitch(double drawingPhase, bool musicModePlaying, bool dockVisible)
{
    DockMusicRowSwitch result;
    result.tiles = MusicTilesTransition(drawingPhase);
    // These follow the flag, not the phase: the row stops taking hits while its tiles are still
    // fading out.
    result.hitTesting = !musicModePlaying;
    result.accessibilityHidden = musicModePlaying;
    result.widgetLive = !musicModePlaying && dockVisible;
    return result;
}

DockMusicPlayerSlot playerSlot(const DockMusicLayout& layout, double drawingPhase, bool musicModePlaying,
                               bool dockVisible)
{
    DockMusicPlayerSlot result;
    result.transition = MusicPlayerTransition(drawingPhase, layout.player, layout.restingVisible);
    // With no resting place in the row, the player turns inert as soon as music mode stops
    // playing, even while it is still fading.
    const bool active = layout.restingVisible || musicModePlaying;
    result.hitTesting = active;
    result.accessibilityHidden = !active;
    result.widgetLive = active && dockVisible;
    return result;
}

DockMusicLyricsSlot lyricsSlot(const DockMusicLayout& layout, double drawingPhase, bool musicModePlaying,
                               bool dockVisible)
{
    DockMusicLyricsSlot result;
    result.transition = MusicLyricsTransition(layout.player, drawingPhase);
    result.hitTesting = musicModePlaying;
    result.accessibilityHidden = !musicModePlaying;
    result.widgetLive = musicModePlaying && dockVisible;
    return result;
}

void exitMusicMode(DockStore& store)
{
    assertMainThread();
    // The mode is cleared before the sync so that the services are matched to the new state.
    store.setMusicMode(false);
    store.syncServices();
}

bool moveMusicToNotch(DockStore& store)
{
    assertMainThread();
    return store.presentMusicInNotch();
}

bool openUsageInNotch(DockStore& store)
{
    assertMainThread();
    // The handler is tested before the call because it may be unset; false then tells the caller
    // that nothing was opened.
    if (!store.canUseCompanion() || !store.companionOpenHandler)
        return false;
    return store.companionOpenHandler(NotchActivity::usage, false);
}

} // namespace DockMusicMode

} // namespace pierlane
