#include "recorder/editor/RecorderImportButton.h"

#include "recorder/editing/VideoEditErrors.h"
#include "recorder/editing/VideoEditModel.h"
#include "recorder/editing/VideoEditPanels.h"
#include "recorder/editor/kit/RecorderCaptionLine.h"
#include "recorder/editor/kit/RecorderCaptureButtonStyle.h"
#include "recorder/editor/kit/RecorderStyle.h"
#include "recorder/project/RecorderProjectCoding.h"
#include "recorder/project/RecorderProjectFiles.h"
#include "recorder/project/RecorderProjectPaths.h"

#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace pierlane {

RecorderImportButton::RecorderImportButton(VideoEditModel& editor, VideoEditPanels* panels,
                                           SystemAppearance& appearance, QWidget* parent)
    : QWidget(parent)
    , m_editor(editor)
    , m_panels(panels)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    m_button = new RecorderCaptureQuietButton(appearance, title, this);
    m_button->setObjectName(QStringLiteral("recorder.import"));
    m_button->setAccessibleName(title);
    m_button->setFont(RecorderStyle::body());
    stack->addWidget(m_button, 0, Qt::AlignHCenter);
    m_error = makeRecorderCaptionLine(QStringLiteral("recorder.import.error"), this);
    stack->addWidget(m_error);

    connect(m_button, &QAbstractButton::clicked, this, &RecorderImportButton::choose);
    connect(&m_editor, &VideoEditModel::changed, this, &RecorderImportButton::refresh);
    refresh();
}

RecorderImportButton::~RecorderImportButton() = default;

void RecorderImportButton::choose()
{
    // One panel at a time; a busy editor takes no file.
    if (m_choosingFile || m_editor.isBusy() || !m_panels)
        return;
    VideoEditPanels::FileRequest request;
    request.mimeTypes = {movieTypes};
    request.canCreateDirectories = false;
    m_choosingFile = true;
    QPointer<RecorderImportButton> self(this);
    m_panels->chooseOpenFile(request, [self](std::optional<QUrl> file) {
        if (self)
            self->chosen(file);
    });
}

void RecorderImportButton::chosen(const std::optional<QUrl>& file)
{
    m_choosingFile = false;
    if (!file)
        return;
    showRecorderCaptionLine(m_error, QString());
    // The editor asks first when the recording open now has unsaved edits;
    // it loads only on Discard, or after a save that succeeded.
    const bool project
        = QFileInfo(file->path()).suffix().compare(VideoEditModel::projectFileSuffix(), Qt::CaseInsensitive) == 0;
    QPointer<RecorderImportButton> self(this);
    m_editor.confirmReplacingProject([self, project, url = *file] {
        if (!self)
            return;
        if (project)
            self->openProject(url);
        else
            self->m_editor.load(url);
    });
}

void RecorderImportButton::openProject(const QUrl& file)
{
    // Read as the editor's own open panel reads its choice: a local file,
    // size-capped, decoded against its own location; then the editor checks
    // its media and asks for any that moved.
    RecorderProject project;
    try {
        RecorderProjectPaths::validateLocal(file);
        project = RecorderProjectCoding::decode(RecorderProjectFiles::read(file), file);
    } catch (const std::exception&) {
        showRecorderCaptionLine(m_error, errorSentence(std::current_exception()));
        return;
    }
    m_editor.openProject(project, file);
}

void RecorderImportButton::refresh()
{
    m_button->setEnabled(!m_editor.isBusy());
}

} // namespace pierlane
