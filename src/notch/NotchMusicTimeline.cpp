/*
 * Draws a slider with a row of times below it and turns left-button presses, moves and releases
 * into drag signals. The mouse handlers leave the shown position alone: the knob moves only when
 * the owner answers dragMoved with setPosition. Drawing and hit testing share one geometry, in
 * which the knob's centre travels from half a knob inside the left edge to half a knob inside the
 * right. Release, disabling and hiding all end a drag through finishDrag.
 */
#include "notch/NotchMusicTimeline.h"

#include "notch/tabs/NotchStyle.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

QFont notchTimelineFont()
{
    // The system font's digits are of equal width, so the times do not
    // jitter as they count.
    QFont font = QApplication::font();
    font.setPixelSize(NotchMusicTimeline::timesFontSize);
    font.setWeight(QFont::Medium);
    return font;
}

class NotchMusicTimelineAccessible : public QAccessibleWidget {
public:
    explicit NotchMusicTimelineAccessible(NotchMusicTimeline* timeline)
        : QAccessibleWidget(timeline, QAccessible::Slider)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name: return NotchMusicTimeline::accessibleLabel;
        // Assistive technology reads the time text as the slider's value, not the 0…1 fraction.
        case QAccessible::Value: return timeline()->leadingText();
        default: return QAccessibleWidget::text(kind);
        }
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }

private:
    NotchMusicTimeline* timeline() const { return static_cast<NotchMusicTimeline*>(widget()); }
};

QAccessibleInterface* notchMusicTimelineAccessible(const QString& className, QObject* object)
{
    // Qt offers objects of other classes to this factory too. The name check is what makes the
    // cast below valid, and a null answer leaves the object to other factories.
    if (className == QLatin1String(NotchMusicTimeline::staticMetaObject.className()) && object
        && object->isWidgetType())
        return new NotchMusicTimelineAccessible(static_cast<NotchMusicTimeline*>(object));
    return nullptr;
}

QColor notchTimelineWhite(double opacity)
{
    QColor colour(255, 255, 255);
    colour.setAlphaF(float(opacity));
    return colour;
}

} // namespace

NotchMusicTimeline::NotchMusicTimeline(QWidget* parent)
    : QWidget(parent)
{
    // A static local is initialised once, so the factory is registered with the first timeline and
    // not again for later ones.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(notchMusicTimelineAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setObjectName(QStringLiteral("NotchMusic.Timeline"));
    setAccessibleName(accessibleLabel);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void NotchMusicTimeline::setPosition(double fraction)
{
    // NaN and infinities count as 0. The test has to come first, because std::clamp would hand a
    // NaN straight through and the drawing would then use it.
    const double value = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    if (value == m_position)
        return;
    m_position = value;
    update();
}

void NotchMusicTimeline::setTimes(const QString& leading, const QString& trailing)
{
    if (leading == m_leading && trailing == m_trailing)
        return;
    m_leading = leading;
    m_trailing = trailing;
    update();
}

// Inverse of the knob placement in paintEvent. For a width of 120 the inset is 4.5 and the usable
// travel 111, so x = 60 gives 55.5 / 111 = 0.5, and x = 2 is clamped to 0. Widths of 9 or less
// leave no travel and give 0.
double NotchMusicTimeline::fractionAt(double x, double width)
{
    const double inset = knobSize / 2;
    const double usable = width - 2 * inset;
    if (!(usable > 0) || !std::isfinite(x))
        return 0;
    return std::clamp((x - inset) / usable, 0.0, 1.0);
}

QRectF NotchMusicTimeline::sliderArea() const
{
    return QRectF(0, 0, width(), sliderHeight);
}

QSize NotchMusicTimeline::sizeHint() const
{
    const double times = std::ceil(QFontMetricsF(notchTimelineFont()).height());
    return QSize(120, int(std::ceil(sliderHeight + times)));
}

QSize NotchMusicTimeline::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

void NotchMusicTimeline::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !sliderArea().contains(event->position())) {
        event->ignore();
        return;
    }
    // Set before the signals go out, so a slot that asks dragging() already gets true. The
    // dragMoved that follows makes a plain click pick a position without any mouse movement.
    m_dragging = true;
    emit dragStarted();
    emit dragMoved(fractionAt(event->position().x(), width()));
    event->accept();
}

void NotchMusicTimeline::mouseMoveEvent(QMouseEvent* event)
{
    // Once a drag runs, the pointer's height no longer matters: it may leave the slider area and
    // still move the value.
    if (!m_dragging) {
        event->ignore();
        return;
    }
    emit dragMoved(fractionAt(event->position().x(), width()));
    event->accept();
}

void NotchMusicTimeline::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_dragging) {
        event->ignore();
        return;
    }
    finishDrag();
    event->accept();
}

void NotchMusicTimeline::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A slider disabled mid-drag lets go: the tab then decides whether the
    // drag still seeks.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        finishDrag();
}

void NotchMusicTimeline::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    finishDrag();
}

// Does nothing without a drag, so its callers need not check. The flag is cleared before the
// signal: a slot that hides or disables the timeline comes back here, finds no drag, and dragEnded
// is not sent a second time.
void NotchMusicTimeline::finishDrag()
{
    if (!m_dragging)
        return;
    m_dragging = false;
    emit dragEnded();
}

void NotchMusicTimeline::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double dim = isEnabled() ? 1.0 : 0.5;

    const QRectF area = sliderArea();
    const double inset = knobSize / 2;
    const double usable = std::max(0.0, area.width() - 2 * inset);
    const double middle = area.center().y();
    const double radius = trackHeight / 2;
    const QRectF track(inset, middle - radius, usable, trackHeight);
    p.setBrush(notchTimelineWhite(trackOpacity * dim));
    p.drawRoundedRect(track, radius, radius);
    // At a width of 120 and position 0.5 the knob's centre lies at 4.5 + 111 × 0.5 = 60. At
    // position 0 the tinted part has no width and is left out.
    const double knobX = inset + usable * m_position;
    if (knobX > inset) {
        p.setBrush(notchTimelineWhite(tintOpacity * dim));
        p.drawRoundedRect(QRectF(inset, middle - radius, knobX - inset, trackHeight), radius, radius);
    }
    p.setBrush(notchTimelineWhite(isEnabled() ? 1.0 : 0.45));
    p.drawEllipse(QPointF(knobX, middle), inset, inset);

    // The times get whatever height remains below the slider; sizeHint reserves one line of the
    // font for them.
    const QRectF row(0, area.bottom(), width(), height() - area.bottom());
    p.setFont(notchTimelineFont());
    p.setPen(NotchStyle::secondary());
    p.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, m_leading);
    if (!m_trailing.isEmpty())
        p.drawText(row, Qt::AlignRight | Qt::AlignVCenter, m_trailing);
}

} // namespace pierlane
