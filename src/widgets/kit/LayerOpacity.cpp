/*
 * Turns one opacity into a widget's visibility and effect state, and reads it back from the same
 * two.
 */
#include "widgets/kit/LayerOpacity.h"

#include <QGraphicsOpacityEffect>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace pierlane {

void showLayer(QWidget& layer, double opacity)
{
    opacity = std::isnan(opacity) ? 0 : std::clamp(opacity, 0.0, 1.0);
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(layer.graphicsEffect());
    // A layer that has only been opaque gets no effect; one made for a fade stays attached and is
    // switched off at 1.
    if (!effect && opacity < 1) {
        effect = new QGraphicsOpacityEffect(&layer);
        layer.setGraphicsEffect(effect);
    }
    if (effect) {
        effect->setOpacity(opacity);
        effect->setEnabled(opacity < 1);
    }
    layer.setVisible(opacity > 0);
}

double shownOpacity(const QWidget& layer)
{
    if (layer.isHidden())
        return 0;
    const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(layer.graphicsEffect());
    return effect && effect->isEnabled() ? effect->opacity() : 1.0;
}

} // namespace pierlane
