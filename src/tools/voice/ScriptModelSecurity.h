#pragma once

// The voice model manifest and the checks every model file passes before
// it is counted as installed, downloaded or loaded: the manifest names each
// file of each tier with its download address, exact size and SHA-256
// digest; the folder walk proves a model folder free of links (creating it
// when asked); the presence check looks at the files without reading them;
// verification reads and hashes them.
//
// One checker is built by the application root over the shipped manifest
// and shared by the store, the download and the decoder; it keeps nothing
// but the manifest, and its functions may run on any thread at once.

#include "tools/voice/ScriptModelTier.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>

namespace pierlane {

class OwnedDescriptor;
class TaskCancellation;

struct ScriptModelAsset {
    // The file's name inside the tier folder.
    QString name;
    // Where the file is downloaded from.
    QUrl url;
    // The file's exact length in bytes.
    std::int64_t size = 0;
    // The digest of the file's bytes, 64 lower-case hexadecimal digits.
    QString sha256;
    // The address as the manifest writes it (QUrl lowers a scheme's
    // letters); empty for an entry made in code, which uses `url`.
    QString writtenUrl;

    QJsonObject toJson() const;
    // Nothing when a field is missing or of another type.
    static std::optional<ScriptModelAsset> fromJson(const QJsonValue& value);

    friend bool operator==(const ScriptModelAsset&, const ScriptModelAsset&) = default;
};

enum class ScriptModelSecurityError { invalidManifest, unsafeFile, integrity, response };

QString message(ScriptModelSecurityError error);

// Why a model step failed: one of the checks' errors, the cancellation of
// the work, or another failure (a transfer's, a removal's) with the
// system's own description.
struct ScriptModelFailure {
    std::optional<ScriptModelSecurityError> error;
    bool cancelled = false;
    QString description;

    static ScriptModelFailure of(ScriptModelSecurityError error);
    static ScriptModelFailure cancellation();
    static ScriptModelFailure other(const QString& description);

    friend bool operator==(const ScriptModelFailure&, const ScriptModelFailure&) = default;
};

class ScriptModelSecurity {
public:
    using Manifest = QMap<QString, QList<ScriptModelAsset>>;

    // The host the shipped models are downloaded from: a build setting
    // (PIERLANE_SPEECH_MODEL_HOST), empty unless the packager sets it. With
    // none the models come from the speech package alone.
    static const QString shippedModelHost;
    // The manifest's stand-in host while no model host is set: the shipped
    // addresses name it, and nothing is ever fetched from it.
    static inline const QString unsetModelHost = QStringLiteral("speech-models.invalid");
    // The Debian package that installs the shipped model's files.
    static inline const QString modelPackage = QStringLiteral("pocketsphinx-en-us");
    // The manifest shipped with the program (the resource SpeechModels.json),
    // its addresses naming the model host (or the stand-in).
    static QByteArray shippedManifest();

    // The manifest's text and the one host its addresses must name; an
    // empty host: the stand-in, and nothing is downloaded. A text that is
    // not a manifest leaves every tier invalid.
    ScriptModelSecurity(const QByteArray& manifestJson, QString modelHost);

    // An object of arrays of entries; anything else, a missing or mistyped
    // field anywhere included, gives an empty manifest.
    static Manifest parseManifest(const QByteArray& json);

    const Manifest& manifests() const { return m_manifest; }
    QString modelHost() const { return m_modelHost; }
    // Whether files may be fetched from a model host (one is set).
    bool downloadsFromHost() const { return !m_modelHost.isEmpty(); }
    // The tiers the manifest has a valid model for, in tier order: the only
    // ones offered.
    QList<ScriptModelTier> offeredTiers() const;

    // The tier's eight entries in manifest order, each valid and all named
    // differently; nothing (invalidManifest) otherwise.
    std::optional<QList<ScriptModelAsset>> assets(ScriptModelTier tier) const;
    bool validAsset(const ScriptModelAsset& asset) const;

    // Walks the absolute `path` from the root, each folder opened relative
    // to its parent without following a link; with `create` missing folders
    // are made with mode 0700. The last folder must be ours and writable by
    // nobody else. Nothing when it is safe, unsafeFile otherwise.
    static std::optional<ScriptModelFailure> safeDirectory(const QString& path, bool create);
    // The same walk, keeping the last folder open for work relative to it.
    static std::optional<ScriptModelFailure> openSafeDirectory(const QString& path, bool create,
                                                               OwnedDescriptor& folder);

    // Whether the file at `path` is exactly the entry's: a regular file of
    // ours with one link, writable by nobody else, of its size and digest.
    // `cancel` is asked before every block read.
    std::optional<ScriptModelFailure> verify(const ScriptModelAsset& asset, const QString& path,
                                             const TaskCancellation* cancel = nullptr) const;
    // All of the tier's files are there as regular files of ours, of their
    // sizes, writable by nobody else. No byte is read.
    bool isPresent(ScriptModelTier tier) const;
    // The tier's folder is safe and every file verifies; the first failure.
    std::optional<ScriptModelFailure> verifyInstalled(ScriptModelTier tier,
                                                      const TaskCancellation* cancel = nullptr) const;

    // Removes the tier's model: in its folder, reached by descriptors
    // without following a link, only the manifest's file names and staging
    // files are unlinked, then the folder itself. A folder that is a link,
    // not ours, or holds anything else is left as it is (unsafeFile). A
    // missing folder has nothing to remove.
    std::optional<ScriptModelFailure> removeTier(ScriptModelTier tier) const;

private:
    Manifest m_manifest;
    QString m_modelHost;
};

} // namespace pierlane
