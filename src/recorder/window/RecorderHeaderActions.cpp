/*
 * Lays out the recorder window's header buttons and runs the popover of capture controls behind
 * "New recording". refresh() follows every session or editor change and decides which buttons are
 * seen: stop during a take, new recording and export outside one while the editor holds a source.
 * setShowingCapture() opens and closes the popover; the popover can also close by itself, and its
 * hide callback then brings m_showingCapture back in step.
 */
#include "recorder/window/RecorderHeaderActions.h"

#include "recorder/capture/RecordingSession.h"
#include "recorder/editing/VideoEditModel.h"
#include "recorder/window/RecorderCaptureControls.h"
#include "widgets/kit/MenuText.h"
#include "widgets/kit/SymbolCatalog.h"
#include "widgets/kit/WindowPlacement.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace pierlane {

namespace {

// Closing the popover by a click outside it tells the header so.
class CapturePopover : public QFrame {
public:
    CapturePopover(std::function<void()> closed, QWidget* parent)
        : QFrame(parent, Qt::Popup)
        , m_closed(std::move(closed))
    {
    }

protected:
    // Runs for every way of hiding, setShowingCapture(false) included, so the flag behind the
    // callback ends up false whoever closed the popover.
    void hideEvent(QHideEvent* event) override
    {
        QFrame::hideEvent(event);
        if (m_closed)
            m_closed();
    }

private:
    std::function<void()> m_closed;
};

QPushButton* smallButton(const QString& text, const QString& symbol, QWidget* parent, const char* name)
{
    auto* button = new QPushButton(SymbolCatalog::icon(symbol, Qt::white, 12), text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedHeight(24);
    return button;
}

} // namespace

RecorderHeaderActions::RecorderHeaderActions(const RecorderWindowServices& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
{
    // Both pointers are used without further checks from here on, so the caller must supply them.
    // showFloatingControls may be empty and is tested before its call.
    Q_ASSERT(m_services.session && m_services.editor);
    setObjectName(QStringLiteral("recorder.header"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addStretch(1);
    m_stop = smallButton(QString(), QStringLiteral("stop.fill"), this, "recorder.header.stop");
    connect(m_stop, &QPushButton::clicked, this, [this] { m_services.session->stop(); });
    row->addWidget(m_stop);
    m_floating = new QToolButton(this);
    m_floating->setObjectName(QStringLiteral("recorder.header.floating"));
    m_floating->setIcon(SymbolCatalog::icon(QStringLiteral("rectangle.on.rectangle"), Qt::white, 14));
    m_floating->setToolTip(QStringLiteral("Show floating controls"));
    m_floating->setAccessibleName(QStringLiteral("Show floating controls"));
    connect(m_floating, &QToolButton::clicked, this, [this] {
        if (m_services.showFloatingControls)
            m_services.showFloatingControls();
    });
    row->addWidget(m_floating);
    m_newRecording = smallButton(QStringLiteral("New recording"), QStringLiteral("plus"), this, "recorder.header.new");
    connect(m_newRecording, &QPushButton::clicked, this, [this] {
        if (m_showingCapture) {
            setShowingCapture(false);
            return;
        }
        // The take that follows loads over the open edit: unsaved edits are
        // saved or given up first, as for any other replacement.
        QPointer<RecorderHeaderActions> self(this);
        // If the header is destroyed before the editor calls back, the guarded pointer is null and
        // no popover opens.
        m_services.editor->confirmReplacingProject([self] {
            if (self)
                self->setShowingCapture(true);
        });
    });
    row->addWidget(m_newRecording);
    m_export = smallButton(QStringLiteral("Export"), QStringLiteral("square.and.arrow.up"), this,
                           "recorder.header.export");
    m_export->setToolTip(QStringLiteral("Export an MP4 copy without changing the original"));
    m_export->setDefault(true);
    connect(m_export, &QPushButton::clicked, this, [this] { m_services.editor->chooseExportDestination(); });
    row->addWidget(m_export);

    connect(m_services.session, &RecordingSession::changed, this, &RecorderHeaderActions::refresh);
    connect(m_services.session, &RecordingSession::phaseChanged, this, &RecorderHeaderActions::refresh);
    connect(m_services.editor, &VideoEditModel::changed, this, &RecorderHeaderActions::refresh);
    // Taken from the session so that a take already running when the header is made does not count
    // as one that begins.
    m_wasUnderWay = RecordingSession::isBusy(m_services.session->phase());
    refresh();
}

RecorderHeaderActions::~RecorderHeaderActions()
{
    // The QWidget destructor would delete this child later; doing it here frees the popover while
    // the header's own members still exist.
    delete m_popover;
}

void RecorderHeaderActions::setShowingCapture(bool showing)
{
    if (m_showingCapture == showing)
        return;
    // Set before hide(), whose callback then merely writes false a second time.
    m_showingCapture = showing;
    if (!showing) {
        if (m_popover)
            m_popover->hide();
        return;
    }
    // Built on first use and afterwards only hidden and shown, so the same capture controls come
    // back at each opening.
    if (!m_popover) {
        QPointer<RecorderHeaderActions> self(this);
        m_popover = new CapturePopover(
            [self] {
                if (self)
                    self->m_showingCapture = false;
            },
            this);
        m_popover->setObjectName(QStringLiteral("recorder.header.capturePopover"));
        // A window of its own, in the recorder window's dark look whatever
        // the desktop's palette: the capture controls' light inks need it.
        m_popover->setAttribute(Qt::WA_WindowPropagation);
        auto* layout = new QVBoxLayout(m_popover);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* scroll = new QScrollArea(m_popover);
        scroll->setWidgetResizable(true);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        auto* content = new QWidget(scroll);
        auto* padded = new QVBoxLayout(content);
        padded->setContentsMargins(20, 20, 20, 20);
        VideoEditModel* editor = m_services.editor;
        // The lambda asks the editor at each call, so the controls get its present state. It holds
        // a plain pointer, so the editor must outlive them.
        padded->addWidget(new RecorderCaptureControls(m_services, [editor] { return editor->isBusy(); }, content));
        // Handed over once its layout is filled, as QScrollArea expects the layout to be in place
        // by then.
        scroll->setWidget(content);
        layout->addWidget(scroll);
        m_popover->resize(360, 336);
    }
    // Under the button, centred on it, or above it where the screen leaves
    // no room below; always all of it on the screen.
    WindowPlacement::placePopover(m_popover, m_newRecording, WindowPlacement::PopoverSide::below);
    m_popover->show();
}

void RecorderHeaderActions::refresh()
{
    const RecordingSession& session = *m_services.session;
    const VideoEditModel& editor = *m_services.editor;
    const RecordingPhase phase = session.phase();
    const bool underWay = RecordingSession::isBusy(phase);
    // A take that begins closes the popover; nothing else touches it.
    if (underWay && !m_wasUnderWay)
        setShowingCapture(false);
    // Remembered so that only the start of a take closes the popover: a change from false to true
    // does, a further refresh with true and true does not.
    m_wasUnderWay = underWay;

    m_stop->setVisible(underWay);
    // QPushButton reads a lone & as a shortcut mark, so "Stop & save" goes through
    // literalMenuText().
    m_stop->setText(literalMenuText(phase == RecordingPhase::recording ? QStringLiteral("Stop & save")
                                                                        : QStringLiteral("Cancel")));
    m_stop->setEnabled(phase != RecordingPhase::stopping);
    m_floating->setVisible(underWay && session.hidesOverlaysForTake());
    // Stop and the editing buttons are never shown together; with no take and no source loaded,
    // all of them are hidden.
    const bool editing = !underWay && editor.source().has_value();
    m_newRecording->setVisible(editing);
    m_newRecording->setEnabled(!editor.isBusy());
    m_export->setVisible(editing);
    // An invalid trim holds back the export but not a new recording.
    m_export->setEnabled(!editor.isBusy() && editor.validTrim());
}

} // namespace pierlane
