#pragma once

// The colour sampler widget: a swatch of the kit's last picked colour (dark
// grey before the first pick) in place of a glyph, the colour's hex text in
// the monospaced first-line font over "Click to sample". A click shows the
// kit's colour sampler.

#include "widgets/UtilityWidgetFace.h"

namespace pierlane {

class ColorDropFace : public UtilityWidgetFace {
    Q_OBJECT
public:
    static constexpr double swatchRadius = 5;

    ColorDropFace(const UtilityFaces::Spec& spec, UtilityKit* kit, WidgetMetrics metrics, QWidget* parent = nullptr);

    // The swatch's fill: the sampled colour, else the system's dark grey.
    QColor swatchColour() const;
    static QColor unsampledColour();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<UtilityKit> m_colourKit;
};

} // namespace pierlane
