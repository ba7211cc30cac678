#pragma once

// Hands the utility services' objects to the views through the widget
// services.

#include "dock/services/DockUtilityServices.h"
#include "widgets/WidgetServices.h"

namespace pierlane {

// `base` with the GitHub feed, the Downloads folder, the utility kit, the
// converter and the outline export of `owner` in it.
inline WidgetServices withUtilityServices(WidgetServices base, const DockUtilityServices& owner)
{
    base.github = owner.github();
    base.downloads = owner.downloads();
    base.utilities = owner.utilities();
    base.conversion = owner.conversion();
    base.documentExport = owner.documentExport();
    return base;
}

} // namespace pierlane
