/*
 * Rebuilds a row of header actions whenever the session's phase or the editor's source changes.
 * Both signals lead to one apply step, which also runs once during construction so the row is
 * right before either signal arrives. That step compares the current pair with the last one
 * applied, then sets the window's title and file, the row's visibility and a fresh actions widget.
 */
#include "recorder/window/RecorderCaptureToolbar.h"

#include "recorder/capture/RecordingSession.h"
#include "recorder/editing/VideoEditModel.h"
#include "recorder/editor/VideoEditView.h"
#include "recorder/window/RecorderHeaderActions.h"

#include <QHBoxLayout>

namespace pierlane {

RecorderCaptureToolbar::RecorderCaptureToolbar(QWidget* window, const RecorderWindowServices& services,
                                               QWidget* parent)
    : QWidget(parent)
    , m_window(window)
    , m_services(services)
{
    setObjectName(QStringLiteral("recorder.toolbar"));
    setAccessibleName(itemLabel);
    setFixedHeight(44);
    auto* row = new QHBoxLayout(this);
    // The 8 above and below leave 28 of the 44 in height, exactly what the actions widget is fixed
    // to.
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(0);
    row->addStretch(1);
    connect(m_services.session, &RecordingSession::phaseChanged, this, &RecorderCaptureToolbar::apply);
    connect(m_services.editor, &VideoEditModel::sourceChanged, this, &RecorderCaptureToolbar::apply);
    apply();
}

QString RecorderCaptureToolbar::title(const std::optional<QUrl>& source, RecordingPhase phase)
{
    // A busy phase wins over an open source, so a take started with a file open still shows the
    // plain title.
    if (RecordingSession::isBusy(phase) || !source)
        return QStringLiteral("Recorder");
    return VideoEditView::baseName(*source);
}

RecorderHeaderActions* RecorderCaptureToolbar::actions() const
{
    return m_actions;
}

int RecorderCaptureToolbar::headerWidth(RecordingPhase phase)
{
    return RecordingSession::isBusy(phase) ? 148 : 236;
}

void RecorderCaptureToolbar::apply()
{
    const std::optional<QUrl> source = m_services.editor->source();
    const RecordingPhase phase = m_services.session->phase();
    // Without this check a repeated signal would replace the actions and close an open popover.
    // The applied phase starts empty, so the first call always gets through.
    if (m_appliedPhase == phase && m_appliedSource == source)
        return;
    m_appliedPhase = phase;
    m_appliedSource = source;
    const bool underWay = RecordingSession::isBusy(phase);
    if (m_window) {
        m_window->setWindowTitle(title(source, phase));
        m_window->setWindowFilePath(!underWay && source && source->isLocalFile() ? source->toLocalFile() : QString());
    }
    setVisible(underWay || source.has_value());
    delete m_actions;
    m_actions = new RecorderHeaderActions(m_services, this);
    m_actions->setFixedSize(headerWidth(phase), 28);
    static_cast<QHBoxLayout*>(layout())->addWidget(m_actions, 0, Qt::AlignRight | Qt::AlignVCenter);
}

} // namespace pierlane
