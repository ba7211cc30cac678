#pragma once

// The agents' services over a test's store, handed to the views the way the
// application root hands them: through the widget services.

#include "dock/services/DockAgentServices.h"
#include "widgets/WidgetServices.h"

namespace pierlane::testsupport {

inline WidgetServices agentWidgetServices(const DockAgentServices& agents, WidgetServices services = {})
{
    services.tokenUsage = agents.tokenUsage();
    services.agentActivity = agents.agentActivity();
    services.thermalSensors = agents.thermalSensors();
    services.windowOcclusion = agents.windowOcclusion();
    return services;
}

} // namespace pierlane::testsupport
