/*
 * Builds the view of one settings page in the constructor and fills the widget with it edge to
 * edge. The library and widgets pages are made here; any other page is requested from the
 * registry, with a titled placeholder when it returns nothing. The page is fixed at construction,
 * so showing another one takes a new object.
 */
#include "settings/SettingsPageContent.h"

#include "dock/model/DockStore.h"
#include "settings/DockSettingsPageContent.h"
#include "widgets/SettingsPageRegistry.h"
#include "widgets/kit/SettingsSection.h"
#include "widgets/kit/SettingsStyle.h"
#include "widgets/WidgetLibrary.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace pierlane {

SettingsPageContent::SettingsPageContent(DockStore& store, SettingsPage page, std::optional<DockContentTarget> target,
                                         bool showsSurfaceToggle, const SettingsPageRegistry& pages,
                                         UserDefaults* defaults, QWidget* parent, WidgetServices services)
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
    case SettingsPage::library:
        // The library adds to the active profile whatever the page edits.
        m_view = new WidgetLibrary(store, this, services);
        break;
    case SettingsPage::widgets: {
        auto* scroll = new QScrollArea(this);
        QVBoxLayout* sections = prepareSettingsPage(scroll, QStringLiteral("SettingsPageContent.content"));
        // Needs services.appearance to be set, since it is dereferenced here. The section's parent
        // is the widget that holds the layout, not the scroll area around it.
        sections->addWidget(
            new DockSettingsPageContent(store, *services.appearance, m_target, sections->parentWidget()));
        // Takes up the spare height, so a short page stays at the top instead of spreading out.
        sections->addStretch(1);
        m_view = scroll;
        break;
    }
    default:
        // The features' pages; a page no feature contributes shows its title.
        m_view = pages.make({store, page, m_target, showsSurfaceToggle, defaults, services}, this);
        if (!m_view) {
            auto* placeholder = new QScrollArea(this);
            QVBoxLayout* sections = prepareSettingsPage(placeholder, QStringLiteral("SettingsPageContent.content"));
            sections->addWidget(new SettingsSection(title(page), sections->parentWidget()));
            sections->addStretch(1);
            m_view = placeholder;
        }
        break;
    }
    // Each branch above has set m_view by now, the default one through its placeholder if need be.
    stack->addWidget(m_view);
}

DockStore* SettingsPageContent::store() const
{
    return m_store;
}

} // namespace pierlane
