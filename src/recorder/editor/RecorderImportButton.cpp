#include "recorder/editor/RecorderImportButton.h"

#include "recorder/editing/VideoEditModel.h"
#include "recorder/editing/VideoEditPanels.h"
#include "recorder/editor/kit/RecorderCaptureButtonStyle.h"
#include "recorder/editor/kit/RecorderStyle.h"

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
    // The editor asks first when the recording open now has unsaved edits;
    // it loads only on Discard, or after a save that succeeded.
    QPointer<VideoEditModel> editor(&m_editor);
    m_editor.confirmReplacingProject([editor, url = *file] {
        if (editor)
            editor->load(url);
    });
}

void RecorderImportButton::refresh()
{
    m_button->setEnabled(!m_editor.isBusy());
}

} // namespace pierlane
