#pragma once

// The location the user set in the user defaults (the two keys of
// LocationProvider). A set, valid location counts as granted access; without
// one access is denied, and setting or removing the keys announces the
// change. A request answers on the next turn of the event loop with the
// location stored at that moment, or fails when it was removed meanwhile.

#include "platform/LocationProvider.h"

namespace pierlane {

class SettingsLocationProvider : public LocationProvider {
    Q_OBJECT
public:
    // `defaults` is not owned and outlives the provider.
    explicit SettingsLocationProvider(UserDefaults& defaults, QObject* parent = nullptr);

    Authorization authorization() const override;
    // Nobody to ask here: the answer is whatever the user set.
    void requestAuthorization() override;
    void requestLocation() override;
    void stopUpdatingLocation() override;

private:
    void defaultsChanged(const QString& key);

    UserDefaults& m_defaults;
    Authorization m_last;
    int m_requestGeneration = 0;
};

} // namespace pierlane
