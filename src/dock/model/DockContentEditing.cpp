// Every edit of what a dock shows goes through updateContent(): an in-place
// edit of a copy of the target's configuration, published and saved at once
// only when it really changed something.

#include "dock/model/DockStore.h"

#include "dock/model/DockSurfacePreferences.h"
#include "dock/model/NotchPreferences.h"
#include "dock/model/FolderPins.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

// Where the application picker starts: the system's desktop entries.
const QString applicationsFolder = QStringLiteral("/usr/share/applications");

// A new widget of a kind: its default width held within the kind's bounds
// (a default that is not a number gives the lower bound), full height.
DockWidget newWidget(WidgetKind kind)
{
    DockWidget widget;
    widget.id = QUuid::createUuid();
    widget.kind = kind;
    const WidthBounds range = bounds(kind);
    const double preferred = defaultWidth(kind);
    widget.width = std::isfinite(preferred) ? std::clamp(preferred, range.lower, range.upper) : range.lower;
    return widget;
}

} // namespace

DockContentTarget DockStore::activeContentTarget() const
{
    return m_activePresetID ? DockContentTarget::preset(*m_activePresetID) : DockContentTarget::unsaved();
}

DockContentTarget DockStore::displayedContentTarget() const
{
    if (!m_nativeDockPreview)
        return activeContentTarget();
    // While the system dock preview is on screen the dock shows Default.
    for (const SavedPreset& preset : m_presets) {
        if (preset.starter == StarterProfile::standard)
            return DockContentTarget::preset(preset.id);
    }
    return activeContentTarget();
}

std::optional<DockConfiguration> DockStore::contentConfiguration(const DockContentTarget& target) const
{
    // The active profile's stored copy may lag behind the live value.
    if (target == activeContentTarget())
        return m_configuration;
    if (target.isUnsaved())
        return std::nullopt;
    for (const SavedPreset& preset : m_presets) {
        if (preset.id == target.presetID())
            return preset.configuration;
    }
    return std::nullopt;
}

bool DockStore::updateContent(const DockContentTarget& target, const std::function<void(DockConfiguration&)>& edit)
{
    const std::optional<DockConfiguration> before = contentConfiguration(target);
    if (!before)
        return false;
    DockConfiguration edited = *before;
    edit(edited);
    if (edited == *before)
        return false;

    if (target == activeContentTarget()) {
        setConfiguration(edited);
        refreshNativeDockPreview();
        save();
        return true;
    }
    if (target.isPreset()) {
        for (qsizetype i = 0; i < m_presets.size(); ++i) {
            if (m_presets[i].id != target.presetID())
                continue;
            QList<SavedPreset> presets = m_presets;
            presets[i].configuration = edited;
            setPresets(presets);
            refreshNativeDockPreview();
            save();
            return true;
        }
    }
    return false;
}

bool DockStore::updateWidget(const QUuid& widgetID, const DockContentTarget& target,
                             const std::function<void(DockWidget&)>& edit)
{
    return updateContent(target, [&](DockConfiguration& configuration) {
        for (DockWidget& widget : configuration.widgets) {
            if (widget.id == widgetID) {
                edit(widget);
                return;
            }
        }
    });
}

void DockStore::addWidget(WidgetKind kind, const std::optional<DockContentTarget>& target)
{
    updateContent(target.value_or(activeContentTarget()), [&](DockConfiguration& configuration) {
        if (configuration.widgets.size() >= maximumWidgets) {
            setMessage(widgetLimitMessage);
            return;
        }
        configuration.widgets.append(newWidget(kind));
    });
}

void DockStore::moveWidget(const QUuid& widgetID, int offset, const std::optional<DockContentTarget>& target)
{
    updateContent(target.value_or(activeContentTarget()), [&](DockConfiguration& configuration) {
        QList<DockWidget>& widgets = configuration.widgets;
        const auto found = std::find_if(widgets.cbegin(), widgets.cend(),
                                        [&](const DockWidget& widget) { return widget.id == widgetID; });
        if (found == widgets.cend())
            return;
        const qsizetype from = found - widgets.cbegin();
        const qsizetype to = from + offset;
        if (to >= 0 && to < widgets.size())
            widgets.swapItemsAt(from, to);
    });
}

void DockStore::pickApp(const std::optional<DockContentTarget>& target)
{
    const DockContentTarget chosenTarget = target.value_or(activeContentTarget());
    const std::optional<DockConfiguration> configuration = contentConfiguration(chosenTarget);
    if (!configuration)
        return;
    // A profile that follows the system dock takes its apps from there.
    if (configuration->mirrorNativeDock.value_or(false))
        return;
    if (configuration->shortcuts.size() >= maximumShortcuts) {
        setMessage(shortcutLimitMessage);
        return;
    }
    if (!runOpenPanel)
        return;
    OpenPanelRequest request;
    request.applicationsOnly = true;
    request.directory = applicationsFolder;
    request.allowsMultipleSelection = true;
    request.canChooseDirectories = false;
    const std::optional<QList<QUrl>> chosen = runOpenPanel(request);
    if (!chosen)
        return;

    updateContent(chosenTarget, [&](DockConfiguration& edited) {
        for (const QUrl& url : *chosen) {
            const QString path = url.toLocalFile();
            const bool pinned = std::any_of(edited.shortcuts.cbegin(), edited.shortcuts.cend(),
                                            [&](const AppShortcut& shortcut) { return shortcut.path == path; });
            if (pinned)
                continue;
            if (edited.shortcuts.size() >= maximumShortcuts)
                break;
            edited.shortcuts.append(AppShortcut::create(path));
        }
    });
}

void DockStore::chooseFolder(const QUuid& widgetID, const std::optional<DockContentTarget>& target)
{
    // Without a target the folder lands in what the dock shows, which is the
    // Default profile while the system dock preview is on screen.
    const DockContentTarget chosenTarget = target.value_or(displayedContentTarget());
    if (!m_folders)
        return;
    QPointer<DockStore> store(this);
    m_folders->choose(widgetID, [store, widgetID, chosenTarget](const QByteArray& bookmark, const QString& name) {
        if (!store)
            return;
        store->updateWidget(widgetID, chosenTarget, [&](DockWidget& widget) {
            widget.folderBookmark = bookmark;
            widget.folderName = name;
        });
        if (store)
            store->syncServices();
    });
}

void DockStore::pickFiles()
{
    if (!runOpenPanel)
        return;
    OpenPanelRequest request;
    request.allowsMultipleSelection = true;
    request.canChooseDirectories = false;
    if (const std::optional<QList<QUrl>> chosen = runOpenPanel(request))
        retainSharedFiles(*chosen);
}

// MARK: File shelf

bool DockStore::acceptsShelfDrops(FileShelfOrigin origin) const
{
    if (!canUseCompanion())
        return false;
    switch (origin) {
    case FileShelfOrigin::dock:
        return m_surfacePreferences && m_surfacePreferences->dockEnabled();
    case FileShelfOrigin::notch: {
        const NotchPreferences& notch = notchPreferences();
        return notch.enabled() && notch.fileDropEnabled();
    }
    }
    return false;
}

bool DockStore::retainSharedFiles(const QList<QUrl>& urls)
{
    const std::optional<QList<QUrl>> shelf = FileShelfPolicy::merged(urls, m_shelf);
    if (!shelf)
        return false;
    setShelf(*shelf);
    // Every accepted drop announces itself again, even when nothing is new.
    setShelfIndicatorDismissed(false);
    return true;
}

} // namespace pierlane
