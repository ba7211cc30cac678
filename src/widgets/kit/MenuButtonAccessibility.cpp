/*
 * Gives a tool button an accessible element that reports its open menu as a child and opens the
 * menu on request. exposeMenuToAccessibility() installs a factory and marks the button with a
 * dynamic property; when Qt next asks for the button's element, the factory sees the mark and
 * builds a MenuButtonAccessible. For an unmarked object the factory returns null, which leaves the
 * choice to Qt's other factories. The element stores nothing about the menu: its queries look at
 * the button afresh.
 */
#include "widgets/kit/MenuButtonAccessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMenu>
#include <QMetaObject>
#include <QPointer>
#include <QToolButton>

namespace pierlane {

namespace {

// The mark is kept on the button itself, so it goes when the button does and no list of buttons is
// needed here.
const char* const exposedProperty = "pierlaneExposesMenuToAccessibility";

class MenuButtonAccessible : public QAccessibleWidget {
public:
    explicit MenuButtonAccessible(QToolButton* button)
        : QAccessibleWidget(button, QAccessible::ButtonMenu)
    {
        addControllingSignal(QStringLiteral("clicked()"));
    }

    QToolButton* button() const { return static_cast<QToolButton*>(widget()); }

    QMenu* openMenu() const
    {
        // A menu that is set but closed counts as none, so the expanded state, childCount(),
        // child() and indexOfChild() change together.
        QMenu* menu = button()->menu();
        return menu && menu->isVisible() ? menu : nullptr;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.hasPopup = true;
        state.expandable = true;
        state.expanded = openMenu() != nullptr;
        state.pressed = button()->isDown();
        return state;
    }

    int childCount() const override { return openMenu() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override
    {
        QMenu* menu = openMenu();
        return index == 0 && menu ? QAccessible::queryAccessibleInterface(menu) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        QMenu* menu = openMenu();
        return menu && child && child->object() == menu ? 0 : -1;
    }

    QString text(QAccessible::Text kind) const override
    {
        QString text = QAccessibleWidget::text(kind);
        // The button's own text is only a fallback: an accessible name set on the widget wins.
        if (text.isEmpty() && kind == QAccessible::Name)
            text = button()->text();
        return text;
    }

    // Pressing opens the menu, as a click does; the menu's own loop runs
    // after the screen reader's call has returned.
    QStringList actionNames() const override
    {
        return QStringList{pressAction(), showMenuAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override
    {
        if (action != pressAction() && action != showMenuAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        if (!button()->isEnabled())
            return;
        // The button can be deleted while the call waits in the queue, so the lambda holds a
        // guarded pointer instead of a raw one.
        QPointer<QToolButton> target = button();
        QMetaObject::invokeMethod(
            target,
            [target] {
                if (target)
                    target->showMenu();
            },
            Qt::QueuedConnection);
    }
};

QAccessibleInterface* menuButtonFactory(const QString&, QObject* object)
{
    if (object && object->property(exposedProperty).toBool()) {
        if (auto* button = qobject_cast<QToolButton*>(object))
            return new MenuButtonAccessible(button);
    }
    return nullptr;
}

} // namespace

void exposeMenuToAccessibility(QToolButton* button)
{
    // Installing the same factory again adds nothing.
    QAccessible::installFactory(menuButtonFactory);
    button->setProperty(exposedProperty, true);
    // The button may already have its ordinary element; drop it so that
    // this one takes its place.
    if (QAccessibleInterface* existing = QAccessible::queryAccessibleInterface(button))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
}

bool exposesMenuToAccessibility(const QToolButton* button)
{
    return button->property(exposedProperty).toBool();
}

} // namespace pierlane
