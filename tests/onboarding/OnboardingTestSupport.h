#pragma once

// A store over in-memory defaults and permissions for the welcome's views,
// with the system's appearance in memory and handed to the store, and the
// store's settings hand-off opening targets through in-memory settings
// programs (none installed unless a test installs some; opens succeed).

#include "dock/model/ProfileTestSupport.h"
#include "dock/model/PermissionMonitor.h"
#include "onboarding/DockPermissionGuide.h"
#include "platform/PermissionSettingsHandoff.h"
#include "platform/SystemAppearance.h"
#include "platform/UserDefaults.h"
#include "platform/memory/MemorySettingsPrograms.h"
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
        store->permissionHandoff().install(nullptr);
        store->permissionHandoff().installPrograms(programs.programs());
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

    // The session services the store was handed (or keeps of its own),
    // which the welcome's views are given as the dock view gives its own,
    // with `calendar` and `weather` beside them.
    DockPermissionServices services(CalendarService* calendar = nullptr, WeatherService* weather = nullptr) const
    {
        return servicesOf(*store, calendar, weather);
    }

    static DockPermissionServices servicesOf(DockStore& store, CalendarService* calendar = nullptr,
                                             WeatherService* weather = nullptr)
    {
        DockPermissionServices services;
        services.calendar = calendar;
        services.weather = weather;
        services.permissions = store.permissions();
        services.permissionHandoff = &store.permissionHandoff();
        services.notifications = &store.notifications();
        services.appearance = &store.appearance();
        services.defaults = store.defaults();
        return services;
    }

    // The targets the hand-off opened, in order.
    const std::vector<SettingsTarget>& openedTargets() const { return programs.opened(); }

    MemorySettingsPrograms programs;
    MemorySystemAppearance appearance;
    StoreHarness harness;
    DockStore* store = nullptr;
};

} // namespace pierlane::testsupport
