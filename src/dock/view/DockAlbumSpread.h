#pragma once

// The album colours of the dock strip: which palette the glow and the widget
// tints draw, how far the glow has spread along the strip, and where each
// widget's centre lies along it.
//
// The rules are pure functions; `DockAlbumSpreadAnimator` is the strip's
// state for the two animated values (the displayed palette, which takes over
// a new palette with a spring, and the spread, which springs out while a track
// plays and back when it stops).

#include "dock/model/DockComposition.h"
#include "dock/model/DockConfiguration.h"
#include "dock/model/DockLayout.h"
#include "foundation/Animation.h"
#include "music/AlbumPalette.h"
#include "music/PlayingItem.h"

#include <QHash>
#include <QObject>
#include <QUuid>

#include <optional>

namespace pierlane {

namespace DockAlbumSpread {

// A new palette is taken over with this spring.
inline constexpr Spring paletteSpring{0.9, 1.0};
// The glow spreads out with the first and gathers back with the second: a
// slow bloom when a track starts, a slightly quicker retreat.
inline constexpr Spring spreadOutSpring{2.8, 1.0};
inline constexpr Spring spreadBackSpring{2.4, 1.0};


// Where the spread is heading: 1 while an item with a known `playing` plays,
// a palette is there and the glow is enabled; 0 otherwise (no palette, glow
// off, no item, `playing` false or unknown).
double spreadTarget(const std::optional<AlbumPalette>& palette, bool ambientEnabled,
                    const std::optional<PlayingItem>& item);

// Whether the spread has to be set to `target`: every target that differs
// from the current value, and any target while the current value is not a
// number.
bool spreadNeedsChange(double current, double target);

// The curve the spread moves to `target` with; none (a jump) with Reduce
// Motion on or while the dock is hidden, so a dock revealed later shows the
// settled value.
std::optional<Spring> spreadAnimation(double target, bool reduceMotion, bool dockVisible);

// The curve a new palette is taken over with; none with Reduce Motion on.
std::optional<Spring> paletteAnimation(bool reduceMotion);

// Each visible widget's horizontal centre as a fraction of the strip's width
// (0 leading, 1 trailing), clamped to 0...1. The row runs: content inset of
// `panelConfiguration`, the pinned rail and its trailing gap when the rail is
// not empty, then the visible widgets at their layout widths (a widget's own
// width when the layout has none for it) separated by max(spacing, 3).
// Empty when the composition's width is not above 0 or not a number.
QHash<QUuid, double> widgetCenters(const DockComposition& composition, const DockLayout& layout,
                                   const DockConfiguration& panelConfiguration);

// The palette part way from `from` to `to`: every channel moved linearly by
// `progress` (0 gives `from`, 1 gives `to`).
AlbumPalette mix(const AlbumPalette& from, const AlbumPalette& to, double progress);

} // namespace DockAlbumSpread

// The strip's album colour state. Each value comes in two readings: the one
// the strip has settled on (`displayedPalette`, `albumSpread`, which change
// at once when an update decides so) and the one drawn in the current frame
// (`presentedPalette`, `presentedSpread`, which follow with the springs).
class DockAlbumSpreadAnimator : public QObject {
    Q_OBJECT

public:
    explicit DockAlbumSpreadAnimator(QObject* parent = nullptr);

    // The palette the glow and the tints draw; none draws neither.
    const std::optional<AlbumPalette>& displayedPalette() const { return m_displayed; }
    // 0 gathered, 1 spread; rests only at 0 or 1.
    double albumSpread() const { return m_spread.target(); }

    // The palette of this frame: part way from the previously drawn palette to
    // the displayed one while a takeover runs. A palette appearing from none
    // or disappearing shows (or goes) at once: there is nothing to blend with,
    // and the spread carries the glow's growth.
    std::optional<AlbumPalette> presentedPalette() const;
    // The spread of this frame.
    double presentedSpread() const { return m_spread.value(); }
    bool isAnimating() const;

    // Takes over the now-playing palette (none included) with the palette
    // spring, or at once with Reduce Motion on. The same palette again
    // changes nothing.
    void updateDisplayedPalette(const std::optional<AlbumPalette>& palette, bool reduceMotion);
    // Moves the spread to its target for the given now-playing state.
    void updateAlbumSpread(const std::optional<AlbumPalette>& palette, bool ambientEnabled,
                           const std::optional<PlayingItem>& item, bool reduceMotion, bool dockVisible);

signals:
    // Something drawn from these values changed: a settled value or a frame of
    // an animation.
    void changed();

private:
    std::optional<AlbumPalette> m_displayed;
    // The palette drawn when the running takeover started; none when no
    // takeover blends.
    std::optional<AlbumPalette> m_from;
    Animator m_paletteProgress{1};
    Animator m_spread{0};
};

} // namespace pierlane
