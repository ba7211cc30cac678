/*
 * Shows a long list in a scroll area while creating widgets only for the entries that come into
 * view. Layout arithmetic gives every index a rectangle without needing its widget, visibleRange()
 * turns the scroll position into indexes, and follow() builds, places, shows or hides items to
 * match. Scrolling, resizing, showing and new keys all end in follow(). When keys change,
 * setKeys() reuses widgets by key and one shared animation moves the kept ones and fades in the
 * new ones, until settle() puts everything at its final place.
 */
#include "notch/tabs/views/NotchLazyStack.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace pierlane {

NotchLazyStack::NotchLazyStack(QScrollArea& scroll, Layout layout, Factory factory)
    : QWidget(&scroll)
    , m_scroll(scroll)
    , m_layout(layout)
    , m_factory(std::move(factory))
{
    // The stack computes its own size in fitToViewport(); a resizable scroll area would override
    // it.
    m_scroll.setWidgetResizable(false);
    m_scroll.setWidget(this);
    // The scroll area fills its widget with the window colour; the stack
    // lies on whatever surface holds it.
    setAutoFillBackground(false);
    // The filter sees two things the stack itself isn't told: viewport resizes, and wheel events
    // to redirect for a row.
    m_scroll.viewport()->installEventFilter(this);
    connect(&m_motion, &Animator::valueChanged, this, &NotchLazyStack::glide);
    connect(&m_motion, &Animator::finished, this, &NotchLazyStack::settle);
    fitToViewport();
}

void NotchLazyStack::setMotion(EaseOut ease, bool reduceMotion)
{
    m_ease = ease;
    m_reduceMotion = reduceMotion;
    m_motion.setReduceMotion(reduceMotion);
}

// Settles first, because a running glide would keep moving items to targets of the old layout. All
// built items are then placed, hidden ones included, and follow() runs even if the stack's size
// stayed the same.
void NotchLazyStack::setStackLayout(const Layout& layout)
{
    settle();
    m_layout = layout;
    fitToViewport();
    for (int i = 0; i < m_items.size(); ++i)
        if (QWidget* widget = m_items.at(i).data())
            widget->setGeometry(placed(i, widget));
    follow();
}

// Wrapping applies to horizontal stacks only; with a vertical orientation the flag has no effect.
bool NotchLazyStack::wrapping() const
{
    return m_layout.wraps && m_layout.orientation == Qt::Horizontal;
}

// The last item in a row needs no gap after it, so one spacing is added to the width before
// dividing. With 350 available, an extent of 100 and a spacing of 10, that is 360 / 110 = 3
// columns. A viewport narrower than one item still gives 1, so callers can divide by the result.
int NotchLazyStack::columns() const
{
    if (!wrapping())
        return std::max(1, count());
    const int available = m_scroll.viewport()->width() - m_layout.margins.left() - m_layout.margins.right();
    const int pitch = m_layout.extent + m_layout.spacing;
    return pitch > 0 ? std::max(1, (available + m_layout.spacing) / pitch) : 1;
}

// Spreads the leftover width between the columns. With 350 available and three items of 100, the
// remaining 50 makes two gaps of 25. The layout's spacing is the lower bound.
int NotchLazyStack::wrappedGap() const
{
    // A row that holds one item keeps the layout's spacing.
    const int n = columns();
    if (n < 2)
        return m_layout.spacing;
    const int available = width() - m_layout.margins.left() - m_layout.margins.right();
    return std::max(m_layout.spacing, (available - n * m_layout.extent) / (n - 1));
}

QSize NotchLazyStack::sizeHint() const
{
    const int n = count();
    if (wrapping()) {
        // Rounds up so a part-filled row counts: 7 items in 3 columns give (7 + 2) / 3 = 3 rows.
        const int rows = (n + columns() - 1) / columns();
        const int along = m_layout.margins.top() + m_layout.margins.bottom() + rows * m_layout.lineExtent
                          + std::max(0, rows - 1) * m_layout.lineSpacing;
        return QSize(m_scroll.viewport()->width(), along);
    }
    const bool horizontal = m_layout.orientation == Qt::Horizontal;
    const int along = (horizontal ? m_layout.margins.left() + m_layout.margins.right()
                                  : m_layout.margins.top() + m_layout.margins.bottom())
                      + n * m_layout.extent + std::max(0, n - 1) * m_layout.spacing;
    const QSize viewport = m_scroll.viewport()->size();
    return horizontal ? QSize(along, viewport.height()) : QSize(viewport.width(), along);
}

// On a visible stack, resize() delivers resizeEvent() at once and so runs follow() before
// returning. Callers must have keys, items and layout in step by then. An unchanged size triggers
// nothing, which is why they also call follow() themselves.
void NotchLazyStack::fitToViewport()
{
    const QSize size = sizeHint();
    if (size != this->size())
        resize(size);
}

// The slot for an index, in stack coordinates and independent of whether its widget exists. In
// three columns, index 4 falls in column 1 of row 1.
QRect NotchLazyStack::itemRect(int index) const
{
    const QMargins& m = m_layout.margins;
    if (wrapping()) {
        const int column = index % columns();
        const int row = index / columns();
        return QRect(m.left() + column * (m_layout.extent + wrappedGap()),
                     m.top() + row * (m_layout.lineExtent + m_layout.lineSpacing), m_layout.extent,
                     m_layout.lineExtent);
    }
    const int start = index * (m_layout.extent + m_layout.spacing);
    if (m_layout.orientation == Qt::Horizontal)
        return QRect(m.left() + start, m.top(), m_layout.extent, std::max(0, height() - m.top() - m.bottom()));
    return QRect(m.left(), m.top() + start, std::max(0, width() - m.left() - m.right()), m_layout.extent);
}

// The geometry a widget really gets within its slot. Without fillAcross its size hint decides the
// size across the stack, capped by the slot, so this needs the widget and itemRect() doesn't.
QRect NotchLazyStack::placed(int index, QWidget* widget) const
{
    const QRect slot = itemRect(index);
    if (m_layout.fillAcross)
        return slot;
    // Centred across the stack at the item's own size.
    if (m_layout.orientation == Qt::Horizontal) {
        const int h = std::min(slot.height(), widget->sizeHint().height());
        return QRect(slot.left(), slot.top() + (slot.height() - h) / 2, slot.width(), h);
    }
    const int w = std::min(slot.width(), widget->sizeHint().width());
    return QRect(slot.left() + (slot.width() - w) / 2, slot.top(), w, slot.height());
}

// First and last index in view, both inclusive, or nothing if the stack is hidden, empty or out of
// view. Positions are final slots, not where a gliding item happens to be.
std::optional<std::pair<int, int>> NotchLazyStack::visibleRange() const
{
    if (!isVisible() || count() == 0)
        return std::nullopt;
    // The viewport in the stack's own coordinates: the stack is the
    // viewport's child, moved by the scroll offset.
    const QRect view(-pos(), m_scroll.viewport()->size());
    if (wrapping()) {
        // The rows the view meets, whole.
        const int pitch = m_layout.lineExtent + m_layout.lineSpacing;
        if (pitch <= 0)
            return std::nullopt;
        const int top = std::max(0, view.top() - m_layout.margins.top());
        const int bottom = view.bottom() - m_layout.margins.top();
        if (bottom < 0)
            return std::nullopt;
        // Whole rows are taken: with a pitch of 110 and 3 columns, a view from 120 to 319 meets
        // rows 1 and 2, so items 3 to 8. The end is capped for a last row that isn't full.
        const int first = (top / pitch) * columns();
        const int last = std::min(count() - 1, (bottom / pitch + 1) * columns() - 1);
        if (first > last)
            return std::nullopt;
        return std::make_pair(first, last);
    }
    const bool horizontal = m_layout.orientation == Qt::Horizontal;
    const int lead = horizontal ? m_layout.margins.left() : m_layout.margins.top();
    const double a = (horizontal ? view.left() : view.top()) - lead;
    const double b = (horizontal ? view.right() : view.bottom()) + 1 - lead; // exclusive
    if (b <= a)
        return std::nullopt;
    const double pitch = m_layout.extent + m_layout.spacing;
    if (pitch <= 0)
        return std::nullopt;
    // With an extent of 40 and a spacing of 10, a view from 45 to 145 starts in the gap after item
    // 0, so first moves on to 1; last is floor(144 / 50) = 2. Floor rather than truncation keeps
    // the sum right when the view starts in the leading margin and a is negative.
    int first = int(std::floor(a / pitch));
    // The start of the view may fall in the gap after an item.
    if (a - first * pitch >= m_layout.extent)
        ++first;
    int last = int(std::floor((b - 1) / pitch));
    first = std::max(first, 0);
    last = std::min(last, count() - 1);
    if (first > last)
        return std::nullopt;
    return std::make_pair(first, last);
}

QWidget* NotchLazyStack::item(int index) const
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.at(index).data();
}

QList<QWidget*> NotchLazyStack::builtItems() const
{
    QList<QWidget*> built;
    for (const QPointer<QWidget>& widget : m_items)
        if (widget)
            built.append(widget.data());
    return built;
}

// Replaces the list and keeps the widgets whose keys remain. Equal keys are matched in order:
// going from a, a, b to a, b keeps the first a and drops the second. Slots without a widget stay
// null until follow() builds them.
void NotchLazyStack::setKeys(const QStringList& keys, bool animated)
{
    // A change in the middle of another starts from where things are.
    endFades();
    const QSet<QString> known(m_keys.cbegin(), m_keys.cend());
    // The widgets of the old list by key, in order, for equal keys.
    QHash<QString, QList<QWidget*>> kept;
    for (int i = 0; i < m_items.size(); ++i)
        if (QWidget* widget = m_items.at(i).data())
            kept[m_keys.at(i)].append(widget);
    QList<QPointer<QWidget>> items;
    items.reserve(keys.size());
    for (const QString& key : keys) {
        QWidget* widget = nullptr;
        if (auto found = kept.find(key); found != kept.end() && !found->isEmpty())
            widget = found->takeFirst();
        items.append(widget);
    }
    for (const QList<QWidget*>& gone : std::as_const(kept))
        for (QWidget* widget : gone) {
            // m_glides is keyed by plain pointers that glide() dereferences, so an entry must go
            // before its widget is deleted.
            m_glides.remove(widget);
            widget->hide();
            widget->deleteLater();
        }
    // Where the kept items stand before anything moves them (resizing the
    // stack places them anew).
    QHash<QWidget*, QPoint> from;
    for (const QPointer<QWidget>& widget : std::as_const(items))
        if (widget && !widget->isHidden())
            from.insert(widget.data(), widget->pos());
    // Cleared before the resize below, whose follow() would otherwise leave items with an old
    // glide unplaced. The start positions are already saved in the hash above.
    m_glides.clear();
    m_keys = keys;
    m_items = items;
    fitToViewport();

    const bool glides = animated && !m_reduceMotion && isVisible();
    QHash<QWidget*, Glide> next;
    for (int i = 0; i < m_items.size(); ++i) {
        QWidget* widget = m_items.at(i).data();
        if (!widget)
            continue;
        const QRect target = placed(i, widget);
        const auto start = from.constFind(widget);
        // Only an item that was showing and really changes place glides. It takes its new size at
        // once and its position step by step; the others go straight to their target.
        if (glides && start != from.cend() && *start != target.topLeft()) {
            next.insert(widget, Glide{*start, target.topLeft()});
            widget->move(*start);
            widget->resize(target.size());
        } else {
            widget->setGeometry(target);
        }
    }
    m_glides = next;
    // Entries new to the list fade in where they stand.
    m_fresh.clear();
    // A key counts as new only if the old list didn't have it at all, so a second copy of a known
    // key appears without a fade.
    if (glides)
        for (int i = 0; i < m_keys.size(); ++i)
            if (!known.contains(m_keys.at(i)))
                m_fresh.insert(i);
    if (m_glides.isEmpty() && m_fresh.isEmpty()) {
        m_motion.jumpTo(1);
    } else {
        m_motion.jumpTo(0);
        m_motion.animateTo(1, m_ease);
        // Resizing the stack may have made some of them already.
        for (int i : std::as_const(m_fresh))
            if (QWidget* widget = item(i))
                fadeIn(i, widget);
    }
    follow();
}

// Drops the widgets but keeps the keys and slots, so follow() has the factory make the visible
// items anew. Settling first empties m_glides of pointers to the widgets about to be deleted.
void NotchLazyStack::clear()
{
    settle();
    for (QPointer<QWidget>& widget : m_items) {
        if (widget) {
            widget->hide();
            widget->deleteLater();
        }
        widget = nullptr;
    }
    follow();
}

// One animation step for everything in motion: an item going from 100 to 50 stands at 75 when
// progress is 0.5, and a fading one has half opacity.
void NotchLazyStack::glide(double progress)
{
    for (auto it = m_glides.cbegin(); it != m_glides.cend(); ++it) {
        const QPointF from(it->from);
        const QPointF to(it->to);
        it.key()->move((from + (to - from) * progress).toPoint());
    }
    for (const QPointer<QWidget>& widget : std::as_const(m_fading))
        if (widget)
            if (auto* fade = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect()))
                fade->setOpacity(std::clamp(progress, 0.0, 1.0));
}

// Does nothing for an item that isn't new, has an effect already or arrives after the motion
// ended. An item scrolled into view midway joins at the current value, so all fades end together.
void NotchLazyStack::fadeIn(int index, QWidget* widget)
{
    if (!m_fresh.contains(index) || !m_motion.isRunning() || widget->graphicsEffect())
        return;
    auto* fade = new QGraphicsOpacityEffect(widget);
    fade->setOpacity(std::clamp(m_motion.value(), 0.0, 1.0));
    widget->setGraphicsEffect(fade);
    m_fading.append(widget);
}

// Passing null makes the widget delete its effect. Forgetting the fresh indexes matters too, as
// they refer to positions in the current key list.
void NotchLazyStack::endFades()
{
    for (const QPointer<QWidget>& widget : std::as_const(m_fading))
        if (widget)
            widget->setGraphicsEffect(nullptr);
    m_fading.clear();
    m_fresh.clear();
}

void NotchLazyStack::settle()
{
    // At rest nothing is drawn through an effect.
    if (m_motion.isRunning())
        m_motion.jumpTo(1);
    glide(1);
    m_glides.clear();
    endFades();
}

// Brings the widgets in line with the view. Items outside it are hidden, not deleted, so they
// return with their state; their glide is dropped, and they are placed directly next time.
void NotchLazyStack::follow()
{
    // Building an item may move or resize things and come back here.
    if (m_following)
        return;
    m_following = true;
    const std::optional<std::pair<int, int>> range = visibleRange();
    for (int i = 0; i < m_items.size(); ++i) {
        QWidget* widget = m_items.at(i).data();
        const bool inView = range && i >= range->first && i <= range->second;
        if (!inView) {
            if (widget && !widget->isHidden()) {
                m_glides.remove(widget);
                widget->hide();
            }
            continue;
        }
        if (!widget) {
            // The factory must return a widget, since it is used without a check. The fade is
            // attached before show(), so a new item doesn't flash at full opacity first.
            widget = m_factory(i, this);
            m_items[i] = widget;
            fadeIn(i, widget);
        }
        // A gliding item is left alone here, because placing it would make it jump to its target.
        if (!m_glides.contains(widget))
            widget->setGeometry(placed(i, widget));
        if (widget->isHidden())
            widget->show();
    }
    m_following = false;
}

bool NotchLazyStack::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll.viewport() && event->type() == QEvent::Resize) {
        // follow() is still needed after the fit: a vertical list in a taller viewport of the same
        // width keeps its size and gets no resizeEvent(), yet more items are in view.
        fitToViewport();
        follow();
    }
    // Most mice have only a vertical wheel, and a row has no vertical bar to
    // take it: the wheel moves the row along instead, as it does over a
    // horizontal scroll bar.
    if (watched == m_scroll.viewport() && event->type() == QEvent::Wheel
        && m_layout.orientation == Qt::Horizontal && !wrapping()) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint delta = wheel->angleDelta();
        // Mainly sideways movement, as from a touchpad, isn't redirected and takes the scroll
        // area's normal path.
        if (std::abs(delta.y()) > std::abs(delta.x()))
            return QCoreApplication::sendEvent(m_scroll.horizontalScrollBar(), wheel);
    }
    return QWidget::eventFilter(watched, event);
}

// Scrolling moves the stack inside the viewport, so this is where each scroll step arrives.
void NotchLazyStack::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    follow();
}

void NotchLazyStack::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    follow();
}

void NotchLazyStack::hideEvent(QHideEvent* event)
{
    // Off screen nothing glides on: every item goes to its place now.
    settle();
    QWidget::hideEvent(event);
}

// While hidden, visibleRange() returns nothing and no item is built, so the first items are made
// here.
void NotchLazyStack::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    follow();
}

} // namespace pierlane
