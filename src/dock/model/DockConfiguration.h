#pragma once

// The complete description of one dock: its widgets, geometry, look, app
// layout and pinned applications. A plain value; normalize() brings it into
// its allowed ranges whenever it is loaded, saved, selected or applied.

#include "dock/model/DockGlassSettings.h"
#include "dock/model/PlatformApps.h"
#include "dock/model/WidgetKind.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace pierlane {

enum class DockMaterial { mooryGlass, desktopGlass, glass, frosted, solid };
enum class DockAppearance { system, light, dark };
enum class DockIconStyle { native, monochrome };
enum class DockAppLayout { widgets, apps };

QString rawValue(DockMaterial value);
QString rawValue(DockAppearance value);
QString rawValue(DockIconStyle value);
QString rawValue(DockAppLayout value);
template <> std::optional<DockMaterial> fromRawValue<DockMaterial>(const QString& raw);
template <> std::optional<DockAppearance> fromRawValue<DockAppearance>(const QString& raw);
template <> std::optional<DockIconStyle> fromRawValue<DockIconStyle>(const QString& raw);
template <> std::optional<DockAppLayout> fromRawValue<DockAppLayout>(const QString& raw);
template <> const std::vector<DockMaterial>& allCases<DockMaterial>();
template <> const std::vector<DockAppearance>& allCases<DockAppearance>();
template <> const std::vector<DockIconStyle>& allCases<DockIconStyle>();
template <> const std::vector<DockAppLayout>& allCases<DockAppLayout>();

// One widget of a dock.
struct DockWidget {
    QUuid id;
    WidgetKind kind = WidgetKind::clock;
    double width = 0;
    bool compact = false;
    double heightFraction = 1.0;
    std::optional<QUuid> photoAssetID;
    std::optional<QString> photoName;
    std::optional<QByteArray> folderBookmark;
    std::optional<QString> folderName;
    std::optional<bool> preserveWidth; // absent counts as false

    // A new widget of the kind: fresh id, the kind's default width, full height.
    static DockWidget create(WidgetKind kind);

    QJsonObject toJson() const;
    static DockWidget fromJson(const QJsonValue& value); // throws JsonDecodeError

    friend bool operator==(const DockWidget&, const DockWidget&) = default;
};

// One pinned application: `path` is the path of its desktop entry.
struct AppShortcut {
    QUuid id;
    QString path;

    static AppShortcut create(const QString& path); // fresh id

    QJsonObject toJson() const;
    static AppShortcut fromJson(const QJsonValue& value); // throws JsonDecodeError

    friend bool operator==(const AppShortcut&, const AppShortcut&) = default;
};

struct DockConfiguration {
    QList<DockWidget> widgets;
    double height = 64;
    double spacing = 4;
    double padding = 6;
    double radius = 22;
    double opacity = 1.0;
    DockMaterial material = DockMaterial::mooryGlass;
    std::optional<DockGlassSettings> glassSettings;
    DockAppearance appearance = DockAppearance::dark;
    DockIconStyle iconStyle = DockIconStyle::native;
    bool segmented = true;
    bool autoWidth = true;
    double widthLimit = 1100;
    double iconSize = 34;
    std::optional<DockAppLayout> appLayout;  // absent counts as widgets
    std::optional<int> pinnedAppLimit;       // read through maximumPinnedApps()
    std::optional<int> runningAppLimit;
    std::optional<bool> showRecentApps;      // absent counts as true
    std::optional<bool> mirrorNativeDock;    // absent counts as false
    QList<AppShortcut> shortcuts = defaultShortcuts();

    // The default pinned applications, each with a fresh id: the file
    // manager, the web browser, the text editor and the terminal, in that
    // order. A role with no installed application is left out, so no default
    // pin is a dead end, and an application serving two roles is pinned
    // once. Without answers from the desktop, the GNOME desktop's entries.
    static QList<AppShortcut> defaultShortcuts(const PlatformApps& apps = PlatformApps());

    // Presets, built anew on each call (fresh widget and shortcut ids).
    static DockConfiguration standard();
    static DockConfiguration immersive();
    static DockConfiguration compact();

    // Brings every field into its range, drops the retired widget kinds,
    // keeps at most 24 widgets and makes widget ids unique. Never fails.
    void normalize();

    // Derived values; each holds its own clamps, so they are in range even
    // for a configuration that was never normalised.
    int maximumPinnedApps() const;
    double railIconSize() const;
    double fittedRailIconSize(double availableWidth, int appCount) const;
    double appSlotWidth() const;
    DockGlassSettings glass() const;

    // Writes every field unchanged; optional fields only when set.
    QJsonObject toJson() const;
    // Strict: a missing required key, a wrong JSON type or an unknown enum
    // string throws JsonDecodeError. Values are taken unchanged.
    static DockConfiguration fromJson(const QJsonValue& value);
    // fromJson without the exception: nothing when the value does not decode.
    static std::optional<DockConfiguration> decode(const QJsonValue& value);

    friend bool operator==(const DockConfiguration&, const DockConfiguration&) = default;
};

} // namespace pierlane
