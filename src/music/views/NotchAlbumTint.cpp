/*
 * Draws the tint from two independent motions: one mixes the previous colours into the current
 * palette's, the other switches the whole tint on and off. Service signals and the two reduce
 * settings meet in refresh(), which compares the new values with the held ones and either starts a
 * spring or jumps. Painting reads the animators' present values and multiplies the switch by the
 * notch's progress, which is applied without a spring.
 */
#include "music/views/NotchAlbumTint.h"

#include "music/NowPlayingService.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace pierlane {

namespace {

QColor tintStop(const AlbumColor& colour, double opacity)
{
    return QColor::fromRgbF(float(clampedToUnit(colour.red)), float(clampedToUnit(colour.green)),
                            float(clampedToUnit(colour.blue)), float(opacity));
}

} // namespace

bool NotchAlbumTintStyle::active(const std::optional<PlayingItem>& item, bool reduceTransparency)
{
    return item && item->isPlaying() && item->hasTitle() && !reduceTransparency;
}

double NotchAlbumTintStyle::strength(double progress)
{
    // Infinity gives 0 just as NaN does, so a progress without meaning hides the tint rather than
    // showing it in full.
    if (!std::isfinite(progress))
        return 0;
    return std::clamp(progress, 0.0, 1.0);
}

QColor NotchAlbumTintStyle::primary(const std::optional<AlbumPalette>& palette)
{
    return palette ? tintStop(palette->primary, primaryOpacity) : QColor(Qt::transparent);
}

QColor NotchAlbumTintStyle::secondary(const std::optional<AlbumPalette>& palette)
{
    return palette ? tintStop(palette->secondary, secondaryOpacity) : QColor(Qt::transparent);
}

QLinearGradient NotchAlbumTintStyle::gradient(const QRectF& rect, const QColor& primary, const QColor& secondary)
{
    // Over a rectangle from 0 to 200 the wash is clear down to 110, reaches the primary colour at
    // 156 and the secondary at 184, and is clear again at 200.
    QLinearGradient gradient(rect.left(), rect.top(), rect.left(), rect.bottom());
    gradient.setColorAt(0, Qt::transparent);
    gradient.setColorAt(clearStop, Qt::transparent);
    gradient.setColorAt(primaryStop, primary);
    gradient.setColorAt(secondaryStop, secondary);
    gradient.setColorAt(1, Qt::transparent);
    return gradient;
}

// Mixes the channels multiplied by alpha, then divides the alpha out again. Half way from clear to
// red at alpha 0.0325, red and alpha are both 0.01625, so the quotient is still full red; mixing
// plain channels would give a dark red. A progress that is not finite yields the end colour.
QColor NotchAlbumTintStyle::blend(const QColor& from, const QColor& to, double progress)
{
    const double t = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 1.0;
    const auto premultiplied = [](const QColor& c) {
        const double a = c.alphaF();
        return std::array<double, 4>{c.redF() * a, c.greenF() * a, c.blueF() * a, a};
    };
    const auto a = premultiplied(from);
    const auto b = premultiplied(to);
    std::array<double, 4> mixed{};
    for (size_t i = 0; i < 4; ++i)
        mixed[i] = a[i] + (b[i] - a[i]) * t;
    const double alpha = mixed[3];
    // Covers a mix of two clear colours, where the division below has no meaning.
    if (!(alpha > 0))
        return QColor(Qt::transparent);
    return QColor::fromRgbF(float(std::min(mixed[0] / alpha, 1.0)), float(std::min(mixed[1] / alpha, 1.0)),
                            float(std::min(mixed[2] / alpha, 1.0)), float(alpha));
}

NotchAlbumTint::NotchAlbumTint(NowPlayingService* service, QWidget* parent)
    : QWidget(parent)
    , m_service(service)
{
    setObjectName(QStringLiteral("PierLane.Notch.AlbumTint"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    connect(&m_paletteMix, &Animator::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&m_switch, &Animator::valueChanged, this, qOverload<>(&QWidget::update));
    if (m_service) {
        m_palette = m_service->palette();
        connect(m_service, &NowPlayingService::paletteChanged, this, &NotchAlbumTint::refresh);
        connect(m_service, &NowPlayingService::itemChanged, this, &NotchAlbumTint::refresh);
    }
    // The mix starts at 1, so these colours are not seen until a palette change. Jumping the
    // switch likewise shows a tint that is already due without fading it in.
    m_fromPrimary = NotchAlbumTintStyle::primary(m_palette);
    m_fromSecondary = NotchAlbumTintStyle::secondary(m_palette);
    m_switch.jumpTo(isActive() ? 1 : 0);
}

void NotchAlbumTint::setProgress(double progress)
{
    // NaN never equals itself; without the second test every repeated NaN would repaint.
    if (progress == m_progress || (std::isnan(progress) && std::isnan(m_progress)))
        return;
    m_progress = progress;
    update();
}

void NotchAlbumTint::setReduceMotion(bool reduce)
{
    if (reduce == m_reduceMotion)
        return;
    m_reduceMotion = reduce;
    refresh();
}

void NotchAlbumTint::setReduceTransparency(bool reduce)
{
    if (reduce == m_reduceTransparency)
        return;
    m_reduceTransparency = reduce;
    refresh();
}

bool NotchAlbumTint::isActive() const
{
    return NotchAlbumTintStyle::active(m_service ? m_service->item() : std::nullopt, m_reduceTransparency);
}

double NotchAlbumTint::presentedOpacity() const
{
    return NotchAlbumTintStyle::strength(m_progress) * std::clamp(m_switch.value(), 0.0, 1.0);
}

QColor NotchAlbumTint::presentedPrimary() const
{
    return NotchAlbumTintStyle::blend(m_fromPrimary, NotchAlbumTintStyle::primary(m_palette), m_paletteMix.value());
}

QColor NotchAlbumTint::presentedSecondary() const
{
    return NotchAlbumTintStyle::blend(m_fromSecondary, NotchAlbumTintStyle::secondary(m_palette),
                                      m_paletteMix.value());
}

bool NotchAlbumTint::isAnimating() const { return m_paletteMix.isRunning() || m_switch.isRunning(); }

void NotchAlbumTint::refresh()
{
    // The item changes with every position report while a track plays; the
    // tint is drawn again only when its palette, its target or a jump moved
    // what it shows. A running spring repaints through valueChanged.
    bool changed = false;
    const std::optional<AlbumPalette> palette = m_service ? m_service->palette() : std::nullopt;
    if (!(palette == m_palette)) {
        changed = true;
        // The new colours start from those drawn now.
        m_fromPrimary = presentedPrimary();
        m_fromSecondary = presentedSecondary();
        // Replaced only now: presentedPrimary() and presentedSecondary() mix toward m_palette at
        // the current m_paletteMix, so taking the start colours after this line would make the
        // tint leap. A palette arriving half way through a fade thus starts from the half-mixed
        // colours.
        m_palette = palette;
        if (animates()) {
            m_paletteMix.jumpTo(0);
            m_paletteMix.animateTo(1, NotchAlbumTintStyle::paletteSpring);
        } else {
            m_paletteMix.jumpTo(1);
        }
    } else if (!animates() && m_paletteMix.isRunning()) {
        // The palette is the same, but reduced motion or transparency was switched on during a
        // fade, which ends at once.
        changed = true;
        m_paletteMix.jumpTo(1);
    }
    const double target = isActive() ? 1 : 0;
    if (!animates()) {
        if (m_switch.isRunning() || m_switch.value() != target) {
            changed = true;
            m_switch.jumpTo(target);
        }
    } else if (m_switch.target() != target) {
        // The test compares the goal, not the present value, so frequent item changes do not
        // restart a spring already heading there.
        changed = true;
        m_switch.animateTo(target, NotchAlbumTintStyle::activeSpring);
    }
    if (changed)
        update();
}

void NotchAlbumTint::paintEvent(QPaintEvent*)
{
    const double opacity = presentedOpacity();
    if (!(opacity > 0))
        return;
    const QColor primary = presentedPrimary();
    const QColor secondary = presentedSecondary();
    // alpha() is an 8-bit value, so the first moments of a fade from clear may also end here.
    if (primary.alpha() == 0 && secondary.alpha() == 0)
        return;
    QPainter painter(this);
    painter.setOpacity(opacity);
    const QRectF bounds = rect();
    painter.fillRect(bounds, NotchAlbumTintStyle::gradient(bounds, primary, secondary));
}

} // namespace pierlane
