/*
 * Shows a two-line text face on a rounded plate and swaps it when the connected flag changes. The
 * size is fixed, so setConnected() only has to repaint; paintEvent() takes the text for the
 * current flag, splits it at the line feed and centres the lines by the font's height.
 */
#include "permissions/DockGuideCompanion.h"

#include "widgets/kit/DockGuideStyle.h"
#include "widgets/kit/AccessibilityHiding.h"

#include <QFontDatabase>
#include <QPainter>
#include <QStringList>

namespace pierlane {

DockGuideCompanion::DockGuideCompanion(bool connected, QWidget* parent)
    : QWidget(parent)
    , m_connected(connected)
{
    setObjectName(QStringLiteral("dock-guide-companion"));
    setFixedSize(faceWidth, faceHeight);
    setAttribute(Qt::WA_TranslucentBackground);
    QFont face = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    face.setStyleHint(QFont::Monospace);
    face.setPixelSize(fontSize);
    face.setWeight(QFont::DemiBold);
    setFont(face);
    hideFromAccessibility(this);
}

void DockGuideCompanion::setConnected(bool connected)
{
    if (connected == m_connected)
        return;
    m_connected = connected;
    update();
}

QString DockGuideCompanion::text(bool connected)
{
    if (connected)
        return QStringLiteral(" [^_^] \n \\|_|/ ");
    // Spaces pad each line to seven characters, so the monospaced lines come out equally wide in
    // both faces.
    return QStringLiteral(" [o_o] \n /|_|\\ ");
}

void DockGuideCompanion::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor plate = DockGuideStyle::velvet();
    plate.setAlphaF(float(plateOpacity));
    p.setPen(Qt::NoPen);
    p.setBrush(plate);
    p.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);

    // Two lines, centred as a block, one point apart.
    p.setFont(font());
    p.setPen(DockGuideStyle::rose());
    const QFontMetricsF metrics(font());
    const QStringList lines = text(m_connected).split(QLatin1Char('\n'));
    const double lineHeight = metrics.height();
    // With a line height of 11 the block is 2 × 11 + 1 = 23, so the first line starts at (34 − 23)
    // / 2 = 5.5 and the second at 17.5.
    const double block = lines.size() * lineHeight + (lines.size() - 1) * lineSpacing;
    double y = (faceHeight - block) / 2;
    for (const QString& line : lines) {
        p.drawText(QRectF(0, y, faceWidth, lineHeight), Qt::AlignCenter, line);
        y += lineHeight + lineSpacing;
    }
}

} // namespace pierlane
