/*
 * Joins the document coding, the path rules and the file operations into saving, one recovery copy
 * and the checks on media. A save checks each medium, encodes, then publishes, and an error at one
 * step keeps the later ones from running. The recovery copy is written through that same save,
 * with an extra step for an existing copy that does not decode. Media are tested in one order,
 * path rules, then authorization, then inspection: `missingMedia` collects the failures as
 * reasons, while `resolvingMedia` and `relink` throw the first one.
 */
#include "recorder/project/RecorderProjectStore.h"

#include "foundation/StandardizedPath.h"
#include "recorder/project/RecorderProjectCoding.h"
#include "recorder/project/RecorderProjectFiles.h"
#include "recorder/project/RecorderProjectMedia.h"
#include "recorder/project/RecorderProjectPaths.h"

#include <QDateTime>

#include <cerrno>

namespace pierlane {

namespace {

// The decoded project is dropped: the file operations given this function learn only whether it
// throws.
void decodes(const QByteArray& bytes, const QUrl& url)
{
    RecorderProjectCoding::decode(bytes, url);
}

bool isNoSuchFile(const RecorderProjectError& error)
{
    return error.kind() == RecorderProjectError::Kind::io && error.errorNumber() == ENOENT;
}

} // namespace

RecorderProjectStore::RecorderProjectStore(std::optional<QUrl> configuredRecoveryURL, std::optional<QString> dataFolder)
    : configuredRecoveryURL(std::move(configuredRecoveryURL))
    , m_dataFolder(std::move(dataFolder))
{
}

QUrl RecorderProjectStore::recoveryURL() const
{
    // Returned exactly as configured, neither resolved nor checked; loading and clearing run
    // `validateLocal` on it before they touch a file.
    if (configuredRecoveryURL)
        return *configuredRecoveryURL;
    if (!m_dataFolder || m_dataFolder->isEmpty())
        throw RecorderProjectError::unsafeURL();
    // Resolved where it exists: the folders are walked without following
    // links, and a linked home or data folder is the user's own choice.
    return QUrl::fromLocalFile(standardizedPath(*m_dataFolder)
                               + QStringLiteral("/Recorder/Recovery/project.pierlaneproject"));
}

void RecorderProjectStore::save(const RecorderProject& project, const QUrl& url, std::stop_token stop) const
{
    QList<QUrl> sources;
    // A medium that breaks the path rules throws here, before anything is encoded or written. The
    // collected URLs tell `publish` which files the target must not replace.
    for (const RecorderProjectMedia::Place& place : RecorderProjectMedia::references(project)) {
        RecorderProjectPaths::validateLocal(place.url);
        sources.append(place.url);
    }
    const QByteArray data = RecorderProjectCoding::encode(project, url);
    RecorderProjectFiles::publish(data, url, sources, decodes, stop);
}

std::optional<QString> RecorderProjectStore::saveRecovery(const RecorderProject& project, std::stop_token stop) const
{
    const QUrl url = recoveryURL();
    // Encoded only to see whether it throws. A project that cannot be encoded then fails before
    // folders are created or an earlier copy is moved; `save` encodes it again.
    RecorderProjectCoding::encode(project, url);
    // Called for the folders it creates; the callback has nothing to do.
    RecorderProjectFiles::withDirectory(RecorderProjectPaths::folderOf(url), true, [](int) {});
    try {
        save(project, url, stop);
        return std::nullopt;
    } catch (const RecorderProjectError& error) {
        // `sourceOverwrite` can mean that the target is one of the project's own media or that the
        // file there is no project. Only the second may be cured by moving the file, so the loop
        // below rules out the first.
        if (error.kind() != RecorderProjectError::Kind::sourceOverwrite)
            throw;
        for (const RecorderProjectMedia::Place& place : RecorderProjectMedia::references(project)) {
            // Both sides are standardized, so "/a/./b" and "/a/b" count as the same file. Moving
            // it aside would take a medium away from the project being saved.
            if (RecorderProjectPaths::standardized(place.url) == RecorderProjectPaths::standardized(url))
                throw;
        }
        const QString suffix
            = QStringLiteral(".unreadable-") + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        const std::optional<QString> keptAs = RecorderProjectFiles::moveAsideUnreadable(url, suffix, decodes);
        // Nothing was moved, so the first error goes on to the caller.
        if (!keptAs)
            throw;
        // An error from this second attempt reaches the caller too; by then the earlier copy
        // already has its new name.
        save(project, url, stop);
        return QStringLiteral("The earlier recovery project could not be read; it was kept as \"%1\".").arg(*keptAs);
    }
}

std::optional<RecorderProject> RecorderProjectStore::loadRecovery() const
{
    const QUrl url = recoveryURL();
    RecorderProjectPaths::validateLocal(url);
    try {
        return RecorderProjectCoding::decode(RecorderProjectFiles::read(url), url);
    } catch (const RecorderProjectError& error) {
        // Only an absent file means that there is nothing to recover. A copy that cannot be read
        // or decoded stays an error, so the caller can tell the two apart.
        if (isNoSuchFile(error))
            return std::nullopt;
        throw;
    }
}

void RecorderProjectStore::clearRecovery() const
{
    const QUrl url = recoveryURL();
    RecorderProjectPaths::validateLocal(url);
    try {
        RecorderProjectFiles::removeProject(url, decodes);
    } catch (const RecorderProjectError& error) {
        // An absent copy counts as cleared, so calling this twice does no harm.
        if (!isNoSuchFile(error))
            throw;
    }
}

int RecorderProjectStore::sweepAbandoned(const QUrl& folder) const
{
    return RecorderProjectFiles::sweepAbandoned(folder, decodes);
}

int RecorderProjectStore::sweepRecoveryFolder() const
{
    try {
        return sweepAbandoned(RecorderProjectPaths::folderOf(recoveryURL()));
    } catch (const RecorderProjectError&) {
        return 0; // no place for the copy at all
    }
}

namespace {

// The folder of a document that passes the path rules.
std::optional<QUrl> projectFolder(const std::optional<QUrl>& documentURL)
{
    if (!documentURL)
        return std::nullopt;
    try {
        RecorderProjectPaths::validateLocal(*documentURL);
    } catch (const RecorderProjectError&) {
        return std::nullopt;
    }
    return RecorderProjectPaths::folderOf(*documentURL);
}

} // namespace

QList<RecorderProjectMissingMedia> RecorderProjectStore::missingMedia(const RecorderProject& project,
                                                                      const std::optional<QUrl>& documentURL,
                                                                      const QList<QUrl>& authorizedURLs) const
{
    using Reason = RecorderProjectMissingMedia::Reason;
    // A document URL that breaks the path rules gives no folder instead of an error; its media
    // then need an entry in `authorizedURLs`.
    const std::optional<QUrl> folder = projectFolder(documentURL);
    QList<RecorderProjectMissingMedia> missing;
    for (const RecorderProjectMedia::Place& place : RecorderProjectMedia::references(project)) {
        // Each place gets at most one entry, for the first test it fails. Authorization comes
        // before `inspect`, so a medium that may not be used is not inspected.
        try {
            RecorderProjectPaths::validateLocal(place.url);
        } catch (const RecorderProjectError&) {
            missing.append({place.reference, place.url, Reason::unsafe});
            continue;
        }
        if (!RecorderProjectMedia::isAuthorized(RecorderProjectFiles::normalized(place.url), folder, authorizedURLs)) {
            missing.append({place.reference, place.url, Reason::unauthorized});
            continue;
        }
        try {
            RecorderProjectFiles::inspect(place.url);
        } catch (const RecorderProjectError& error) {
            // Inspection can find a URL unsafe too. ENOENT is the only error reported as
            // `missing`; another I/O error, such as a denied permission, is `unreadable`.
            const Reason reason = error.kind() == RecorderProjectError::Kind::unsafeURL ? Reason::unsafe
                : isNoSuchFile(error)                                                  ? Reason::missing
                                                                                       : Reason::unreadable;
            missing.append({place.reference, place.url, reason});
        }
    }
    return missing;
}

RecorderProject RecorderProjectStore::resolvingMedia(const RecorderProject& project,
                                                     const std::optional<QUrl>& documentURL,
                                                     const QList<QUrl>& authorizedURLs) const
{
    const std::optional<QUrl> folder
        = documentURL ? std::optional<QUrl>(RecorderProjectPaths::folderOf(*documentURL)) : std::nullopt;
    // The pass is used for its walk and its checks: the URL goes back as it came in, so the
    // project keeps its own spelling of each path.
    return RecorderProjectMedia::replacing(project, [&](const RecorderProjectMediaReference&, const QUrl& url) {
        RecorderProjectPaths::validateLocal(url);
        const QUrl normalized = RecorderProjectFiles::normalized(url);
        if (!RecorderProjectMedia::isAuthorized(normalized, folder, authorizedURLs))
            throw RecorderProjectError::unsafeURL();
        // Normalizing can change the path, so the form that is inspected must pass the rules as
        // well.
        RecorderProjectPaths::validateLocal(normalized);
        RecorderProjectFiles::inspect(normalized);
        return url;
    });
}

RecorderProject RecorderProjectStore::relink(const RecorderProject& project, const QUrl& from, const QUrl& to) const
{
    // `from` has to pass the path rules but is not inspected, so media whose file is gone can be
    // relinked.
    RecorderProjectPaths::validateLocal(from);
    const QUrl old = RecorderProjectFiles::normalized(from);
    RecorderProjectPaths::validateLocal(to);
    const QUrl replacement = RecorderProjectFiles::normalized(to);
    if (!RecorderProjectMedia::isAuthorized(replacement, std::nullopt, {to}))
        throw RecorderProjectError::unsafeURL();
    RecorderProjectPaths::validateLocal(replacement);
    // Inspected once before the walk, so an unusable replacement throws before any reference is
    // rewritten.
    RecorderProjectFiles::inspect(replacement);
    return RecorderProjectMedia::replacing(project, [&](const RecorderProjectMediaReference&, const QUrl& url) {
        // Normalized forms are compared, so different spellings of the old path match, but `to` is
        // stored as given. When nothing matches, the URLs stay as they were and no error is
        // raised.
        return RecorderProjectFiles::normalized(url) == old ? to : url;
    });
}

} // namespace pierlane
