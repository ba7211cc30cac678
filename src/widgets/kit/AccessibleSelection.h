#pragma once

// Lets screen readers hear which control of a group is selected: a tab of a
// rail, a card of a list. Qt's own elements know "checked" but not
// "selected", so a widget class registered here gets an element of the given
// role that reports the selected state its owner reads and, when pressable,
// a press action that clicks it.

#include <QAccessible>
#include <QString>

#include <functional>

class QWidget;

namespace pierlane {

struct AccessibleSelection {
    QAccessible::Role role = QAccessible::Button;
    // Whether the widget is selected now.
    std::function<bool(const QWidget*)> selected;
    // The press action clicks the widget (a QAbstractButton).
    bool pressable = false;
    // The element's value text, where it has one (a toggle's "Shown").
    std::function<QString(const QWidget*)> value = {};
};

// Gives every widget whose class name is `className` (with its namespace, as
// its meta-object spells it) that element. The first registration of a class
// holds. Main thread.
void exposeSelectionToAccessibility(const QString& className, AccessibleSelection selection);
// Tells the bridge that the widget's selected state changed.
void announceSelectionChange(QWidget* widget);

} // namespace pierlane
