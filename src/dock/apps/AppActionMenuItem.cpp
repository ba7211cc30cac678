/*
 * Connects a menu action's own triggered signal to its stored callback, which is looked up at each
 * invocation and may be replaced.
 */
#include "dock/apps/AppActionMenuItem.h"

namespace pierlane {

AppActionMenuItem::AppActionMenuItem(const QString& title, std::function<void()> perform, QObject* parent)
    : QAction(title, parent)
    , perform(std::move(perform))
{
    connect(this, &QAction::triggered, this, &AppActionMenuItem::invoke);
}

void AppActionMenuItem::invoke()
{
    if (perform)
        perform();
}

} // namespace pierlane
