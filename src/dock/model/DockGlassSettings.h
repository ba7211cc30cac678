#pragma once

// The parameters of the dock's glass look. A configuration carries them
// optionally; DockConfiguration::glass() supplies this record's defaults
// when it has none.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <vector>

namespace pierlane {

template <typename E> std::optional<E> fromRawValue(const QString& raw);
template <typename E> const std::vector<E>& allCases();

enum class GlassClarity { clear, soft };

QString rawValue(GlassClarity clarity);
template <> std::optional<GlassClarity> fromRawValue<GlassClarity>(const QString& raw);
template <> const std::vector<GlassClarity>& allCases<GlassClarity>();

struct DockGlassSettings {
    GlassClarity clarity = GlassClarity::clear;
    double tint = 0;
    double edge = 0;
    double widgetBacking = 0.15; // opacity of the white layer behind each widget
    std::optional<bool> widgetBackingCustomized;
    bool shadow = true;
    std::optional<double> blurRadius;
    std::optional<bool> removeSystemWash;
    std::optional<double> whiteTint; // read through lightTint()
    std::optional<double> lensIntensity;

    // Clamps every numeric field into its range; absent fields stay absent.
    void normalize();
    // The effective white tint: whiteTint or 0, clamped to 0...0.08.
    double lightTint() const;
    // Stores the same clamp of `tint` (not a number: 0) in whiteTint.
    void setLightTint(double tint);

    // Writes the five plain fields always and the optional ones when set.
    QJsonObject toJson() const;
    // Every key is optional (null counts as missing); a wrong type or an
    // unknown clarity throws JsonDecodeError. Nothing is clamped here.
    static DockGlassSettings fromJson(const QJsonValue& value);

    friend bool operator==(const DockGlassSettings&, const DockGlassSettings&) = default;
};

} // namespace pierlane
