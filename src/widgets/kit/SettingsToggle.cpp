/*
 * Draws a checkable button as a title on the left and a sliding switch on the right. Size hint,
 * label and switch rectangles share the same constants, so a change to one must suit the others.
 * The checked, pressed, focused and enabled states come from QAbstractButton and are read afresh
 * at each paint.
 */
#include "widgets/kit/SettingsToggle.h"

#include "widgets/kit/SettingsStyle.h"

#include <QKeySequence>
#include <QPainter>

namespace pierlane {

namespace {
constexpr double switchWidth = 26;
constexpr double switchHeight = 15;
constexpr int gap = 12;
} // namespace

SettingsToggle::SettingsToggle(const QString& title, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(title);
    // The title is drawn as written: its "&" marks no keyboard shortcut.
    setShortcut(QKeySequence());
    setCheckable(true);
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
}

QSize SettingsToggle::sizeHint() const
{
    // The switch sits half a point in from the edge (its stroke lands on
    // whole pixels): one more point keeps the title whole at this size.
    const QFontMetrics metrics(font());
    // A title 80 wide asks for 80 + 12 + 26 + 1 = 119. The switch then starts at 92.5 and the
    // label is 80.5 wide, which the paint cuts to 80: just enough.
    return QSize(metrics.horizontalAdvance(text()) + gap + int(switchWidth) + 1, qMax(metrics.height(), 20));
}

QSize SettingsToggle::minimumSizeHint() const
{
    return sizeHint();
}

QRectF SettingsToggle::switchRect() const
{
    return QRectF(width() - switchWidth - 0.5, (height() - switchHeight) / 2.0, switchWidth, switchHeight);
}

QRectF SettingsToggle::labelRect() const
{
    return QRectF(0, 0, switchRect().left() - gap, height());
}

bool SettingsToggle::hitButton(const QPoint& pos) const
{
    // The title counts as part of the button, so a click on it toggles too.
    return rect().contains(pos);
}

void SettingsToggle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.45);

    const QRectF track = switchRect();
    p.setPen(palette().color(QPalette::WindowText));
    const QRectF textRect = labelRect();
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
               fontMetrics().elidedText(text(), Qt::ElideRight, int(textRect.width())));

    const QColor on = SettingsStyle::accent();
    const QColor off = QColor::fromRgbF(1, 1, 1, 0.16f);
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? on : off);
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // The knob is 12 across with a margin of 1.5. At a width of 100 its left edge is at 75 when
    // off and 86 when on.
    const double knob = track.height() - 3;
    const double x = isChecked() ? track.right() - 1.5 - knob : track.left() + 1.5;
    p.setBrush(QColor(255, 255, 255, isDown() ? 220 : 255));
    p.drawEllipse(QRectF(x, track.top() + 1.5, knob, knob));
    if (hasFocus()) {
        // Without clearing the brush the focus ring would be filled and cover the switch.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(SettingsStyle::accent(), 1));
        p.drawRoundedRect(track.adjusted(-1.5, -1.5, 1.5, 1.5), track.height() / 2 + 1.5, track.height() / 2 + 1.5);
    }
}

} // namespace pierlane
