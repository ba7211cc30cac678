#pragma once

// What a screen reader walking down from the application finds: Qt's own
// application node lists the top-level windows but leaves popups out, so a
// popover of ours (the reader's reading options, a widget's details) is not
// in the tree while it is open. Installed, the application node lists every
// shown top-level widget of ours, popups included, in the order Qt keeps them.

class QAccessibleInterface;
class QObject;
class QString;

namespace pierlane::ApplicationAccessibility {

// Hands screen readers this application node from now on; the first call
// installs it, later ones change nothing.
void install();

// The accessibility factory behind install(): this node for the
// application object, none for any other object.
QAccessibleInterface* factory(const QString& className, QObject* object);

} // namespace pierlane::ApplicationAccessibility
