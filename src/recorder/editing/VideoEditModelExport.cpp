#include "recorder/editing/VideoEditModel.h"

#include "platform/FileReveal.h"
#include "recorder/capture/NoReplacePublish.h"
#include "recorder/capture/RecordingError.h"
#include "recorder/capture/VideoEditTrim.h"
#include "recorder/editing/VideoEditErrors.h"
#include "recorder/editing/VideoEditPanels.h"
#include "recorder/render/VideoEditExport.h"

#include <QPointer>
#include <QThreadPool>

#include <variant>

// The export of the edited copy: the destination panel, the export task and
// the reveal of its file. The rendering, the private staging folder beside
// the destination and the publication under a free name are the export
// service's (VideoEditService::exportEdit); this file decides when an
// export may start, captures the edit it renders and shows how it ended.

namespace pierlane {

namespace {

const QString mp4Type = QStringLiteral("video/mp4");

} // namespace

QString VideoEditModel::exportFileName(const QUrl& source)
{
    return NoReplacePublish::withoutPathExtension(source.fileName()) + QStringLiteral("-edited.mp4");
}

void VideoEditModel::chooseExportDestination()
{
    if (!m_source || isBusy() || !validTrim())
        return;
    pause();
    publish(m_error, std::nullopt);
    publish(m_choosingDestination, true);

    // A new panel replaces any earlier one: only the latest answer counts.
    m_savePanelToken = QUuid::createUuid();
    m_savePanelOpen = true;
    const QUuid token = m_savePanelToken;
    QPointer<VideoEditModel> model(this);
    const auto answer = [model, token](std::optional<QUrl> chosen) {
        if (!model || model->m_savePanelToken != token)
            return;
        model->m_savePanelOpen = false;
        model->publish(model->m_choosingDestination, false);
        if (chosen)
            model->exportTo(*chosen);
    };
    if (!m_services.panels) {
        answer(std::nullopt);
        return;
    }
    VideoEditPanels::FileRequest request;
    request.title = QStringLiteral("Export edited copy");
    request.prompt = QStringLiteral("Export MP4");
    request.neverReplaces = true;
    request.message = QStringLiteral("The original is never modified. Existing files get a numbered suffix.");
    request.nameFieldValue = exportFileName(*m_source);
    request.mimeTypes = QStringList{mp4Type};
    request.canCreateDirectories = true;
    m_services.panels->chooseSaveFile(request, answer);
}

void VideoEditModel::exportTo(const QUrl& destination)
{
    if (!m_source || isBusy() || !validTrim())
        return;
    pause();

    // A copy of the edit: later edits cannot reach a running export.
    const QUuid token = m_generation;
    const VideoEditTrim trim{m_trimStart, m_trimEnd};
    const VideoEditStyle style = m_style;
    const std::optional<RecordingMotionTrack> motion = renderMotionTrack();
    const std::shared_ptr<const MediaAsset> timeline = m_timelineAsset;
    const QString sourcePath = m_source->toLocalFile();
    const std::optional<MediaVideoComposition> scenes = m_baseComposition;
    const RecorderRenderOptions options = m_renderOptions;
    const RecorderExportSettings settings = m_exportSettings;

    publish(m_exporting, true);
    publish(m_error, std::nullopt);
    publish(m_exportedURL, std::nullopt);

    if (!m_services.encoder) {
        publish(m_error, RecordingError::writer(QStringLiteral("An MP4 export session could not be created."))
                             .errorDescription());
        publish(m_exporting, false);
        return;
    }
    MediaAssetReader* reader = m_services.reader;
    MediaAudioTimeStretch* timeStretch = m_services.timeStretch;
    MediaFileEncoder* encoder = m_services.encoder;
    const RecorderBackgroundSource::VideoOpener openBackgroundVideo = m_services.openBackgroundVideo;

    // Not VideoEditTask::start: a cancelled export must still come back, so
    // that the editor's Cancel ends it quietly (close() and a new load renew
    // the generation, which drops the outcome instead).
    auto task = std::make_shared<VideoEditTask>();
    m_task = task;
    QPointer<VideoEditModel> model(this);
    (m_services.pool ? m_services.pool : QThreadPool::globalInstance())->start([=] {
        VideoEditTask::Outcome<QUrl> outcome = std::exception_ptr{};
        try {
            VideoEditExportHandle handle;
            const TaskCancellation::Registration cancelled
                = task->cancellation().onCancel([&handle] { handle.cancel(); });
            const std::shared_ptr<const MediaAsset> asset = timeline ? timeline : reader->loadAsset(sourcePath);
            outcome = VideoEditService::exportEdit(asset, destination, trim, style, motion,
                                                   scenes ? &*scenes : nullptr, options, settings,
                                                   {*reader, *timeStretch, *encoder, openBackgroundVideo}, handle);
        } catch (...) {
            outcome = std::current_exception();
        }
        if (!model)
            return;
        QMetaObject::invokeMethod(
            model.data(),
            [model, task, token, outcome] {
                if (model)
                    model->finishExport(task, token, outcome);
            },
            Qt::QueuedConnection);
    });
}

void VideoEditModel::finishExport(const std::shared_ptr<VideoEditTask>& task, const QUuid& token,
                                  const VideoEditTask::Outcome<QUrl>& outcome)
{
    // A newer load or a close owns the model now.
    if (m_generation != token || m_task != task)
        return;
    if (const QUrl* published = std::get_if<QUrl>(&outcome)) {
        publish(m_exportedURL, *published);
    } else if (const std::exception_ptr failure = std::get<std::exception_ptr>(outcome); !isCancellation(failure)) {
        // The user's Cancel says nothing.
        publish(m_error, errorSentence(failure));
    }
    publish(m_exporting, false);
    m_task.reset();
}

void VideoEditModel::revealExport()
{
    if (!m_exportedURL || !m_services.reveal)
        return;
    m_services.reveal->reveal(m_exportedURL->toLocalFile());
}

} // namespace pierlane
