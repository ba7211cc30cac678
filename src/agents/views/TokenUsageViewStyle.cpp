/*
 * Derives the shared colours and fonts on each call and keeps no state.
 */
#include "agents/views/TokenUsageViewStyle.h"

#include "widgets/kit/WidgetStyle.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace pierlane::TokenUsageViewStyle {

QColor secondary(const QPalette& palette)
{
    QColor ink = palette.color(QPalette::WindowText);
    // Scales the existing alpha instead of replacing it, so text at 0.5 becomes 0.3.
    ink.setAlphaF(ink.alphaF() * 0.6f);
    return ink;
}

QColor attention()
{
    return WidgetStyle::orange();
}

QFont typeface(double pixelSize, bool monospaced, bool semibold)
{
    QFont f = monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QGuiApplication::font();
    // QFont rejects pixel sizes of 0 or less, hence the minimum of 1; 10.6 rounds to 11.
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    if (semibold)
        f.setWeight(QFont::DemiBold);
    return f;
}

} // namespace pierlane::TokenUsageViewStyle
