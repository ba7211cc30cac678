/*
 * Draws a shortcut label centred on a small rounded cap. The constructor sets the widget's font
 * once, and both the width calculation and the painting read it back, so they agree.
 */
#include "widgets/kit/SettingsKeycap.h"

#include "widgets/kit/AccessibilityHiding.h"
#include "widgets/kit/SettingsStyle.h"

#include <QFontDatabase>
#include <QPainter>

#include <cmath>

namespace pierlane {

SettingsKeycap::SettingsKeycap(const QString& label, QWidget* parent)
    : QWidget(parent)
    , m_label(label)
{
    QFont face = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    face.setPixelSize(10);
    face.setWeight(QFont::Normal);
    setFont(face);
    // With the fixed policy, layouts keep the cap at sizeHint() and neither stretch nor squeeze
    // it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    hideFromAccessibility(this);
}

QSize SettingsKeycap::sizeHint() const
{
    // The label's width is rounded up and the padding added on both sides: a 36-pixel label gives
    // a cap 46 wide and 20 high.
    const int text = int(std::ceil(fontMetrics().horizontalAdvance(m_label)));
    return QSize(text + 2 * horizontalPadding, capHeight);
}

void SettingsKeycap::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 1-point border lies inside the cap's edge.
    const QRectF cap = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(SettingsStyle::border(), 1));
    p.setBrush(SettingsStyle::hover());
    p.drawRoundedRect(cap, cornerRadius, cornerRadius);
    p.setPen(SettingsStyle::secondary());
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, m_label);
}

} // namespace pierlane
