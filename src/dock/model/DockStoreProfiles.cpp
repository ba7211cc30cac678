// The profile side of the store: the saved profiles, the built-in Default,
// Home and Work profiles, mirroring the system dock into Default, the shared
// look's preparation, the switched-off smart order and the system dock preview.

#include "dock/model/DockStore.h"

#include "dock/model/PlatformApps.h"
#include "platform/SystemDock.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

constexpr qsizetype maximumNameLength = 60; // user-perceived characters
// Given to the Default profile made below as both its pinned and its running app limit.
constexpr int starterAppLimit = 32;

// The name rule of saving and renaming: trimmed of whitespace and newlines at
// both ends, then cut to its first 60 user-perceived characters. Nothing when
// only whitespace was given.
std::optional<QString> profileName(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // The finder starts at position 0 and each call moves to the end of the next user-perceived
    // character, so an emoji built from several code units counts once. At the 60th boundary,
    // position() is a code unit offset, which is what left() expects. A name of exactly 60
    // characters comes back whole, and one of 61 loses its last.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, trimmed);
    qsizetype count = 0;
    while (graphemes.toNextBoundary() != -1) {
        if (++count == maximumNameLength)
            return trimmed.left(graphemes.position());
    }
    return trimmed;
}

// Position of the first profile with this id, or -1. The position holds only until the list is
// next replaced, so callers look it up again after a setter that may have reordered or rewritten
// the profiles.
qsizetype indexOf(const QList<SavedPreset>& presets, const QUuid& id)
{
    for (qsizetype i = 0; i < presets.size(); ++i) {
        if (presets[i].id == id)
            return i;
    }
    return -1;
}

// A user profile has an empty starter mark, which equals no kind, so only marked profiles can
// match. The mark decides, not the name.
qsizetype indexOfStarter(const QList<SavedPreset>& presets, StarterProfile kind)
{
    for (qsizetype i = 0; i < presets.size(); ++i) {
        if (presets[i].starter == kind)
            return i;
    }
    return -1;
}

// The candidate applications of the Work profile, in order. Calendar and
// Reminders are both served by the calendar application here.
QStringList workCandidateApps(const PlatformApps& apps)
{
    return {apps.finder(), apps.calendar(), apps.notes(), apps.reminders(), apps.terminal()};
}

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. The order here is the order of the widgets in a newly made Work profile.
const std::vector<WidgetKind>& workWidgetKinds()
{
    static const std::vector<WidgetKind> kinds{WidgetKind::focus, WidgetKind::calendar, WidgetKind::quickNote,
                                               WidgetKind::github};
    return kinds;
}

} // namespace

// MARK: Profiles

QString DockStore::currentProfileName() const
{
    // An active id that no longer matches a profile is treated like no active profile, and both
    // give the unsaved name.
    if (m_activePresetID) {
        const qsizetype index = indexOf(m_presets, *m_activePresetID);
        if (index >= 0)
            return m_presets[index].name;
    }
    return unsavedProfileName;
}

// Edits to the dock change m_configuration only; this copies them into the active profile's entry.
// It has to run before m_activePresetID changes, or the edits would land in the wrong profile or
// be lost. When both sides are already equal the list is left alone and setPresets is not called.
void DockStore::stashActiveProfile()
{
    if (!m_activePresetID)
        return;
    const qsizetype index = indexOf(m_presets, *m_activePresetID);
    if (index < 0 || m_presets[index].configuration == m_configuration)
        return;
    QList<SavedPreset> presets = m_presets;
    presets[index].configuration = m_configuration;
    setPresets(presets);
}

std::optional<NativeDockSnapshot> DockStore::readNativeDock() const
{
    // The system dock's domain is the one the store was given: without one
    // there is no system dock to mirror.
    if (!m_environment.systemDock)
        return std::nullopt;
    const std::optional<QVariantMap> layout = m_environment.systemDock->readLayout();
    if (!layout)
        return std::nullopt;
    const NativeDockSnapshot read = NativeDockSnapshot::fromPreferences(*layout, m_platformApps.finder());
    // An app list or an icon size alone is enough to mirror. With neither, the result is the same
    // as having no system dock at all.
    if (!read.appPaths && !read.iconSize)
        return std::nullopt;
    return read;
}

void DockStore::prepareProfiles()
{
    // A preview store gets its built-in profiles without reading the system dock. Nothing is
    // written to disk from here; the profiles reach the document with the next save.
    prepareStarterProfiles(m_preview ? std::nullopt : readNativeDock());
}

void DockStore::selectProfile(const QUuid& id)
{
    if (indexOf(m_presets, id) < 0 || m_activePresetID == id)
        return;
    // Runs while the outgoing profile's id is still active, so its unsaved edits go back into its
    // own entry.
    stashActiveProfile();

    setMusicMode(false);
    setActivePresetID(id);
    // The position is looked up afresh because stashing may have replaced the list. The id was
    // checked on entry and stashing keeps every id, so the lookup still finds it.
    DockConfiguration incoming = m_presets[indexOf(m_presets, id)].configuration;
    incoming.normalize();
    // The incoming profile's own height, width and glass values must not
    // become the look shared by every profile.
    const bool remembered = m_preservingSharedPresentation;
    m_preservingSharedPresentation = true;
    setConfiguration(incoming);
    // The earlier value is put back rather than false, so a caller that had already set the flag
    // keeps its protection after this returns.
    m_preservingSharedPresentation = remembered;

    // The save stashes again, now under the new id, so whatever normalizing changed in the
    // incoming configuration is stored in that profile too.
    save();
}

void DockStore::savePreset(const QString& name)
{
    const std::optional<QString> shortened = profileName(name);
    if (!shortened)
        return;
    // The profile being left keeps the current edits as well; the new one starts as an equal copy
    // of the live configuration and becomes the active one. Names need not be unique, since
    // profiles are told apart by id.
    stashActiveProfile();
    const SavedPreset preset{QUuid::createUuid(), *shortened, m_configuration, std::nullopt};
    setPresets(m_presets + QList<SavedPreset>{preset});
    setActivePresetID(preset.id);
    save();
}

void DockStore::deletePreset(const QUuid& id)
{
    // An unknown id gives -1, passes the built-in check and removes nothing, but the document is
    // still saved.
    const qsizetype index = indexOf(m_presets, id);
    if (index >= 0 && m_presets[index].starter) {
        setMessage(builtInProfileMessage);
        return;
    }
    QList<SavedPreset> presets = m_presets;
    if (presets.removeIf([&id](const SavedPreset& preset) { return preset.id == id; }) > 0)
        setPresets(presets);
    // Must come before the save, which would otherwise write an active id that names no profile.
    if (m_activePresetID == id)
        setActivePresetID(std::nullopt); // the dock keeps showing what it shows, unsaved
    save();
}

QList<SavedPreset> DockStore::primaryProfiles() const
{
    QList<SavedPreset> result;
    // The order follows the enumeration, not the stored list, and a built-in profile that is
    // absent is skipped. User profiles are left out.
    for (StarterProfile kind : allCases<StarterProfile>()) {
        const qsizetype index = indexOfStarter(m_presets, kind);
        if (index >= 0)
            result.append(m_presets[index]);
    }
    return result;
}

void DockStore::duplicateProfile(const QUuid& id)
{
    // Stashing first lets a copy of the active profile include edits that exist only in the live
    // configuration.
    stashActiveProfile();
    const qsizetype index = indexOf(m_presets, id);
    if (index < 0)
        return;
    const SavedPreset& source = m_presets[index];
    // Built in full before setPresets replaces the list that source refers into. The copy carries
    // no starter mark, so a duplicate of a built-in profile can be deleted, and it does not become
    // active.
    const SavedPreset copy{QUuid::createUuid(), source.name + QStringLiteral(" copy"), source.configuration,
                           std::nullopt};
    setPresets(m_presets + QList<SavedPreset>{copy});
    save();
}

void DockStore::renameProfile(const QUuid& id, const QString& name)
{
    const std::optional<QString> shortened = profileName(name);
    if (!shortened)
        return;
    const qsizetype index = indexOf(m_presets, id);
    if (index < 0)
        return;
    // Only the name changes. A built-in profile keeps its starter mark, so it is still found by
    // kind under its new name.
    QList<SavedPreset> presets = m_presets;
    presets[index].name = *shortened;
    setPresets(presets);
    save();
}

// MARK: Starter profiles and the system dock

void DockStore::prepareStarterProfiles(const std::optional<NativeDockSnapshot>& nativeDock)
{
    // Home: the dock the user already had.
    if (indexOfStarter(m_presets, StarterProfile::home) < 0) {
        // An active user profile is turned into Home in place and keeps its id, so the active id
        // stays right. With no active profile, or with another built-in one active, a new Home is
        // made from the live configuration and activated, and the dock's contents stay as they
        // are.
        const qsizetype active = m_activePresetID ? indexOf(m_presets, *m_activePresetID) : -1;
        QList<SavedPreset> presets = m_presets;
        if (active >= 0 && !presets[active].starter) {
            SavedPreset& home = presets[active];
            home.configuration = m_configuration;
            home.starter = StarterProfile::home;
            // A profile still under the unsaved name takes Home's name; a name the user picked is
            // kept.
            if (home.name == unsavedProfileName || home.name == defaultName(StarterProfile::home))
                home.name = defaultName(StarterProfile::home);
            setPresets(presets);
        } else {
            const SavedPreset home{QUuid::createUuid(), defaultName(StarterProfile::home), m_configuration,
                                   StarterProfile::home};
            presets.prepend(home);
            setPresets(presets);
            setActivePresetID(home.id);
        }
    }

    // Default: follows the system dock.
    if (indexOfStarter(m_presets, StarterProfile::standard) < 0) {
        // Starts from the live configuration to inherit its look, then drops its widgets and
        // shortcuts. The file manager is pinned first so the list has an entry even when no system
        // dock was read.
        DockConfiguration configuration = m_configuration;
        configuration.widgets.clear();
        configuration.appLayout = DockAppLayout::apps;
        configuration.mirrorNativeDock = true;
        configuration.shortcuts.clear();
        if (const QString fileManager = m_platformApps.finder(); !fileManager.isEmpty())
            configuration.shortcuts.append(AppShortcut::create(fileManager));
        if (nativeDock)
            configuration = nativeDock->applying(configuration);
        // Set after the snapshot is applied, so these three values stand whatever the snapshot put
        // into the copy.
        configuration.pinnedAppLimit = starterAppLimit;
        configuration.runningAppLimit = starterAppLimit;
        configuration.autoWidth = true;
        setPresets(m_presets + QList<SavedPreset>{{QUuid::createUuid(), defaultName(StarterProfile::standard),
                                                   configuration, StarterProfile::standard}});
    }

    // Work: adopted from a user profile of that name, or made from work widgets.
    if (indexOfStarter(m_presets, StarterProfile::work) < 0) {
        // The first unmarked profile with the name, ignoring case, is adopted, and only its mark
        // changes. A profile that the Home step has just marked is passed over, so a new Work
        // profile is made in that case.
        qsizetype adopted = -1;
        for (qsizetype i = 0; i < m_presets.size() && adopted < 0; ++i) {
            if (!m_presets[i].starter
                && m_presets[i].name.compare(defaultName(StarterProfile::work), Qt::CaseInsensitive) == 0)
                adopted = i;
        }
        if (adopted >= 0) {
            QList<SavedPreset> presets = m_presets;
            presets[adopted].starter = StarterProfile::work;
            setPresets(presets);
        } else {
            DockConfiguration configuration = m_configuration;
            configuration.appLayout = DockAppLayout::widgets;
            configuration.widgets.clear();
            for (WidgetKind kind : workWidgetKinds())
                configuration.widgets.append(DockWidget::create(kind));
            configuration.shortcuts.clear();
            QStringList pinned;
            for (const QString& path : workCandidateApps(m_platformApps)) {
                // Two candidates served by one application are pinned once.
                if (path.isEmpty() || pinned.contains(path) || !fileExists(path))
                    continue;
                pinned.append(path);
                configuration.shortcuts.append(AppShortcut::create(path));
            }
            setPresets(m_presets + QList<SavedPreset>{{QUuid::createUuid(), defaultName(StarterProfile::work),
                                                       configuration, StarterProfile::work}});
        }
    }

    // Default mirrors unless the user switched mirroring off explicitly.
    const qsizetype count = m_presets.size();
    // The size is checked again on each pass because the setters called in the body may replace
    // the list.
    for (qsizetype i = 0; i < count && i < m_presets.size(); ++i) {
        if (m_presets[i].starter != StarterProfile::standard)
            continue;
        const bool isActive = m_activePresetID && indexOf(m_presets, *m_activePresetID) == i;
        QList<SavedPreset> presets = m_presets;
        if (isActive) {
            // The setting has three states: unset becomes true here, while an explicit false is
            // the user's choice and stays.
            if (!m_configuration.mirrorNativeDock) {
                DockConfiguration live = m_configuration;
                live.mirrorNativeDock = true;
                setConfiguration(live);
            }
            // For the active profile the live configuration is the current one, so the stored copy
            // is taken from it after the mirroring change.
            presets[i].configuration = m_configuration;
        } else if (!presets[i].configuration.mirrorNativeDock) {
            presets[i].configuration.mirrorNativeDock = true;
        }
        if (presets != m_presets)
            setPresets(presets);
    }

    // Brings an existing Default up to date too, without saving from here.
    if (nativeDock)
        syncNativeDock(*nativeDock, false);
}

// Applies the snapshot to Default and tells whether the live configuration or the stored copy
// changed. An unchanged system dock causes no setter call and no save, even with persist set.
bool DockStore::syncNativeDock(const NativeDockSnapshot& snapshot, bool persist)
{
    bool changed = false;
    const qsizetype count = m_presets.size();
    for (qsizetype i = 0; i < count && i < m_presets.size(); ++i) {
        if (m_presets[i].starter != StarterProfile::standard)
            continue;
        const bool isActive = m_activePresetID && indexOf(m_presets, *m_activePresetID) == i;
        const DockConfiguration& base = isActive ? m_configuration : m_presets[i].configuration;
        // True only for an explicit false; an unset value counts as mirroring and is set to true
        // below.
        if (base.mirrorNativeDock == false)
            continue;
        // A copy is needed because base refers to store data that the setters below replace.
        DockConfiguration update = base;
        update.mirrorNativeDock = true;
        update = snapshot.applying(update);

        if (isActive && m_configuration != update) {
            // The mirrored icon size and height stay this profile's own.
            const bool remembered = m_preservingSharedPresentation;
            m_preservingSharedPresentation = true;
            setConfiguration(update);
            m_preservingSharedPresentation = remembered;
            changed = true;
        }
        // Checked apart from the live value: the stored copy of an active Default can lag behind
        // even when the live configuration already matches.
        if (m_presets[i].configuration != update) {
            QList<SavedPreset> presets = m_presets;
            presets[i].configuration = update;
            setPresets(presets);
            changed = true;
        }
    }
    if (changed && persist)
        save();
    return changed;
}

// MARK: Shared presentation

void DockStore::prepareSharedPresentation()
{
    // A look read from the document wins. Otherwise it is taken from Home's stored copy, or from
    // the live configuration when Home is active, as its stored copy may be stale, or when there
    // is no Home.
    if (m_sharedPresentation)
        return;
    const qsizetype home = indexOfStarter(m_presets, StarterProfile::home);
    const bool homeIsActive = home >= 0 && m_activePresetID == m_presets[home].id;
    const DockConfiguration& source = (home >= 0 && !homeIsActive) ? m_presets[home].configuration : m_configuration;
    m_sharedPresentation = SharedDockPresentation(source);
}

// MARK: App usage and smart order

void DockStore::refreshDefaultAppOrder(DefaultAppUsageProjection::Boundary)
{
    // Whatever boundary is passed, the result is the same: smart order off and an empty
    // projection. Each signal goes out only if its value really changed, so repeated calls are
    // silent.
    if (m_defaultSmartOrder) {
        m_defaultSmartOrder = false;
        emit defaultSmartOrderChanged();
    }
    if (!m_defaultAppOrder.enabled && m_defaultAppOrder.scores.isEmpty())
        return;
    m_defaultAppOrder = DefaultAppUsageProjection{};
    emit defaultAppOrderChanged();
}

bool DockStore::isDefaultProfile() const
{
    if (!m_activePresetID)
        return false;
    return std::any_of(m_presets.cbegin(), m_presets.cend(), [this](const SavedPreset& preset) {
        return preset.id == *m_activePresetID && preset.starter == StarterProfile::standard;
    });
}

// MARK: System dock preview

namespace {

// The tallest rail icon a bar of this height holds.
double railIconCap(double height)
{
    // The cap is the height less 10, held at 34 below a height of 44 and at 284 from 294 up, with
    // no jump at either end: 44 gives 34, 100 gives 90 and 294 gives 284. A height that is not
    // finite gives 34.
    if (!std::isfinite(height) || height < 44)
        return 34;
    if (height < 294)
        return std::max(height - 10, 16.0);
    return 284;
}

} // namespace

std::optional<DockConfiguration> DockStore::defaultPreviewConfiguration() const
{
    const qsizetype index = indexOfStarter(m_presets, StarterProfile::standard);
    if (index < 0)
        return std::nullopt;
    // The active profile's stored copy may lag behind the live value.
    const SavedPreset& profile = m_presets[index];
    const DockConfiguration& base = m_activePresetID == profile.id ? m_configuration : profile.configuration;

    // The preview takes the place of the live bar, so it keeps the panel's
    // look and size; what it shows comes from Default.
    const DockConfiguration look = panelConfiguration();
    DockConfiguration preview = base;
    preview.height = look.height;
    preview.radius = look.radius;
    preview.opacity = look.opacity;
    preview.material = look.material;
    preview.glassSettings = look.glassSettings;
    preview.appearance = look.appearance;
    preview.widthLimit = look.widthLimit;
    // Default's own icon size is kept unless the panel is too low for it. In a panel 80 high the
    // cap is 70, so an icon size of 48 stays 48 and one of 90 becomes 70.
    preview.iconSize = std::min(railIconCap(look.height), base.railIconSize());
    return preview;
}

void DockStore::previewNativeDock(bool show, const std::optional<NativeDockSnapshot>& snapshot, double availableWidth)
{
    Q_UNUSED(snapshot)
    Q_UNUSED(availableWidth)
    std::optional<DockConfiguration> preview;
    if (show) {
        // A preview already showing is left as it is; refreshNativeDockPreview is the way to
        // recompute it. When show is false, preview stays empty and the comparison below clears
        // the one on display.
        if (m_nativeDockPreview)
            return;
        refreshDefaultAppOrder(DefaultAppUsageProjection::Boundary::previewShown);
        preview = defaultPreviewConfiguration();
    }
    if (preview != m_nativeDockPreview)
        setNativeDockPreview(preview);
}

void DockStore::refreshNativeDockPreview()
{
    // A refresh cannot open a preview, only update one that is showing, or clear it when the
    // Default profile is gone.
    if (!m_nativeDockPreview)
        return;
    const std::optional<DockConfiguration> preview = defaultPreviewConfiguration();
    if (preview != m_nativeDockPreview)
        setNativeDockPreview(preview);
}

} // namespace pierlane
