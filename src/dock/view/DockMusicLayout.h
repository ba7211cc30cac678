#pragma once

// Music mode of the dock strip as values: when the strip is in music mode,
// the phase it is drawn at, where the music player travels from and to, how
// the music row is shared, and what the row, the player slot and the lyric
// slot do at a given phase. Pure functions of the strip's inputs; the strip
// computes them afresh on every pass and the music overlay applies them.

#include "dock/model/DockComposition.h"
#include "dock/model/DockConfiguration.h"
#include "music/InlineMusicLayout.h"
#include "music/MusicPlayerGeometry.h"
#include "music/MusicTransitions.h"
#include "music/PlayingItem.h"

#include <QHash>
#include <QList>
#include <QRectF>
#include <QUuid>

#include <optional>

namespace pierlane {

class DockStore;

struct DockMusicLayout {
    double inset = 0;         // content inset of the strip
    double stripWidth = 0;    // the composition's width
    double overlayWidth = 0;  // stripWidth less both insets, never negative
    double overlayHeight = 0; // the panel configuration's height
    InlineMusicLayout row;
    MusicPlayerGeometry player;
    // The music widget has a slot in the row (it is among the visible widgets).
    bool restingVisible = false;
    // The widget the player draws: the configured music widget or the
    // store's fallback.
    DockWidget musicWidget;

    // `widgetCenters` are the rendered widgets' centres as fractions of the
    // strip width; `showTokens` is the store's music-mode usage switch.
    static DockMusicLayout make(const DockComposition& composition, const DockConfiguration& panelConfiguration,
                                const DockWidget& musicWidget, const QHash<QUuid, double>& widgetCenters,
                                bool showTokens);

    // The player's centre as a fraction of the strip width: where the album
    // glow and the widget tints take their source while music plays. None
    // when the strip has no width.
    std::optional<double> musicSource() const;
    // Where the overlay sits in a strip of the given height: after the
    // leading inset, vertically centred.
    QRectF overlayFrame(double stripHeight) const;

    friend bool operator==(const DockMusicLayout&, const DockMusicLayout&) = default;
};

// What the strip's row does at a phase: it fades and slides away with the
// phase, and stops taking hits, leaves the accessibility tree and pauses its
// faces as soon as music mode plays.
struct DockMusicRowSwitch {
    MusicTilesTransition tiles;
    bool hitTesting = true;
    bool accessibilityHidden = false;
    bool widgetLive = true;

    friend bool operator==(const DockMusicRowSwitch&, const DockMusicRowSwitch&) = default;
};

// The player slot: the music widget at rest over its slot outside music mode
// (when it has one), the player inside it.
struct DockMusicPlayerSlot {
    MusicPlayerTransition transition;
    bool hitTesting = false;
    bool accessibilityHidden = true;
    bool widgetLive = false;

    friend bool operator==(const DockMusicPlayerSlot&, const DockMusicPlayerSlot&) = default;
};

// The lyric slot: the lyric line, the two controls and the usage chip; inert
// and hidden outside music mode.
struct DockMusicLyricsSlot {
    MusicLyricsTransition transition;
    bool hitTesting = false;
    bool accessibilityHidden = true;
    bool widgetLive = false;

    friend bool operator==(const DockMusicLyricsSlot&, const DockMusicLyricsSlot&) = default;
};

namespace DockMusicMode {

// The phase moves between 0 and 1 linearly over this long.
inline constexpr double phaseDuration = 0.36;

// Music mode is on and an item plays (only a `playing` of true counts).
bool musicModePlaying(bool musicMode, const std::optional<PlayingItem>& item);
// Faces drop their backing: an item plays, music mode or not.
bool musicSurfaceClear(const std::optional<PlayingItem>& item);
// Where the phase rests: 1 in music mode, 0 outside.
double phaseTarget(bool musicModePlaying);
// The phase a pass draws: under Reduce Motion the resting value at once,
// otherwise the animated phase.
double drawingPhase(double musicPhase, bool musicModePlaying, bool reduceMotion);

// The album glow's source for the row's widget tints (fraction of the strip
// width): the player's centre while music mode plays, otherwise the centre of
// the first music widget of the row; none without one.
std::optional<double> ambientSource(bool musicModePlaying, const DockMusicLayout& layout,
                                    const QList<DockWidget>& visible, const QHash<QUuid, double>& widgetCenters);

DockMusicRowSwitch rowSwitch(double drawingPhase, bool musicModePlaying, bool dockVisible);
DockMusicPlayerSlot playerSlot(const DockMusicLayout& layout, double drawingPhase, bool musicModePlaying,
                               bool dockVisible);
DockMusicLyricsSlot lyricsSlot(const DockMusicLayout& layout, double drawingPhase, bool musicModePlaying,
                               bool dockVisible);

// The controls. Leaving music mode always re-synchronises the store's
// services.
void exitMusicMode(DockStore& store);
// Hands the music over to the notch; nothing happens while the companion may
// not be used, nothing plays, the item has no title or no open handler is set.
// Answers whether the notch took it.
bool moveMusicToNotch(DockStore& store);
// The usage chip: opens the notch's usage tab without taking the music along.
bool openUsageInNotch(DockStore& store);

} // namespace DockMusicMode

} // namespace pierlane
