#pragma once

// The album glow behind the music widget. It grows out of nothing over about
// 2.8 s while a track with a palette plays and the glow is switched on,
// shrinks back over about 2.4 s when that ends, takes a new palette over
// with a spring and follows a change of intensity with another; under
// Reduce Motion every change is immediate. It takes no clicks; the owner
// leaves it out of the accessibility tree.

#include "foundation/Animation.h"
#include "music/AlbumAmbient.h"
#include "music/AlbumPalette.h"
#include "music/PlayingItem.h"
#include "widgets/kit/WidgetFaceCache.h"

#include <QPointF>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace pierlane {

class NowPlayingService;
class UserDefaults;

namespace AlbumAmbientSettings {

inline const QString enabledKey = QStringLiteral("albumAmbientEnabled");
inline const QString strengthKey = QStringLiteral("albumAmbientStrength");
inline constexpr double defaultStrength = 0.22;

// The stored switch, true when absent or unreadable.
bool enabled(const UserDefaults& defaults);
// The stored strength, 0.22 when absent or unreadable.
double strength(const UserDefaults& defaults);

} // namespace AlbumAmbientSettings

namespace AlbumAmbientMotion {

// A new palette is taken over with this spring.
inline constexpr Spring paletteSpring{0.9, 1.0};
// A new intensity (the dock entering or leaving music mode).
inline constexpr Spring intensitySpring{0.7, 0.825};
// The glow grows with the first and shrinks with the second.
inline constexpr Spring growSpring{2.8, 1.0};
inline constexpr Spring shrinkSpring{2.4, 1.0};

} // namespace AlbumAmbientMotion

class AlbumAmbientView : public QWidget {
    Q_OBJECT

public:
    // `defaults`: where the switch and the strength are kept (not owned);
    // `source`: the centre of a radial glow as a unit point of the view, none
    // for a flat wash; `intensity` multiplies the user's strength,
    // `reachScale` the playback strength.
    AlbumAmbientView(NowPlayingService* media, UserDefaults& defaults, std::optional<QPointF> source,
                     double intensity, double reachScale, QWidget* parent = nullptr);

    // Reads the switch and the strength from `defaults` (not owned) from now on.
    void setDefaults(UserDefaults& defaults);
    void setSource(const std::optional<QPointF>& source);
    double intensity() const { return m_intensity.target(); }
    void setIntensity(double intensity);
    double reachScale() const { return m_reachScale; }
    void setReachScale(double reachScale);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);

    // Whether the glow shows: a palette, the switch on and a track that
    // reports that it plays (unknown counts as not playing).
    static bool active(const std::optional<AlbumPalette>& palette, bool enabled,
                       const std::optional<PlayingItem>& item);
    bool isActive() const;
    bool enabled() const;
    double strength() const;

    // 0 to 1: how far the glow has grown now.
    double playbackStrength() const { return m_playback.value(); }
    // The paint drawn now: between the previous and the new palette's while a
    // takeover runs; none without a palette.
    std::optional<AlbumAmbientPaint> presentedPaint() const;
    // The canvas drawn now.
    AlbumAmbientCanvas canvas() const;
    bool isAnimating() const;

    // What a paint reads: the glow's picture is drawn again while it and the
    // view's size are unchanged.
    struct Look {
        QSize size;
        AlbumAmbientCanvas canvas;
        friend bool operator==(const Look&, const Look&) = default;
    };
    // How often the glow was drawn afresh.
    int faceRenders() const { return m_faceCache.renders(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    UserDefaults& defaults() const;

    QPointer<NowPlayingService> m_media;
    QPointer<UserDefaults> m_defaults;
    std::optional<QPointF> m_source;
    double m_reachScale = 1;
    bool m_reduceMotion = false;
    bool m_active = false;
    std::optional<AlbumPalette> m_palette;
    std::optional<AlbumAmbientPaint> m_fromPaint;
    Animator m_paletteMix{1};
    Animator m_intensity{1};
    Animator m_playback{0};
    KeyedFaceCache<Look> m_faceCache{this};
};

} // namespace pierlane
