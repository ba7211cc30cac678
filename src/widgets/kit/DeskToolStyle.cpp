#include "widgets/kit/DeskToolStyle.h"

namespace pierlane::DeskToolStyle {

// Each colour is made once (function-local statics are initialised under a
// once-guard) and copied out afterwards.

QColor accent()
{
    static const QColor colour = QColor::fromRgbF(0.64f, 0.89f, 0.79f);
    return colour;
}

QColor secondary()
{
    static const QColor colour = QColor::fromRgbF(1, 1, 1, 0.6f);
    return colour;
}

QColor success()
{
    return accent();
}

QColor warning()
{
    static const QColor colour = QColor::fromRgbF(1.0f, 0.78f, 0.42f);
    return colour;
}

QColor error()
{
    static const QColor colour = QColor::fromRgbF(1.0f, 0.48f, 0.49f);
    return colour;
}

} // namespace pierlane::DeskToolStyle
