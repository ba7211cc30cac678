/*
 * Turns the glass look into JSON and back, and holds its numbers within their ranges. Decoding
 * takes stored numbers as they come, so a record from fromJson() needs normalize() before its
 * plain fields can be relied on to be in range; lightTint() is the exception, since it clamps
 * again at each read. The names of the clarity cases come from rawValue() in both directions, so
 * writing and reading cannot disagree about them.
 */
#include "dock/model/DockGlassSettings.h"

#include "foundation/GlassBacking.h"
#include "foundation/Json.h"

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

// An absent value stays absent instead of becoming 0: toJson() writes a key for whatever is set,
// and equality tells unset from 0.
void clampOptional(std::optional<double>& value, double upper)
{
    if (value)
        *value = clampedOrZero(*value, 0.0, upper);
}

// The backing value that older versions stored by default; it reads as
// today's default unless the user chose it.
constexpr double retiredDefaultBacking = 0.015;

} // namespace

QString rawValue(GlassClarity clarity)
{
    switch (clarity) {
    case GlassClarity::clear:
        return QStringLiteral("clear");
    case GlassClarity::soft:
        return QStringLiteral("soft");
    }
    return {};
}

// Compares against the names rawValue() gives, case-sensitively. A new case therefore has to be
// added both there and in allCases(); one left out of the list would be written but not recognised
// when read.
template <> std::optional<GlassClarity> fromRawValue<GlassClarity>(const QString& raw)
{
    for (GlassClarity clarity : allCases<GlassClarity>()) {
        if (rawValue(clarity) == raw)
            return clarity;
    }
    return std::nullopt;
}

template <> const std::vector<GlassClarity>& allCases<GlassClarity>()
{
    static const std::vector<GlassClarity> all{GlassClarity::clear, GlassClarity::soft};
    return all;
}

void DockGlassSettings::normalize()
{
    tint = clampedOrZero(tint, 0.0, 0.35);
    edge = clampedOrZero(edge, 0.0, 0.18);
    widgetBacking = GlassBacking::clamped(widgetBacking);
    clampOptional(blurRadius, 48.0);
    clampOptional(whiteTint, 0.08);
    clampOptional(lensIntensity, 1.0);
}

double DockGlassSettings::lightTint() const
{
    return clampedOrZero(whiteTint.value_or(0.0), 0.0, 0.08);
}

void DockGlassSettings::setLightTint(double tint)
{
    whiteTint = clampedOrZero(tint, 0.0, 0.08);
}

QJsonObject DockGlassSettings::toJson() const
{
    QJsonObject object{
        {QStringLiteral("clarity"), rawValue(clarity)},
        {QStringLiteral("tint"), tint},
        {QStringLiteral("edge"), edge},
        {QStringLiteral("widgetBacking"), widgetBacking},
        {QStringLiteral("shadow"), shadow},
    };
    // An unset optional gets no key at all, so fromJson() reads it back as unset rather than as
    // false or 0.
    if (widgetBackingCustomized)
        object.insert(QStringLiteral("widgetBackingCustomized"), *widgetBackingCustomized);
    if (blurRadius)
        object.insert(QStringLiteral("blurRadius"), *blurRadius);
    if (removeSystemWash)
        object.insert(QStringLiteral("removeSystemWash"), *removeSystemWash);
    if (whiteTint)
        object.insert(QStringLiteral("whiteTint"), *whiteTint);
    if (lensIntensity)
        object.insert(QStringLiteral("lensIntensity"), *lensIntensity);
    return object;
}

DockGlassSettings DockGlassSettings::fromJson(const QJsonValue& value)
{
    const QJsonObject o = json::toObject(value, QStringLiteral("glassSettings"));
    DockGlassSettings settings;
    if (auto v = json::optionalValue(o, QStringLiteral("clarity")))
        settings.clarity = json::toEnum<GlassClarity>(*v, QStringLiteral("clarity"), fromRawValue<GlassClarity>);
    settings.tint = json::optionalDouble(o, QStringLiteral("tint")).value_or(0.0);
    settings.edge = json::optionalDouble(o, QStringLiteral("edge")).value_or(0.0);
    settings.widgetBacking = json::optionalDouble(o, QStringLiteral("widgetBacking")).value_or(0.15);
    settings.widgetBackingCustomized = json::optionalBool(o, QStringLiteral("widgetBackingCustomized"));
    // Comparing the optional with true makes an absent flag count like false. A stored 0.015 with
    // no flag or with false reads as 0.15, 0.015 with true stays 0.015, and 0.02 is kept whatever
    // the flag says.
    if (settings.widgetBacking == retiredDefaultBacking && settings.widgetBackingCustomized != true)
        settings.widgetBacking = 0.15;
    settings.shadow = json::optionalBool(o, QStringLiteral("shadow")).value_or(true);
    settings.blurRadius = json::optionalDouble(o, QStringLiteral("blurRadius"));
    settings.removeSystemWash = json::optionalBool(o, QStringLiteral("removeSystemWash"));
    settings.whiteTint = json::optionalDouble(o, QStringLiteral("whiteTint"));
    settings.lensIntensity = json::optionalDouble(o, QStringLiteral("lensIntensity"));
    return settings;
}

} // namespace pierlane
