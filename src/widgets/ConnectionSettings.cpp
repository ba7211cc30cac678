#include "widgets/ConnectionSettings.h"
#include "widgets/SettingsPageRegistry.h"

#include "widgets/AgentUsageVisibilityView.h"
#include "agents/views/TokenUsageConnection.h"
#include "dock/model/DockStore.h"
#include "dock/model/PermissionMonitor.h"
#include "widgets/CalendarConnection.h"
#include "widgets/kit/SettingsSection.h"
#include "widgets/GitHubConnection.h"
#include "widgets/WebSearchSettings.h"

#include <QLabel>
#include <QVBoxLayout>

namespace pierlane {

ConnectionSettings::ConnectionSettings(DockStore* store, QWidget* parent, const WidgetServices& services)
    : QScrollArea(parent)
    , m_store(store)
{
    QVBoxLayout* stack = prepareSettingsPage(this, QStringLiteral("ConnectionSettings.content"));
    QWidget* content = stack->parentWidget();

    // A failed web search opens this page and names "Connections \u2192 Web
    // search", so the provider picker is here as well as on its own page.
    m_webSearch = new WebSearchSettings(services.defaults, content);
    stack->addWidget(m_webSearch);

    m_gitHub = new GitHubConnection(services.github, store->isPreview(), content);
    stack->addWidget(m_gitHub);

    // Without a calendar service (a page drawn apart from the session) there
    // is nothing to connect.
    if (CalendarService* calendar = services.calendar) {
        PermissionMonitor* permissions = services.permissions;
        m_calendar = new CalendarConnection(
            calendar,
            [permissions] { return permissions ? permissions->snapshot().calendar : AccessState::notRequested; },
            content);
        if (permissions)
            connect(permissions, &PermissionMonitor::snapshotChanged, m_calendar, &CalendarConnection::refresh);
        stack->addWidget(m_calendar);
    }

    auto* usage = new SettingsSection(QStringLiteral("Local AI usage"), content);
    // Without the agents' services the section has no pane.
    if (services.tokenUsage) {
        m_tokenUsage = new TokenUsageConnection(services.tokenUsage, store->isPreview(), services.agentActivity,
                                                [this] { openUsageInNotch(); }, usage);
        usage->addContent(m_tokenUsage);
    }
    // Holds the store's usage visibility while the section is on screen.
    m_usageVisibility = new AgentUsageVisibilityView(store, usage, services.windowOcclusion);
    usage->addContent(m_usageVisibility);
    stack->addWidget(usage);

    auto* readings = new SettingsSection(QStringLiteral("System readings"), content);
    readings->addContent(new QLabel(QStringLiteral("CPU, memory, battery and storage read directly from your computer."),
                                    readings));
    readings->addContent(settingsCaption(QStringLiteral("No account or network access required. System-control "
                                                        "buttons open their corresponding Settings panes."),
                                         readings));
    stack->addWidget(readings);
    stack->addStretch(1);
}

void ConnectionSettings::openUsageInNotch()
{
    if (!m_store || !m_store->canUseCompanion() || !m_store->companionOpenHandler)
        return;
    m_store->companionOpenHandler(NotchActivity::usage, false);
}

void ConnectionSettings::registerPage(SettingsPageRegistry& pages)
{
    pages.add(SettingsPage::connections, [](const SettingsPageRequest& request, QWidget* parent) -> QWidget* {
        return new ConnectionSettings(&request.store, parent, request.services);
    });
}

} // namespace pierlane
