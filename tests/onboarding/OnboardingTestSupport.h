#pragma once

// A store over in-memory defaults and permissions for the welcome's views,
// with the system's appearance in memory and handed to the store, and the
// store's settings hand-off asking the in-memory provider (which, like this
// desktop, opens no pane).

#include "dock/model/ProfileTestSupport.h"
#include "dock/model/PermissionMonitor.h"
#include "platform/PermissionSettingsHandoff.h"
#include "platform/SystemAppearance.h"
#include "platform/UserDefaults.h"
#include "support/TestEnvironment.h"

#include <QUrl>

namespace pierlane::testsupport {

class OnboardingHarness {
public:
    explicit OnboardingHarness(bool reduceMotion = false, bool preview = false)
    {
        appearance.set({true, reduceMotion, false, false});
        harness.appearance = &appearance;
        store = &harness.make(preview);
        store->permissionHandoff().install(harness.permissions, nullptr);
    }
    ~OnboardingHarness() = default;
    OnboardingHarness(const OnboardingHarness&) = delete;
    OnboardingHarness& operator=(const OnboardingHarness&) = delete;

    void setReduceMotion(bool on) { appearance.set({true, on, false, false}); }

    // Sets what the provider answers and waits for the monitor to publish it.
    template <typename Change, typename Published> bool publish(Change change, Published published)
    {
        change(*harness.permissions);
        store->permissions()->refresh(false);
        return waitUntil([&] { return published(store->permissions()->snapshot()); });
    }

    // The panes the hand-off was asked for, as destinations.
    QStringList openedDestinations() const
    {
        QStringList destinations;
        for (const QUrl& pane : harness.permissions->openedPanes())
            destinations.append(pane.toString().mid(PermissionSettingsHandoff::scheme.size()));
        return destinations;
    }

    MemorySystemAppearance appearance;
    StoreHarness harness;
    DockStore* store = nullptr;
};

} // namespace pierlane::testsupport
