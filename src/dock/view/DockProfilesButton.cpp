/*
 * Shows the grid button, keeps its help and accessibility texts on the active profile, and builds
 * its context menu. The menu is made anew for each request from the store's configuration at that
 * moment and the overflow list last handed to the button. Its actions carry a guarded pointer to
 * the store and their own copies of the widget, shortcut or quit callback, so they do not reach
 * back into the button. Moving a widget to the front goes through two writes of the store's
 * configuration.
 */
#include "dock/view/DockProfilesButton.h"

#include "dock/apps/AppRailView.h"
#include "dock/model/DockStore.h"
#include "dock/model/WidgetKind.h"
#include "widgets/kit/MenuText.h"
#include "widgets/kit/SymbolCatalog.h"
#include "widgets/kit/WidgetStyle.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>

namespace pierlane {

DockProfilesButton::DockProfilesButton(DockStore& store, QWidget* parent)
    : QToolButton(parent)
    , m_store(&store)
    , m_terminate([] { QCoreApplication::quit(); })
{
    setObjectName(QStringLiteral("dock-profiles"));
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(frameWidth, frameHeight);
    setIconSize(QSize(symbolSize, symbolSize));
    // The ink has to match the starting value of m_darkScheme: setDarkScheme returns early when
    // the value is unchanged and would not correct a different first icon.
    setIcon(SymbolCatalog::icon(symbolName, WidgetStyle::primary(true), symbolSize));
    setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    setAccessibleDescription(accessibilityHint);
    connect(&store, &DockStore::activePresetIDChanged, this, &DockProfilesButton::refreshTexts);
    connect(&store, &DockStore::presetsChanged, this, &DockProfilesButton::refreshTexts);
    refreshTexts();
}

void DockProfilesButton::setDarkScheme(bool dark)
{
    if (dark == m_darkScheme)
        return;
    m_darkScheme = dark;
    setIcon(SymbolCatalog::icon(symbolName, WidgetStyle::primary(dark), symbolSize));
}

void DockProfilesButton::refreshTexts()
{
    // The guarded pointer becomes null when the store is destroyed; the last texts then stay.
    if (!m_store)
        return;
    const QString name = m_store->currentProfileName();
    setToolTip(name + QStringLiteral(", profiles and Notch"));
    setAccessibleName(QStringLiteral("Dock profiles: ") + name);
}

std::unique_ptr<QMenu> DockProfilesButton::makeContextMenu()
{
    auto menu = std::make_unique<QMenu>();
    QPointer<DockStore> store = m_store;
    // showEditor and showCustomizer are callbacks that can be unset, so both the store and the
    // callback are tested when the action runs.
    menu->addAction(QStringLiteral("Customize PierLane…"), [store] {
        if (store && store->showEditor)
            store->showEditor();
    });
    menu->addAction(QStringLiteral("Customize widgets…"), [store] {
        if (store && store->showCustomizer)
            store->showCustomizer();
    });
    if (!m_overflow.isEmpty()) {
        menu->addSeparator();
        // A disabled action serves as the caption of the section.
        menu->addAction(QStringLiteral("Widgets in overflow"))->setEnabled(false);
        for (const DockWidget& widget : m_overflow) {
            const QString item = literalMenuText(title(widget.kind) + QStringLiteral(" — move to front"));
            menu->addAction(item, [store, widget] {
                if (store)
                    moveToFront(*store, widget);
            });
        }
    }
    const QList<AppShortcut> shortcuts = m_store ? m_store->configuration().shortcuts : QList<AppShortcut>();
    if (!shortcuts.isEmpty()) {
        menu->addSeparator();
        for (const AppShortcut& shortcut : shortcuts) {
            menu->addAction(literalMenuText(AppRailView::shortcutTitle(shortcut.path)), [store, shortcut] {
                if (store)
                    store->openApp(shortcut);
            });
        }
    }
    menu->addSeparator();
    // Copied, so a later setTerminate does not alter a menu that is already built. With an empty
    // function the action does nothing.
    std::function<void()> terminate = m_terminate;
    menu->addAction(QStringLiteral("Quit PierLane"), [terminate] {
        if (terminate)
            terminate();
    });
    return menu;
}

void DockProfilesButton::moveToFront(DockStore& store, const DockWidget& widget)
{
    DockConfiguration configuration = store.configuration();
    // Matching by id removes duplicates too, so one copy is left at the end. With widgets A, B, C
    // and C chosen, the first write stores A, B and the second C, A, B.
    configuration.widgets.removeIf([&widget](const DockWidget& other) { return other.id == widget.id; });
    store.setConfiguration(configuration);
    // Read back, so the insertion builds on what the store holds after the first write and not on
    // the local copy.
    configuration = store.configuration();
    configuration.widgets.insert(0, widget);
    store.setConfiguration(configuration);
}

void DockProfilesButton::contextMenuEvent(QContextMenuEvent* event)
{
    const std::unique_ptr<QMenu> menu = makeContextMenu();
    // exec runs its own event loop until the menu closes, which keeps the local owner alive that
    // long. popup would return at once and the menu would be destroyed with this scope.
    menu->exec(event->globalPos());
}

} // namespace pierlane
