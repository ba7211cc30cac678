#pragma once

// A faint vertical wash in the two album colours, laid behind the content of
// the open notch. It shows only while a titled track plays and Reduce
// Transparency is off, its opacity follows how far the notch has opened, and
// it takes a new palette over with a slow spring. It takes no clicks; the
// owner leaves it out of the accessibility tree.

#include "foundation/Animation.h"
#include "music/AlbumPalette.h"
#include "music/PlayingItem.h"

#include <QColor>
#include <QLinearGradient>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace pierlane {

class NowPlayingService;

namespace NotchAlbumTintStyle {

// Where the gradient runs from clear through the primary and the secondary
// colour back to clear, top to bottom.
inline constexpr double clearStop = 0.55;
inline constexpr double primaryStop = 0.78;
inline constexpr double secondaryStop = 0.92;
inline constexpr double primaryOpacity = 0.0325;
inline constexpr double secondaryOpacity = 0.0225;
// A new palette is taken over with the first, the tint switched on or off
// with the second.
inline constexpr Spring paletteSpring{0.65, 1.0};
inline constexpr Spring activeSpring{0.35, 1.0};

// A titled track plays and Reduce Transparency is off.
bool active(const std::optional<PlayingItem>& item, bool reduceTransparency);
// How far the notch has opened, clamped to 0...1; 0 when not finite.
double strength(double progress);
// The two coloured stops of a palette (clear without one).
QColor primary(const std::optional<AlbumPalette>& palette);
QColor secondary(const std::optional<AlbumPalette>& palette);
// The gradient over `rect` with the given coloured stops.
QLinearGradient gradient(const QRectF& rect, const QColor& primary, const QColor& secondary);
// Part way between two colours, blended with premultiplied alpha so that a
// colour fading in from clear keeps its hue.
QColor blend(const QColor& from, const QColor& to, double progress);

} // namespace NotchAlbumTintStyle

class NotchAlbumTint : public QWidget {
    Q_OBJECT

public:
    explicit NotchAlbumTint(NowPlayingService* service, QWidget* parent = nullptr);

    // How far the notch has opened, meant to lie in 0...1. Taken at once: the
    // tint brings no motion of its own to it.
    double progress() const { return m_progress; }
    void setProgress(double progress);
    void setReduceMotion(bool reduce);
    void setReduceTransparency(bool reduce);
    bool reduceMotion() const { return m_reduceMotion; }
    bool reduceTransparency() const { return m_reduceTransparency; }

    bool isActive() const;
    // The opacity the gradient is drawn at now: the strength times how far
    // the tint is switched on.
    double presentedOpacity() const;
    // The coloured stops drawn now.
    QColor presentedPrimary() const;
    QColor presentedSecondary() const;
    bool isAnimating() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    bool animates() const { return !m_reduceMotion && !m_reduceTransparency; }

    QPointer<NowPlayingService> m_service;
    double m_progress = 0;
    bool m_reduceMotion = false;
    bool m_reduceTransparency = false;
    std::optional<AlbumPalette> m_palette;
    QColor m_fromPrimary;
    QColor m_fromSecondary;
    Animator m_paletteMix{1};
    Animator m_switch{0};
};

} // namespace pierlane
