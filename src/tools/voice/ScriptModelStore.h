#pragma once

// The one owner of the voice models: which tier voice following uses
// (remembered under "scriptVoiceModel"), which tiers the manifest offers,
// which are installed (present and verified), and the one download that
// may run, with its progress, status line and last error. Built once by the application root and
// handed to the script reader and the model picker. Main thread only.

#include "tools/voice/ScriptModelDownload.h"
#include "tools/voice/ScriptModelTier.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QThread;

namespace pierlane {

class ScriptModelSecurity;
class UserDefaults;

class ScriptModelStore : public QObject {
    Q_OBJECT

public:
    // With `previewInstalled` the store shows exactly that set as installed
    // and never looks at the disk at start.
    explicit ScriptModelStore(UserDefaults& defaults,
                              std::optional<QSet<ScriptModelTier>> previewInstalled = std::nullopt,
                              QObject* parent = nullptr);
    // Over a given checker and download settings (the application root's
    // shared checker; tests' own manifests and servers).
    ScriptModelStore(UserDefaults& defaults, std::shared_ptr<const ScriptModelSecurity> security,
                     ScriptModelDownload::Settings download,
                     std::optional<QSet<ScriptModelTier>> previewInstalled = std::nullopt, QObject* parent = nullptr);
    // Cancels a running download and waits for its thread.
    ~ScriptModelStore() override;

    // The checker the store, the download and the decoder share.
    std::shared_ptr<const ScriptModelSecurity> security() const { return m_security; }

    // Stops the script reader without losing its place: select() and
    // remove() call it first, so no voice session runs on the tier they
    // change. The application root hands in the reader model's pause.
    void setReaderPause(std::function<void()> pause);

    // The tiers the manifest has a model for, in tier order; a stored
    // selection of another tier reads as the first of them (better when it
    // is offered).
    const QList<ScriptModelTier>& offered() const { return m_offered; }
    // Whether the tier's download has a source: the model host, or without
    // one (the build's default) the speech package's files on this
    // computer.
    bool hasSource(ScriptModelTier tier) const;

    ScriptModelTier selected() const { return m_selected; }
    QSet<ScriptModelTier> installed() const { return m_installed; }
    std::optional<ScriptModelTier> downloading() const { return m_downloading; }
    double progress() const { return m_progress; }
    QString status() const { return m_status; }
    std::optional<QString> error() const { return m_error; }

    // Makes the tier the selected one (installed or not), pausing the
    // reader first.
    void select(ScriptModelTier tier);
    // Starts downloading the tier; ignored while any download runs.
    void download(ScriptModelTier tier);
    // Stops the running download; files already verified stay.
    void cancel();
    // Deletes the tier's model files and its folder, pausing the reader
    // first; ignored while any download runs.
    void remove(ScriptModelTier tier);
    // Recomputes the installed tiers from the disk: a tier counts once its
    // files are present, at once, and stays once their digests verify, read
    // off the main thread; a damaged model is then offered for download
    // again and its failure becomes the error.
    void refresh();

    // For previews and the developer harness.
    void setPreviewState(std::optional<ScriptModelTier> downloading, double progress, const QString& status,
                         std::optional<QString> error);

signals:
    void selectedChanged();
    void installedChanged();
    void downloadingChanged();
    void progressChanged();
    void statusChanged();
    void errorChanged();

private:
    struct Job;

    void setInstalled(const QSet<ScriptModelTier>& installed);
    void setDownloading(std::optional<ScriptModelTier> tier);
    void setProgress(double progress, const QString& status);
    void setError(std::optional<QString> error);
    void finishJob(const QUuid& generation, ScriptModelTier tier, std::optional<ScriptModelFailure> failure);

    UserDefaults& m_defaults;
    std::shared_ptr<const ScriptModelSecurity> m_security;
    ScriptModelDownload::Settings m_download;
    // The running download's job and those still winding down after a
    // cancel; each is kept until its thread has ended.
    std::vector<std::unique_ptr<Job>> m_jobs;
    QUuid m_generation;
    // The digest checks of the installed files, the latest one's answer
    // kept; each thread is kept until it has ended.
    std::vector<std::unique_ptr<QThread>> m_verifications;
    QUuid m_verification;
    std::function<void()> m_pauseReader;
    ScriptModelTier m_selected = ScriptModelTier::better;
    QSet<ScriptModelTier> m_installed;
    QList<ScriptModelTier> m_offered;
    std::optional<ScriptModelTier> m_downloading;
    double m_progress = 0;
    QString m_status;
    std::optional<QString> m_error;
};

} // namespace pierlane
