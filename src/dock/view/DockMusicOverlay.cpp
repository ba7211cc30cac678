#include "dock/view/DockMusicOverlay.h"
#include "widgets/AreaWidgetServices.h"

#include "agents/views/AgentActivityMusicStatus.h"
#include "dock/model/DockStore.h"
#include "music/MusicLyricBoundary.h"
#include "music/NowPlayingService.h"
#include "platform/PowerSources.h"
#include "dock/view/InlineLyricsView.h"
#include "widgets/kit/AccessibilityHiding.h"
#include "widgets/kit/CircularControl.h"
#include "widgets/kit/ViewRelease.h"
#include "widgets/kit/WidgetStyle.h"
#include "widgets/WidgetView.h"

#include <QGraphicsOpacityEffect>

#include <cmath>

namespace pierlane {

namespace {

constexpr double controlSize = 26;
constexpr double controlSpacing = 6;
constexpr double chipLeadingPadding = 10;

int rounded(double value) { return std::isfinite(value) ? int(std::lround(value)) : 0; }

} // namespace

DockMusicOverlay::DockMusicOverlay(DockStore& store, NowPlayingService* nowPlaying, QWidget* parent,
                                   WidgetServices services)
    : QWidget(parent)
    , m_store(store)
    , m_nowPlaying(nowPlaying)
    // The faces follow the session services of the store they show.
    , m_services(withSessionServices(store, services))
{
    m_lyricsSlot = new QWidget(this);
    m_lyricsOpacity = new QGraphicsOpacityEffect(m_lyricsSlot);
    m_lyricsSlot->setGraphicsEffect(m_lyricsOpacity);
    m_lyricsView = new InlineLyricsView(nowPlaying, services.lyrics, store.notifications(), m_lyricsSlot);
    // A tap on a timed line moves the player to that line.
    if (nowPlaying) {
        QPointer<NowPlayingService> media(nowPlaying);
        m_lyricsView->setLyricSeek([media](double time) {
            if (media)
                media->seekToLyric(time);
        });
    }
    // The strip slows down and stops animating in the power-saving mode.
    if (PowerSources* power = store.powerSources()) {
        QPointer<PowerSources> source(power);
        m_lyricsView->setLowPowerReader([source] { return source && source->lowPowerMode(); });
    }

    // Music mode draws on the dark scheme, so the controls take the dark
    // variant of the primary colour.
    const QColor accent = WidgetStyle::primary(true);
    m_toNotch = new CircularControl(QStringLiteral("arrow.up.to.line"), QStringLiteral("Move music to notch"), accent,
                                    false, controlSize, false, true, std::nullopt,
                                    [this] { DockMusicMode::moveMusicToNotch(m_store); }, m_lyricsSlot);
    m_toNotch->setObjectName(QStringLiteral("dock-music-to-notch"));
    m_exit = new CircularControl(QStringLiteral("xmark"), QStringLiteral("Exit Music Mode"), accent, false,
                                 controlSize, false, true, std::nullopt,
                                 [this] { DockMusicMode::exitMusicMode(m_store); }, m_lyricsSlot);
    m_exit->setObjectName(QStringLiteral("dock-music-exit"));

    m_playerSlot = new QWidget(this);
    m_playerSlot->setObjectName(QStringLiteral("dock-music-player"));
    m_playerOpacity = new QGraphicsOpacityEffect(m_playerSlot);
    m_playerSlot->setGraphicsEffect(m_playerOpacity);
    m_playerSlot->raise();

    DockMusicLayout initial;
    initial.musicWidget = store.dockMusicWidget();
    apply(initial, 0, false, store.dockVisible());
}

void DockMusicOverlay::apply(const DockMusicLayout& layout, double drawingPhase, bool musicModePlaying,
                             bool dockVisible)
{
    emit phaseEvaluated(drawingPhase);
    m_layout = layout;
    m_phase = drawingPhase;
    m_musicModePlaying = musicModePlaying;
    m_dockVisible = dockVisible;
    m_playerState = DockMusicMode::playerSlot(layout, drawingPhase, musicModePlaying, dockVisible);
    m_lyricsState = DockMusicMode::lyricsSlot(layout, drawingPhase, musicModePlaying, dockVisible);
    resize(rounded(layout.overlayWidth), rounded(layout.overlayHeight));
    syncPlayer();
    syncLyrics();
    syncHits();
}

void DockMusicOverlay::setEnvironment(const WidgetEnvironment& environment)
{
    if (m_environment == environment)
        return;
    m_environment = environment;
    syncPlayer();
    syncLyrics();
}

void DockMusicOverlay::setContentConfiguration(const std::optional<DockConfiguration>& configuration)
{
    m_contentConfiguration = configuration;
    if (m_player)
        m_player->setContentConfiguration(configuration);
    syncPlayer();
}

void DockMusicOverlay::setContentTarget(const std::optional<DockContentTarget>& target)
{
    m_contentTarget = target;
    if (m_player)
        m_player->setContentTarget(target);
}

void DockMusicOverlay::setPreviewActive(bool active)
{
    if (m_previewActive == active)
        return;
    m_previewActive = active;
    setHiddenFromAccessibility(this, active);
    syncHits();
}

WidgetEnvironment DockMusicOverlay::slotEnvironment(bool live) const
{
    WidgetEnvironment result = m_environment.value_or(WidgetEnvironment{});
    result.widgetLive = live;
    return result;
}

void DockMusicOverlay::setShadowCache(std::shared_ptr<NinePatchShadowCache> cache)
{
    m_shadowCache = std::move(cache);
    if (m_player)
        m_player->setShadowCache(m_shadowCache);
}

void DockMusicOverlay::syncPlayer()
{
    const MusicPlayerTransition& motion = m_playerState.transition;
    // The view is made for one widget; a different (or edited) music widget
    // gets a new one.
    if (m_player && !(m_player->widget() == m_layout.musicWidget)) {
        // The edit may come from the old view's own menu.
        ViewRelease::release(m_player);
        m_player = nullptr;
    }
    if (!m_player) {
        m_player = new WidgetView(m_store, m_services, m_layout.musicWidget, motion.width, std::nullopt, std::nullopt,
                                  m_playerSlot);
        m_player->setShadowCache(m_shadowCache);
        m_player->setContentConfiguration(m_contentConfiguration);
        m_player->setContentTarget(m_contentTarget);
        m_player->show();
    }
    m_player->setWidgetWidth(motion.width);
    if (m_environment)
        m_player->setEnvironment(slotEnvironment(m_playerState.widgetLive));
    else
        m_player->setLive(m_playerState.widgetLive);

    // The slot spans the overlay's height so that the widget's shadow is not
    // cut off above and below; across, it is exactly the player.
    const int playerHeight = rounded(m_player->widgetHeight());
    const int slotHeight = std::max(height(), playerHeight);
    m_playerSlot->setGeometry(rounded(motion.offset), (height() - slotHeight) / 2, rounded(motion.width), slotHeight);
    m_player->setGeometry(0, (slotHeight - playerHeight) / 2, rounded(motion.width), playerHeight);
    // The player's shadow is a view beside it in the slot, so it fades with
    // the player; the fade is off while opaque.
    const bool fading = motion.opacity < 1;
    m_playerOpacity->setOpacity(motion.opacity);
    m_playerOpacity->setEnabled(fading);
    m_playerSlot->setAttribute(Qt::WA_TransparentForMouseEvents, !m_playerState.hitTesting);
    setHiddenFromAccessibility(m_playerSlot, m_playerState.accessibilityHidden);
}

void DockMusicOverlay::syncLyrics()
{
    const InlineMusicLayout& row = m_layout.row;
    const MusicLyricsTransition& motion = m_lyricsState.transition;
    const int slotHeight = height();
    const double offset = motion.offset;
    m_lyricsSlot->setGeometry(rounded(offset), 0, width(), slotHeight);

    // Children in slot coordinates: the player's room and the gap stay empty.
    double x = row.playerWidth + row.lyricGap;
    m_lyricsView->setGeometry(rounded(x), 0, rounded(row.lyricWidth), slotHeight);
    x += row.lyricWidth + row.controlGap;
    const int controlY = rounded((slotHeight - controlSize) / 2);
    m_toNotch->setGeometry(rounded(x), controlY, rounded(controlSize), rounded(controlSize));
    m_exit->setGeometry(rounded(x + controlSize + controlSpacing), controlY, rounded(controlSize),
                        rounded(controlSize));
    x += InlineMusicLayout::controlsWidth;

    if (row.usageChipWidth > 0) {
        if (!m_usageChip) {
            m_usageChip = new AgentActivityMusicStatus(
                m_services.agentActivity, [this] { DockMusicMode::openUsageInNotch(m_store); }, m_lyricsSlot);
            m_usageChip->show();
        }
        // The chip fills the slot's height: its status takes two lines.
        m_usageChip->setGeometry(rounded(x + chipLeadingPadding), 0, rounded(row.usageChipWidth - chipLeadingPadding),
                                 slotHeight);
        const bool dark = slotEnvironment(m_lyricsState.widgetLive).darkDockSurface;
        QPalette ink = m_usageChip->palette();
        ink.setColor(QPalette::WindowText, WidgetStyle::primary(dark));
        ink.setColor(QPalette::ButtonText, WidgetStyle::primary(dark));
        m_usageChip->setPalette(ink);
    } else if (m_usageChip) {
        ViewRelease::release(m_usageChip);
        m_usageChip = nullptr;
    }

    m_toNotch->setEnabled(m_store.canUseCompanion());
    const WidgetEnvironment environment = slotEnvironment(m_lyricsState.widgetLive);
    m_lyricsView->setEnvironment(environment);
    m_toNotch->setEnvironment(environment);
    m_exit->setEnvironment(environment);

    // Fade, and hide whatever lies before the soft edge after the player
    // (the edge is fixed in the overlay; the slot slides beneath it).
    m_lyricsOpacity->setOpacity(motion.opacity);
    const MusicLyricBoundary boundary(motion.fadeStart - offset, MusicLyricsTransition::edgeWidth);
    m_lyricsOpacity->setOpacityMask(boundary.mask(QSizeF(m_lyricsSlot->size())));

    m_lyricsSlot->setAttribute(Qt::WA_TransparentForMouseEvents, !m_lyricsState.hitTesting);
    setHiddenFromAccessibility(m_lyricsSlot, m_lyricsState.accessibilityHidden);
}

void DockMusicOverlay::syncHits()
{
    // The preview takes every hit while it is on.
    if (m_previewActive) {
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
        clearMask();
        return;
    }
    // In music mode the overlay is the strip's only interactive layer.
    if (m_musicModePlaying) {
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
        clearMask();
        return;
    }
    // Outside it the row beneath takes the hits, except over the resting
    // player. A mask would cut off lyrics still fading out, so while they
    // show the overlay lets every hit through.
    if (m_playerState.hitTesting && m_lyricsState.transition.opacity <= 0 && !m_playerSlot->geometry().isEmpty()) {
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
        setMask(QRegion(m_playerSlot->geometry()));
        return;
    }
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    clearMask();
}

} // namespace pierlane
