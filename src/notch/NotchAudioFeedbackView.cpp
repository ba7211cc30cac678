/*
 * Lays out and draws one notice in two slots beside a clear gap. The constructor and setFeedback()
 * both lead to apply(), which creates, reuses or deletes the child widgets to suit the notice,
 * starts the number's change and ends in place(), which moves the children to positions derived
 * from the slots. The symbol, the drawing and the bar are children that draw themselves, while
 * paintEvent() draws the number or the checkmark. The number's state is shared between apply(),
 * the animation's handlers and paintEvent().
 */
#include "notch/NotchAudioFeedbackView.h"

#include "notch/NotchAccessoryIllustration.h"
#include "notch/NotchHUDIcon.h"
#include "notch/NotchLevelMeter.h"
#include "widgets/kit/DeskToolStyle.h"
#include "widgets/kit/PierLaneGlyph.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

// The notice is one element: its title, and the level or "Connected" as its
// value; the symbol, the drawing and the bar are not exposed.
class NotchAudioFeedbackAccessible : public QAccessibleWidget {
public:
    explicit NotchAudioFeedbackAccessible(NotchAudioFeedbackView* view)
        : QAccessibleWidget(view, QAccessible::StaticText)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name: return view()->feedback().title;
        case QAccessible::Value: return view()->accessibleValue();
        default: return QAccessibleWidget::text(kind);
        }
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

private:
    // The cast holds because the factory below makes this interface only for an object that Qt
    // names as this view's class.
    NotchAudioFeedbackView* view() const { return static_cast<NotchAudioFeedbackView*>(widget()); }
};

QAccessibleInterface* notchAudioFeedbackAccessible(const QString& className, QObject* object)
{
    // Qt asks with each class name up an object's inheritance chain, so a subclass of the view
    // matches too. Null for other names lets Qt go on to its other factories.
    if (className == QLatin1String(NotchAudioFeedbackView::staticMetaObject.className()) && object
        && object->isWidgetType())
        return new NotchAudioFeedbackAccessible(static_cast<NotchAudioFeedbackView*>(object));
    return nullptr;
}

// Used both to measure in numberFrame() and to draw in paintEvent(); the two must share one font
// or the number would no longer sit right above the bar.
QFont numberFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(int(NotchAudioFeedbackView::numberFontSize));
    font.setWeight(QFont::DemiBold);
    return font;
}

// How far an outgoing number rises and an incoming one comes up from.
constexpr double numberTravel = 4;

} // namespace

NotchAudioFeedbackView::NotchAudioFeedbackView(const NotchAudioFeedback& feedback, double cutoutWidth,
                                               QWidget* parent)
    : QWidget(parent)
    , m_feedback(feedback)
    , m_cutoutWidth(cutoutWidth)
{
    // The static initialiser runs once, when the first view is made, and not for later views.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(notchAudioFeedbackAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    setObjectName(QStringLiteral("PierLane.Notch.AudioFeedback"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);

    m_numberAnimation = new QVariantAnimation(this);
    m_numberAnimation->setDuration(int(std::lround(numberDuration * 1000)));
    m_numberAnimation->setStartValue(0.0);
    m_numberAnimation->setEndValue(1.0);
    m_numberAnimation->setEasingCurve(QEasingCurve::OutQuad);
    connect(m_numberAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_numberProgress = value.toDouble();
        update();
    });
    // Qt sends this when the run reaches its end, not when stop() cuts it short. Code that stops
    // the animation early therefore has to reset the leaving number and the progress itself.
    connect(m_numberAnimation, &QVariantAnimation::finished, this, [this] {
        m_leavingPercent.reset();
        m_numberProgress = 1;
        update();
    });

    // Comes last because apply() uses m_numberAnimation unchecked. The first number appears at
    // once, without a change from 0.
    apply(false);
}

// ---- Derived values ----

std::optional<double> NotchAudioFeedbackView::shownLevel(std::optional<double> level)
{
    if (!level)
        return std::nullopt;
    // Tested before clamping: std::clamp would hand NaN through and turn positive infinity into a
    // full bar.
    if (!std::isfinite(*level))
        return 0.0;
    return std::clamp(*level, 0.0, 1.0);
}

int NotchAudioFeedbackView::percent(std::optional<double> level)
{
    const std::optional<double> shown = shownLevel(level);
    return shown ? int(std::round(*shown * 100)) : 0;
}

QString NotchAudioFeedbackView::accessibleValue(std::optional<double> level)
{
    // Only a missing level reads as "Connected"; a level that is not finite reads as "0 percent".
    if (!shownLevel(level))
        return QStringLiteral("Connected");
    return tr("%1 percent").arg(QString::number(percent(level)));
}

QColor NotchAudioFeedbackView::levelTint(const QString& symbol)
{
    return symbol.contains(QLatin1String("sun")) ? DeskToolStyle::warning() : DeskToolStyle::accent();
}

double NotchAudioFeedbackView::gapWidth(double cutoutWidth)
{
    // A width that is not a number leaves only the allowance.
    return (cutoutWidth > 0 ? cutoutWidth : 0.0) + gapAllowance;
}

// ---- State ----

void NotchAudioFeedbackView::setFeedback(const NotchAudioFeedback& feedback)
{
    // An equal notice is dropped, so a repeat does not restart anything or repaint.
    if (feedback == m_feedback)
        return;
    m_feedback = feedback;
    apply(true);
}

void NotchAudioFeedbackView::setCutoutWidth(double width)
{
    if (width == m_cutoutWidth)
        return;
    m_cutoutWidth = width;
    // sizeHint() depends on the cutout, so a parent layout has to be told. The calls after it
    // cover the case where the widget keeps its size and no resize event follows.
    updateGeometry();
    place();
    update();
}

void NotchAudioFeedbackView::setReduceMotion(bool reduce)
{
    if (reduce == m_reduceMotion)
        return;
    m_reduceMotion = reduce;
    // Either child may be absent; apply() hands the current setting to those it creates later.
    if (m_icon)
        m_icon->setReduceMotion(reduce);
    if (m_meter)
        m_meter->setReduceMotion(reduce);
    // A change under way jumps to its end state, with the new number in full and the old one gone.
    if (reduce && m_numberAnimation->state() == QAbstractAnimation::Running) {
        m_numberAnimation->stop();
        m_leavingPercent.reset();
        m_numberProgress = 1;
        update();
    }
}

bool NotchAudioFeedbackView::showsIllustration() const
{
    return m_feedback.accessory().has_value();
}

// Brings the children and the number in line with m_feedback. The argument is a wish: a bar made
// in this call or reduced motion overrides it.
void NotchAudioFeedbackView::apply(bool animateNumber)
{
    const std::optional<double> shown = level();
    setAccessibleName(m_feedback.title);

    // Left: the drawing for a device notice, the symbol otherwise.
    if (const std::optional<NotchAudioAccessory> accessory = m_feedback.accessory()) {
        // The left side holds either the symbol or the drawing. Clearing the pointer after the
        // delete keeps place() and the accessor from reaching a widget that is gone.
        delete m_icon;
        m_icon = nullptr;
        if (!m_illustration) {
            m_illustration = new NotchAccessoryIllustration(*accessory, this);
            m_illustration->show();
        }
        m_illustration->setAccessory(*accessory);
    } else {
        delete m_illustration;
        m_illustration = nullptr;
        if (!m_icon) {
            m_icon = new NotchHUDIcon(m_feedback.symbol, shown, this);
            m_icon->setReduceMotion(m_reduceMotion);
            // A child added to a parent that is already visible stays hidden until it is shown.
            m_icon->show();
        }
        m_icon->setLevel(shown);
        m_icon->setSymbol(m_feedback.symbol);
    }

    // Right: the number over the bar, or the checkmark.
    if (shown) {
        const QColor tint = levelTint(m_feedback.symbol);
        if (!m_meter) {
            m_meter = new NotchLevelMeter(*shown, tint, this);
            m_meter->setReduceMotion(m_reduceMotion);
            m_meter->show();
            // A new bar means no number stood here before. m_shownPercent is then just the reset
            // 0, and animating from it would show a change that never took place.
            animateNumber = false;
        }
        m_meter->setTint(tint);
        m_meter->setLevel(*shown);
        const int next = percent(shown);
        // Compares whole percents: going from 0.431 to 0.434 moves the bar but leaves the number
        // at 43 without an animation.
        if (next != m_shownPercent) {
            m_numberAnimation->stop();
            if (animateNumber && !m_reduceMotion) {
                // The number last aimed at is the one that leaves. If 42 arrives while 40 is
                // changing to 41, then 41 fades out and 40 vanishes at once.
                m_leavingPercent = m_shownPercent;
                m_numberProgress = 0;
                m_numberAnimation->start();
            } else {
                m_leavingPercent.reset();
                m_numberProgress = 1;
            }
            m_shownPercent = next;
        }
    } else {
        delete m_meter;
        m_meter = nullptr;
        m_numberAnimation->stop();
        m_leavingPercent.reset();
        m_numberProgress = 1;
        m_shownPercent = 0;
    }
    place();
    update();
}

// ---- Layout ----

QSize NotchAudioFeedbackView::sizeHint() const
{
    // With a cutout of 200 this is 28 + 128 + 208, so 364 wide.
    const double width = 2 * sidePadding + 2 * slotWidth + gapWidth(m_cutoutWidth);
    return QSize(int(std::ceil(width)), int(slotHeight));
}

QRectF NotchAudioFeedbackView::leftSlot() const
{
    const double rowWidth = 2 * sidePadding + 2 * slotWidth + gapWidth(m_cutoutWidth);
    // The row is centred, which keeps the gap in the middle of the widget at any width. At 400
    // wide with a cutout of 200, the left slot starts at 18 + 14 = 32 and the right one at 304,
    // leaving 32 on either side.
    const double left = (width() - rowWidth) / 2 + sidePadding;
    return QRectF(left, (height() - slotHeight) / 2, slotWidth, slotHeight);
}

QRectF NotchAudioFeedbackView::gapSlot() const
{
    const QRectF left = leftSlot();
    return QRectF(left.right(), 0, gapWidth(m_cutoutWidth), height());
}

QRectF NotchAudioFeedbackView::rightSlot() const
{
    const QRectF left = leftSlot();
    return left.translated(slotWidth + gapWidth(m_cutoutWidth), 0);
}

QRectF NotchAudioFeedbackView::numberFrame() const
{
    const QRectF slot = rightSlot();
    // Number, spacing and bar are centred in the slot as one stack. This returns the top part, and
    // place() hangs the bar below it, so a change to the stack belongs in both.
    const double textHeight = std::ceil(QFontMetricsF(numberFont()).height());
    const double stackHeight = textHeight + levelSpacing + NotchLevelMeter::trackHeight;
    return QRectF(slot.left(), slot.center().y() - stackHeight / 2, slot.width(), textHeight);
}

void NotchAudioFeedbackView::place()
{
    const QRectF left = leftSlot();
    if (m_icon) {
        m_icon->move(int(std::lround(left.center().x() - NotchHUDIcon::frameSide / 2)),
                     int(std::lround(left.center().y() - NotchHUDIcon::frameSide / 2)));
    }
    if (m_illustration) {
        m_illustration->setGeometry(int(std::lround(left.center().x() - accessoryWidth / 2)),
                                    int(std::lround(left.center().y() - accessoryHeight / 2)), int(accessoryWidth),
                                    int(accessoryHeight));
    }
    if (m_meter) {
        const QRectF number = numberFrame();
        const QRectF slot = rightSlot();
        m_meter->move(int(std::lround(slot.center().x() - NotchLevelMeter::trackWidth / 2)),
                      int(std::lround(number.bottom() + levelSpacing)));
    }
}

void NotchAudioFeedbackView::resizeEvent(QResizeEvent*)
{
    place();
}

void NotchAudioFeedbackView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Without a level there is no number to draw, so this branch returns before the number code.
    if (showsCheckmark()) {
        const QPointF centre = rightSlot().center();
        const QRectF disc(centre.x() - checkmarkDisc / 2, centre.y() - checkmarkDisc / 2, checkmarkDisc,
                          checkmarkDisc);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(disc);
        const QRectF mark(centre.x() - checkmarkSize / 2, centre.y() - checkmarkSize / 2, checkmarkSize,
                          checkmarkSize);
        // Bold: a heavier stroke than the line glyphs' size / 12.
        painter.setPen(QPen(Qt::black, checkmarkSize / 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(PierLaneGlyph{QStringLiteral("checkmark")}.path(mark));
        return;
    }
    painter.setFont(numberFont());
    const QRectF frame = numberFrame();
    auto drawNumber = [&](int value, double opacity, double dy) {
        if (opacity <= 0)
            return;
        QColor ink(Qt::white);
        ink.setAlphaF(float(numberOpacity * opacity));
        painter.setPen(ink);
        painter.drawText(frame.translated(0, dy), Qt::AlignCenter | Qt::TextSingleLine, QString::number(value));
    };
    // Both numbers are drawn while one replaces the other. At progress 0.25 the old one has 0.75
    // of its opacity and stands 1 higher, and the new one has 0.25 and stands 3 lower; at 1 the
    // new one rests in its frame.
    if (m_leavingPercent && m_numberProgress < 1) {
        drawNumber(*m_leavingPercent, 1 - m_numberProgress, -numberTravel * m_numberProgress);
        drawNumber(m_shownPercent, m_numberProgress, numberTravel * (1 - m_numberProgress));
        return;
    }
    drawNumber(m_shownPercent, 1, 0);
}

} // namespace pierlane
