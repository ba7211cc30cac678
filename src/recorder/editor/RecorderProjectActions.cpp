/*
 * Two buttons and a window shortcut hand the editor's open and recover actions on to the model,
 * with a caption line below for what came of them. Clicks and the shortcut only call the model.
 * The answer comes back through the change signals of the model and of the outcome object, and
 * both run refresh, which sets the buttons and the caption from their present state.
 */
#include "recorder/editor/RecorderProjectActions.h"

#include "recorder/editing/VideoEditModel.h"
#include "recorder/editor/VideoEditOutcome.h"
#include "recorder/editor/kit/RecorderCaptionLine.h"
#include "recorder/editor/kit/RecorderCaptureButtonStyle.h"
#include "recorder/editor/kit/RecorderStyle.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QVBoxLayout>

namespace pierlane {

RecorderProjectActions::RecorderProjectActions(VideoEditModel& editor, SystemAppearance& appearance, QWidget* parent)
    : QWidget(parent)
    , m_editor(editor)
{
    setObjectName(QStringLiteral("recorder.project"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const auto button = [&](const QString& title, const char* name) {
        auto* made = new RecorderCaptureQuietButton(appearance, title, this);
        made->setObjectName(QString::fromLatin1(name));
        made->setAccessibleName(title);
        made->setFont(RecorderStyle::body());
        return made;
    };
    m_open = button(openTitle, "recorder.project.open");
    // The tooltip shows the shortcut in the platform's own notation, from the same standard key
    // that the action below uses.
    m_open->setToolTip(QKeySequence(QKeySequence::Open).toString(QKeySequence::NativeText));
    m_recover = button(recoverTitle, "recorder.project.recover");
    row->addStretch(1);
    row->addWidget(m_open);
    row->addWidget(m_recover);
    row->addStretch(1);
    stack->addLayout(row);

    m_status = makeRecorderCaptionLine(QStringLiteral("recorder.project.status"), this);
    stack->addWidget(m_status);

    // Both pass through the editor's question about unsaved edits.
    connect(m_open, &QAbstractButton::clicked, this, [this] { m_editor.chooseOpenProject(); });
    connect(m_recover, &QAbstractButton::clicked, this, [this] { m_editor.recoverProject(); });
    // The editor's own Ctrl+O belongs to the editor face; here the key works
    // wherever the focus is in the window while this face shows.
    m_openKey = new QAction(openTitle, this);
    m_openKey->setShortcut(QKeySequence::Open);
    m_openKey->setShortcutContext(Qt::WindowShortcut);
    // The action itself stays enabled while the editor is busy, so the shortcut has to ask the
    // button; a disabled button sends no clicks, which is why the click handlers need no such
    // test.
    connect(m_openKey, &QAction::triggered, this, [this] {
        if (m_open->isEnabled())
            m_editor.chooseOpenProject();
    });
    addAction(m_openKey);

    m_outcome = new VideoEditOutcome(m_editor, this);
    connect(m_outcome, &VideoEditOutcome::changed, this, &RecorderProjectActions::refresh);
    connect(&m_editor, &VideoEditModel::changed, this, &RecorderProjectActions::refresh);
    // The first refresh reads m_outcome, so it can only run once that object exists.
    refresh();
}

RecorderProjectActions::~RecorderProjectActions() = default;

void RecorderProjectActions::refresh()
{
    const bool busy = m_editor.isBusy();
    m_open->setEnabled(!busy);
    m_recover->setEnabled(!busy);
    // A message wins over an error when both are set; with neither, the caption gets an empty
    // string.
    const std::optional<QString> line = m_outcome->message() ? m_outcome->message() : m_outcome->error();
    showRecorderCaptionLine(m_status, line.value_or(QString()));
}

} // namespace pierlane
