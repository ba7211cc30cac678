#pragma once

// Where the editor saves projects and keeps one crash-recovery copy of the
// project being edited. Saving checks the media, encodes the document and
// publishes it without ever replacing anything but an earlier project. The
// recovery copy lives in the data folder (by its real path, so that the
// descriptor walk meets no link on the way) unless another place is
// configured. All operations are synchronous.

#include "recorder/project/RecorderProject.h"
#include "recorder/project/RecorderProjectError.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <stop_token>

namespace pierlane {

class RecorderProjectStore {
public:
    // `dataFolder`: the program's per-user data folder, where the recovery
    // copy goes when no place is configured; nothing when there is none.
    explicit RecorderProjectStore(std::optional<QUrl> configuredRecoveryURL = std::nullopt,
                                  std::optional<QString> dataFolder = std::nullopt);

    std::optional<QUrl> configuredRecoveryURL;

    // The configured place, else Recorder/Recovery/project.pierlaneproject in
    // the data folder with its links resolved. Throws unsafeURL without a
    // data folder.
    QUrl recoveryURL() const;

    // Writes `project` to `url`; refuses unsafe media (unsafeURL) and never
    // replaces one of the project's own media (sourceOverwrite).
    void save(const RecorderProject& project, const QUrl& url, std::stop_token stop = {}) const;

    // Writes the recovery copy, creating its folders (mode 0700). A copy
    // already there that is no project (damaged, or of a newer version) would
    // keep every later copy from being written: it is kept beside under a
    // new name (mode 0600) and the copy written; the returned sentence says so
    // that one time.
    std::optional<QString> saveRecovery(const RecorderProject& project, std::stop_token stop = {}) const;
    // The recovery copy's project; nothing when there is none.
    std::optional<RecorderProject> loadRecovery() const;
    // Removes the recovery copy when it is a project; nothing to do when
    // there is none.
    void clearRecovery() const;

    // Clears `folder` of the staging and removal folders that saves killed
    // midway left there (RecorderProjectFiles::sweepAbandoned, a leftover
    // document proven a project as a save proves the file it replaces);
    // how many went. Never throws. A save sweeps its own folder.
    int sweepAbandoned(const QUrl& folder) const;
    // The same for the recovery copy's folder.
    int sweepRecoveryFolder() const;

    // The media that keep `project` from opening, in reference order; empty
    // when every medium is usable. Never throws.
    QList<RecorderProjectMissingMedia> missingMedia(const RecorderProject& project,
                                                    const std::optional<QUrl>& documentURL,
                                                    const QList<QUrl>& authorizedURLs) const;
    // The same project once every medium is proven usable, or the first
    // error.
    RecorderProject resolvingMedia(const RecorderProject& project, const std::optional<QUrl>& documentURL,
                                   const QList<QUrl>& authorizedURLs) const;
    // The project with every reference to `from` replaced by `to`, which must
    // be a readable regular file.
    RecorderProject relink(const RecorderProject& project, const QUrl& from, const QUrl& to) const;

private:
    std::optional<QString> m_dataFolder;
};

} // namespace pierlane
