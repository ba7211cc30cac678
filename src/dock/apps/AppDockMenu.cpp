/*
 * Builds the menu of one application icon from the state of the store and the running-apps service
 * at that moment. make() reads the running instances, the displayed configuration and target, the
 * startup settings entry and whether the file exists, then adds items whose closures hold copies
 * of what they need. The store and the service are held through QPointer and tested when an item
 * is chosen. addQuitItems() adds the quit pair and a filter object that shows one of the two. The
 * caller owns the returned menu, and the items, submenu and filter belong to it through their Qt
 * parents.
 */
#include "dock/apps/AppDockMenu.h"

#include "dock/apps/AppActionMenuItem.h"
#include "dock/model/AppActionPolicy.h"
#include "dock/model/DockStore.h"
#include "foundation/StandardizedPath.h"
#include "platform/DefaultApplications.h"
#include "platform/FileReveal.h"
#include "platform/Processes.h"
#include "widgets/kit/MenuText.h"
#include "widgets/kit/SettingsPage.h"

#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>

#include <algorithm>

namespace pierlane::AppDockMenu {

namespace {

// The item stays owned by the menu; the pointer is returned so that a caller can adjust it, as
// "Show in Folder" does to disable itself.
AppActionMenuItem* addItem(QMenu& menu, const QString& title, std::function<void()> perform)
{
    auto* item = new AppActionMenuItem(literalMenuText(title), std::move(perform), &menu);
    menu.addAction(item);
    return item;
}

// Qt menus have no alternate items: both quit items stay in the menu and this
// filter shows one of them, "Force Quit" while Alt is held. The modifiers are
// read once as the menu opens, then followed through the Alt key's presses
// and releases, which the open menu receives as the keyboard's grabber.
class QuitAlternateSwitch : public QObject {
public:
    // The menu is the parent, so the filter lasts as long as the menu it watches. "Quit" is made
    // the visible one at once, before the first opening.
    QuitAlternateSwitch(QMenu& menu, QAction* quit, QAction* forceQuit)
        : QObject(&menu)
        , m_quit(quit)
        , m_forceQuit(forceQuit)
    {
        showAlternate(false);
        menu.installEventFilter(this);
        // Asks for the keyboard's state, since Alt may have gone down before the menu opened, when
        // no key event reached this filter.
        connect(&menu, &QMenu::aboutToShow, this, [this] {
            showAlternate(QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier));
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        // Other keys go on to the menu, so that arrows, Return and Escape keep working in it.
        if (key->key() != Qt::Key_Alt)
            return QObject::eventFilter(watched, event);
        showAlternate(event->type() == QEvent::KeyPress);
        // Consumed: a menu would otherwise close on Alt.
        return true;
    }

private:
    void showAlternate(bool alternate)
    {
        m_quit->setVisible(!alternate);
        m_forceQuit->setVisible(alternate);
    }

    QAction* m_quit;
    QAction* m_forceQuit;
};

// `standardized` must already be in standardized form; `path` alone is converted, which spares
// converting the menu's own path again for each entry compared.
bool matches(const QString& standardized, const QString& path)
{
    return standardizedPath(path) == standardized;
}

} // namespace

void addQuitItems(QMenu& menu, std::function<void(AppQuitMode)> perform)
{
    // Both closures keep a copy of `perform`; an empty one leaves the two items in the menu
    // without effect.
    auto* quit = addItem(menu, QStringLiteral("Quit"), [perform] {
        if (perform)
            perform(AppQuitMode::normal);
    });
    auto* forceQuit = addItem(menu, QStringLiteral("Force Quit"), [perform] {
        if (perform)
            perform(AppQuitMode::force);
    });
    // Not stored anywhere: the menu is its parent and deletes it.
    new QuitAlternateSwitch(menu, quit, forceQuit);
}

std::unique_ptr<QMenu> make(DockStore& store, RunningAppsService& running, const QString& path, const QString& title,
                            ShowWindows showWindows, const Environment& environment)
{
    auto menu = std::make_unique<QMenu>(title);
    const QPointer<DockStore> weakStore(&store);
    const QPointer<RunningAppsService> weakRunning(&running);
    const QString standardized = standardizedPath(path);
    // Empty means not running. The list decides three things below: "Show All Windows", the
    // recent-apps item, and the hide and quit section.
    const QList<std::shared_ptr<AppActionApplication>> instances = running.applications(path);

    if (!instances.isEmpty()) {
        // Asks again when chosen: the application may have quit meanwhile.
        addItem(*menu, QStringLiteral("Show All Windows"), [weakRunning, path, title, showWindows] {
            if (!weakRunning || !showWindows)
                return;
            const QList<std::shared_ptr<AppActionApplication>> current = weakRunning->applications(path);
            if (current.isEmpty())
                return;
            RunningDockApp app;
            app.id = current.first()->processIdentifier();
            app.name = title;
            app.path = path;
            app.active = false;
            app.running = true;
            showWindows(app);
        });
    }

    addItem(*menu, QStringLiteral("Open"), [weakStore, path] {
        if (weakStore)
            weakStore->openApp(AppShortcut::create(path));
    });

    // The submenu acts on the configuration and profile the dock shows now.
    auto* options = new QMenu(QStringLiteral("Options"), menu.get());
    const DockConfiguration configuration = store.displayedConfiguration();
    // Copied into the items, so a pin change goes to the target shown when the menu was built,
    // even if the dock shows another one by the time of the click.
    const DockContentTarget target = store.displayedContentTarget();
    if (configuration.mirrorNativeDock.value_or(false)) {
        addItem(*options, QStringLiteral("Edit mirrored apps…"), [weakStore, target] {
            if (weakStore && weakStore->showContentEditor)
                weakStore->showContentEditor(target, SettingsPage::shortcuts);
        });
    } else {
        // Both sides are compared in standardized form. The click applies the opposite of the
        // state read here: pinned true leads to setPinned(path, false, target).
        const bool pinned = std::any_of(configuration.shortcuts.cbegin(), configuration.shortcuts.cend(),
                                        [&](const AppShortcut& shortcut) { return matches(standardized, shortcut.path); });
        addItem(*options, pinned ? QStringLiteral("Remove from Dock") : QStringLiteral("Keep in Dock"),
                [weakStore, path, pinned, target] {
                    if (weakStore)
                        weakStore->setPinned(path, !pinned, target);
                });
    }
    // The desktop's settings of the applications started at login, where
    // the desktop has such a program; without one the item is left out.
    const QString startupSettings = store.defaultApplications()
        ? store.defaultApplications()->entryPath(DefaultApplicationRole::startupSettings)
        : QString();
    if (!startupSettings.isEmpty()) {
        addItem(*options, QStringLiteral("Startup Applications…"), [weakStore, startupSettings] {
            if (weakStore)
                weakStore->openApp(AppShortcut::create(startupSettings));
        });
    }
    const bool exists = environment.fileExists ? environment.fileExists(path) : QFileInfo::exists(path);
    // The item holds this plain pointer, so a caller that passes its own `reveal` keeps it alive
    // for as long as the menu can be used.
    FileReveal* reveal = environment.reveal ? environment.reveal : &store.fileReveal();
    addItem(*options, QStringLiteral("Show in Folder"), [reveal, path] { reveal->reveal(path); })->setEnabled(exists);
    menu->addMenu(options);

    if (instances.isEmpty()) {
        const QList<RunningDockApp>& recent = running.snapshot().recent;
        const bool isRecent = std::any_of(recent.cbegin(), recent.cend(),
                                          [&](const RunningDockApp& app) { return matches(standardized, app.path); });
        if (isRecent) {
            addItem(*menu, QStringLiteral("Remove from Recent Apps"), [weakRunning, path] {
                if (weakRunning)
                    weakRunning->removeRecent(path);
            });
        }
        // An application that is not running has nothing to hide or quit, so its menu ends here,
        // without the separator.
        return menu;
    }

    menu->addSeparator();
    const std::shared_ptr<AppActionApplication>& first = instances.first();
    // The first instance stands for the application: hidden true gives the title "Show" and, on a
    // click, setHidden(path, false).
    const bool hidden = first->isHidden();
    addItem(*menu, hidden ? QStringLiteral("Show") : QStringLiteral("Hide"), [weakRunning, path, hidden] {
        if (weakRunning)
            weakRunning->setHidden(path, !hidden);
    });

    const auto ownPID = qint32(Processes::currentId());
    // When the policy refuses, neither quit item is added. It is also given this process's own id.
    if (AppActionPolicy::canQuit(first->bundleIdentifier(), first->processIdentifier(), ownPID)) {
        addQuitItems(*menu, [weakStore, weakRunning, path, title](AppQuitMode mode) {
            if (!weakRunning)
                return;
            // The store is tested when the result arrives, as it may be gone by then. The suffix
            // begins with a space, so the title "Editor" gives "Editor could not quit." and the
            // hint after it.
            weakRunning->quit(path, mode, [weakStore, title](bool delivered) {
                if (!delivered && weakStore)
                    weakStore->setMessage(title + quitFailureSuffix);
            });
        });
    }
    return menu;
}

} // namespace pierlane::AppDockMenu
