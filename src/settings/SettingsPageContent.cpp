#include "settings/SettingsPageContent.h"

#include "dock/model/DockStore.h"
#include "dock/model/NotchPreferences.h"
#include "notch/NotchSettings.h"
#include "settings/PermissionsSettings.h"
#include "settings/BehaviorSettings.h"
#include "settings/ConnectionSettings.h"
#include "settings/DockSettingsPageContent.h"
#include "settings/MusicSettings.h"
#include "widgets/kit/SettingsSection.h"
#include "widgets/kit/SettingsStyle.h"
#include "widgets/WidgetLibrary.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace pierlane {

SettingsPageContent::SettingsPageContent(DockStore& store, SettingsPage page, std::optional<DockContentTarget> target,
                                         bool showsSurfaceToggle, UserDefaults* defaults, QWidget* parent)
    : QWidget(parent)
    , m_store(&store)
    , m_page(page)
    , m_target(std::move(target))
    , m_showsSurfaceToggle(showsSurfaceToggle)
{
    SettingsStyle::apply(this);
    setObjectName(QStringLiteral("SettingsPageContent"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    switch (page) {
    case SettingsPage::behavior:
        m_view = new BehaviorSettings(defaults, nullptr, this);
        break;
    case SettingsPage::connections:
        m_view = new ConnectionSettings(&store, this);
        break;
    case SettingsPage::permissions:
        m_view = new PermissionsSettings(store, this);
        break;
    case SettingsPage::library:
        // The library adds to the active profile whatever the page edits.
        m_view = new WidgetLibrary(store, this);
        break;
    case SettingsPage::widgets: {
        auto* scroll = new QScrollArea(this);
        QVBoxLayout* sections = prepareSettingsPage(scroll, QStringLiteral("SettingsPageContent.content"));
        sections->addWidget(new DockSettingsPageContent(store, m_target, sections->parentWidget()));
        sections->addStretch(1);
        m_view = scroll;
        break;
    }
    case SettingsPage::music:
        m_view = new MusicSettings(store, store.nowPlaying(), defaults, this);
        break;
    case SettingsPage::companion:
    case SettingsPage::notchLayout:
    case SettingsPage::notchInteractions:
    case SettingsPage::notchWidgets:
        m_view = new NotchSettings(store, NotchPreferences::shared(), page, showsSurfaceToggle, this);
        break;
    default: {
        auto* placeholder = new QScrollArea(this);
        QVBoxLayout* sections = prepareSettingsPage(placeholder, QStringLiteral("SettingsPageContent.content"));
        sections->addWidget(new SettingsSection(title(page), sections->parentWidget()));
        sections->addStretch(1);
        m_view = placeholder;
        break;
    }
    }
    stack->addWidget(m_view);
}

} // namespace pierlane
