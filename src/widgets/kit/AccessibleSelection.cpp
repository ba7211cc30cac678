/*
 * Keeps a process-wide table from class name to selection description, and answers Qt's
 * accessibility queries for widgets from it. An element calls the description's functions at each
 * query, so it holds no selected state of its own; a change must be announced separately.
 */
#include "widgets/kit/AccessibleSelection.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QHash>

namespace pierlane {

namespace {

// The registered classes. Qt's accessibility factories are process-wide
// plain functions, so the table they read is too.
QHash<QString, AccessibleSelection>& registry()
{
    static QHash<QString, AccessibleSelection> classes;
    return classes;
}

class SelectionAccessible : public QAccessibleWidget {
public:
    SelectionAccessible(QWidget* widget, const AccessibleSelection& selection)
        : QAccessibleWidget(widget, selection.role)
        , m_selection(selection)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        // An empty function reads as not selected; calling it would throw.
        state.selected = m_selection.selected && m_selection.selected(widget());
        return state;
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value && m_selection.value)
            return m_selection.value(widget());
        return QAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override
    {
        return m_selection.pressable ? QStringList{pressAction()} : QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override
    {
        auto* button = qobject_cast<QAbstractButton*>(widget());
        // A disabled button, or another action name, falls through to the base class.
        if (m_selection.pressable && name == pressAction() && button && button->isEnabled()) {
            button->click();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

private:
    // A copy, so the element doesn't depend on the table's storage, which may move as classes are
    // added.
    AccessibleSelection m_selection;
};

QAccessibleInterface* selectionAccessible(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    const auto found = registry().constFind(className);
    if (found == registry().constEnd())
        return nullptr;
    return new SelectionAccessible(static_cast<QWidget*>(object), *found);
}

} // namespace

void exposeSelectionToAccessibility(const QString& className, AccessibleSelection selection)
{
    QHash<QString, AccessibleSelection>& classes = registry();
    // Entries are never removed, so an empty table means the factory isn't installed yet.
    if (classes.isEmpty())
        QAccessible::installFactory(selectionAccessible);
    // QHash::insert would replace an earlier entry.
    if (!classes.contains(className))
        classes.insert(className, std::move(selection));
}

void announceSelectionChange(QWidget* widget)
{
    // The event's state marks which flags changed, not their new values, so selected is set on
    // deselection too; the current value comes from state().
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
}

} // namespace pierlane
