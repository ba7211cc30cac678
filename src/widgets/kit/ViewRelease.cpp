#include "widgets/kit/ViewRelease.h"

#include <QVariant>

namespace pierlane::ViewRelease {

namespace {

// How many holds a widget has open (int), and whether it waits to be
// deleted (bool): kept on the widget itself, so nothing outlives it.
constexpr char holdsProperty[] = "pierlaneNestedLoopHolds";
constexpr char releasedProperty[] = "pierlaneReleasedView";

int holds(const QWidget* widget) { return widget->property(holdsProperty).toInt(); }

} // namespace

NestedLoopHold::NestedLoopHold(QWidget* view)
    : m_view(view)
{
    if (view)
        view->setProperty(holdsProperty, holds(view) + 1);
}

NestedLoopHold::~NestedLoopHold()
{
    QWidget* view = m_view;
    if (!view)
        return;
    view->setProperty(holdsProperty, holds(view) - 1);
    // The loop has returned to the handler that opened it, which is still
    // on the stack: a deferred delete posted now runs only once the event
    // loop below has that handler's event done. The outermost view released
    // meanwhile that holds nothing now goes, the released ones inside it
    // with it.
    QWidget* outermost = nullptr;
    for (QWidget* widget = view; widget; widget = widget->parentWidget()) {
        if (widget->property(releasedProperty).toBool() && !held(widget))
            outermost = widget;
    }
    if (outermost)
        outermost->deleteLater();
}

bool held(const QWidget* view)
{
    if (!view)
        return false;
    if (holds(view) > 0)
        return true;
    const QList<QWidget*> inside = view->findChildren<QWidget*>();
    for (const QWidget* widget : inside) {
        if (holds(widget) > 0)
            return true;
    }
    return false;
}

void release(QWidget* view)
{
    if (!view)
        return;
    view->hide();
    if (held(view)) {
        view->setProperty(releasedProperty, true);
        return;
    }
    view->deleteLater();
}

} // namespace pierlane::ViewRelease
