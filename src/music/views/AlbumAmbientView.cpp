/*
 * Paints the album glow from three animators: one blends palettes, one carries the intensity, one
 * grows and shrinks the glow with playback. Signals from the media service and the settings store
 * lead to refresh, which compares the palette and the active state with the stored ones and moves
 * the animators on a difference. Every animator step schedules a repaint, and paintEvent gathers
 * the current values into a canvas that, with the view's size, is also the cache key. Under
 * reduced motion the animators jump to their targets, and the drawing path stays the same.
 */
#include "music/views/AlbumAmbientView.h"

#include "music/NowPlayingService.h"
#include "platform/UserDefaults.h"

#include <QPainter>
#include <QShowEvent>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

// Linear per channel, alpha included: red 0.2 to 0.6 at t = 0.25 gives 0.3. The caller keeps t in
// 0…1, so each channel stays between its two ends.
QColor mixColour(const QColor& from, const QColor& to, double t)
{
    const auto channel = [t](float a, float b) { return float(a + (b - a) * t); };
    return QColor::fromRgbF(channel(from.redF(), to.redF()), channel(from.greenF(), to.greenF()),
                            channel(from.blueF(), to.blueF()), channel(from.alphaF(), to.alphaF()));
}

} // namespace

bool AlbumAmbientSettings::enabled(const UserDefaults& defaults)
{
    return defaults.boolValue(enabledKey).value_or(true);
}

double AlbumAmbientSettings::strength(const UserDefaults& defaults)
{
    return defaults.doubleValue(strengthKey).value_or(defaultStrength);
}

AlbumAmbientView::AlbumAmbientView(NowPlayingService* media, UserDefaults& defaults, std::optional<QPointF> source,
                                   double intensity, double reachScale, QWidget* parent)
    : QWidget(parent)
    , m_media(media)
    , m_defaults(&defaults)
    , m_source(source)
    , m_reachScale(reachScale)
{
    setObjectName(QStringLiteral("PierLane.AlbumAmbient"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // The starting intensity is set without a spring, so a new view does not drift there from the
    // animator's initial 1.
    m_intensity.jumpTo(intensity);
    for (Animator* animator : {&m_paletteMix, &m_intensity, &m_playback})
        connect(animator, &Animator::valueChanged, this, qOverload<>(&QWidget::update));
    // Once the takeover is over the old paint is dropped, and presentedPaint returns the new
    // palette's paint unmixed.
    connect(&m_paletteMix, &Animator::finished, this, [this] { m_fromPaint.reset(); });
    if (m_media) {
        m_palette = m_media->palette();
        connect(m_media, &NowPlayingService::paletteChanged, this, &AlbumAmbientView::refresh);
        connect(m_media, &NowPlayingService::itemChanged, this, &AlbumAmbientView::refresh);
    }
    // The palette and this state are filled in before setDefaults runs refresh, which then finds
    // no difference and starts no spring. m_playback stays at 0 until the view is shown or a later
    // change moves it.
    m_active = isActive();
    setDefaults(defaults);
}

UserDefaults& AlbumAmbientView::defaults() const
{
    // The store is not owned and must stay alive for as long as the view reads from it.
    return *m_defaults;
}

void AlbumAmbientView::setDefaults(UserDefaults& defaults)
{
    // Without this the previous store would go on triggering refreshes. On the constructor's call
    // nothing is connected yet, so there is nothing to remove.
    if (m_defaults)
        disconnect(m_defaults, &UserDefaults::changed, this, nullptr);
    m_defaults = &defaults;
    connect(m_defaults, &UserDefaults::changed, this, [this](const QString& key) {
        if (key == AlbumAmbientSettings::enabledKey || key == AlbumAmbientSettings::strengthKey) {
            refresh();
            update(); // the strength is read when drawing
        }
    });
    refresh();
    update();
}

void AlbumAmbientView::setSource(const std::optional<QPointF>& source)
{
    m_source = source;
    update();
}

void AlbumAmbientView::setIntensity(double intensity)
{
    // Compared with the target, not the current value: asking again for the same intensity while
    // the spring runs does not restart it.
    if (intensity == m_intensity.target())
        return;
    if (m_reduceMotion)
        m_intensity.jumpTo(intensity);
    else
        m_intensity.animateTo(intensity, AlbumAmbientMotion::intensitySpring);
    update();
}

void AlbumAmbientView::setReachScale(double reachScale)
{
    m_reachScale = reachScale;
    update();
}

void AlbumAmbientView::setReduceMotion(bool reduce)
{
    if (reduce == m_reduceMotion)
        return;
    m_reduceMotion = reduce;
    if (reduce) {
        // Whatever moves goes to where it was heading.
        m_paletteMix.jumpTo(1);
        m_fromPaint.reset();
        m_intensity.jumpTo(m_intensity.target());
        m_playback.jumpTo(m_playback.target());
    }
    update();
}

bool AlbumAmbientView::active(const std::optional<AlbumPalette>& palette, bool enabled,
                              const std::optional<PlayingItem>& item)
{
    return palette && enabled && item && item->isPlaying();
}

bool AlbumAmbientView::isActive() const
{
    // Asks the service and the store afresh, whereas m_active holds the state the animation last
    // acted on.
    return active(m_media ? m_media->palette() : std::nullopt, enabled(),
                  m_media ? m_media->item() : std::nullopt);
}

bool AlbumAmbientView::enabled() const { return AlbumAmbientSettings::enabled(defaults()); }

double AlbumAmbientView::strength() const { return AlbumAmbientSettings::strength(defaults()); }

std::optional<AlbumAmbientPaint> AlbumAmbientView::presentedPaint() const
{
    if (!m_palette)
        return std::nullopt;
    AlbumAmbientPaint paint = AlbumAmbientPaint::make(*m_palette);
    if (!m_fromPaint)
        return paint;
    // The clamp keeps the mix between the two paints even if the animator's value leaves 0…1. At t
    // = 0.5 a chroma weight going from 0.2 to 0.8 reads 0.5.
    const double t = std::clamp(m_paletteMix.value(), 0.0, 1.0);
    paint.primary = mixColour(m_fromPaint->primary, paint.primary, t);
    paint.secondary = mixColour(m_fromPaint->secondary, paint.secondary, t);
    paint.chromaWeight = m_fromPaint->chromaWeight + (paint.chromaWeight - m_fromPaint->chromaWeight) * t;
    return paint;
}

AlbumAmbientCanvas AlbumAmbientView::canvas() const
{
    // A strength of 0.22 at intensity 0.5 draws at 0.11; a glow half grown with a reach scale of
    // 1.2 reaches 0.6.
    return {presentedPaint(), m_source, strength() * m_intensity.value(), m_playback.value() * m_reachScale};
}

bool AlbumAmbientView::isAnimating() const
{
    return m_paletteMix.isRunning() || m_intensity.isRunning() || m_playback.isRunning();
}

void AlbumAmbientView::refresh()
{
    // The item changes with every position report while a track plays; the
    // glow is drawn again only when its palette or its presence changes.
    bool changed = false;
    const std::optional<AlbumPalette> palette = m_media ? m_media->palette() : std::nullopt;
    if (!(palette == m_palette)) {
        changed = true;
        // Blend from what is drawn now; a palette appearing or going has
        // nothing to blend with, and the reach carries the change.
        const std::optional<AlbumAmbientPaint> drawn = presentedPaint();
        // Assigned only after presentedPaint has run, because that builds its paint from
        // m_palette. When a takeover is interrupted, the mix on screen becomes the next starting
        // paint and the colours do not jump.
        m_palette = palette;
        if (drawn && palette && !m_reduceMotion) {
            m_fromPaint = drawn;
            m_paletteMix.jumpTo(0);
            m_paletteMix.animateTo(1, AlbumAmbientMotion::paletteSpring);
        } else {
            // Also ends a takeover still under way, whose old paint would otherwise be mixed into
            // the next palette.
            m_fromPaint.reset();
            m_paletteMix.jumpTo(1);
        }
    }
    const bool now = active(palette, enabled(), m_media ? m_media->item() : std::nullopt);
    // Only a flip of the state touches the playback animator, so repeated item reports leave a
    // running spring alone.
    if (now != m_active) {
        changed = true;
        m_active = now;
        const double target = now ? 1 : 0;
        if (m_reduceMotion)
            m_playback.jumpTo(target);
        else
            m_playback.animateTo(target, now ? AlbumAmbientMotion::growSpring : AlbumAmbientMotion::shrinkSpring);
    }
    if (changed)
        update();
}

void AlbumAmbientView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored; they leave the growth as it is.
    if (event->spontaneous())
        return;
    // Coming on screen shows the settled glow at once.
    m_active = isActive();
    m_playback.jumpTo(m_active ? 1 : 0);
}

void AlbumAmbientView::paintEvent(QPaintEvent*)
{
    const AlbumAmbientCanvas current = canvas();
    if (!current.paint)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The gradient is filled once per look; while the glow rests its picture
    // is copied.
    m_faceCache.paint(painter, QRectF(rect()), Look{size(), current}, [this](QPainter& face, const QRectF& area) {
        // Draws from the key held by the cache, which must therefore be set before this callback
        // runs. Picture and key then describe the same look.
        const Look& shown = *m_faceCache.key();
        shown.canvas.draw(face, QRectF(area.topLeft(), QSizeF(shown.size)));
    });
}

} // namespace pierlane
