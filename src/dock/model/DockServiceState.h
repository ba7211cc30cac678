#pragma once

// What the dock asks of the data services at one moment: the widgets it
// really shows and which of its surfaces are on screen. The store computes
// it each time it re-decides; whoever owns an area's services (the session,
// or a test) reads it and starts or stops that area's services to match, so
// the store itself holds no other area's service.

#include "dock/model/DockConfiguration.h"
#include "dock/model/WidgetServiceDemand.h"

#include <QList>

namespace pierlane {

struct DockServiceState {
    // The kinds the drawn widgets keep running.
    WidgetServiceDemand demand{{}, QSet<QUuid>{}, false};
    // The widgets that can need a service (the live configuration's and a
    // shown preview's, each once), for the services that follow each widget.
    QList<DockWidget> widgets;
    bool dockVisible = false;
    bool notchVisible = false;
    // The notch's views on screen that read a service.
    bool notchUsageVisible = false;
    bool notchAgendaVisible = false;
    bool compactAgentsVisible = false;
    // Some view outside the dock holds token usage visible.
    bool usageHeld = false;
    bool musicMode = false;
    bool musicModeTokenUsage = false;
    // Music mode is on and its player plays.
    bool musicModePlaying = false;
    // No permission flow, presentation or preview holds the companions back.
    bool canUseCompanion = false;
};

} // namespace pierlane
