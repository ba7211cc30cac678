/*
 * Turns dock configurations into JSON and back, builds the presets and clamps values into their
 * ranges. Decoding is strict about keys and types but takes numbers as stored, so a decoded
 * configuration can be out of range until normalize() runs. The derived sizes repeat their own
 * clamps and hold either way. Each enumeration has one table of names, which writing reads
 * directly and reading searches through allCases(), so both directions share a spelling.
 */
#include "dock/model/DockConfiguration.h"

#include "foundation/Json.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pierlane {

namespace {

constexpr int maximumWidgets = 24;
constexpr int maximumPinnedLimit = 32;

// Not finite gives `fallback`; otherwise the value clamped into lower...upper.
double clampFinite(double value, double lower, double upper, double fallback)
{
    // The finite test comes first because std::clamp hands NaN back unchanged. Infinity takes the
    // fallback too, not the nearer bound: an infinite height becomes 44, not 128.
    return std::isfinite(value) ? std::clamp(value, lower, upper) : fallback;
}

// Kinds that normalize() removes. The immersive() and compact() presets still list an apps widget,
// so normalising takes them from eight widgets to seven and from four to three.
bool isRetired(WidgetKind kind)
{
    return kind == WidgetKind::revenue || kind == WidgetKind::visitors || kind == WidgetKind::apps;
}

// A value missing from `names` gives a null string, so a new enumerator needs an entry in its
// rawValue() table as well as in allCases().
template <typename E>
QString rawOf(E value, std::initializer_list<std::pair<E, const char*>> names)
{
    for (const auto& [e, name] : names) {
        if (e == value)
            return QLatin1StringView(name);
    }
    return {};
}

// Finds a case by writing each one out and comparing, so the match is exact and case-sensitive:
// "Glass" does not find "glass". A case left out of allCases() can be written but never read back.
template <typename E>
std::optional<E> fromRawIn(const QString& raw)
{
    for (E e : allCases<E>()) {
        if (rawValue(e) == raw)
            return e;
    }
    return std::nullopt;
}

template <typename E>
E requiredEnum(const QJsonObject& o, const QString& key)
{
    return json::toEnum<E>(json::requiredValue(o, key), key, fromRawValue<E>);
}

// Gives nothing only when optionalValue finds no value. A value that is there goes through the
// same conversion as a required one, so an unknown name fails the decode instead of counting as
// absent.
template <typename E>
std::optional<E> optionalEnum(const QJsonObject& o, const QString& key)
{
    if (auto v = json::optionalValue(o, key))
        return json::toEnum<E>(*v, key, fromRawValue<E>);
    return std::nullopt;
}

// Limits are only ever compared against 0...32, so an integer beyond the
// range of int reads as the nearest one that fits.
std::optional<int> optionalLimit(const QJsonObject& o, const QString& key)
{
    // The clamp has to come before the cast, which alone would wrap: 4294967295 would turn into
    // -1, and maximumPinnedApps() would read that as 0 instead of 32.
    if (auto v = json::optionalInteger(o, key))
        return static_cast<int>(std::clamp<qint64>(*v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    return std::nullopt;
}

// Decodes each element with `decodeOne`, naming the failing element.
template <typename T, typename Decode>
QList<T> decodeArray(const QJsonObject& o, const QString& key, Decode decodeOne)
{
    const QJsonArray array = json::requiredArray(o, key);
    QList<T> result;
    result.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        try {
            result.append(decodeOne(array.at(i)));
        } catch (const JsonDecodeError& error) {
            // Prefixes the element's position, so an error in the third widget starts with
            // "widgets[2].". Throwing again gives up the whole array; no partial list is returned.
            throw JsonDecodeError(QStringLiteral("%1[%2].%3").arg(key).arg(i).arg(error.message()));
        }
    }
    return result;
}

// The width is set after create() and is not checked against the kind's bounds; normalize() does
// that.
DockWidget presetWidget(WidgetKind kind, double width, bool compact = false)
{
    DockWidget widget = DockWidget::create(kind);
    widget.width = width;
    widget.compact = compact;
    return widget;
}

} // namespace

// MARK: enumerations

QString rawValue(DockMaterial value)
{
    // These names are the stored form. Changing one makes configurations saved under the old name
    // fail to decode.
    return rawOf(value, {{DockMaterial::mooryGlass, "mooryGlass"},
                         {DockMaterial::desktopGlass, "desktopGlass"},
                         {DockMaterial::glass, "glass"},
                         {DockMaterial::frosted, "frosted"},
                         {DockMaterial::solid, "solid"}});
}

QString rawValue(DockAppearance value)
{
    return rawOf(value, {{DockAppearance::system, "system"}, {DockAppearance::light, "light"}, {DockAppearance::dark, "dark"}});
}

QString rawValue(DockIconStyle value)
{
    return rawOf(value, {{DockIconStyle::native, "native"}, {DockIconStyle::monochrome, "monochrome"}});
}

QString rawValue(DockAppLayout value)
{
    return rawOf(value, {{DockAppLayout::widgets, "widgets"}, {DockAppLayout::apps, "apps"}});
}

template <> const std::vector<DockMaterial>& allCases<DockMaterial>()
{
    // Built on the first call and shared afterwards, so callers may keep the reference.
    static const std::vector<DockMaterial> all{DockMaterial::mooryGlass, DockMaterial::desktopGlass, DockMaterial::glass,
                                               DockMaterial::frosted, DockMaterial::solid};
    return all;
}

template <> const std::vector<DockAppearance>& allCases<DockAppearance>()
{
    static const std::vector<DockAppearance> all{DockAppearance::system, DockAppearance::light, DockAppearance::dark};
    return all;
}

template <> const std::vector<DockIconStyle>& allCases<DockIconStyle>()
{
    static const std::vector<DockIconStyle> all{DockIconStyle::native, DockIconStyle::monochrome};
    return all;
}

template <> const std::vector<DockAppLayout>& allCases<DockAppLayout>()
{
    static const std::vector<DockAppLayout> all{DockAppLayout::widgets, DockAppLayout::apps};
    return all;
}

template <> std::optional<DockMaterial> fromRawValue<DockMaterial>(const QString& raw) { return fromRawIn<DockMaterial>(raw); }
template <> std::optional<DockAppearance> fromRawValue<DockAppearance>(const QString& raw) { return fromRawIn<DockAppearance>(raw); }
template <> std::optional<DockIconStyle> fromRawValue<DockIconStyle>(const QString& raw) { return fromRawIn<DockIconStyle>(raw); }
template <> std::optional<DockAppLayout> fromRawValue<DockAppLayout>(const QString& raw) { return fromRawIn<DockAppLayout>(raw); }

// MARK: DockWidget

DockWidget DockWidget::create(WidgetKind kind)
{
    DockWidget widget;
    widget.id = QUuid::createUuid();
    widget.kind = kind;
    const WidthBounds range = bounds(kind);
    // Starts the widget inside the same bounds that normalize() applies later, so a default width
    // is not moved by it.
    widget.width = std::clamp(defaultWidth(kind), range.lower, range.upper);
    return widget;
}

QJsonObject DockWidget::toJson() const
{
    QJsonObject object{
        {QStringLiteral("id"), json::uuidText(id)},
        {QStringLiteral("kind"), rawValue(kind)},
        {QStringLiteral("width"), width},
        {QStringLiteral("compact"), compact},
        {QStringLiteral("heightFraction"), heightFraction},
    };
    // Optional fields are left out when unset, so that absent and false stay distinct: a
    // preserveWidth of false is written and reads back as false, and the two compare as different.
    if (photoAssetID)
        object.insert(QStringLiteral("photoAssetID"), json::uuidText(*photoAssetID));
    if (photoName)
        object.insert(QStringLiteral("photoName"), *photoName);
    // JSON has no binary type, so the bytes travel as Base64, which is plain ASCII and loses
    // nothing through Latin-1.
    if (folderBookmark)
        object.insert(QStringLiteral("folderBookmark"), QString::fromLatin1(folderBookmark->toBase64()));
    if (folderName)
        object.insert(QStringLiteral("folderName"), *folderName);
    if (preserveWidth)
        object.insert(QStringLiteral("preserveWidth"), *preserveWidth);
    return object;
}

DockWidget DockWidget::fromJson(const QJsonValue& value)
{
    const QJsonObject o = json::toObject(value, QStringLiteral("widget"));
    DockWidget widget;
    widget.id = json::requiredUuid(o, QStringLiteral("id"));
    widget.kind = widgetKindFromJson(json::requiredValue(o, QStringLiteral("kind")), QStringLiteral("kind"));
    widget.width = json::requiredDouble(o, QStringLiteral("width"));
    widget.compact = json::requiredBool(o, QStringLiteral("compact"));
    widget.heightFraction = json::requiredDouble(o, QStringLiteral("heightFraction"));
    widget.photoAssetID = json::optionalUuid(o, QStringLiteral("photoAssetID"));
    widget.photoName = json::optionalString(o, QStringLiteral("photoName"));
    widget.folderBookmark = json::optionalBase64Data(o, QStringLiteral("folderBookmark"));
    widget.folderName = json::optionalString(o, QStringLiteral("folderName"));
    widget.preserveWidth = json::optionalBool(o, QStringLiteral("preserveWidth"));
    return widget;
}

// MARK: AppShortcut

AppShortcut AppShortcut::create(const QString& path)
{
    return {QUuid::createUuid(), path};
}

QJsonObject AppShortcut::toJson() const
{
    return {{QStringLiteral("id"), json::uuidText(id)}, {QStringLiteral("path"), path}};
}

AppShortcut AppShortcut::fromJson(const QJsonValue& value)
{
    const QJsonObject o = json::toObject(value, QStringLiteral("shortcut"));
    return {json::requiredUuid(o, QStringLiteral("id")), json::requiredString(o, QStringLiteral("path"))};
}

// MARK: DockConfiguration

QList<AppShortcut> DockConfiguration::defaultShortcuts(const PlatformApps& apps)
{
    QList<AppShortcut> shortcuts;
    QStringList pinned;
    for (const QString& path : {apps.finder(), apps.safari(), apps.notes(), apps.terminal()}) {
        // One application serving two roles is pinned once.
        if (path.isEmpty() || pinned.contains(path))
            continue;
        pinned.append(path);
        shortcuts.append(AppShortcut::create(path));
    }
    return shortcuts;
}

DockConfiguration DockConfiguration::standard()
{
    // Default construction already runs defaultShortcuts(), so the presets carry pinned
    // applications without naming them.
    DockConfiguration configuration;
    configuration.widgets = {
        presetWidget(WidgetKind::clock, 90),
        presetWidget(WidgetKind::weather, 100),
        presetWidget(WidgetKind::activity, 60),
        presetWidget(WidgetKind::music, 200),
    };
    return configuration;
}

DockConfiguration DockConfiguration::immersive()
{
    DockConfiguration configuration;
    configuration.height = 72;
    configuration.spacing = 3;
    configuration.segmented = false;
    configuration.widthLimit = 1400;
    configuration.widgets = {
        presetWidget(WidgetKind::clock, 90, true),
        presetWidget(WidgetKind::weather, 100, true),
        presetWidget(WidgetKind::activity, 60, true),
        presetWidget(WidgetKind::music, 170),
        presetWidget(WidgetKind::focus, 124),
        presetWidget(WidgetKind::calendar, 180),
        presetWidget(WidgetKind::apps, 152),
        presetWidget(WidgetKind::files, 72, true),
    };
    return configuration;
}

DockConfiguration DockConfiguration::compact()
{
    DockConfiguration configuration;
    configuration.height = 50;
    configuration.spacing = 2;
    configuration.padding = 5;
    configuration.radius = 18;
    configuration.segmented = false;
    configuration.widgets = {
        presetWidget(WidgetKind::clock, 80, true),
        presetWidget(WidgetKind::focus, 96, true),
        presetWidget(WidgetKind::apps, 152),
        presetWidget(WidgetKind::music, 170, true),
    };
    return configuration;
}

void DockConfiguration::normalize()
{
    const bool mirroring = mirrorNativeDock.value_or(false);

    // The icon size is settled first because the height cap is derived from it, and the padding in
    // turn from the height. Reordering these steps would clamp against values not yet in range.
    iconSize = clampFinite(iconSize, 16, mirroring ? 256 : 128, 16);
    // A mirrored system Dock may carry large icons; the bar grows with them.
    const double heightCap = mirroring ? std::max(128.0, iconSize + 38) : 128.0;
    // With mirroring, an icon of 200 raises the cap to 238, and the largest icon, 256, raises it
    // to 294. Without mirroring the cap stays at 128.
    height = clampFinite(height, 44, heightCap, 44);
    spacing = clampFinite(spacing, 0, 20, 0);
    // Held back until the height limit below is applied: at a height of 50, a padding of 16 comes
    // down to (50 - 36) * 0.5 = 7.
    const double paddingCandidate = clampFinite(padding, 4, 16, 4);
    radius = clampFinite(radius, 8, 32, 8);
    // The padding never leaves less than 36 points of inner height.
    padding = std::min(paddingCandidate, std::max(4.0, (height - 36) * 0.5));
    opacity = clampFinite(opacity, 0, 1, 0);
    widthLimit = clampFinite(widthLimit, 280, 2400, 280);
    if (glassSettings)
        glassSettings->normalize();

    // Retired kinds go before the count is cut, so they take none of the 24 places: 26 widgets
    // with three retired keep all 23 others.
    widgets.removeIf([](const DockWidget& widget) { return isRetired(widget.kind); });
    if (widgets.size() > maximumWidgets)
        widgets.resize(maximumWidgets);

    // The first widget with an id keeps it and later duplicates get a new one, so references to
    // the id still find the first.
    QSet<QUuid> seen;
    seen.reserve(widgets.size());
    for (DockWidget& widget : widgets) {
        if (seen.contains(widget.id))
            widget.id = QUuid::createUuid();
        else
            seen.insert(widget.id);
        const WidthBounds range = bounds(widget.kind);
        // A width that is not finite becomes the narrowest the kind allows.
        widget.width = clampFinite(widget.width, range.lower, range.upper, range.lower);
        widget.heightFraction = clampFinite(widget.heightFraction, 0.65, 1, 0.65);
    }
}

int DockConfiguration::maximumPinnedApps() const
{
    // Mirroring comes before the stored limit and the cap of 32, so 40 shortcuts all count.
    if (mirrorNativeDock.value_or(false))
        return static_cast<int>(shortcuts.size());
    // An absent appLayout does not equal apps, so it takes the limit of 5.
    if (!pinnedAppLimit)
        return appLayout == DockAppLayout::apps ? maximumPinnedLimit : 5;
    // Limits are stored as given and clamped only here: -3 reads as 0 and 100 as 32. The result
    // can exceed the number of shortcuts, so callers take the smaller of the two.
    return std::clamp(*pinnedAppLimit, 0, maximumPinnedLimit);
}

double DockConfiguration::railIconSize() const
{
    const double icon = clampFinite(iconSize, 16, 256, 16);
    // The icon stays 10 points below the bar's height: a height of 50 allows at most 40. A height
    // that is not finite or is below 44 uses 34, the cap of a bar at the minimum height.
    const double cap = (!std::isfinite(height) || height < 44) ? 34.0 : std::min(height, 294.0) - 10;
    return std::min(icon, cap);
}

double DockConfiguration::fittedRailIconSize(double availableWidth, int appCount) const
{
    // Without a usable width or any applications there is nothing to fit. Returning here also
    // keeps the division below away from zero.
    if (!std::isfinite(availableWidth) || appCount <= 0)
        return railIconSize();
    // This inset follows the same rule as the one in DockComposition::resolve, which subtracts it
    // from the bar's width. Change both together, or the icons are fitted to a different room than
    // they are laid out in.
    const double p = (std::isfinite(padding) && padding >= 4) ? std::min(padding, 16.0) : 4.0;
    double q = (height - 36) * 0.5;
    if (std::isnan(q) || q < 4)
        q = 4;
    const double inset = std::min(p, q);
    // Each slot is its icon plus 10 points. With 600 points, an inset of 6 and 12 applications,
    // 588 / 12 - 10 gives 39.
    const double perApp = std::max(0.0, availableWidth - 2 * inset) / appCount - 10;
    // Fitting only ever shrinks the icon, and not below 16. With 30 applications in the same room
    // the share is 9.6, so 16 is used and the slots no longer all fit.
    return std::min(railIconSize(), std::max(perApp, 16.0));
}

double DockConfiguration::appSlotWidth() const
{
    // Icons of 24 points or less share the minimum slot of 34; the default icon of 34 gets 44.
    return std::max(34.0, railIconSize() + 10);
}

DockGlassSettings DockConfiguration::glass() const
{
    return glassSettings.value_or(DockGlassSettings{});
}

QJsonObject DockConfiguration::toJson() const
{
    QJsonArray widgetArray;
    for (const DockWidget& widget : widgets)
        widgetArray.append(widget.toJson());
    QJsonArray shortcutArray;
    for (const AppShortcut& shortcut : shortcuts)
        shortcutArray.append(shortcut.toJson());

    // Enumerations are stored by name, so reordering the enumerators does not change what saved
    // data means.
    QJsonObject object{
        {QStringLiteral("widgets"), widgetArray},
        {QStringLiteral("height"), height},
        {QStringLiteral("spacing"), spacing},
        {QStringLiteral("padding"), padding},
        {QStringLiteral("radius"), radius},
        {QStringLiteral("opacity"), opacity},
        {QStringLiteral("material"), rawValue(material)},
        {QStringLiteral("appearance"), rawValue(appearance)},
        {QStringLiteral("iconStyle"), rawValue(iconStyle)},
        {QStringLiteral("segmented"), segmented},
        {QStringLiteral("autoWidth"), autoWidth},
        {QStringLiteral("widthLimit"), widthLimit},
        {QStringLiteral("iconSize"), iconSize},
        {QStringLiteral("shortcuts"), shortcutArray},
    };
    if (glassSettings)
        object.insert(QStringLiteral("glassSettings"), glassSettings->toJson());
    if (appLayout)
        object.insert(QStringLiteral("appLayout"), rawValue(*appLayout));
    if (pinnedAppLimit)
        object.insert(QStringLiteral("pinnedAppLimit"), *pinnedAppLimit);
    if (runningAppLimit)
        object.insert(QStringLiteral("runningAppLimit"), *runningAppLimit);
    if (showRecentApps)
        object.insert(QStringLiteral("showRecentApps"), *showRecentApps);
    if (mirrorNativeDock)
        object.insert(QStringLiteral("mirrorNativeDock"), *mirrorNativeDock);
    return object;
}

DockConfiguration DockConfiguration::fromJson(const QJsonValue& value)
{
    const QJsonObject o = json::toObject(value, QStringLiteral("configuration"));
    // Starts with every default, including freshly built shortcuts. The required fields and both
    // lists are then overwritten, so no default pin survives a successful decode.
    DockConfiguration c;
    c.widgets = decodeArray<DockWidget>(o, QStringLiteral("widgets"), DockWidget::fromJson);
    c.height = json::requiredDouble(o, QStringLiteral("height"));
    c.spacing = json::requiredDouble(o, QStringLiteral("spacing"));
    c.padding = json::requiredDouble(o, QStringLiteral("padding"));
    c.radius = json::requiredDouble(o, QStringLiteral("radius"));
    c.opacity = json::requiredDouble(o, QStringLiteral("opacity"));
    c.material = requiredEnum<DockMaterial>(o, QStringLiteral("material"));
    // The glass settings may be absent, but if they are present and malformed the whole
    // configuration fails, with the error prefixed like those of array elements.
    if (auto glass = json::optionalValue(o, QStringLiteral("glassSettings"))) {
        try {
            c.glassSettings = DockGlassSettings::fromJson(*glass);
        } catch (const JsonDecodeError& error) {
            throw JsonDecodeError(QStringLiteral("glassSettings.%1").arg(error.message()));
        }
    }
    c.appearance = requiredEnum<DockAppearance>(o, QStringLiteral("appearance"));
    c.iconStyle = requiredEnum<DockIconStyle>(o, QStringLiteral("iconStyle"));
    c.segmented = json::requiredBool(o, QStringLiteral("segmented"));
    c.autoWidth = json::requiredBool(o, QStringLiteral("autoWidth"));
    c.widthLimit = json::requiredDouble(o, QStringLiteral("widthLimit"));
    c.iconSize = json::requiredDouble(o, QStringLiteral("iconSize"));
    c.appLayout = optionalEnum<DockAppLayout>(o, QStringLiteral("appLayout"));
    c.pinnedAppLimit = optionalLimit(o, QStringLiteral("pinnedAppLimit"));
    c.runningAppLimit = optionalLimit(o, QStringLiteral("runningAppLimit"));
    c.showRecentApps = json::optionalBool(o, QStringLiteral("showRecentApps"));
    c.mirrorNativeDock = json::optionalBool(o, QStringLiteral("mirrorNativeDock"));
    c.shortcuts = decodeArray<AppShortcut>(o, QStringLiteral("shortcuts"), AppShortcut::fromJson);
    return c;
}

std::optional<DockConfiguration> DockConfiguration::decode(const QJsonValue& value)
{
    try {
        // One bad field loses the whole configuration, since nothing partial is returned. Only
        // JsonDecodeError is turned into nothing; other exceptions pass through to the caller.
        return fromJson(value);
    } catch (const JsonDecodeError&) {
        return std::nullopt;
    }
}

} // namespace pierlane
