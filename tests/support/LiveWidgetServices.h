#pragma once

// The live and personal-timer services as the application hands them to the
// faces, the notch and the settings: an owner over the test's store, its
// services set on the views' WidgetServices.

#include "dock/services/DockLiveServices.h"
#include "widgets/WidgetServices.h"

namespace pierlane::testsupport {

inline WidgetServices withLiveServices(DockLiveServices& live, WidgetServices services = {})
{
    services.metrics = live.metrics();
    services.calendar = live.calendar();
    services.weather = live.weather();
    services.focus = live.focus();
    services.tools = live.tools();
    return services;
}

} // namespace pierlane::testsupport
