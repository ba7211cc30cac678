/*
 * Recolours a scroll bar by replacing the palette roles its style draws with, leaving the style
 * itself in place.
 */
#include "clipboard/views/ClipboardScrollBar.h"

#include <QColor>
#include <QPalette>
#include <QScrollBar>

namespace pierlane {

void darkenClipboardScrollBar(QScrollBar* bar)
{
    // Starting from the bar's own palette keeps the roles not set below; each setColor() covers
    // the active, inactive and disabled groups.
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, QColor(18, 18, 20));
    palette.setColor(QPalette::Base, QColor(18, 18, 20));
    palette.setColor(QPalette::Button, QColor(58, 58, 62));
    palette.setColor(QPalette::Light, QColor(78, 78, 82));
    palette.setColor(QPalette::Midlight, QColor(66, 66, 70));
    palette.setColor(QPalette::Mid, QColor(40, 40, 44));
    palette.setColor(QPalette::Dark, QColor(26, 26, 28));
    palette.setColor(QPalette::Shadow, QColor(10, 10, 12));
    bar->setPalette(palette);
}

} // namespace pierlane
