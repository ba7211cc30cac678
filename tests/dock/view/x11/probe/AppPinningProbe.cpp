// Shows the dock strip as a window of its own on the display in DISPLAY (run
// with QT_QPA_PLATFORM=xcb), over a store whose one pinned app is "Files"
// and whose workspace runs "mpv", which is not pinned. Prints "MAPPED
// <native window id>" once the strip is exposed, then, whenever they change:
// "ICON x y w h <entry file name>" for every application icon on the strip,
// "ITEM x y w h <text>" for every item of a menu on the screen, "PINS
// <entry file names, comma-separated, or ->" for the pinned apps, and
// "SAVED <the same>" once the store has written them. Stays until it is
// terminated.

#include "dock/apps/AppRailView.h"
#include "dock/model/DockStore.h"
#include "dock/model/RunningAppsService.h"
#include "dock/view/DockView.h"
#include "platform/AppNotifications.h"
#include "platform/memory/MemorySystemDock.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "platform/memory/MemoryWorkspace.h"

#include "platform/x11/ProbeExposure.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

using namespace pierlane;

namespace {

QString rectangle(const QRect& rect)
{
    return QStringLiteral("%1 %2 %3 %4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

QString entry(const QTemporaryDir& folder, const QString& id, const QString& name)
{
    const QString path = folder.filePath(id);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=true\n").arg(name).toUtf8());
    return path;
}

QString pins(const DockConfiguration& configuration)
{
    QStringList names;
    for (const AppShortcut& shortcut : configuration.shortcuts)
        names.append(QFileInfo(shortcut.path).fileName());
    return names.isEmpty() ? QStringLiteral("-") : names.join(QLatin1Char(','));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid())
        return 2;
    const QString files = entry(folder, QStringLiteral("files.desktop"), QStringLiteral("Files"));
    const QString player = entry(folder, QStringLiteral("mpv.desktop"), QStringLiteral("mpv"));

    MemoryUserDefaults defaults;
    MemorySystemDock systemDock;
    systemDock.setLayout(std::nullopt);
    AppNotifications notifications;
    MemoryWorkspace workspace;
    workspace.applications.append(MemoryWorkspaceApplication::make(4242, QStringLiteral("mpv"), player));
    DockStore::Environment environment;
    environment.defaults = &defaults;
    environment.systemDock = &systemDock;
    environment.notifications = &notifications;
    environment.workspace = &workspace;
    DockStore store(false, folder.filePath(QStringLiteral("configuration.json")), std::move(environment));
    store.setOnboardingVisible(false);
    DockConfiguration configuration = store.configuration();
    configuration.shortcuts = {AppShortcut::create(files)};
    configuration.widgets.clear();
    store.setConfiguration(configuration);
    store.save();
    store.runningApps()->start();

    // On a panel's surface, as the application hosts it: the strip follows a
    // change of its applications at once, without an animation of its width.
    DockView view(store, store.runningApps(), store.theme(), nullptr, 900, true);
    view.resize(900, int(store.panelConfiguration().height));
    view.setWindowTitle(QStringLiteral("Dock strip probe"));
    view.show();
    if (!testsupport::waitUntilExposed(view)) {
        QTextStream(stdout) << "NOT MAPPED" << Qt::endl;
        return 1;
    }
    QTextStream out(stdout);
    out << "MAPPED " << view.winId() << Qt::endl;
    out << "PINS " << pins(store.configuration()) << Qt::endl;
    QObject::connect(&store, &DockStore::configurationChanged, &app,
                     [&] { out << "PINS " << pins(store.configuration()) << Qt::endl; });
    QObject::connect(&store, &DockStore::saved, &app, [&](bool ok) {
        if (ok)
            out << "SAVED " << pins(store.configuration()) << Qt::endl;
    });

    // Polled, so that it also runs inside a menu's own event loop.
    QSet<QString> told;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        QStringList lines;
        for (const AppRailSlot* slot : view.findChildren<AppRailSlot*>()) {
            if (slot->isVisible())
                lines << QStringLiteral("ICON ") + rectangle(QRect(slot->mapToGlobal(QPoint(0, 0)), slot->size()))
                             + QLatin1Char(' ') + QFileInfo(slot->slot().path).fileName();
        }
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* menu = qobject_cast<QMenu*>(window);
            if (!menu || !menu->isVisible())
                continue;
            for (QAction* action : menu->actions()) {
                const QRect area = menu->actionGeometry(action);
                if (action->isVisible() && !action->isSeparator() && !area.isEmpty())
                    lines << QStringLiteral("ITEM ") + rectangle(area.translated(menu->mapToGlobal(QPoint(0, 0))))
                                 + QLatin1Char(' ') + action->text();
            }
        }
        for (const QString& line : std::as_const(lines)) {
            if (!told.contains(line)) {
                told.insert(line);
                out << line << Qt::endl;
            }
        }
    });
    poll.start(100);
    return app.exec();
}
