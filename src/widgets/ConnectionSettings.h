#pragma once

// The content of the "Connections" settings page: the web search provider,
// the optional data sources of the widgets (GitHub, calendar, local AI usage)
// and a note on the system readings.

#include "dock/model/DockStore.h"
#include "widgets/WidgetServices.h"

#include <QPointer>
#include <QScrollArea>

namespace pierlane {

class SettingsPageRegistry;

class AgentUsageVisibilityView;
class CalendarConnection;
class CalendarService;
class GitHubConnection;
class TokenUsageConnection;
class WebSearchSettings;

class ConnectionSettings : public QScrollArea {
    Q_OBJECT

public:
    // Contributes the Connections page to the settings window.
    static void registerPage(SettingsPageRegistry& pages);

    explicit ConnectionSettings(DockStore* store, QWidget* parent = nullptr, const WidgetServices& services = {});

    DockStore* store() const { return m_store; }
    GitHubConnection* gitHub() const { return m_gitHub; }
    CalendarConnection* calendar() const { return m_calendar; }
    TokenUsageConnection* tokenUsage() const { return m_tokenUsage; }
    AgentUsageVisibilityView* usageVisibility() const { return m_usageVisibility; }
    WebSearchSettings* webSearch() const { return m_webSearch; }

    // What the usage pane's open-in-notch button does: opens the notch on its
    // usage tab when the companion may open.
    void openUsageInNotch();

private:
    QPointer<DockStore> m_store;
    GitHubConnection* m_gitHub = nullptr;
    CalendarConnection* m_calendar = nullptr;
    TokenUsageConnection* m_tokenUsage = nullptr;
    AgentUsageVisibilityView* m_usageVisibility = nullptr;
    WebSearchSettings* m_webSearch = nullptr;
};

} // namespace pierlane
