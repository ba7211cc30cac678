#pragma once

// The music-mode layer of the dock strip, laid over the row: the player slot
// (the music widget, which grows from its place in the row into the player)
// above the lyric slot (the lyric line, the "Move music to notch" and "Exit
// Music Mode" controls and the optional agent-usage chip). The strip hands it
// the music layout, the drawing phase and the music and visibility flags on
// every pass; the overlay sizes itself to the layout's overlay frame and the
// strip places it there, above the row.
//
// Outside music mode the overlay takes hits only over the resting player, so
// the row beneath stays clickable; in music mode it takes them everywhere.
// While the system-Dock preview is on it takes none.

#include "dock/model/DockConfiguration.h"
#include "dock/model/DockContentTarget.h"
#include "dock/view/DockMusicLayout.h"
#include "widgets/kit/WidgetEnvironment.h"
#include "widgets/kit/WidgetFaceFrames.h"
#include "widgets/WidgetServices.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QGraphicsOpacityEffect;

namespace pierlane {

class AgentActivityMusicStatus;
class CircularControl;
class DockStore;
class InlineLyricsView;
class NowPlayingService;
class NinePatchShadowCache;
class WidgetView;

// The overlay paints nothing itself: only its slots draw.
class DockMusicOverlay : public QWidget, public DrawsOnlyItsChildren {
    Q_OBJECT

public:
    // `services`: what the player's face draws from.
    DockMusicOverlay(DockStore& store, NowPlayingService* nowPlaying, QWidget* parent = nullptr,
                     WidgetServices services = {});

    // One pass of the strip.
    void apply(const DockMusicLayout& layout, double drawingPhase, bool musicModePlaying, bool dockVisible);
    // The strip's environment (surface, colour scheme, music surface,
    // accessibility settings); each slot sets its own widgetLive over it.
    // Until one is given the player follows the system's settings.
    void setEnvironment(const WidgetEnvironment& environment);
    // The configuration and profile the player's face draws from.
    void setContentConfiguration(const std::optional<DockConfiguration>& configuration);
    void setContentTarget(const std::optional<DockContentTarget>& target);
    // While the system-Dock preview is on the overlay gives way with the row
    // beneath it: it takes no hits and screen readers do not see it (the
    // strip fades it with the row).
    void setPreviewActive(bool active);

    const DockMusicLayout& layout() const { return m_layout; }
    double phase() const { return m_phase; }
    bool musicModePlaying() const { return m_musicModePlaying; }
    const DockMusicPlayerSlot& playerState() const { return m_playerState; }
    const DockMusicLyricsSlot& lyricsState() const { return m_lyricsState; }

    // "dock-music-player": holds the music widget's view.
    QWidget* playerSlot() const { return m_playerSlot; }
    WidgetView* player() const { return m_player; }
    // What the player's shadow is painted from (none: the player's own).
    void setShadowCache(std::shared_ptr<NinePatchShadowCache> cache);
    QWidget* lyricsSlot() const { return m_lyricsSlot; }
    InlineLyricsView* lyricsView() const { return m_lyricsView; }
    CircularControl* moveToNotchControl() const { return m_toNotch; }
    CircularControl* exitControl() const { return m_exit; }
    // Null while the layout leaves no room for the chip or it is switched off.
    AgentActivityMusicStatus* usageChip() const { return m_usageChip; }

signals:
    // Each evaluation of the player transition for drawing, with its phase
    // (0 = the strip, 1 = the player); repeated phases are reported each
    // time. What measures the transition listens here.
    void phaseEvaluated(double phase);

private:
    void syncPlayer();
    void syncLyrics();
    void syncHits();
    WidgetEnvironment slotEnvironment(bool live) const;

    DockStore& m_store;
    QPointer<NowPlayingService> m_nowPlaying;
    DockMusicLayout m_layout;
    double m_phase = 0;
    bool m_musicModePlaying = false;
    bool m_dockVisible = true;
    bool m_previewActive = false;
    DockMusicPlayerSlot m_playerState;
    DockMusicLyricsSlot m_lyricsState;
    std::optional<WidgetEnvironment> m_environment;
    std::optional<DockConfiguration> m_contentConfiguration;
    std::optional<DockContentTarget> m_contentTarget;

    QWidget* m_playerSlot = nullptr;
    QGraphicsOpacityEffect* m_playerOpacity = nullptr;
    WidgetView* m_player = nullptr;
    std::shared_ptr<NinePatchShadowCache> m_shadowCache;
    WidgetServices m_services;
    QWidget* m_lyricsSlot = nullptr;
    QGraphicsOpacityEffect* m_lyricsOpacity = nullptr;
    InlineLyricsView* m_lyricsView = nullptr;
    CircularControl* m_toNotch = nullptr;
    CircularControl* m_exit = nullptr;
    AgentActivityMusicStatus* m_usageChip = nullptr;
};

} // namespace pierlane
