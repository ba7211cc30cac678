/*
 * Turns a day's flags into colours and a dash opacity, then paints box, number and underline as
 * one column centred in the given rectangle. look() makes the choices without drawing; paint()
 * takes them and lays the parts out downwards. height() and paint() measure the same font, so the
 * computed height matches what is drawn.
 */
#include "widgets/kit/HabitDayMark.h"

#include "widgets/kit/SymbolCatalog.h"
#include "widgets/kit/WidgetStyle.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace pierlane {

namespace {

QFont habitNumberFont()
{
    QFont font = QApplication::font();
    // Set in pixels, so the application font's own size does not alter the mark; its family still
    // does.
    font.setPixelSize(int(HabitDayMark::numberSize));
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

HabitDayMark::Look HabitDayMark::look(bool dark) const
{
    Look result;
    const QColor green = WidgetStyle::green();
    result.boxFill = complete ? WidgetStyle::withOpacity(green, 0.18) : QColor(Qt::transparent);
    result.check = complete;
    result.dashOpacity = complete ? 0 : (future ? 0.3 : 0.6);
    // Done wins over today: a finished today has a green number and is told apart by its
    // underline.
    result.number = complete ? green : (today ? WidgetStyle::primary(dark) : WidgetStyle::secondary(dark));
    result.underline = today ? green : QColor(Qt::transparent);
    return result;
}

double HabitDayMark::height()
{
    return boxHeight + spacing + QFontMetricsF(habitNumberFont()).height() + spacing + underlineHeight;
}

void HabitDayMark::paint(QPainter& painter, const QRectF& rect, bool dark) const
{
    const Look shown = look(dark);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = habitNumberFont();
    const double numberHeight = QFontMetricsF(font).height();
    // A rectangle shorter than the column is overrun equally above and below, since nothing here
    // shrinks or clips.
    const double top = rect.center().y() - height() / 2;
    const double centreX = rect.center().x();

    const QRectF box(centreX - boxWidth / 2, top, boxWidth, boxHeight);
    QPainterPath boxPath;
    boxPath.addRoundedRect(box, 3, 3);
    painter.fillPath(boxPath, shown.boxFill);
    if (shown.check) {
        SymbolCatalog::paint(painter, box, QStringLiteral("checkmark"), 7, WidgetStyle::green());
    } else {
        const QRectF dash(centreX - 2, box.center().y() - 1, 4, 2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(WidgetStyle::withOpacity(WidgetStyle::secondary(dark), shown.dashOpacity));
        painter.drawRoundedRect(dash, 1, 1);
    }

    const QRectF numberRect(rect.left(), box.bottom() + spacing, rect.width(), numberHeight);
    painter.setFont(font);
    painter.setPen(shown.number);
    painter.drawText(numberRect, Qt::AlignCenter, QString::number(day));

    const QRectF underline(centreX - underlineWidth / 2, numberRect.bottom() + spacing, underlineWidth,
                           underlineHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shown.underline);
    painter.drawRoundedRect(underline, underlineHeight / 2, underlineHeight / 2);
    painter.restore();
}

} // namespace pierlane
