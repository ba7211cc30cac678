#pragma once

// The utility services over a test's store, handed to the views as the
// application hands its own, beside the session services the store was
// handed.

#include "dock/services/DockUtilityServices.h"
#include "widgets/AreaWidgetServices.h"

namespace pierlane::testsupport {

class UtilityServicesOver {
public:
    explicit UtilityServicesOver(DockStore& store, DockUtilityServices::Environment environment = {})
        : owner(store, std::move(environment))
        , m_store(store)
    {
    }

    // `base` with these services and the store's session services in it.
    WidgetServices services(WidgetServices base = {}) const
    {
        return withUtilityServices(owner, withSessionServices(m_store, base));
    }

    GitHubService* github() const { return owner.github(); }
    DownloadsService* downloads() const { return owner.downloads(); }
    UtilityKit* utilities() const { return owner.utilities(); }
    FileConversionModel* conversion() const { return owner.conversion(); }
    NotchDocumentExport* documentExport() const { return owner.documentExport(); }

    DockUtilityServices owner;

private:
    DockStore& m_store;
};

} // namespace pierlane::testsupport
