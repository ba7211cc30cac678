#pragma once

// The status item's image: the logo in black on transparent, 21 x 15 points
// at scale 3, marked as a template (a mask the tray may tint for light and
// dark panels) and described "PierLane" for accessibility.

#include <QIcon>
#include <QImage>
#include <QSizeF>
#include <QString>

namespace pierlane {

struct MenuBarImage {
    QImage image;                     // 63 x 45 pixels at device pixel ratio 3
    bool isTemplate = false;
    QString accessibilityDescription;

    QSizeF pointSize() const { return image.deviceIndependentSize(); }
    // The image as an icon, flagged as a mask when it is a template.
    QIcon icon() const;
};

namespace PierLaneBrand {

inline constexpr QSizeF menuBarPointSize{21, 15};
inline constexpr qreal menuBarScale = 3;

MenuBarImage menuBarImage();

// The finishing steps of menuBarImage() for an image already rendered: a null
// `rendered` (rendering failed) gives a blank image of the same size.
MenuBarImage menuBarImage(const QImage& rendered);

} // namespace PierLaneBrand
} // namespace pierlane
