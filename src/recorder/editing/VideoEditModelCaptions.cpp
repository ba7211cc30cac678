/*
 * Builds a caption list from speech recognition, an SRT file or a single addition, and installs it
 * by passing a changed copy of m_renderOptions to setRenderOptions. Recognition and the file
 * panels answer through callbacks, which hold the model in a QPointer and do nothing once it is
 * gone. A recognition run is also tied to the token in m_captionGeneration: cancelling or
 * importing renews the token, and a completion carrying an old one is dropped. Failures are
 * published to m_error, notices to m_projectMessage.
 */
#include "recorder/editing/VideoEditModel.h"

#include "recorder/editing/VideoEditErrors.h"
#include "recorder/editing/VideoEditPanels.h"
#include "recorder/render/RecorderCaptionError.h"
#include "recorder/render/RecorderCaptionFile.h"

#include <QMimeDatabase>
#include <QPointer>

// The edit's captions: generated from the recording's speech on this
// machine, read from and written to SRT files, added one at a time. They
// live in renderOptions.captions, so every change is one write of the
// render options: one preview refresh, one undo step.

namespace pierlane {

namespace {

const QString newCaptionText = QStringLiteral("Your caption");
// Serves twice: as the name suggested in the save panel and as the sample whose extension
// subtitleType() looks up.
const QString captionsFileName = QStringLiteral("Captions.srt");

// The panels' type for SRT files: the subtitle type where the system knows
// the extension, plain text where it does not.
QString subtitleType()
{
    // MatchExtension looks at the name alone, so no such file has to exist.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(captionsFileName, QMimeDatabase::MatchExtension);
    // For an unknown extension Qt returns the default type, application/octet-stream, which is
    // valid; hence the second test.
    return type.isValid() && !type.isDefault() ? type.name() : QStringLiteral("text/plain");
}

// Why imported captions cannot become the project's, or none when they
// can: the project holds fewer and shorter captions than SRT files carry.
std::optional<QString> projectLimitBreach(const std::vector<RecorderCaption>& captions)
{
    // A list of exactly the maximum passes. The limits in both messages are literal text and must
    // be changed together with the constants.
    if (qsizetype(captions.size()) > RecorderProject::maximumCaptions)
        return QStringLiteral("This SRT file has %1 captions; a project holds at most 1,000. Your captions were kept.")
            .arg(captions.size());
    for (size_t i = 0; i < captions.size(); ++i) {
        // The limit counts UTF-8 bytes, not characters: at 2,048 bytes, 1,024 letters "é" of two
        // bytes each fit and 1,025 do not.
        if (captions[i].text.toUtf8().size() > RecorderRenderOptions::longestCaptionBytes)
            return QStringLiteral("Caption %1 of this SRT file has more text than a project holds (2,048 bytes). "
                                  "Your captions were kept.")
                .arg(i + 1);
    }
    return std::nullopt;
}

} // namespace

// A request made while a run is active is ignored, not queued.
void VideoEditModel::generateCaptions()
{
    if (m_loading || m_exporting || m_choosingDestination || m_processingMotion || m_generatingCaptions
        || !m_timelineAsset)
        return;
    if (!m_services.captions) {
        publish(m_error, message(RecorderCaptionError::onDeviceUnavailable));
        return;
    }
    m_captionGeneration = QUuid::createUuid();
    const QUuid token = m_captionGeneration;
    // A copy of the list at the start; the completion compares it with the current list to detect
    // edits made meanwhile.
    const std::vector<RecorderCaption> before = m_renderOptions.captions;
    publish(m_generatingCaptions, true);
    publish(m_error, std::nullopt);

    auto task = std::make_shared<VideoEditTask>();
    m_captionTask = task;
    QPointer<VideoEditModel> model(this);
    const auto done = [model, token, before, task](std::vector<RecorderCaption> captions, std::exception_ptr error) {
        if (!model || task->isCancelled() || model->m_captionGeneration != token)
            return;
        if (error) {
            // A cancelled run shows no error but still reaches the cleanup below.
            if (!isCancellation(error))
                model->publish(model->m_error, errorSentence(error));
        } else if (model->m_renderOptions.captions == before) {
            // Starts from the current options, not those at the start, so other render settings
            // changed during recognition survive.
            RecorderRenderOptions options = model->m_renderOptions;
            options.captions = std::move(captions);
            // The ID is read before the options are moved away; an empty result clears the
            // selection.
            std::optional<QUuid> first;
            if (!options.captions.empty())
                first = options.captions.front().id;
            model->setRenderOptions(std::move(options));
            model->publish(model->m_selectedCaptionID, first);
        } else {
            // The user's edits during recognition win.
            model->publish(model->m_projectMessage,
                           QStringLiteral("Captions changed while generating. Your edits were kept; generate again "
                                          "to replace them."));
        }
        // Whatever reacted to the changes above may have cancelled or restarted generation. The
        // flag, task and run then no longer belong to this completion.
        if (model->m_captionGeneration != token)
            return;
        model->publish(model->m_generatingCaptions, false);
        model->m_captionTask.reset();
        model->releaseCaptionRun();
    };
    m_captionRun = m_services.captions->generate(m_timelineAsset, m_captionLocale, done);
}

void VideoEditModel::cancelCaptions()
{
    // Renewed first, so a completion arriving during the cancel calls below already finds its
    // token stale.
    m_captionGeneration = QUuid::createUuid();
    cancelTask(m_captionTask);
    if (m_captionRun)
        m_captionRun->cancel();
    releaseCaptionRun();
    publish(m_generatingCaptions, false);
}

// Moves the run into an empty queued call; it is released with that call, after control returns to
// the event loop.
void VideoEditModel::releaseCaptionRun()
{
    if (!m_captionRun)
        return;
    // This may be the run's own completion, which must not destroy it.
    QMetaObject::invokeMethod(this, [run = std::move(m_captionRun)] {}, Qt::QueuedConnection);
}

void VideoEditModel::importCaptions()
{
    // A running generation does not block an import. The negated comparison also refuses a NaN
    // duration.
    if (m_loading || m_exporting || m_choosingDestination || m_processingMotion || !(m_duration > 0))
        return;
    if (!m_services.panels)
        return;
    VideoEditPanels::FileRequest request;
    request.mimeTypes = QStringList{subtitleType()};
    request.canCreateDirectories = false;
    QPointer<VideoEditModel> model(this);
    m_services.panels->chooseOpenFile(request, [model](std::optional<QUrl> chosen) {
        // Checked again because the model's state may have changed while the panel was open.
        if (model && chosen && !model->isBusy())
            model->applyImportedCaptions(*chosen);
    });
}

void VideoEditModel::applyImportedCaptions(const QUrl& file)
{
    std::vector<RecorderCaption> captions;
    try {
        captions = RecorderCaptionFile::trimmed(RecorderCaptionFile::read(file), 0, m_duration);
    } catch (const std::exception& error) {
        publish(m_error, QString::fromUtf8(error.what()));
        return;
    }
    // Checked before anything changes: a list the project could not save
    // or render never replaces the captions there are.
    if (const std::optional<QString> breach = projectLimitBreach(captions)) {
        publish(m_error, *breach);
        return;
    }
    // Only an accepted file stops a running generation; a rejected one returned above and left it
    // running.
    cancelCaptions();
    RecorderRenderOptions options = m_renderOptions;
    options.captions = std::move(captions);
    // A file with no captions left after trimming is accepted too: it empties the list and clears
    // the selection.
    std::optional<QUuid> first;
    if (!options.captions.empty())
        first = options.captions.front().id;
    setRenderOptions(std::move(options));
    publish(m_selectedCaptionID, first);
}

void VideoEditModel::exportCaptions()
{
    if (m_renderOptions.captions.empty() || isBusy() || !m_services.panels)
        return;
    VideoEditPanels::FileRequest request;
    request.nameFieldValue = captionsFileName;
    request.mimeTypes = QStringList{subtitleType()};
    QPointer<VideoEditModel> model(this);
    m_services.panels->chooseSaveFile(request, [model](std::optional<QUrl> chosen) {
        if (!model || !chosen)
            return;
        try {
            // Captions and trim range are read when the panel answers, not when it opened.
            RecorderCaptionFile::write(model->m_renderOptions.captions, *chosen, model->m_trimStart,
                                       model->m_trimEnd);
        } catch (const std::exception& error) {
            model->publish(model->m_error, QString::fromUtf8(error.what()));
            return;
        }
        model->publish(model->m_projectMessage, QStringLiteral("Captions saved."));
    });
}

void VideoEditModel::addCaption()
{
    // Unlike the import check, this uses >=, since one more caption follows: with a maximum of
    // 1,000, 999 captions allow an addition and 1,000 do not.
    if (m_loading || m_exporting || m_choosingDestination || m_processingMotion || m_duration < 0.1
        || qsizetype(m_renderOptions.captions.size()) >= RecorderProject::maximumCaptions)
        return;
    const auto [start, end] = insertionRange();
    const RecorderCaption caption{QUuid::createUuid(), start, end, newCaptionText};
    clearLayerSelection();
    // The selection is published before the list holds the caption, the reverse of generating and
    // importing, so code reacting to it can meet an ID not yet in m_renderOptions.
    publish(m_selectedCaptionID, caption.id);
    RecorderRenderOptions options = m_renderOptions;
    options.captions.push_back(caption);
    setRenderOptions(std::move(options));
}

} // namespace pierlane
