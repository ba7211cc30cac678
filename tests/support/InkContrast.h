#pragma once

// Reads how legible drawn text is from a rendered picture: the background is
// the most frequent colour of an area, the ink its pixel farthest from the
// background in luminance, and the contrast ratio between the two is the one
// accessibility guidelines use (1 for equal colours, 21 for black on white).

#include <QApplication>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPalette>
#include <QRect>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace pierlane::testsupport {

// The relative luminance of an opaque sRGB colour (0 black ... 1 white).
inline double relativeLuminance(const QColor& colour)
{
    auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

inline double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct InkOnBackground {
    QColor background;
    QColor ink;
    double contrast() const { return contrastRatio(ink, background); }
};

// The background and the ink of `area` in `image` (clipped to the image).
// Pixels are taken as opaque; render over an opaque surface.
inline InkOnBackground inkOnBackground(const QImage& picture, const QRect& area)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const QRect bounds = area.intersected(image.rect());
    QHash<QRgb, int> counts;
    for (int y = bounds.top(); y <= bounds.bottom(); ++y) {
        for (int x = bounds.left(); x <= bounds.right(); ++x)
            ++counts[image.pixel(x, y)];
    }
    InkOnBackground result;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            result.background = QColor::fromRgb(it.key());
        }
    }
    const double base = relativeLuminance(result.background);
    double farthest = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const QColor colour = QColor::fromRgb(it.key());
        const double distance = std::abs(relativeLuminance(colour) - base);
        if (distance > farthest) {
            farthest = distance;
            result.ink = colour;
        }
    }
    return result;
}

// The ink and background of `widget` as its window draws it now, inside the
// widget's rectangle less `inset` on every side (clear of a panel's edges).
inline InkOnBackground drawnInk(QWidget* widget, int inset = 4)
{
    QWidget* window = widget->window();
    const QImage picture = window->grab(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size())).toImage();
    return inkOnBackground(picture, picture.rect().adjusted(inset, inset, -inset, -inset));
}

// The two looks a desktop gives the application's palette: the style's
// standard light palette and a dark one, for views that must stay legible
// under either.
struct DesktopPalette {
    const char* name;
    QPalette palette;
};
inline QList<DesktopPalette> desktopPalettes()
{
    QPalette dark;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        dark.setColor(group, QPalette::Window, QColor(0x30, 0x30, 0x30));
        dark.setColor(group, QPalette::Base, QColor(0x24, 0x24, 0x24));
        dark.setColor(group, QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
        dark.setColor(group, QPalette::WindowText, Qt::white);
        dark.setColor(group, QPalette::Text, Qt::white);
        dark.setColor(group, QPalette::ButtonText, Qt::white);
    }
    return {{"light", QApplication::style()->standardPalette()}, {"dark", dark}};
}

// Sets the application's palette for the life of the object.
class ApplicationPalette {
public:
    explicit ApplicationPalette(const QPalette& palette)
        : m_original(QApplication::palette())
    {
        QApplication::setPalette(palette);
    }
    ~ApplicationPalette() { QApplication::setPalette(m_original); }
    ApplicationPalette(const ApplicationPalette&) = delete;
    ApplicationPalette& operator=(const ApplicationPalette&) = delete;

private:
    QPalette m_original;
};

} // namespace pierlane::testsupport
