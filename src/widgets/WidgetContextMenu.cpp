/*
 * Builds a widget's context menu in one pass: the registration of the widget's kind fills the top,
 * then two common items follow. The closures run long after the building call, so the common items
 * own what they need and watch the store through a weak pointer.
 */
#include "widgets/WidgetContextMenu.h"

#include "dock/model/DockStore.h"
#include "platform/UserDefaults.h"
#include "widgets/WidgetKindRegistry.h"
#include "widgets/kit/SettingsPage.h"

#include <QPointer>

namespace pierlane::WidgetContextMenu {

// A key that was never stored reads as on; a stored false turns it off.
bool albumAmbientEnabled(const UserDefaults& defaults) { return defaults.boolValue(albumAmbientKey).value_or(true); }

void addItem(QMenu& menu, const QString& title, std::function<void()> action)
{
    QAction* item = menu.addAction(title);
    // The item is also the connection's context, so the closure and its captures go away with the
    // item.
    QObject::connect(item, &QAction::triggered, item, [action = std::move(action)] { action(); });
}

std::unique_ptr<QMenu> make(DockStore& store, const DockWidget& widget, const DockContentTarget& target,
                            std::function<void(bool)> setExpanded, UserDefaults& defaults)
{
    UserDefaults& preferences = defaults;
    auto menu = std::make_unique<QMenu>();
    QPointer<DockStore> weakStore = &store;
    auto add = [&](const QString& title, std::function<void()> action) { addItem(*menu, title, std::move(action)); };

    // The kind's own items come first.
    if (const WidgetKindRegistration& registration = widgetKindRegistration(widget.kind); registration.menu)
        registration.menu(WidgetMenuContext{*menu, store, widget, target, preferences});

    add(QStringLiteral("Widget details\u2026"), [setExpanded = std::move(setExpanded)] {
        if (setExpanded)
            setExpanded(true);
    });
    // The target is captured by copy because the caller's reference may be gone when the item is
    // chosen.
    add(QStringLiteral("Customize\u2026"), [weakStore, target] {
        if (weakStore && weakStore->showContentEditor)
            weakStore->showContentEditor(target, SettingsPage::widgets);
    });
    return menu;
}

} // namespace pierlane::WidgetContextMenu
