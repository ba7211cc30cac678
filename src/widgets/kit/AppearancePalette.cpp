/*
 * Builds a palette from a few fixed colours chosen by one flag. Active and inactive windows get
 * the same colours, so a window keeps its look when it loses the focus; the disabled group differs
 * in its text.
 */
#include "widgets/kit/AppearancePalette.h"

namespace pierlane {

QPalette AppearancePalette::palette(bool dark)
{
    const QColor window = dark ? QColor(30, 30, 32) : QColor(236, 236, 236);
    const QColor base = dark ? QColor(22, 22, 24) : QColor(255, 255, 255);
    const QColor button = dark ? QColor(50, 50, 54) : QColor(246, 246, 246);
    const QColor ink = dark ? QColor(245, 245, 247) : QColor(29, 29, 31);
    const QColor highlight(10, 132, 255);
    // This constructor derives the other roles from the one colour, so it comes first and the
    // explicit colours replace what it worked out. Roles not set below, such as the disabled
    // group's button, keep the derived value.
    QPalette palette(window);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, window);
        palette.setColor(group, QPalette::Base, base);
        palette.setColor(group, QPalette::AlternateBase, window);
        palette.setColor(group, QPalette::Button, button);
        palette.setColor(group, QPalette::WindowText, ink);
        palette.setColor(group, QPalette::Text, ink);
        palette.setColor(group, QPalette::ButtonText, ink);
        palette.setColor(group, QPalette::Highlight, highlight);
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        palette.setColor(group, QPalette::ToolTipBase, base);
        palette.setColor(group, QPalette::ToolTipText, ink);
        // The secondary text of captions.
        QColor secondary = ink;
        // Alpha instead of a mixed grey lets the caption tone follow whatever background it is
        // drawn on.
        secondary.setAlphaF(0.55f);
        palette.setColor(group, QPalette::PlaceholderText, secondary);
    }
    QColor faint = ink;
    faint.setAlphaF(0.4f);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, faint);
    return palette;
}

} // namespace pierlane
