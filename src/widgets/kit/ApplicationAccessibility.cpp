/*
 * Puts a node of its own at the root of the accessibility tree, with the shown top-level widgets
 * as its children. install() registers factory(), which Qt then asks for a node and which answers
 * for the running application alone. The node stores no list: each question about children
 * collects the windows anew, so an index holds only until a window is shown or hidden.
 */
#include "widgets/kit/ApplicationAccessibility.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QApplication>
#include <QWidget>

namespace pierlane::ApplicationAccessibility {

namespace {

class ApplicationNode : public QAccessibleObject {
public:
    explicit ApplicationNode(QApplication* application)
        : QAccessibleObject(application)
    {
    }

    QAccessibleInterface* parent() const override { return nullptr; }
    int childCount() const override { return int(shownWindows().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> windows = shownWindows();
        // A window may have closed since the caller asked for the count, so an index past the end
        // gives null.
        return index >= 0 && index < windows.size() ? QAccessible::queryAccessibleInterface(windows.at(index))
                                                    : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // An object that is no widget casts to null, which is never in the list, so the answer is
        // -1 as for a null child.
        return child ? int(shownWindows().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
    }
    QAccessibleInterface* focusChild() const override
    {
        // An open popup takes the keyboard while the window beneath can still be the active one,
        // so the popup is asked for first.
        QWidget* window = QApplication::activePopupWidget();
        if (!window)
            window = QApplication::activeWindow();
        return window ? QAccessible::queryAccessibleInterface(window) : nullptr;
    }
    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name ? QApplication::applicationName() : QString();
    }
    QAccessible::Role role() const override { return QAccessible::Application; }
    QAccessible::State state() const override { return {}; }

private:
    // Shown top-level widgets, popups too; desktop widgets are no windows of
    // ours.
    static QList<QWidget*> shownWindows()
    {
        QList<QWidget*> windows;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && widget->windowType() != Qt::Desktop)
                windows.append(widget);
        }
        return windows;
    }
};

} // namespace

QAccessibleInterface* factory(const QString&, QObject* object)
{
    auto* application = qobject_cast<QApplication*>(object);
    // Null lets Qt go on to its other factories for this object.
    return application && application == qApp ? new ApplicationNode(application) : nullptr;
}

void install()
{
    // Factories are asked before Qt's own node; one installed twice is
    // asked twice, so it goes in once.
    QAccessible::removeFactory(factory);
    QAccessible::installFactory(factory);
}

} // namespace pierlane::ApplicationAccessibility
