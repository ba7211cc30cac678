/*
 * Hides a widget from screen readers by marking it with a dynamic property, which a process-wide
 * accessibility factory looks for when Qt builds the widget's element. Hiding and revealing both
 * change the mark first and then delete the element Qt holds, so the next query builds the kind
 * that fits the mark.
 */
#include "widgets/kit/AccessibilityHiding.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace pierlane {

namespace {

const char* const hiddenProperty = "pierlaneHiddenFromAccessibility";

class HiddenAccessible : public QAccessibleWidget {
public:
    explicit HiddenAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Graphic) {}

    QAccessible::State state() const override
    {
        QAccessible::State hidden = QAccessibleWidget::state();
        hidden.invisible = true;
        return hidden;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QString text(QAccessible::Text) const override { return {}; }
};

QAccessibleInterface* hiddenFactory(const QString&, QObject* object)
{
    // Null passes an unmarked object on to the other factories and Qt's own elements.
    if (object && object->isWidgetType() && object->property(hiddenProperty).toBool())
        return new HiddenAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

void hideFromAccessibility(QWidget* widget)
{
    // The static's initialiser runs once, so hiding many widgets still installs a single factory.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(hiddenFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    // Set before the query below, which may itself build an element through the factory.
    widget->setProperty(hiddenProperty, true);
    // The view may already have its ordinary element (a view that names
    // itself when it is made); drop it so the hidden one takes its place.
    if (QAccessibleInterface* existing = QAccessible::queryAccessibleInterface(widget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
}

void revealToAccessibility(QWidget* widget)
{
    // A widget that isn't marked keeps its current element, and clients holding it are
    // undisturbed.
    if (!isHiddenFromAccessibility(widget))
        return;
    widget->setProperty(hiddenProperty, false);
    // Drop the hidden element; the next query makes the ordinary one.
    if (QAccessibleInterface* existing = QAccessible::queryAccessibleInterface(widget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
}

void setHiddenFromAccessibility(QWidget* widget, bool hidden)
{
    if (hidden)
        hideFromAccessibility(widget);
    else
        revealToAccessibility(widget);
}

bool isHiddenFromAccessibility(const QWidget* widget)
{
    return widget->property(hiddenProperty).toBool();
}

} // namespace pierlane
