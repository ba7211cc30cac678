// The configuration document: one JSON object holding the live
// configuration, the profiles, the active profile, the shared look and the
// file shelf. Read once while the store is built, written whole on each save.

#include "dock/model/DockStore.h"

#include "foundation/AtomicFile.h"
#include "foundation/Json.h"
#include "foundation/SafeFileRead.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace pierlane {

namespace {

// The document as decoded, before anything of it reaches the store.
struct SavedState {
    qint64 version = 0;
    DockConfiguration configuration;
    QList<SavedPreset> presets;
    std::optional<QUuid> activePresetID;
    std::optional<SharedDockPresentation> sharedPresentation;
    QList<QUrl> shelf;
    int undecodableShelfEntries = 0; // entries that were no URL text, left out
    std::optional<bool> shelfIndicatorDismissed;
};

// The URL a shelf entry holds, or nothing when it is no URL text. One bad
// entry costs that entry only: the shelf is a list of references the user
// can drop again, not a reason to give up the whole document.
std::optional<QUrl> decodeShelfURL(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid())
        return std::nullopt;
    return url;
}

SavedState decodeSavedState(const QByteArray& bytes)
{
    if (bytes.size() > DockStore::maximumDocumentBytes)
        throw JsonDecodeError(QStringLiteral("the document is too large"));
    if (!json::withinLimits(bytes, DockStore::maximumDocumentDepth, DockStore::maximumDocumentItems))
        throw JsonDecodeError(QStringLiteral("the document is nested too deeply or holds too many values"));
    const QJsonObject object = json::parseObject(bytes);
    SavedState state;
    state.version = json::requiredInteger(object, QStringLiteral("version"));
    state.configuration = DockConfiguration::fromJson(json::requiredValue(object, QStringLiteral("configuration")));
    const QJsonArray presets = json::requiredArray(object, QStringLiteral("presets"));
    for (const QJsonValue& preset : presets)
        state.presets.append(SavedPreset::fromJson(preset));
    state.activePresetID = json::optionalUuid(object, QStringLiteral("activePresetID"));
    if (const auto shared = json::optionalValue(object, QStringLiteral("sharedPresentation")))
        state.sharedPresentation = SharedDockPresentation::fromJson(*shared);
    if (const auto shelf = json::optionalValue(object, QStringLiteral("shelf"))) {
        const QJsonArray entries = json::toArray(*shelf, QStringLiteral("shelf"));
        for (const QJsonValue& entry : entries) {
            if (const std::optional<QUrl> url = decodeShelfURL(entry))
                state.shelf.append(*url);
            else
                ++state.undecodableShelfEntries;
        }
    }
    state.shelfIndicatorDismissed = json::optionalBool(object, QStringLiteral("shelfIndicatorDismissed"));
    return state;
}

// ---- Version steps: each brings an older document's live configuration
// one format further. A step that writes a glass field creates the default
// glass settings first.

DockGlassSettings& glassOf(DockConfiguration& configuration)
{
    if (!configuration.glassSettings)
        configuration.glassSettings = DockGlassSettings();
    return *configuration.glassSettings;
}

void versionStep(int step, DockConfiguration& c)
{
    switch (step) {
    case 1:
        c.appearance = DockAppearance::dark;
        c.material = DockMaterial::solid;
        c.opacity = 1.0;
        break;
    case 2:
        c.height = std::min(64.0, c.height);
        c.padding = std::min(6.0, c.padding);
        c.spacing = std::min(4.0, c.spacing);
        break;
    case 3:
        c.iconSize = std::max(c.iconSize, 34.0);
        break;
    case 4:
        c.material = DockMaterial::glass;
        c.glassSettings = DockGlassSettings();
        c.segmented = false;
        break;
    case 5:
        c.material = DockMaterial::glass;
        glassOf(c).tint = 0;
        glassOf(c).removeSystemWash = true;
        c.segmented = false;
        break;
    case 6:
        c.material = DockMaterial::mooryGlass;
        glassOf(c).tint = 0;
        glassOf(c).blurRadius = 10;
        glassOf(c).removeSystemWash = false;
        c.segmented = false;
        break;
    case 7:
        if (c.material == DockMaterial::mooryGlass) {
            glassOf(c).blurRadius = 0;
            glassOf(c).tint = 0;
            glassOf(c).removeSystemWash = true;
        }
        break;
    case 8: {
        double tint = 0;
        if (c.glassSettings && c.glassSettings->whiteTint && std::isfinite(*c.glassSettings->whiteTint))
            tint = std::clamp(*c.glassSettings->whiteTint, 0.0, 0.025);
        glassOf(c).whiteTint = tint;
        break;
    }
    case 9:
        glassOf(c).blurRadius = 0;
        glassOf(c).removeSystemWash = true;
        glassOf(c).whiteTint = 0;
        glassOf(c).lensIntensity = 0.5;
        break;
    default:
        break;
    }
}

// The default widths the widgets had before version 11.
std::optional<double> formerDefaultWidth(WidgetKind kind)
{
    switch (kind) {
    case WidgetKind::activity: return 66;
    case WidgetKind::music: return 220;
    case WidgetKind::focus: return 140;
    case WidgetKind::calendar: return 200;
    case WidgetKind::battery: return 90;
    case WidgetKind::cpu: return 158;
    case WidgetKind::memory: return 90;
    case WidgetKind::reminders: return 300;
    case WidgetKind::controls: return 300;
    case WidgetKind::search: return 250;
    case WidgetKind::emoji: return 220;
    case WidgetKind::recording: return 300;
    case WidgetKind::fileSearch: return 250;
    case WidgetKind::stopwatch: return 200;
    case WidgetKind::water: return 140;
    case WidgetKind::habits: return 220;
    case WidgetKind::quickNote: return 240;
    case WidgetKind::github: return 230;
    case WidgetKind::downloads: return 170;
    case WidgetKind::storage: return 90;
    default: return std::nullopt;
    }
}

// Widgets still at a former default width move to the current default.
void widthStep(DockConfiguration& configuration)
{
    for (DockWidget& widget : configuration.widgets) {
        if (widget.preserveWidth.value_or(false))
            continue;
        const auto former = formerDefaultWidth(widget.kind);
        if (former && std::abs(widget.width - *former) < 0.01)
            widget.width = defaultWidth(widget.kind);
    }
}

constexpr int lastConfigurationStep = 9;
constexpr int widthStepVersion = 10;

// Moves an unreadable document to "<name>.unreadable-<UTC time>" beside it,
// adding "-2", "-3" ... when that name is taken; nothing is ever replaced.
FileStatus moveAside(const QString& documentPath)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base = documentPath + QStringLiteral(".unreadable-") + stamp;
    FileStatus status;
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const QString target = attempt == 1 ? base : base + QLatin1Char('-') + QString::number(attempt);
        status = AtomicFile::moveAsideNoReplace(documentPath, target);
        if (status || !status.alreadyExists)
            return status;
    }
    return status;
}

} // namespace

void DockStore::load()
{
    // Only a missing name means there is no document. A symbolic link there
    // is the user's, even when it points nowhere: reading refuses it, so it
    // counts as a failed load and is moved aside rather than replaced.
    if (!m_file || !(QFileInfo::exists(*m_file) || QFileInfo(*m_file).isSymLink()))
        return;

    SavedState state;
    try {
        const auto bytes = SafeFileRead::readRegularFile(*m_file, maximumDocumentBytes);
        if (!bytes)
            throw JsonDecodeError(QStringLiteral("unreadable"));
        state = decodeSavedState(*bytes);
        if (state.version < 1 || state.version > documentVersion)
            throw JsonDecodeError(QStringLiteral("version"));
    } catch (const JsonDecodeError&) {
        m_loadFailed = true;
        setMessage(loadFailedMessage);
        return;
    }
    if (state.undecodableShelfEntries > 0)
        qWarning("PierLane: %d file shelf entries of %s are not URLs and were left out.",
                 state.undecodableShelfEntries, qUtf8Printable(*m_file));

    setConfiguration(state.configuration);
    DockConfiguration normalized = m_configuration;
    normalized.normalize();
    setConfiguration(normalized);

    QList<QUrl> shelf;
    for (const QUrl& url : std::as_const(state.shelf)) {
        if (shelf.size() == FileShelfPolicy::maximumItems)
            break;
        if (FileShelfPolicy::valid(url))
            shelf.append(url);
    }
    setShelf(shelf);
    setShelfIndicatorDismissed(state.shelfIndicatorDismissed.value_or(false));

    for (int step = static_cast<int>(state.version); step <= lastConfigurationStep; ++step) {
        DockConfiguration stepped = m_configuration;
        versionStep(step, stepped);
        setConfiguration(stepped);
    }
    if (state.version <= widthStepVersion) {
        DockConfiguration stepped = m_configuration;
        widthStep(stepped);
        setConfiguration(stepped);
    }

    QList<SavedPreset> presets = state.presets;
    for (SavedPreset& preset : presets) {
        preset.configuration.normalize();
        if (state.version <= widthStepVersion)
            widthStep(preset.configuration);
    }
    setPresets(presets);
    setActivePresetID(state.activePresetID);
    m_sharedPresentation = state.sharedPresentation;
}

void DockStore::save()
{
    if (m_preview)
        return;
    stashActiveProfile();

    DockConfiguration configuration = m_configuration;
    configuration.normalize();

    QJsonObject document;
    document.insert(QStringLiteral("version"), documentVersion);
    document.insert(QStringLiteral("configuration"), configuration.toJson());
    QJsonArray presets;
    for (const SavedPreset& preset : std::as_const(m_presets))
        presets.append(preset.toJson());
    document.insert(QStringLiteral("presets"), presets);
    if (m_activePresetID)
        document.insert(QStringLiteral("activePresetID"), json::uuidText(*m_activePresetID));
    if (m_sharedPresentation)
        document.insert(QStringLiteral("sharedPresentation"), m_sharedPresentation->toJson());
    QJsonArray shelf;
    for (const QUrl& url : std::as_const(m_shelf))
        shelf.append(url.toString(QUrl::FullyEncoded));
    document.insert(QStringLiteral("shelf"), shelf);
    document.insert(QStringLiteral("shelfIndicatorDismissed"), m_shelfIndicatorDismissed);
    const QByteArray data = QJsonDocument(document).toJson(QJsonDocument::Compact);

    if (!m_file) {
        setMessage(noDataFolderMessage);
        emit saved(false);
        return;
    }

    const auto fail = [this](const QString& description) {
        setMessage(saveFailedPrefix + description);
        emit saved(false);
    };

    const QString folder = QFileInfo(*m_file).absolutePath();
    if (!QDir().mkpath(folder)) {
        fail(QStringLiteral("The folder “%1” could not be created.").arg(folder));
        return;
    }

    // A document that could not be loaded is still the user's: it is moved
    // aside under a new name before the first save replaces it.
    if (m_loadFailed) {
        if (QFileInfo::exists(*m_file) || QFileInfo(*m_file).isSymLink()) {
            if (const FileStatus moved = moveAside(*m_file); !moved) {
                fail(moved.error);
                return;
            }
        }
        m_loadFailed = false;
    }

    if (const FileStatus written = AtomicFile::write(*m_file, data); !written) {
        fail(written.error);
        return;
    }
    emit saved(true);
}

} // namespace pierlane
