#pragma once

// A menu item that carries its own action: choosing it calls `perform`. It
// has no shortcut, no icon and no check mark unless the menu adds one.

#include <QAction>
#include <QString>

#include <functional>

namespace pierlane {

class AppActionMenuItem : public QAction {
    Q_OBJECT

public:
    AppActionMenuItem(const QString& title, std::function<void()> perform, QObject* parent = nullptr);

    // The item's action; triggering the item invokes it.
    std::function<void()> perform;

    // Calls `perform` (nothing when it is empty).
    void invoke();
};

} // namespace pierlane
