#include "widgets/kit/DockGuideStyle.h"

namespace pierlane::DockGuideStyle {

// Each colour is made once (function-local statics are initialised under a
// once-guard) and copied out afterwards.

QColor rose()
{
    static const QColor colour = QColor::fromRgbF(1.0f, 0.57f, 0.61f);
    return colour;
}

QColor velvet()
{
    static const QColor colour = QColor::fromRgbF(0.48f, 0.075f, 0.14f);
    return colour;
}

} // namespace pierlane::DockGuideStyle
