#pragma once

// The backing drawn in the notch's outline behind its content. At rest it is
// solid black, like the camera cutout it surrounds; as the notch opens the
// body thins towards its lower edge into a dark, partly see-through glass.
// Where nothing composites translucent windows (or with reduce transparency)
// the body stays an opaque dark fill, still only inside the outline, and no
// glass is shown. It never takes clicks.

#include <QSizeF>
#include <QWidget>

#include <array>
#include <optional>

namespace pierlane {

class NotchGlassBackdrop : public QWidget {
    Q_OBJECT

public:
    explicit NotchGlassBackdrop(QWidget* parent = nullptr);

    // The four inputs. A progress that is not finite counts as 0, others are
    // clamped to 0...1; `surfaceSize` absent means the whole bounds. Returns
    // false, and changes nothing, when all four equal the stored ones.
    // `animating` only takes part in that comparison: nothing drawn depends
    // on it.
    bool update(double progress, bool reduceTransparency, bool animating, std::optional<QSizeF> surfaceSize);
    using QWidget::update;

    double progress() const { return m_progress; }
    bool reduceTransparency() const { return m_reduceTransparency; }
    bool animating() const { return m_animating; }
    const std::optional<QSizeF>& surfaceSize() const { return m_surfaceSize; }

    // Whether translucent pixels reach the screen (a compositor runs and the
    // window has an alpha channel). Off, the body is drawn opaque.
    void setTranslucencyAvailable(bool available);
    bool translucencyAvailable() const { return m_translucencyAvailable; }

    // The whole backing's opacity (the surface's background visibility).
    void setBackdropOpacity(double opacity);
    double backdropOpacity() const { return m_opacity; }

    // How far the body is thinned: 0 without translucency or with reduce
    // transparency, otherwise the progress.
    double reveal() const;
    // The body's alpha at its six gradient stops, top to bottom.
    static constexpr std::array<double, 6> bodyStops{0, 0.4, 0.66, 0.82, 0.94, 1.0};
    static std::array<double, 6> bodyAlphas(double reveal);

    // The rectangle the outline is drawn in: the surface size limited to the
    // bounds, centred horizontally, hanging from the top; empty when the
    // bounds or the size are empty or not finite.
    QRectF surfaceRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_progress = 0;
    bool m_reduceTransparency = false;
    bool m_animating = false;
    std::optional<QSizeF> m_surfaceSize;
    bool m_translucencyAvailable = false;
    double m_opacity = 1;
};

} // namespace pierlane
