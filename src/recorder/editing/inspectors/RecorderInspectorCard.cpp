/*
 * Paints the rounded well behind a row's controls and builds the plain pieces around it. The card
 * repaints whenever the appearance reports a change, since the colours are looked up during each
 * paint.
 */
#include "recorder/editing/inspectors/RecorderInspectorCard.h"

#include "platform/SystemAppearance.h"
#include "recorder/editor/kit/RecorderStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace pierlane {

RecorderInspectorCard::RecorderInspectorCard(SystemAppearance& appearance, Border border, QWidget* parent)
    : QWidget(parent)
    , m_appearance(appearance)
    , m_border(border)
{
    connect(&m_appearance, &SystemAppearance::settingsChanged, this, qOverload<>(&QWidget::update));
}

void RecorderInspectorCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The border is drawn inside the edge: the well is inset by half its width.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A 100 by 40 card gets a path from 0.5 to 99.5 across, so a stroke 1 wide centred on it ends
    // exactly at 0 and 100 and is not clipped.
    QPainterPath well;
    well.addRoundedRect(bounds, cornerRadius, cornerRadius);
    painter.fillPath(well, RecorderStyle::inset().resolve(m_appearance));
    if (m_border == Border::hairline) {
        painter.setPen(QPen(RecorderStyle::hairline(m_appearance.dark()), 1));
        painter.drawPath(well);
    }
}

QPushButton* borderlessButton(const QString& text, std::optional<QColor> tint, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    if (tint) {
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, *tint);
        button->setPalette(palette);
    }
    return button;
}

QVBoxLayout* inspectorColumn(int spacing, QWidget* owner)
{
    // Without an owner the layout has no parent yet: the caller has to add it to another layout or
    // delete it.
    auto* column = owner ? new QVBoxLayout(owner) : new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

void retireRows(const std::vector<QWidget*>& rows)
{
    // The caller's vector keeps its pointers, which dangle once the deferred deletion has run, so
    // it must be cleared or refilled.
    for (QWidget* row : rows) {
        row->hide();
        row->deleteLater();
    }
}

} // namespace pierlane
