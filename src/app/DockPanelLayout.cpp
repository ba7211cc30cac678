#include "app/DockPanelLayout.h"

#include <QScreen>

#include <algorithm>
#include <cmath>

namespace pierlane::DockPanelLayout {

const QScreen* chooseScreen(const QList<const QScreen*>& screens, const QScreen* lastScreen,
                            const QScreen* preferredScreen, const QScreen* primaryScreen)
{
    const auto connected = [&](const QScreen* screen) { return screen && screens.contains(screen); };
    if (connected(preferredScreen))
        return preferredScreen;
    if (connected(lastScreen))
        return lastScreen;
    if (connected(primaryScreen))
        return primaryScreen;
    return screens.isEmpty() ? nullptr : screens.first();
}

ScreenGeometry geometryOf(const QScreen& screen)
{
    return {QRectF(screen.geometry()), screen.devicePixelRatio()};
}

double roundingScale(double scale)
{
    return std::isnormal(scale) && scale > 0 ? scale : 1;
}

double availableWidth(double screenWidth)
{
    return std::max(screenWidth - screenMargin, minimumAvailableWidth);
}

double roundToPixelGrid(double value, double scale)
{
    return std::round(value * scale) / scale;
}

PanelFrame panelFrame(const ScreenGeometry& screen, double compositionWidth, double configurationHeight)
{
    const double scale = roundingScale(screen.scale);
    const QRectF& frame = screen.frame;
    const double available = availableWidth(frame.width());

    // Written so that a value that is not a number ends at 1.
    const double width = compositionWidth >= 1 ? std::min(compositionWidth, available) : 1;
    const double height = configurationHeight >= 1 ? configurationHeight : 1;
    const double x = frame.center().x() - width / 2;

    // The panel's bottom edge sits on the screen's: round the edge and the
    // height, so the rounding cannot lift the panel off the edge.
    const double roundedHeight = roundToPixelGrid(height, scale);
    const double bottom = roundToPixelGrid(frame.y() + frame.height(), scale);
    return {QRectF(roundToPixelGrid(x, scale), bottom - roundedHeight, roundToPixelGrid(width, scale), roundedHeight),
            available};
}

} // namespace pierlane::DockPanelLayout
