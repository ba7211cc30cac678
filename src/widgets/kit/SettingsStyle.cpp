/*
 * Builds the one dark look shared by the settings views. A palette is put together from the colour
 * functions in the header plus fixed greys, and apply() puts it on a widget together with the font
 * size. Nothing is cached, so a fresh palette is made on each call. styleSheetColour() serves code
 * that needs the same colours as style sheet text.
 */
#include "widgets/kit/SettingsStyle.h"

#include <QFont>
#include <QWidget>

namespace pierlane::SettingsStyle {

QString styleSheetColour(const QColor& colour)
{
    // White at opacity 0.35 comes out as rgba(255,255,255,89).
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha());
}

QPalette palette()
{
    QPalette p;
    const QColor ink = primary();
    // Both groups get the same colours, so a window that loses focus does not change its look.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, windowBackground());
        p.setColor(group, QPalette::WindowText, ink);
        p.setColor(group, QPalette::Text, ink);
        p.setColor(group, QPalette::ButtonText, ink);
        p.setColor(group, QPalette::Base, QColor(22, 22, 22));
        p.setColor(group, QPalette::AlternateBase, QColor(30, 30, 30));
        p.setColor(group, QPalette::Button, QColor(44, 44, 44));
        p.setColor(group, QPalette::Light, QColor(70, 70, 70));
        p.setColor(group, QPalette::Midlight, QColor(56, 56, 56));
        p.setColor(group, QPalette::Mid, QColor(36, 36, 36));
        p.setColor(group, QPalette::Dark, QColor(16, 16, 16));
        p.setColor(group, QPalette::Shadow, Qt::black);
        p.setColor(group, QPalette::Highlight, accent());
        p.setColor(group, QPalette::HighlightedText, Qt::black);
        p.setColor(group, QPalette::PlaceholderText, muted());
        p.setColor(group, QPalette::ToolTipBase, QColor(40, 40, 40));
        p.setColor(group, QPalette::ToolTipText, ink);
        p.setColor(group, QPalette::BrightText, Qt::white);
        p.setColor(group, QPalette::Link, accent());
    }
    const QColor disabled = QColor::fromRgbF(1, 1, 1, 0.35f);
    // Roles left unset for Disabled, such as Link, keep what the default-constructed palette
    // holds.
    p.setColor(QPalette::Disabled, QPalette::Window, windowBackground());
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    p.setColor(QPalette::Disabled, QPalette::Text, disabled);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    p.setColor(QPalette::Disabled, QPalette::Base, QColor(22, 22, 22));
    p.setColor(QPalette::Disabled, QPalette::Button, QColor(34, 34, 34));
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(80, 80, 80));
    return p;
}

void apply(QWidget* widget)
{
    widget->setPalette(palette());
    // Starting from the widget's own font changes the size alone and keeps family and weight.
    QFont font = widget->font();
    font.setPixelSize(12);
    widget->setFont(font);
}

} // namespace pierlane::SettingsStyle
