#include "widgets/WidgetContextMenu.h"

#include "dock/model/DockStore.h"
#include "platform/UserDefaults.h"
#include "widgets/WidgetKindRegistry.h"
#include "widgets/kit/SettingsPage.h"

#include <QPointer>

namespace pierlane::WidgetContextMenu {

bool albumAmbientEnabled(const UserDefaults& defaults) { return defaults.boolValue(albumAmbientKey).value_or(true); }

void addItem(QMenu& menu, const QString& title, std::function<void()> action)
{
    QAction* item = menu.addAction(title);
    QObject::connect(item, &QAction::triggered, item, [action = std::move(action)] { action(); });
}

std::unique_ptr<QMenu> make(DockStore& store, const DockWidget& widget, const DockContentTarget& target,
                            std::function<void(bool)> setExpanded, UserDefaults* defaults)
{
    UserDefaults& preferences = defaults ? *defaults : *store.defaults();
    auto menu = std::make_unique<QMenu>();
    QPointer<DockStore> weakStore = &store;
    auto add = [&](const QString& title, std::function<void()> action) { addItem(*menu, title, std::move(action)); };

    const WidgetKindRegistration& registration = widgetKindRegistration(widget.kind);
    const bool registered = registration.face || registration.faceOf;
    if (registered && registration.menu)
        registration.menu(WidgetMenuContext{*menu, store, widget, target, preferences});

    if (!registered && widget.kind == WidgetKind::music) {
        add(store.musicMode() ? QStringLiteral("Exit Music Mode") : QStringLiteral("Enter Music Mode"), [weakStore] {
            if (!weakStore)
                return;
            weakStore->setMusicMode(!weakStore->musicMode());
            weakStore->syncServices();
        });
        const bool ambient = albumAmbientEnabled(preferences);
        add(ambient ? QStringLiteral("Turn Off Album Colours") : QStringLiteral("Turn On Album Colours"),
            [&preferences] { preferences.setValue(albumAmbientKey, !albumAmbientEnabled(preferences)); });
        add(QStringLiteral("Music settings\u2026"), [weakStore] {
            if (weakStore && weakStore->showSettings)
                weakStore->showSettings(SettingsPage::music);
        });
        menu->addSeparator();
    }

    if (!registered && widget.kind == WidgetKind::photo) {
        const QUuid id = widget.id;
        add(widget.photoAssetID ? QStringLiteral("Replace photo\u2026") : QStringLiteral("Choose photo\u2026"),
            [weakStore, id, target] {
                if (weakStore)
                    weakStore->choosePhoto(id, target);
            });
        if (widget.photoAssetID) {
            add(QStringLiteral("Clear photo"), [weakStore, id, target] {
                if (!weakStore || weakStore->isPreview())
                    return;
                weakStore->updateContent(target, [id](DockConfiguration& configuration) {
                    for (DockWidget& candidate : configuration.widgets) {
                        if (candidate.id == id) {
                            candidate.photoAssetID.reset();
                            candidate.photoName.reset();
                        }
                    }
                });
            });
        }
        menu->addSeparator();
    }

    add(QStringLiteral("Widget details\u2026"), [setExpanded = std::move(setExpanded)] {
        if (setExpanded)
            setExpanded(true);
    });
    add(QStringLiteral("Customize\u2026"), [weakStore, target] {
        if (weakStore && weakStore->showContentEditor)
            weakStore->showContentEditor(target, SettingsPage::widgets);
    });
    return menu;
}

} // namespace pierlane::WidgetContextMenu
