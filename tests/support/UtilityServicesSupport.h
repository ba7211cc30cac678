#pragma once

// The utility services over a test's store, handed to the views as the
// application hands its own.

#include "dock/services/DockUtilityServices.h"
#include "widgets/AreaWidgetServices.h"

namespace pierlane::testsupport {

class UtilityServicesOver {
public:
    explicit UtilityServicesOver(DockStore& store, DockUtilityServices::Environment environment = {})
        : owner(store, std::move(environment))
    {
    }

    // `base` with these services in it.
    WidgetServices services(WidgetServices base = {}) const { return withUtilityServices(owner, base); }

    GitHubService* github() const { return owner.github(); }
    DownloadsService* downloads() const { return owner.downloads(); }
    UtilityKit* utilities() const { return owner.utilities(); }
    FileConversionModel* conversion() const { return owner.conversion(); }
    NotchDocumentExport* documentExport() const { return owner.documentExport(); }

    DockUtilityServices owner;
};

} // namespace pierlane::testsupport
