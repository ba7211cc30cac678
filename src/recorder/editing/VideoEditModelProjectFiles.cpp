#include "recorder/editing/VideoEditModel.h"

#include "recorder/editing/VideoEditErrors.h"
#include "recorder/editing/VideoEditPanels.h"
#include "recorder/project/RecorderProjectCoding.h"
#include "recorder/project/RecorderProjectFiles.h"
#include "recorder/project/RecorderProjectMedia.h"
#include "recorder/project/RecorderProjectPaths.h"

#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <stop_token>

// The edit's project documents: saving, asking before unsaved edits are
// replaced, opening with every missing medium located first, and the
// crash-recovery copy written a moment after the last change.

namespace pierlane {

namespace {

const QString recoveryFailedText = QStringLiteral("Recovery could not be saved. Save your project manually.");
const QString projectSavedText = QStringLiteral("Project saved.");

// The panels' description of the document type.
VideoEditPanels::FileRequest projectFileRequest()
{
    VideoEditPanels::FileRequest request;
    request.fileTypes = {{QStringLiteral("Recorder project"), VideoEditModel::projectFileSuffix()}};
    return request;
}

bool sameFile(const QUrl& a, const QUrl& b)
{
    return RecorderProjectPaths::standardized(a) == RecorderProjectPaths::standardized(b);
}

} // namespace

QString VideoEditModel::projectFileSuffix()
{
    return QStringLiteral("pierlaneproject");
}

QList<QUrl> VideoEditModel::authorizedMediaList() const
{
    return QList<QUrl>(m_authorizedMediaURLs.begin(), m_authorizedMediaURLs.end());
}

void VideoEditModel::finishChoosing()
{
    publish(m_choosingDestination, false);
}

// ---- asking before replacing ---------------------------------------------------

void VideoEditModel::confirmReplacingProject(std::function<void()> action, std::function<void()> declined)
{
    const auto decline = [](const std::function<void()>& declined) {
        if (declined)
            declined();
    };
    if (isBusy()) {
        decline(declined);
        return;
    }
    if (!m_hasUnsavedChanges) {
        if (action)
            action();
        return;
    }
    if (!m_services.panels) {
        decline(declined);
        return;
    }
    VideoEditPanels::Question question;
    question.message = QStringLiteral("Save changes to this recording?");
    question.informativeText = QStringLiteral("Your original media is safe. Save a project to keep the edits.");
    question.buttons = {QStringLiteral("Save Project"), QStringLiteral("Cancel"), QStringLiteral("Discard Changes")};
    QPointer<VideoEditModel> self(this);
    m_services.panels->ask(question, [self, action = std::move(action), declined = std::move(declined),
                                      decline](std::optional<int> button) {
        // The question does not block the window: work started meanwhile
        // (a take, an export) wins over the action it would replace.
        if (!self || self->isBusy() || !button || *button == 1) {
            decline(declined);
            return;
        }
        if (*button == 0) {
            self->saveProject(false, [action, declined, decline](bool saved) {
                if (!saved)
                    decline(declined);
                else if (action)
                    action();
            });
        } else if (*button == 2 && action) {
            action();
        }
    });
}

// ---- saving --------------------------------------------------------------------------

void VideoEditModel::saveProject(bool asCopy, std::function<void(bool saved)> completion)
{
    auto report = [&completion](bool saved) {
        if (completion)
            completion(saved);
    };
    if (isBusy() || m_clips.empty()) {
        report(false);
        return;
    }
    if (!asCopy && m_projectURL) {
        report(saveProject(*m_projectURL));
        return;
    }
    if (!m_services.panels) {
        report(false);
        return;
    }
    VideoEditPanels::FileRequest request = projectFileRequest();
    request.title = QStringLiteral("Save recorder project");
    request.message = QStringLiteral("Keep source media beside this project for portability.");
    const QString base = m_source ? QFileInfo(m_source->toLocalFile()).completeBaseName() : QString();
    request.nameFieldValue
        = (base.isEmpty() ? QStringLiteral("Untitled") : base) + QLatin1Char('.') + projectFileSuffix();
    // Beside the project, else beside the media: where the message asks.
    if (m_projectURL)
        request.directory = RecorderProjectPaths::folderOf(*m_projectURL);
    else if (m_source && m_source->isLocalFile())
        request.directory = RecorderProjectPaths::folderOf(*m_source);
    publish(m_choosingDestination, true);
    QPointer<VideoEditModel> self(this);
    m_services.panels->chooseSaveFile(request, [self, completion = std::move(completion)](std::optional<QUrl> chosen) {
        bool saved = false;
        if (self) {
            self->finishChoosing();
            if (chosen)
                saved = self->saveProject(*chosen);
        }
        if (completion)
            completion(saved);
    });
}

bool VideoEditModel::saveProject(const QUrl& url)
{
    const RecorderProject snapshot = currentProject();
    try {
        m_projectStore.save(snapshot, url);
    } catch (const std::exception&) {
        publish(m_error, errorSentence(std::current_exception()));
        return false;
    }
    publish(m_projectURL, url);
    m_savedProject = snapshot;
    publish(m_hasUnsavedChanges, false);
    publish(m_projectMessage, projectSavedText);
    cancelRecoveryWrite();
    clearRecoveryCopy(url);
    return true;
}

// ---- opening ---------------------------------------------------------------------------

void VideoEditModel::chooseOpenProject()
{
    QPointer<VideoEditModel> self(this);
    confirmReplacingProject([self] {
        if (!self || !self->m_services.panels)
            return;
        self->publish(self->m_choosingDestination, true);
        self->m_services.panels->chooseOpenFile(projectFileRequest(), [self](std::optional<QUrl> chosen) {
            if (!self)
                return;
            self->finishChoosing();
            if (!chosen)
                return;
            RecorderProject project;
            try {
                RecorderProjectPaths::validateLocal(*chosen);
                project = RecorderProjectCoding::decode(RecorderProjectFiles::read(*chosen), *chosen);
            } catch (const std::exception&) {
                self->publish(self->m_error, errorSentence(std::current_exception()));
                return;
            }
            // What saves killed midway left beside the project goes now.
            self->m_projectStore.sweepAbandoned(RecorderProjectPaths::folderOf(*chosen));
            self->openProject(project, *chosen);
        });
    });
}

void VideoEditModel::openProject(const RecorderProject& project, const std::optional<QUrl>& at)
{
    openProjectDocument(project, at, true);
}

void VideoEditModel::openProjectDocument(const RecorderProject& project, const std::optional<QUrl>& at,
                                         bool bindsDocument)
{
    // Refused before anything changes: the edit, its file and the pending
    // project stay as they are.
    if (isBusy())
        return;
    RecorderProject resolved;
    try {
        project.validate();
        if (at)
            RecorderProjectPaths::validateLocal(*at);
        const QList<RecorderProjectMissingMedia> missing
            = m_projectStore.missingMedia(project, at, authorizedMediaList());
        if (!missing.isEmpty()) {
            m_pendingProject = project;
            m_pendingProjectURL = at;
            m_pendingProjectBindsDocument = bindsDocument;
            publish(m_projectMessage, QStringLiteral("Locate or authorize %1 media file(s) to open this project.")
                                          .arg(missing.size()));
            relinkNextMedia();
            return;
        }
        resolved = m_projectStore.resolvingMedia(project, at, authorizedMediaList());
    } catch (const std::exception&) {
        publish(m_error, errorSentence(std::current_exception()));
        return;
    }
    // The file becomes the edit's only once the project shows: a failed
    // apply keeps the previous edit, which must not be saved over it.
    const std::optional<QUrl> document = bindsDocument ? at : std::nullopt;
    m_pendingProject.reset();
    m_pendingProjectURL.reset();
    QPointer<VideoEditModel> self(this);
    startRestore(resolved, true, {std::nullopt, [self, document, bindsDocument] {
                                      if (!self)
                                          return;
                                      self->publish(self->m_projectURL, document);
                                      if (!bindsDocument) {
                                          // Recovered work is saved nowhere yet: it opens untitled
                                          // and counts as unsaved until the user saves it.
                                          self->m_savedProject.reset();
                                          self->refreshProjectHistory();
                                      }
                                  }});
}

void VideoEditModel::relinkNextMedia()
{
    if (!m_pendingProject)
        return;
    const QList<RecorderProjectMissingMedia> missing
        = m_projectStore.missingMedia(*m_pendingProject, m_pendingProjectURL, authorizedMediaList());
    if (missing.isEmpty()) {
        // Every file is found: the line no longer asks for any. The open
        // below clears the failure too, so no older one comes back.
        publish(m_projectMessage, std::nullopt);
        // Copies: the open empties the pending fields.
        const RecorderProject project = *m_pendingProject;
        const std::optional<QUrl> at = m_pendingProjectURL;
        openProjectDocument(project, at, m_pendingProjectBindsDocument);
        return;
    }
    if (!m_services.panels)
        return;
    const QUrl wanted = missing.first().url;
    VideoEditPanels::FileRequest request;
    request.title = QStringLiteral("Locate ") + RecorderProjectPaths::lastComponent(wanted);
    request.message = QStringLiteral(
        "Select this source file to authorize access. No media is opened until all references are resolved.");
    request.canCreateDirectories = false;
    publish(m_choosingDestination, true);
    QPointer<VideoEditModel> self(this);
    m_services.panels->chooseOpenFile(request, [self, wanted](std::optional<QUrl> chosen) {
        if (!self)
            return;
        self->finishChoosing();
        // Cancelled: the project waits, and the line no longer asks for a
        // file that no panel is asking for.
        if (!chosen) {
            self->publish(self->m_projectMessage, std::nullopt);
            return;
        }
        if (!self->m_pendingProject)
            return;
        try {
            self->m_pendingProject = self->m_projectStore.relink(*self->m_pendingProject, wanted, *chosen);
        } catch (const std::exception&) {
            self->publish(self->m_error, errorSentence(std::current_exception()));
            return;
        }
        self->m_authorizedMediaURLs.insert(RecorderProjectPaths::standardized(*chosen));
        self->relinkNextMedia();
    });
}

// ---- recovery --------------------------------------------------------------------------

void VideoEditModel::cancelRecoveryWrite()
{
    if (m_recoveryTimer)
        m_recoveryTimer->stop();
    m_recoverySnapshot.reset();
    cancelTask(m_recoveryTask);
}

void VideoEditModel::scheduleRecovery()
{
    cancelRecoveryWrite();
    if (!m_hasUnsavedChanges || m_clips.empty())
        return;
    scheduleRecovery(currentProject());
}

void VideoEditModel::scheduleRecovery(RecorderProject snapshot)
{
    cancelRecoveryWrite();
    if (!m_hasUnsavedChanges || m_clips.empty())
        return;
    // The edit as of this change; the wait only decides when it is written.
    m_recoverySnapshot = std::move(snapshot);
    if (!m_recoveryTimer) {
        m_recoveryTimer = new QTimer(this);
        m_recoveryTimer->setSingleShot(true);
        connect(m_recoveryTimer, &QTimer::timeout, this, &VideoEditModel::startRecoveryWrite);
    }
    m_recoveryTimer->start(m_services.recoveryDelay);
}

void VideoEditModel::startRecoveryWrite()
{
    if (!m_recoverySnapshot)
        return;
    auto work = [store = m_projectStore, snapshot = std::move(*m_recoverySnapshot)](TaskCancellation& cancellation) {
        std::stop_source stop;
        const TaskCancellation::Registration registration
            = cancellation.onCancel([&stop] { stop.request_stop(); });
        return store.saveRecovery(snapshot, stop.get_token());
    };
    m_recoverySnapshot.reset();
    auto done = [this](VideoEditTask::Outcome<std::optional<QString>> outcome) {
        // Only the newest write answers: every other one was cancelled.
        m_recoveryTask.reset();
        if (auto* failure = std::get_if<std::exception_ptr>(&outcome)) {
            if (!isCancellation(*failure))
                publish(m_projectMessage, recoveryFailedText);
            return;
        }
        // A damaged earlier copy was kept aside: said once.
        if (const std::optional<QString>& note = std::get<std::optional<QString>>(outcome))
            publish(m_projectMessage, *note);
    };
    m_recoveryTask = VideoEditTask::start<std::optional<QString>>(this, recoveryWriter(), std::move(work),
                                                                  std::move(done));
}

QThreadPool* VideoEditModel::recoveryWriter()
{
    if (!m_recoveryWriter) {
        m_recoveryWriter = new QThreadPool(this);
        m_recoveryWriter->setMaxThreadCount(1);
    }
    return m_recoveryWriter;
}

void VideoEditModel::clearRecoveryCopy(const QUrl& keep)
{
    // Behind a write already under way, which would otherwise put the copy
    // back after the removal.
    VideoEditTask::start<bool>(
        this, recoveryWriter(),
        [store = m_projectStore, keep](TaskCancellation&) {
            if (sameFile(store.recoveryURL(), keep))
                return false;
            store.clearRecovery();
            return true;
        },
        [](VideoEditTask::Outcome<bool>) {
            // A copy that cannot be removed is harmless: the next save or
            // recovery write replaces it.
        });
}

void VideoEditModel::sweepRecoveryFolder()
{
    // Behind any recovery write, off the main thread.
    VideoEditTask::start<int>(
        this, recoveryWriter(), [store = m_projectStore](TaskCancellation&) { return store.sweepRecoveryFolder(); },
        [](VideoEditTask::Outcome<int>) {});
}

void VideoEditModel::sweepRecoveryFolder(const Services& services)
{
    QThreadPool::globalInstance()->start([store = makeProjectStore(services)] { store.sweepRecoveryFolder(); });
}

bool VideoEditModel::writeRecoveryNow()
{
    cancelRecoveryWrite();
    if (m_recoveryWriter)
        m_recoveryWriter->waitForDone();
    if (!m_hasUnsavedChanges || m_clips.empty())
        return true;
    try {
        if (const std::optional<QString> note = m_projectStore.saveRecovery(currentProject()))
            publish(m_projectMessage, *note);
    } catch (const std::exception&) {
        publish(m_projectMessage, recoveryFailedText);
        return false;
    }
    return true;
}

void VideoEditModel::recoverProject()
{
    QPointer<VideoEditModel> self(this);
    confirmReplacingProject([self] {
        if (!self)
            return;
        std::optional<RecorderProject> project;
        QUrl location;
        try {
            location = self->m_projectStore.recoveryURL();
            project = self->m_projectStore.loadRecovery();
        } catch (const std::exception&) {
            self->publish(self->m_error, errorSentence(std::current_exception()));
            return;
        }
        if (!project) {
            self->publish(self->m_projectMessage, QStringLiteral("No recovery project is available."));
            return;
        }
        // The copy is this editor's own, written from an edit whose media
        // were all open to it: the files it names where they still are need
        // no locating. Moved or unreadable ones are still asked for.
        for (const RecorderProjectMedia::Place& place : RecorderProjectMedia::references(*project))
            self->m_authorizedMediaURLs.insert(RecorderProjectPaths::standardized(place.url));
        // Checked against the recovery folder, opened untitled: a save must
        // never write to, and then remove, the recovery copy.
        self->openProjectDocument(*project, location, false);
    });
}

} // namespace pierlane
