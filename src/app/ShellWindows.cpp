#include "app/ShellWindows.h"

#include "dock/model/DockStore.h"
#include "notch/NotchToolWindow.h"
#include "platform/UserDefaults.h"
#include "settings/EditorView.h"
#include "settings/SettingsNavigation.h"
#include "settings/SettingsPageContent.h"
#include "widgets/kit/WindowPlacement.h"

#include <QLayout>
#include <QPalette>
#include <QVBoxLayout>
#include <QWidget>

namespace pierlane::ShellWindows {

namespace {

constexpr Qt::WindowFlags titledWindow = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
    | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint | Qt::CustomizeWindowHint;

} // namespace

std::unique_ptr<QWidget> createSettingsWindow(DockStore& store, SettingsNavigation& navigation,
                                              const SettingsPageRegistry& pages, const WidgetServices& services)
{
    auto window = std::make_unique<QWidget>(nullptr, titledWindow | Qt::WindowMinimizeButtonHint);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setWindowTitle(settingsTitle);
    window->resize(settingsSize);
    window->setMinimumSize(settingsMinimumSize);
    NotchToolWindow::install(new EditorView(store, navigation, true, *store.defaults(), pages, nullptr, services),
                             window.get(), store.appearance());
    WindowPlacement::centreOnPrimaryScreen(window.get());
    return window;
}

std::unique_ptr<QWidget> createCustomizerWindow()
{
    // Closable and resizable, but not minimisable.
    auto window = std::make_unique<QWidget>(nullptr, titledWindow);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setWindowTitle(customizerInitialTitle);
    window->resize(customizerSize);
    window->setMinimumSize(customizerMinimumSize);

    QPalette palette = window->palette();
    const QColor ink = QColor::fromRgbF(1, 1, 1, 0.94f);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, customizerBackground());
        palette.setColor(group, QPalette::Base, customizerBackground());
        palette.setColor(group, QPalette::WindowText, ink);
        palette.setColor(group, QPalette::Text, ink);
        palette.setColor(group, QPalette::ButtonText, ink);
    }
    window->setPalette(palette);
    window->setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    WindowPlacement::centreOnPrimaryScreen(window.get());
    return window;
}

void setCustomizerContent(QWidget* window, DockStore& store, SettingsPage page,
                          const std::optional<DockContentTarget>& target, const SettingsPageRegistry& pages,
                          const WidgetServices& services)
{
    if (!window)
        return;
    QLayout* layout = window->layout();
    if (!layout) {
        layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* previous = item->widget()) {
            previous->hide();
            previous->setParent(nullptr);
            previous->deleteLater();
        }
        delete item;
    }
    auto* content = new SettingsPageContent(store, page, target, true, pages, nullptr, window, services);
    layout->addWidget(content);
    content->show();
}

QString customizerTitle(const DockStore& store, const std::optional<DockContentTarget>& target)
{
    QString name = store.currentProfileName();
    if (target) {
        for (const SavedPreset& preset : store.presets()) {
            if (DockContentTarget::preset(preset.id) == *target) {
                name = preset.name;
                break;
            }
        }
    }
    return customizerTitlePrefix + name;
}

} // namespace pierlane::ShellWindows
