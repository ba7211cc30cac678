#pragma once

#include "dock/model/DockConfiguration.h"

#include <QJsonObject>

namespace pierlane {

// The four look values shared by every profile: height, width limit, widget
// backing and white tint. Everything that draws the dock draws
// applying(configuration) rather than the stored configuration.
struct SharedDockPresentation {
    double height = 0;
    double width = 0;
    double widgetBacking = 0;
    double whiteTint = 0;

    SharedDockPresentation() = default;
    explicit SharedDockPresentation(const DockConfiguration& configuration);

    // The presentation carried forward across an edit from old to new: each
    // value follows the edit only when the edit changed it.
    SharedDockPresentation updating(const DockConfiguration& from, const DockConfiguration& to) const;
    // The configuration with the shared look applied.
    DockConfiguration applying(const DockConfiguration& configuration) const;

    // The backing and tint of a configuration as the shared look reads them.
    static double effectiveBacking(const DockConfiguration& configuration);
    static double effectiveTint(const DockConfiguration& configuration);

    QJsonObject toJson() const;
    static SharedDockPresentation fromJson(const QJsonValue& value); // strict, throws JsonDecodeError

    bool operator==(const SharedDockPresentation&) const = default;
};

} // namespace pierlane
