/*
 * Notch settings live here as members and are mirrored in the user defaults. The constructor reads
 * the stored values once, replacing or filtering what does not fit; after that, a setter ignores
 * an equal value and otherwise changes the member, emits its signal and writes the store, in that
 * order. setSide(), setWidget() and resetDimensions() go through those setters and so share their
 * signals and saving. Without a UserDefaults object everything works in memory and nothing is
 * saved. The screen choice rests on id(), which derives a repeatable number from a display's name.
 */
#include "dock/model/NotchPreferences.h"

#include "platform/UserDefaults.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace pierlane {

// ---- Action items and sides ----

namespace {

// rawValue() indexes this table by enum value, so a row's position must equal its item's value.
// The names are also the keys of the stored side overrides.
constexpr std::array<std::pair<NotchActionItem, const char*>, 3> notchActionItemNames{{
    {NotchActionItem::focus, "focus"},
    {NotchActionItem::recording, "recording"},
    {NotchActionItem::files, "files"},
}};

// Indexed by enum value like the table above. These names are the values of the stored overrides,
// capital letter included.
constexpr std::array<std::pair<NotchActionSide, const char*>, 2> notchActionSideNames{{
    {NotchActionSide::left, "Left"},
    {NotchActionSide::right, "Right"},
}};

// Scans for an exact, case-sensitive match, so "left" is not a side while "Left" is.
template <typename E, size_t N>
std::optional<E> notchEnumFromRaw(const std::array<std::pair<E, const char*>, N>& names, const QString& raw)
{
    for (const auto& [value, name] : names) {
        if (raw == QLatin1String(name))
            return value;
    }
    return std::nullopt;
}

template <typename E, size_t N> std::vector<E> notchEnumCases(const std::array<std::pair<E, const char*>, N>& names)
{
    std::vector<E> result;
    for (const auto& row : names)
        result.push_back(row.first);
    return result;
}

// A number loaded from the store: the fallback when missing or not finite,
// else clamped to the range.
double loadedNotchNumber(const UserDefaults& defaults, const QString& key, double fallback, double lower, double upper)
{
    const std::optional<double> stored = defaults.doubleValue(key);
    // std::clamp would return NaN unchanged, so finiteness is tested before the range.
    if (!stored || !std::isfinite(*stored))
        return fallback;
    return std::clamp(*stored, lower, upper);
}

// The stored side overrides: a dictionary whose values are all strings, as
// a map or as the text of a JSON object; anything else gives none.
QMap<QString, QString> loadedNotchActionSides(const QVariant& stored)
{
    // The result is all or nothing: a single value that is not a string discards the entries
    // already collected as well.
    QMap<QString, QString> result;
    if (stored.metaType() == QMetaType::fromType<QVariantMap>()
        || stored.metaType() == QMetaType::fromType<QVariantHash>()) {
        const QVariantMap map = stored.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (it.value().typeId() != QMetaType::QString)
                return {};
            result.insert(it.key(), it.value().toString());
        }
        return result;
    }
    if (stored.typeId() != QMetaType::QString && stored.typeId() != QMetaType::QByteArray)
        return {};
    // Text that is not valid JSON gives a null document, which is not an object, so it ends in the
    // same empty result as a JSON array.
    const QJsonDocument document = QJsonDocument::fromJson(stored.toString().toUtf8());
    if (!document.isObject())
        return {};
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            return {};
        result.insert(it.key(), it.value().toString());
    }
    return result;
}

} // namespace

QString rawValue(NotchActionItem item)
{
    return QString::fromLatin1(notchActionItemNames[static_cast<size_t>(item)].second);
}

template <> std::optional<NotchActionItem> fromRawValue<NotchActionItem>(const QString& raw)
{
    return notchEnumFromRaw(notchActionItemNames, raw);
}

template <> const std::vector<NotchActionItem>& allCases<NotchActionItem>()
{
    static const std::vector<NotchActionItem> cases = notchEnumCases(notchActionItemNames);
    return cases;
}

QString rawValue(NotchActionSide side)
{
    return QString::fromLatin1(notchActionSideNames[static_cast<size_t>(side)].second);
}

template <> std::optional<NotchActionSide> fromRawValue<NotchActionSide>(const QString& raw)
{
    return notchEnumFromRaw(notchActionSideNames, raw);
}

template <> const std::vector<NotchActionSide>& allCases<NotchActionSide>()
{
    static const std::vector<NotchActionSide> cases = notchEnumCases(notchActionSideNames);
    return cases;
}

// ---- Preferences ----

NotchPreferences::NotchPreferences(UserDefaults* defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_widgets(defaultWidgets())
{
    // Without a store the members keep their initial values, with the widgets from
    // defaultWidgets().
    if (!m_defaults)
        return;
    const UserDefaults& store = *m_defaults;
    m_enabled = store.boolValue(enabledKey).value_or(false);
    m_pinned = store.boolValue(pinnedKey).value_or(false);
    // The clamp is done in 64 bits before narrowing: -1 becomes 0, and 4294967296 becomes
    // 4294967295 where a bare cast would wrap to 0.
    if (const std::optional<qint64> display = store.integerValue(displayKey))
        m_displayID = quint32(std::clamp<qint64>(*display, 0, std::numeric_limits<quint32>::max()));
    // The fallbacks, 1.0 for the speed and 0 for both adjustments, are the values
    // resetDimensions() restores, so the two places must change together.
    m_animationSpeed = loadedNotchNumber(store, animationSpeedKey, 1.0, minimumAnimationSpeed, maximumAnimationSpeed);
    m_widthAdjustment = loadedNotchNumber(store, widthAdjustmentKey, 0, minimumWidthAdjustment, maximumWidthAdjustment);
    m_heightAdjustment =
        loadedNotchNumber(store, heightAdjustmentKey, 0, minimumHeightAdjustment, maximumHeightAdjustment);
    m_fileDropEnabled = store.boolValue(fileDropEnabledKey).value_or(true);
    m_showsActionItems = store.boolValue(actionItemsKey).value_or(true);
    m_audioFeedbackEnabled = store.boolValue(audioFeedbackKey).value_or(true);
    m_hidesNavigation = store.boolValue(hidesNavigationKey).value_or(false);
    // Titles that name no activity are skipped. A list that is present replaces the default
    // widgets even if nothing in it survives, so a user who removed every tab does not get them
    // back.
    if (const std::optional<QStringList> titles = store.stringListValue(widgetsKey)) {
        QList<NotchActivity> widgets;
        for (const QString& title : *titles) {
            if (const std::optional<NotchActivity> activity = fromRawValue<NotchActivity>(title))
                widgets.append(*activity);
        }
        m_widgets = normalizedWidgets(widgets);
    }
    if (const std::optional<QString> title = store.stringValue(homeActivityKey)) {
        const std::optional<NotchActivity> activity = fromRawValue<NotchActivity>(*title);
        const std::vector<NotchActivity> available = availableNotchActivities();
        // The title must name a tab that is offered; "Wendo" parses but is not available, so the
        // initial home activity stays. Home itself is accepted here, though normalizedWidgets()
        // removes it from the widget list.
        if (activity && std::find(available.begin(), available.end(), *activity) != available.end())
            m_homeActivity = *activity;
    }
    // Names of items and sides are not checked while loading; side() judges a value when it is
    // asked for.
    m_actionSides = loadedNotchActionSides(store.value(actionSidesKey));
}

void NotchPreferences::store(const QString& key, const QVariant& value)
{
    if (m_defaults)
        m_defaults->setValue(key, value);
}

void NotchPreferences::save(double value, const QString& key, double lower, double upper)
{
    // A value that is not finite cannot be clamped usefully and is stored as 0;
    // loadedNotchNumber() applies the range when it is read back.
    if (!std::isfinite(value))
        store(key, 0);
    else
        store(key, std::clamp(value, lower, upper));
}

// The member changes before the signal, so a slot that calls the getter sees the new value. The
// store is written last, so a slot that reads the store still finds the old one. The setters below
// follow the same order.
void NotchPreferences::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    emit enabledChanged(enabled);
    store(enabledKey, enabled);
}

void NotchPreferences::setPinned(bool pinned)
{
    if (pinned == m_pinned)
        return;
    m_pinned = pinned;
    emit pinnedChanged(pinned);
    store(pinnedKey, pinned);
}

void NotchPreferences::setDisplayID(quint32 displayID)
{
    if (displayID == m_displayID)
        return;
    m_displayID = displayID;
    emit displayIDChanged(displayID);
    // Widened to qint64 so the whole quint32 range fits, matching the integerValue() read in the
    // constructor.
    store(displayKey, qint64(displayID));
}

// The member and the signal carry the speed as given; only the saved value is held to the range,
// by save(). The width and height setters work the same way.
void NotchPreferences::setAnimationSpeed(double speed)
{
    if (speed == m_animationSpeed)
        return;
    m_animationSpeed = speed;
    emit animationSpeedChanged(speed);
    save(speed, animationSpeedKey, minimumAnimationSpeed, maximumAnimationSpeed);
}

void NotchPreferences::setWidthAdjustment(double adjustment)
{
    if (adjustment == m_widthAdjustment)
        return;
    m_widthAdjustment = adjustment;
    emit widthAdjustmentChanged(adjustment);
    save(adjustment, widthAdjustmentKey, minimumWidthAdjustment, maximumWidthAdjustment);
}

void NotchPreferences::setHeightAdjustment(double adjustment)
{
    if (adjustment == m_heightAdjustment)
        return;
    m_heightAdjustment = adjustment;
    emit heightAdjustmentChanged(adjustment);
    save(adjustment, heightAdjustmentKey, minimumHeightAdjustment, maximumHeightAdjustment);
}

void NotchPreferences::setFileDropEnabled(bool enabled)
{
    if (enabled == m_fileDropEnabled)
        return;
    m_fileDropEnabled = enabled;
    emit fileDropEnabledChanged(enabled);
    store(fileDropEnabledKey, enabled);
}

void NotchPreferences::setShowsActionItems(bool shows)
{
    if (shows == m_showsActionItems)
        return;
    m_showsActionItems = shows;
    emit showsActionItemsChanged(shows);
    store(actionItemsKey, shows);
}

void NotchPreferences::setAudioFeedbackEnabled(bool enabled)
{
    if (enabled == m_audioFeedbackEnabled)
        return;
    m_audioFeedbackEnabled = enabled;
    emit audioFeedbackEnabledChanged(enabled);
    store(audioFeedbackKey, enabled);
}

void NotchPreferences::setHidesNavigation(bool hides)
{
    if (hides == m_hidesNavigation)
        return;
    m_hidesNavigation = hides;
    emit hidesNavigationChanged(hides);
    store(hidesNavigationKey, hides);
}

// The list is taken as given, since setWidget() and the constructor normalize before it gets here.
// The comparison includes order, so moving a tab counts as a change.
void NotchPreferences::setWidgets(const QList<NotchActivity>& widgets)
{
    if (widgets == m_widgets)
        return;
    m_widgets = widgets;
    emit widgetsChanged();
    if (m_defaults) {
        QStringList titles;
        for (NotchActivity activity : widgets)
            titles.append(rawValue(activity));
        // Stored as a list of titles, the form the constructor reads with stringListValue().
        m_defaults->setStringList(widgetsKey, titles);
    }
}

void NotchPreferences::setHomeActivity(NotchActivity activity)
{
    if (activity == m_homeActivity)
        return;
    m_homeActivity = activity;
    emit homeActivityChanged(activity);
    store(homeActivityKey, rawValue(activity));
}

void NotchPreferences::setActionSides(const QMap<QString, QString>& sides)
{
    if (sides == m_actionSides)
        return;
    m_actionSides = sides;
    emit actionSidesChanged();
    // Saved as compact JSON text such as {"focus":"Left"}, which loadedNotchActionSides() parses
    // in its text branch.
    QJsonObject object;
    for (auto it = sides.begin(); it != sides.end(); ++it)
        object.insert(it.key(), it.value());
    store(actionSidesKey, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

// An override counts only if its text names a side. With none, or an unknown one, focus goes right
// and the other items left.
NotchActionSide NotchPreferences::side(NotchActionItem item) const
{
    const auto stored = m_actionSides.constFind(rawValue(item));
    if (stored != m_actionSides.constEnd()) {
        if (const std::optional<NotchActionSide> side = fromRawValue<NotchActionSide>(stored.value()))
            return *side;
    }
    return item == NotchActionItem::focus ? NotchActionSide::right : NotchActionSide::left;
}

void NotchPreferences::setSide(NotchActionSide side, NotchActionItem item)
{
    // Working on a copy keeps the other items' overrides and lets setActionSides() compare old
    // with new, so choosing the stored side again neither signals nor saves.
    QMap<QString, QString> sides = m_actionSides;
    sides.insert(rawValue(item), rawValue(side));
    setActionSides(sides);
}

// Enabling appends and then normalizes, so a tab already listed keeps its earlier place, and home
// or a tab that is not offered is dropped again.
void NotchPreferences::setWidget(NotchActivity activity, bool enabled)
{
    QList<NotchActivity> widgets = m_widgets;
    if (enabled)
        widgets.append(activity);
    else
        widgets.removeAll(activity);
    setWidgets(normalizedWidgets(widgets));
    // A removed tab cannot stay the home activity. If files was home and is switched off, home
    // takes over; this comes after the list change, so widgetsChanged is emitted first.
    if (!enabled && m_homeActivity == activity)
        setHomeActivity(NotchActivity::home);
}

// Each call signals and saves only if its value differs, so a reset of untouched dimensions does
// nothing.
void NotchPreferences::resetDimensions()
{
    setWidthAdjustment(0);
    setHeightAdjustment(0);
    setAnimationSpeed(1.0);
}

// Tries the exact id, then the first screen with a top inset, then the first screen. For ids 5 and
// 9 without insets, displayID 9 gives index 1 and displayID 7 gives 0. An empty list gives
// nullopt.
std::optional<qsizetype> NotchPreferences::chosenScreenIndex(const QList<NotchScreenFacts>& screens, quint32 displayID)
{
    for (qsizetype i = 0; i < screens.size(); ++i) {
        if (screens[i].id == displayID)
            return i;
    }
    for (qsizetype i = 0; i < screens.size(); ++i) {
        if (screens[i].safeAreaTopInset > 0)
            return i;
    }
    if (screens.isEmpty())
        return std::nullopt;
    return 0;
}

QScreen* NotchPreferences::screen() const
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    QList<NotchScreenFacts> facts;
    for (const QScreen* screen : screens)
        facts.append({id(screen), 0}); // no display here has a camera housing
    // The facts were appended in the order of the screens, so the index fits both lists. With
    // every inset 0 the middle step never matches, and an unknown id leads to the first screen.
    const std::optional<qsizetype> index = chosenScreenIndex(facts, m_displayID);
    return index ? screens[*index] : nullptr;
}

// Returns 0 for a null or nameless screen and a nonzero number for one with a name.
quint32 NotchPreferences::id(const QScreen* screen)
{
    if (!screen || screen->name().isEmpty())
        return 0;
    // FNV-1a over the connector name: the same display keeps its number
    // from one run to the next, which a stored choice needs.
    quint32 hash = 2166136261u;
    for (const char byte : screen->name().toUtf8()) {
        // The cast drops the sign: where char is signed, a non-ASCII byte would otherwise set the
        // upper bits too and change the number. Unsigned multiplication wraps, as the hash
        // expects, and any change to these steps would orphan stored display choices.
        hash ^= quint8(byte);
        hash *= 16777619u;
    }
    // A hash that happens to be 0 becomes 1, because 0 already stands for no usable screen.
    return hash == 0 ? 1 : hash;
}

// Keeps the first occurrence of each offered tab, in order, and leaves home out: home, music,
// buddy, music, files becomes music, files. Running it on its own result changes nothing.
QList<NotchActivity> NotchPreferences::normalizedWidgets(const QList<NotchActivity>& widgets)
{
    const std::vector<NotchActivity> available = availableNotchActivities();
    QList<NotchActivity> result;
    for (NotchActivity activity : widgets) {
        if (activity == NotchActivity::home || result.contains(activity)
            || std::find(available.begin(), available.end(), activity) == available.end())
            continue;
        result.append(activity);
    }
    return result;
}

QList<NotchActivity> NotchPreferences::defaultWidgets()
{
    // The list must itself meet the rules of normalizedWidgets(), since the constructor uses it
    // without filtering. Script and clipboard are offered but start switched off.
    return {NotchActivity::music, NotchActivity::usage, NotchActivity::focus, NotchActivity::files,
            NotchActivity::agenda, NotchActivity::camera, NotchActivity::recording};
}

} // namespace pierlane
