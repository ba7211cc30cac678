/*
 * Carries one look across profiles: it is read out of a configuration, moved along when a
 * configuration is edited, and laid over another configuration. Backing and tint are read through
 * effectiveBacking and effectiveTint, which supply a value when the glass settings are absent, so
 * configurations with and without them can be compared.
 */
#include "dock/model/SharedDockPresentation.h"

#include "foundation/GlassBacking.h"
#include "foundation/Json.h"

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

// Upper limit of the white tint: a stored 0.5 takes effect as 0.08.
constexpr double maximumTint = 0.08;
constexpr double defaultBacking = 0.15;

} // namespace

double SharedDockPresentation::effectiveBacking(const DockConfiguration& configuration)
{
    const double raw = configuration.glassSettings ? configuration.glassSettings->widgetBacking : defaultBacking;
    return GlassBacking::clamped(raw);
}

double SharedDockPresentation::effectiveTint(const DockConfiguration& configuration)
{
    // Missing glass settings and a missing tint both count as 0, so neither differs from an
    // explicit tint of 0.
    const double raw = configuration.glassSettings ? configuration.glassSettings->whiteTint.value_or(0.0) : 0.0;
    return clampedOrZero(raw, 0.0, maximumTint);
}

SharedDockPresentation::SharedDockPresentation(const DockConfiguration& configuration)
    : height(configuration.height)
    , width(configuration.widthLimit)
    , widgetBacking(effectiveBacking(configuration))
    , whiteTint(effectiveTint(configuration))
{
}

SharedDockPresentation SharedDockPresentation::updating(const DockConfiguration& from, const DockConfiguration& to) const
{
    SharedDockPresentation result = *this;
    if (from.height != to.height)
        result.height = to.height;
    if (from.widthLimit != to.widthLimit)
        result.width = to.widthLimit;
    // Effective values are compared, not stored ones. An edit of the tint from 0.2 to 0.3 is 0.08
    // on both sides, so the shared tint stays as it was.
    const double newBacking = effectiveBacking(to);
    if (effectiveBacking(from) != newBacking)
        result.widgetBacking = newBacking;
    const double newTint = effectiveTint(to);
    if (effectiveTint(from) != newTint)
        result.whiteTint = newTint;
    return result;
}

DockConfiguration SharedDockPresentation::applying(const DockConfiguration& configuration) const
{
    DockConfiguration result = configuration;
    result.height = height;
    result.widthLimit = width;
    // The shared width is an explicit limit, so the result does not ask for automatic width.
    result.autoWidth = false;
    // The shared values are compared as stored (possibly out of range from an
    // edited document) and clamped only on their way into the configuration.
    if (effectiveBacking(configuration) != widgetBacking) {
        // Settings are created only once a value differs, so a configuration without them that
        // already matches the shared look stays without them.
        if (!result.glassSettings)
            result.glassSettings = DockGlassSettings{};
        result.glassSettings->widgetBacking = GlassBacking::clamped(widgetBacking);
    }
    if (effectiveTint(configuration) != whiteTint) {
        // The backing step above may have created the settings already; replacing them here would
        // lose the backing just written.
        if (!result.glassSettings)
            result.glassSettings = DockGlassSettings{};
        result.glassSettings->whiteTint = clampedOrZero(whiteTint, 0.0, maximumTint);
    }
    return result;
}

QJsonObject SharedDockPresentation::toJson() const
{
    return {
        {QStringLiteral("height"), height},
        {QStringLiteral("width"), width},
        {QStringLiteral("widgetBacking"), widgetBacking},
        {QStringLiteral("whiteTint"), whiteTint},
    };
}

SharedDockPresentation SharedDockPresentation::fromJson(const QJsonValue& value)
{
    const QJsonObject o = json::toObject(value, QStringLiteral("sharedPresentation"));
    SharedDockPresentation presentation;
    presentation.height = json::requiredDouble(o, QStringLiteral("height"));
    presentation.width = json::requiredDouble(o, QStringLiteral("width"));
    presentation.widgetBacking = json::requiredDouble(o, QStringLiteral("widgetBacking"));
    presentation.whiteTint = json::requiredDouble(o, QStringLiteral("whiteTint"));
    return presentation;
}

} // namespace pierlane
