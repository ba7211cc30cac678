#pragma once

// Hands each area's services to the views through the widget services: the
// one place that says which of an owner's services a view is handed.

#include "dock/model/DockStore.h"
#include "dock/services/DockAgentServices.h"
#include "dock/services/DockLiveServices.h"
#include "dock/services/DockMusicServices.h"
#include "dock/services/DockUtilityServices.h"
#include "widgets/WidgetServices.h"

namespace pierlane {

// `base` with the token usage, agent activity and the readers the usage
// views ask of `agents` in it.
inline WidgetServices withAgentServices(const DockAgentServices& agents, WidgetServices base = {})
{
    base.tokenUsage = agents.tokenUsage();
    base.agentActivity = agents.agentActivity();
    base.thermalSensors = agents.thermalSensors();
    base.windowOcclusion = agents.windowOcclusion();
    return base;
}

// `base` with the metrics, calendar, weather, focus timer and tools of
// `live` in it.
inline WidgetServices withLiveServices(DockLiveServices& live, WidgetServices base = {})
{
    base.metrics = live.metrics();
    base.calendar = live.calendar();
    base.weather = live.weather();
    base.focus = live.focus();
    base.tools = live.tools();
    return base;
}

// `base` with what plays and its lyrics in it.
inline WidgetServices withMusicServices(DockMusicServices& music, WidgetServices base = {})
{
    base.nowPlaying = music.nowPlaying();
    base.lyrics = music.lyrics();
    return base;
}

// `base` with the GitHub feed, the Downloads folder, the utility kit, the
// converter, the outline export and the web search of `utility` in it.
inline WidgetServices withUtilityServices(const DockUtilityServices& utility, WidgetServices base = {})
{
    base.github = utility.github();
    base.downloads = utility.downloads();
    base.utilities = utility.utilities();
    base.conversion = utility.conversion();
    base.documentExport = utility.documentExport();
    base.webSearch = utility.webSearch();
    return base;
}

// `base` with the session's process-wide services `store` was handed (or
// the stand-ins it keeps of its own), so that a view follows, posts on and
// acts through the very instances the dock does.
inline WidgetServices withSessionServices(DockStore& store, WidgetServices base = {})
{
    base.appearance = &store.appearance();
    base.notifications = &store.notifications();
    base.defaults = store.defaults();
    base.permissionHandoff = &store.permissionHandoff();
    base.permissions = store.permissions();
    base.notchPreferences = &store.notchPreferences();
    base.workspace = store.workspace();
    base.fileReveal = &store.fileReveal();
    base.powerSources = store.powerSources();
    base.defaultApplications = store.defaultApplications();
    return base;
}

} // namespace pierlane
