#include "dock/model/DockStore.h"

#include "dock/model/PhotoAssets.h"
#include "foundation/SerialWorker.h"
#include "platform/DataFolder.h"

#include <QDir>
#include <QPointer>

#include <algorithm>

namespace pierlane {

namespace {

const QString photoPanelTitle = QStringLiteral("Choose a photo for your dock");
const QString photoPanelPrompt = QStringLiteral("Use photo");

void collectPhotoCopies(const DockConfiguration& configuration, QSet<QUuid>& ids)
{
    for (const DockWidget& widget : configuration.widgets) {
        if (widget.photoAssetID)
            ids.insert(*widget.photoAssetID);
    }
}

} // namespace

namespace {

// The photo folder whose copies this store may remove: only a store that
// keeps the program's own document looks after the copies. A store over a
// copy of the document elsewhere (a one-off render) must never clear copies
// that the running dock owns.
std::optional<PhotoAssets> ownedPhotoCopies(const std::optional<QString>& document)
{
    const std::optional<QString> data = DataFolder::applicationSupport();
    const std::optional<QString> folder = PhotoAssets::defaultDirectory();
    if (!document || !data || !folder)
        return std::nullopt;
    if (QDir::cleanPath(*document) != QDir::cleanPath(*data + QLatin1Char('/') + DockStore::configurationFileName))
        return std::nullopt;
    return PhotoAssets{*folder};
}

} // namespace

void DockStore::choosePhoto(const QUuid& widgetID, const std::optional<DockContentTarget>& target)
{
    const DockContentTarget chosenTarget = target.value_or(displayedContentTarget());
    // One photo choice at a time, across every widget.
    if (isPreview() || !m_photoImporting.isEmpty())
        return;
    const std::optional<DockConfiguration> configuration = contentConfiguration(chosenTarget);
    if (!configuration)
        return;
    const auto widget = std::find_if(configuration->widgets.cbegin(), configuration->widgets.cend(),
                                     [&](const DockWidget& candidate) { return candidate.id == widgetID; });
    if (widget == configuration->widgets.cend() || widget->kind != WidgetKind::photo)
        return;
    if (!runOpenPanel)
        return;

    OpenPanelRequest request;
    request.title = photoPanelTitle;
    request.prompt = photoPanelPrompt;
    request.imagesOnly = true;
    request.canChooseDirectories = false;
    request.allowsMultipleSelection = false;

    const QUuid interaction = QUuid::createUuid();
    QSet<QUuid> importing = m_photoImporting;
    importing.insert(widgetID);
    setPhotoImporting(importing);
    holdInteraction(interaction, true);

    QPointer<DockStore> store(this);
    const std::optional<QList<QUrl>> chosen = runOpenPanel(request);
    if (!store)
        return;

    const auto finish = [this, widgetID, interaction] {
        QSet<QUuid> remaining = m_photoImporting;
        remaining.remove(widgetID);
        setPhotoImporting(remaining);
        holdInteraction(interaction, false);
    };

    if (!chosen || chosen->isEmpty() || !chosen->first().isLocalFile()) {
        finish();
        return;
    }
    const std::optional<QString> folder = PhotoAssets::defaultDirectory();
    if (!folder) {
        setMessage(QStringLiteral("No per-user data folder is available for the photo."));
        finish();
        return;
    }

    const PhotoAssets assets{*folder};
    const QString source = chosen->first().toLocalFile();
    if (!m_photoWorker)
        m_photoWorker = new SerialWorker(this);
    // The worker drops the result when the store goes away meanwhile.
    m_photoWorker->submit(
        m_photoWorker->begin(), [assets, source] { return assets.importImage(source); },
        [this, assets, widgetID, chosenTarget, finish](PhotoImportResult result) {
            if (const auto* asset = std::get_if<PhotoAsset>(&result)) {
                const bool stored = updateWidget(widgetID, chosenTarget, [&](DockWidget& edited) {
                    edited.photoAssetID = asset->id;
                    edited.photoName = asset->name;
                });
                // The widget went away while the picture was read: its fresh
                // copy is nobody's.
                if (!stored)
                    assets.removeCopy(asset->id);
            } else {
                setMessage(std::get<PhotoImportFailure>(result).description());
            }
            finish();
        });
}

void DockStore::clearPhoto(const QUuid& widgetID, const std::optional<DockContentTarget>& target)
{
    if (isPreview())
        return;
    updateWidget(widgetID, target.value_or(displayedContentTarget()), [](DockWidget& widget) {
        widget.photoAssetID.reset();
        widget.photoName.reset();
    });
}

QSet<QUuid> DockStore::photoCopiesInUse() const
{
    QSet<QUuid> ids;
    collectPhotoCopies(m_configuration, ids);
    for (const SavedPreset& preset : m_presets)
        collectPhotoCopies(preset.configuration, ids);
    if (m_nativeDockPreview)
        collectPhotoCopies(*m_nativeDockPreview, ids);
    return ids;
}

void DockStore::preparePhotoCopies(bool documentRead)
{
    m_photoCopiesInUse = photoCopiesInUse();
    connect(this, &DockStore::saved, this, [this](bool success) {
        if (success)
            releaseUnusedPhotoCopies();
    });
    // Copies no configuration names (left by a replaced photo whose save never
    // came, or by an import cut short) go now. Only when the document was
    // read: a document that failed to load (and is kept aside), or is
    // missing, may still name copies that the user wants back.
    if (!documentRead)
        return;
    if (const std::optional<PhotoAssets> copies = ownedPhotoCopies(m_file))
        copies->removeUnusedCopies(m_photoCopiesInUse);
}

void DockStore::releaseUnusedPhotoCopies()
{
    // Only copies that the saved document named before and names no longer:
    // a copy of an import still under way was never named and stays.
    const QSet<QUuid> now = photoCopiesInUse();
    const QSet<QUuid> released = m_photoCopiesInUse - now;
    m_photoCopiesInUse = now;
    if (released.isEmpty())
        return;
    const std::optional<PhotoAssets> copies = ownedPhotoCopies(m_file);
    if (!copies)
        return;
    for (const QUuid& id : released)
        copies->removeCopy(id);
}

} // namespace pierlane
