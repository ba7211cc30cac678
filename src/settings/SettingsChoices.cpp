/*
 * Draws a rounded row of checkable segments and keeps one of them highlighted to match a value
 * held elsewhere. A tap, or a toggle set from outside, ends in tapped(), which hands the index to
 * the choose callback and then calls refresh(). That reads the value back, sets each segment's
 * checked state and lets placeHighlight() start or skip the slide. The segments paint only their
 * labels; the row paints the hover fill and the highlight beneath them, from two animators that
 * repaint it as they run. The row also filters its segments' events, to follow the pointer and any
 * change of their geometry.
 */
#include "settings/SettingsChoices.h"

#include "foundation/Animation.h"
#include "platform/SystemAppearance.h"
#include "widgets/kit/DeskToolStyle.h"
#include "widgets/kit/SettingsPressStyle.h"
#include "widgets/kit/SettingsStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace pierlane {

namespace {

constexpr double rowRadius = 10;
constexpr double segmentRadius = 8;
constexpr int segmentSpacing = 3;
constexpr int rowPadding = 3;
constexpr int labelPaddingX = 8;
constexpr int labelPaddingY = 7;

QFont segmentFont(bool selected)
{
    QFont font;
    font.setPixelSize(12);
    font.setWeight(selected ? QFont::Medium : QFont::Normal);
    return font;
}

// Mixes the edges rather than position and size, so the highlight also changes width on its way
// between unequal segments. With t = 0.25, a left edge going from 0 to 100 stands at 25.
QRectF lerp(const QRectF& from, const QRectF& to, double t)
{
    auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return QRectF(QPointF(mix(from.left(), to.left()), mix(from.top(), to.top())),
                  QPointF(mix(from.right(), to.right()), mix(from.bottom(), to.bottom())));
}

// One segment: its label, centred and wrapping, drawn in the settings press
// style (dims while pressed, fades when disabled, never shrinks). The row
// paints the hover fill and the highlight behind it.
class ChoiceSegment : public QAbstractButton {
public:
    ChoiceSegment(const QString& label, QWidget* parent)
        : QAbstractButton(parent)
    {
        setText(label);
        // The label is drawn as written: its "&" marks no keyboard shortcut.
        setShortcut(QKeySequence());
        setCheckable(true);
        setFocusPolicy(Qt::TabFocus);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // Without this flag the layout would not ask heightForWidth(), and a label that wraps
        // would get the height of a single line.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    void setHovered(bool hovered)
    {
        // The row calls this on every segment at each enter and leave, so only a segment whose
        // state changes repaints.
        if (m_hovered == hovered)
            return;
        m_hovered = hovered;
        update();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Measured in the selected, heavier font whatever the current state, so selecting a
        // segment never changes its height. A width of 100 leaves 84 for the text, and the wrapped
        // text's height gains 14.
        const QFontMetrics metrics(segmentFont(true));
        const QRect wrapped = metrics.boundingRect(QRect(0, 0, qMax(1, width - 2 * labelPaddingX), 10000),
                                                   Qt::AlignHCenter | Qt::TextWordWrap, text());
        return wrapped.height() + 2 * labelPaddingY;
    }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(segmentFont(true));
        return QSize(metrics.horizontalAdvance(text()) + 2 * labelPaddingX + 2,
                     metrics.height() + 2 * labelPaddingY);
    }
    QSize minimumSizeHint() const override
    {
        // Room for about three average characters: the row can get narrower than its full labels,
        // which then wrap.
        const QFontMetrics metrics(segmentFont(true));
        return QSize(2 * labelPaddingX + metrics.averageCharWidth() * 3, metrics.height() + 2 * labelPaddingY);
    }

protected:
    // The row decides the selection; a tap only asks for it.
    void nextCheckState() override {}

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setOpacity(SettingsPressStyle{}.opacity(isEnabled(), isDown()));
        const bool selected = isChecked();
        // A disabled segment does not light up under the pointer, but a selected one keeps the
        // primary colour.
        const bool lit = selected || (m_hovered && isEnabled());
        painter.setPen(lit ? SettingsStyle::primary() : SettingsStyle::secondary());
        painter.setFont(segmentFont(selected));
        painter.drawText(rect().adjusted(labelPaddingX, labelPaddingY, -labelPaddingX, -labelPaddingY),
                         Qt::AlignCenter | Qt::TextWordWrap, text());
    }

    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::EnabledChange)
            update();
        QAbstractButton::changeEvent(event);
    }

private:
    bool m_hovered = false;
};

} // namespace

SettingsChoices::SettingsChoices(SystemAppearance& appearance, const QString& title, const QStringList& labels,
                                 Read read, Choose choose, QWidget* parent)
    : QWidget(parent)
    , m_appearance(appearance)
    , m_title(title)
    , m_read(std::move(read))
    , m_choose(std::move(choose))
    , m_progress(new Animator(1, this))
    , m_hoverFade(new Animator(0, this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(rowPadding, rowPadding, rowPadding, rowPadding);
    row->setSpacing(segmentSpacing);
    for (int i = 0; i < labels.size(); ++i) {
        auto* segment = new ChoiceSegment(labels[i], this);
        segment->setAccessibleName(title + QStringLiteral(": ") + labels[i]);
        segment->installEventFilter(this);
        connect(segment, &QAbstractButton::clicked, this, [this, i] { tapped(i); });
        // A tap never changes a segment's state (the row decides), but a
        // screen reader's toggle action sets it directly, without a click:
        // that asks for the segment as a tap does, and the row then puts
        // every segment back to the selection.
        connect(segment, &QAbstractButton::toggled, this, [this, i] {
            if (!m_refreshing)
                tapped(i);
        });
        // Equal stretch factors share out the spare width evenly among the segments.
        row->addWidget(segment, 1);
        m_segments.append(segment);
    }
    for (Animator* animator : {m_progress, m_hoverFade}) {
        connect(animator, &Animator::valueChanged, this, qOverload<>(&QWidget::update));
        animator->setReduceMotion(stillMotion());
    }
    connect(&appearance, &SystemAppearance::settingsChanged, this, [this] {
        m_progress->setReduceMotion(stillMotion());
        m_hoverFade->setReduceMotion(stillMotion());
        update();
    });
    // The row is not visible yet, so the first highlight is placed without a slide; the resize and
    // move events of the layout then correct its frame.
    refresh();
}

SettingsChoices::~SettingsChoices() = default;

QList<QAbstractButton*> SettingsChoices::segments() const
{
    return m_segments;
}

bool SettingsChoices::stillMotion() const
{
    return m_snapshot || m_appearance.reduceMotion();
}

void SettingsChoices::setSnapshot(bool snapshot)
{
    m_snapshot = snapshot;
    m_progress->setReduceMotion(stillMotion());
    m_hoverFade->setReduceMotion(stillMotion());
}

void SettingsChoices::refresh()
{
    // An index outside the row counts as no selection: with three segments, -1 and 3 both leave
    // every segment unchecked and the highlight empty.
    std::optional<int> selected = m_read ? m_read() : std::nullopt;
    if (selected && (*selected < 0 || *selected >= m_segments.size()))
        selected.reset();
    const bool moved = selected != m_selected;
    m_selected = selected;
    // setChecked() emits toggled() for each segment that changes. The flag keeps those signals
    // from reaching tapped(), which would call the choose callback and refresh() again from inside
    // this loop.
    m_refreshing = true;
    for (int i = 0; i < m_segments.size(); ++i) {
        m_segments[i]->setChecked(m_selected == i);
        m_segments[i]->setAccessibleDescription(m_selected == i ? QStringLiteral("Selected") : QString());
    }
    m_refreshing = false;
    // An unchanged selection leaves a running slide alone instead of restarting it.
    if (moved)
        placeHighlight(true);
    update();
}

QRectF SettingsChoices::segmentRect(int index) const
{
    if (index < 0 || index >= m_segments.size())
        return {};
    // A segment's geometry is in the row's coordinates, so the row can paint with it directly.
    return QRectF(m_segments[index]->geometry());
}

void SettingsChoices::placeHighlight(bool animated)
{
    const QRectF target = m_selected ? segmentRect(*m_selected) : QRectF();
    // Read before m_from and m_to change: a slide interrupted halfway continues from where the
    // highlight is drawn, not from the segment it had left.
    const QRectF current = highlightRect();
    // A highlight appears where it belongs; only an existing one slides.
    const bool slides = animated && !current.isEmpty() && !target.isEmpty() && isVisible();
    m_from = slides ? current : target;
    m_to = target;
    if (slides) {
        m_progress->jumpTo(0);
        m_progress->animateTo(1, EaseOut{selectionDuration});
    } else {
        m_progress->jumpTo(1);
    }
}

QRectF SettingsChoices::highlightRect() const
{
    // An empty target hides the highlight at once, without a slide towards nothing.
    if (m_to.isEmpty())
        return {};
    return lerp(m_from, m_to, m_progress->value());
}

double SettingsChoices::hoverFillOpacity() const
{
    return std::clamp(m_hoverFade->value(), 0.0, 1.0);
}

void SettingsChoices::tapped(int index)
{
    // Nothing is written back here, but the refresh is still needed: a toggle set directly may
    // have unchecked the selected segment, and this checks it again.
    if (m_selected == index) {
        refresh();
        return;
    }
    if (m_choose)
        m_choose(index);
    // The value is read back rather than assumed, so if the owner kept the old one the highlight
    // stays where it was.
    refresh();
}

void SettingsChoices::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Both ends of a slide are frames from the old layout, so a resize ends it and puts the
    // highlight straight on the segment's new frame.
    placeHighlight(false);
}

bool SettingsChoices::eventFilter(QObject* watched, QEvent* event)
{
    // Gives -1 for an object that is not in the list, including a segment still being set up in
    // the constructor; the event then just goes to the base class.
    const int index = int(m_segments.indexOf(static_cast<QAbstractButton*>(watched)));
    if (index >= 0) {
        if (event->type() == QEvent::Enter) {
            m_hovered = index;
        } else if (event->type() == QEvent::Leave) {
            // Entering the next segment may come before leaving this one.
            if (m_hovered == index)
                m_hovered.reset();
        } else if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Move ||
                   event->type() == QEvent::Resize) {
            // A segment can move or change size without the row itself being resized, so the
            // highlight is placed again here too.
            placeHighlight(false);
        }
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
            for (int i = 0; i < m_segments.size(); ++i)
                static_cast<ChoiceSegment*>(m_segments[i])->setHovered(m_hovered == i);
            // The fill fades in on the segment entered and out where the
            // pointer left.
            if (m_hovered) {
                // A newly entered segment starts from transparent, while coming back to the one
                // still fading out resumes from its present opacity.
                if (m_hoverFill != m_hovered)
                    m_hoverFade->jumpTo(0);
                m_hoverFill = m_hovered;
                m_hoverFade->animateTo(1, EaseOut{hoverDuration});
            } else {
                // m_hoverFill keeps its segment after the pointer has left, because paintEvent()
                // needs to know where to draw the fading fill.
                m_hoverFade->animateTo(0, EaseOut{hoverDuration});
            }
            update();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SettingsChoices::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, so the one-pixel border lies fully inside the widget and is not
    // blurred across two pixels.
    const QRectF row = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(SettingsStyle::border(), 1));
    painter.setBrush(DeskToolStyle::sidebar());
    painter.drawRoundedRect(row, rowRadius, rowRadius);

    // The selected segment gets no hover fill, as the highlight already covers it.
    if (m_hoverFill && m_hoverFill != m_selected && isEnabled() && hoverFillOpacity() > 0) {
        painter.setPen(Qt::NoPen);
        QColor fill = SettingsStyle::hover();
        // Scales the colour's own alpha, so a translucent hover colour never becomes more opaque
        // than it was defined: 0.08 half faded in gives 0.04.
        fill.setAlphaF(fill.alphaF() * hoverFillOpacity());
        painter.setBrush(fill);
        painter.drawRoundedRect(segmentRect(*m_hoverFill), segmentRadius, segmentRadius);
    }
    const QRectF highlight = highlightRect();
    if (!highlight.isEmpty()) {
        QColor outline = SettingsStyle::primary();
        outline.setAlphaF(outline.alphaF() * (m_appearance.increaseContrast() ? 0.55f : 0.13f));
        painter.setOpacity(isEnabled() ? 1.0 : SettingsPressStyle::disabledOpacity);
        painter.setPen(QPen(outline, 1));
        painter.setBrush(DeskToolStyle::selection());
        painter.drawRoundedRect(highlight.adjusted(0.5, 0.5, -0.5, -0.5), segmentRadius, segmentRadius);
    }
}

} // namespace pierlane
