#pragma once

// The notch's page for local coding agents: how many tokens Codex and Claude
// Code used (read from their session logs), a 24-hour trend per
// application, whether the logs were found automatically or chosen, and the
// live agent sessions below. An overview of one card per application, and
// the details page of one (left with "Overview"); the action bar picks the
// log source, opens the sources pane in a popup, refreshes and shows the
// current log in its folder. No timer and no data of its own: the services'
// polling is the router's and the store's business.

#include "agents/TokenUsageSource.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace pierlane {

class AgentActivityList;
class AgentActivityService;
class FileReveal;
class NotchRebuild;
class SystemAppearance;
class TokenUsageService;
struct TokenUsageAppSummary;

class NotchUsageContent : public QWidget {
    Q_OBJECT
public:
    // `connect` opens the connections settings (none: no menu item);
    // without `activity` there is no agent list.
    NotchUsageContent(TokenUsageService& service, std::function<void()> connect, AgentActivityService* activity,
                      SystemAppearance& appearance, FileReveal& reveal, QWidget* parent = nullptr);

    // "999", "1.5k", "2m", "1234.6m".
    static QString compactCount(qint64 count);
    static QString shortName(TokenUsageProvider provider);

    bool detailed() const { return m_detailed; }
    bool showingDetails() const;
    // The sources popup, while shown.
    QWidget* detailsPopup() const { return m_popup; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* build();
    QWidget* card(const TokenUsageAppSummary& app);
    QWidget* detailPage();
    QWidget* actions();
    void showSources();

    TokenUsageService& m_service;
    std::function<void()> m_connect;
    AgentActivityService* m_activity;
    SystemAppearance& m_appearance;
    FileReveal& m_reveal;
    bool m_visible = false;
    bool m_detailed = false;
    QWidget* m_popup = nullptr;
    NotchRebuild* m_rebuild;
    QPointer<AgentActivityList> m_list;
};

} // namespace pierlane
