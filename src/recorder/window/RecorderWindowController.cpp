/*
 * Owns the recorder window, the editor model and the floating controls, and decides which of them
 * is on screen. The session's signals drive a take: the countdown brings up the floating controls,
 * the return to an idle phase takes them down and shows the window again, and a new recording URL
 * is loaded into the editor. A close request is caught in the event filter and goes through two
 * stages, first the running take, then unsaved edits, and ends in hiding the window. The last URL,
 * phase and shutdown state are remembered so that a repeated signal acts once. Callbacks that
 * reach back into the controller hold a QPointer to it and do nothing once it is gone.
 */
#include "recorder/window/RecorderWindowController.h"

#include "notch/NotchToolWindow.h"
#include "platform/ScreenCapturePermission.h"
#include "platform/SystemAppearance.h"
#include "recorder/capture/RecordingSession.h"
#include "recorder/window/RecorderCaptureToolbar.h"
#include "recorder/window/RecorderView.h"
#include "widgets/kit/WindowPlacement.h"
#include "widgets/kit/WindowToFront.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace pierlane {

namespace {

// Kept free on each side of the screen's usable area, both for the editor's size and when the
// window grows to fit the capture controls.
constexpr int editorInset = 24;
constexpr QSize editorMinimum{640, 480};
constexpr QSize editorContent{1120, 720};
constexpr int resizeMilliseconds = 280;

const QString closeMessage = QStringLiteral("Recording continues when this window is hidden");
const QString closeInformative =
    QStringLiteral("Reopen Recorder to stop, or stop and save now. Closing the dock or this window does not discard a take.");
// The order is part of the logic: windowShouldClose() reads the answer as a position in this list,
// where 1 stops the take and 2 hides the window. The first entry also becomes the message box's
// default button.
const QStringList closeButtons{QStringLiteral("Keep window open"), QStringLiteral("Stop and save"),
                               QStringLiteral("Hide window")};

// The default question: a message box over the window that answers when a
// button is pressed, leaving the event loop running meanwhile.
void askWithMessageBox(QWidget* window, const RecorderWindowController::Question& question,
                       std::function<void(std::optional<int>)> answer)
{
    auto* box = new QMessageBox(window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->setText(question.message);
    box->setInformativeText(question.informativeText);
    QList<QAbstractButton*> buttons;
    for (const QString& title : question.buttons)
        buttons.append(box->addButton(title, QMessageBox::ActionRole));
    if (!buttons.isEmpty())
        box->setDefaultButton(static_cast<QPushButton*>(buttons.first()));
    // The answer is the pressed button's position in the list, not the dialog's result code. If
    // the box finishes without one of these buttons, indexOf() gives -1 and the answer is empty.
    QObject::connect(box, &QMessageBox::finished, box, [box, buttons, answer = std::move(answer)](int) {
        const qsizetype index = buttons.indexOf(box->clickedButton());
        answer(index < 0 ? std::nullopt : std::optional<int>(int(index)));
    });
    box->open();
}

} // namespace

// Limits the editor's sizes to the usable screen area less the inset and the window frame. A
// screen of 1024 x 768 with a title bar of 30 leaves 976 x 720 after the inset and 976 x 690 for
// the content, so the content is cut to that and the minimum stays 640 x 480. On a still smaller
// screen the minimum shrinks too. Without a screen both sizes are used as they are.
RecorderWindowController::EditorLayout RecorderWindowController::editorLayout(const std::optional<QRect>& visibleFrame,
                                                                              QMargins frameMargins)
{
    if (!visibleFrame)
        return {editorMinimum, editorContent};
    const QRect inset = visibleFrame->adjusted(editorInset, editorInset, -editorInset, -editorInset);
    // A screen smaller than the inset and the frame together gives 0 here, not a negative size.
    const QSize available(std::max(0, inset.width() - frameMargins.left() - frameMargins.right()),
                          std::max(0, inset.height() - frameMargins.top() - frameMargins.bottom()));
    return {editorMinimum.boundedTo(available), editorContent.boundedTo(available)};
}

RecorderWindowController::RecorderWindowController(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    Q_ASSERT(m_services.session && m_services.options);
    // Has to be settled before the dark appearance below wraps it; expandForEditing() also reads
    // the reduced motion setting from it.
    if (!m_services.appearance) {
        m_ownAppearance = std::make_unique<SystemAppearance>();
        m_services.appearance = m_ownAppearance.get();
    }
    // The window is dark whatever the system's look (as every tool window):
    // what inside it follows the appearance resolves dark.
    m_windowAppearance = std::make_unique<DarkSystemAppearance>(*m_services.appearance);

    // The window: the header row over the root view, on the tool window's
    // backdrop. Closing it only hides it.
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setObjectName(QStringLiteral("recorder.window"));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setWindowTitle(windowTitle);
    window->setMinimumSize(minimumContentSize);
    window->resize(initialContentSize);
    m_window = window;

    // The editor's dialogs belong to this window.
    VideoEditModel::Services editor = m_services.editor;
    // Panels handed in by the caller come first. Otherwise the factory makes them for this window;
    // the controller owns them and lends the model a plain pointer, so they must exist before the
    // model does.
    if (!editor.panels && m_services.makePanels) {
        m_panels = m_services.makePanels(window);
        editor.panels = m_panels.get();
    }
    // Created before the views, which receive it as a plain pointer, and released after them in
    // the destructor.
    m_editor = std::make_unique<VideoEditModel>(editor);

    RecorderWindowServices views;
    views.session = m_services.session;
    views.options = m_services.options;
    views.editor = m_editor.get();
    views.panels = editor.panels;
    views.permission = m_services.permission;
    views.camera = m_services.camera;
    views.microphones = m_services.microphones;
    views.cameras = m_services.cameras;
    views.appearance = m_windowAppearance.get();
    QPointer<RecorderWindowController> self(this);
    views.showFloatingControls = [self] {
        if (self)
            self->showFloatingControls();
    };
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_toolbar = new RecorderCaptureToolbar(window, views, content);
    column->addWidget(m_toolbar);
    m_root = new RecorderView(views, content);
    column->addWidget(m_root, 1);
    NotchToolWindow::install(content, window, *m_windowAppearance);
    window->installEventFilter(this);

    // Comes before centring, since growing the window afterwards would move its middle away from
    // the screen's.
    fitCaptureControls();
    WindowPlacement::centreOnPrimaryScreen(window);

    // The four observations, each delivering its current value at once.
    RecordingSession* session = m_services.session;
    connect(session, &RecordingSession::changed, this, &RecorderWindowController::sessionChanged);
    connect(m_editor.get(), &VideoEditModel::sourceChanged, this, &RecorderWindowController::sourceChanged);
    connect(session, &RecordingSession::phaseChanged, this, &RecorderWindowController::capturePhaseChanged);
    // Remembered before the load, so that a later change signal with the same URL does not load
    // the recording again.
    m_lastOriginalURL = session->originalURL();
    if (m_lastOriginalURL)
        m_editor->load(*m_lastOriginalURL);
    // The load above may have signalled this already. A second run is harmless, because the window
    // is expanded only once.
    sourceChanged();
    capturePhaseChanged(session->phase());
    m_wasShuttingDown = session->isShuttingDown();
    if (m_wasShuttingDown)
        if (FloatingControls* controls = floating())
            controls->hideControls();
}

RecorderWindowController::~RecorderWindowController()
{
    // The floating panel and the views observe the model: they go first.
    m_floating.reset();
    // Deleted here and not left for later, because the model the views point to is a member and
    // goes only after this body. If the window is already gone the pointer is null, and deleting
    // null does nothing.
    delete m_window.data();
}

namespace {

// The floating recording panel as the window drives it.
class FloatingPanelControls : public RecorderWindowController::FloatingControls {
public:
    FloatingPanelControls(RecordingSession& session, VideoEditModel& editor, std::function<void()> openRecorder,
                          SystemAppearance& appearance, RecorderFloatingController::Services services)
        : m_controller(session, editor, std::move(openRecorder), appearance, std::move(services))
    {
    }
    // Plain forwarding: the adapter lets the code below treat the real panel and one from the
    // makeFloating factory alike.
    void update(RecordingPhase phase) override { m_controller.update(phase); }
    void showControls() override { m_controller.showControls(); }
    void hideControls() override { m_controller.hideControls(); }

private:
    RecorderFloatingController m_controller;
};

} // namespace

// Makes the controls on first use and returns the same ones afterwards. A factory may return null,
// so callers check the result, and the next call then tries again.
RecorderWindowController::FloatingControls* RecorderWindowController::floating()
{
    if (m_floating)
        return m_floating.get();
    QPointer<RecorderWindowController> self(this);
    auto openRecorder = [self] {
        if (self)
            self->show();
    };
    if (m_services.makeFloating)
        m_floating = m_services.makeFloating(*m_editor, openRecorder);
    else
        m_floating = std::make_unique<FloatingPanelControls>(*m_services.session, *m_editor, openRecorder,
                                                             *m_windowAppearance, m_services.floatingPanel);
    return m_floating.get();
}

void RecorderWindowController::show()
{
    if (FloatingControls* controls = floating())
        controls->hideControls();
    if (m_window)
        bringWindowToFront(*m_window, m_services.activation);
    if (m_services.permission)
        m_services.permission->refresh();
    // An open source stays as it is, so bringing the window forward never reloads over edits in
    // progress.
    if (m_editor->source())
        return;
    // The video opened last comes before the session's recording. After a close that emptied the
    // editor, showing the window thus brings back what was open then.
    const std::optional<QUrl> reopen = m_lastOpenedVideo ? m_lastOpenedVideo : m_services.session->originalURL();
    if (reopen)
        m_editor->load(*reopen);
}

void RecorderWindowController::showFloatingControls()
{
    RecordingSession& session = *m_services.session;
    if (session.isShuttingDown())
        return;
    const RecordingPhase phase = session.phase();
    if (phase == RecordingPhase::preparing)
        return;
    // With overlays not hidden for the take, the controls are refused in these phases. The
    // countdown is not among them, and neither is an idle phase.
    if ((phase == RecordingPhase::starting || phase == RecordingPhase::recording || phase == RecordingPhase::stopping)
        && !session.hidesOverlaysForTake())
        return;
    m_editor->pause();
    if (FloatingControls* controls = floating())
        controls->showControls();
    // Without a selected source the window stays open beside the floating controls.
    if (session.selectedSource() && m_window)
        m_window->hide();
}

void RecorderWindowController::sessionChanged()
{
    RecordingSession& session = *m_services.session;
    // The signal covers any change of the session, so the URL is compared with the last one seen.
    // A URL that goes away is remembered as none and loads nothing; if the same one returns later,
    // it counts as new and is loaded.
    if (session.originalURL() != m_lastOriginalURL) {
        m_lastOriginalURL = session.originalURL();
        if (m_lastOriginalURL)
            m_editor->load(*m_lastOriginalURL);
    }
    // Only the step into shutdown hides the controls. The step back merely updates the remembered
    // state, so that another shutdown is noticed.
    if (session.isShuttingDown() != m_wasShuttingDown) {
        m_wasShuttingDown = session.isShuttingDown();
        if (m_wasShuttingDown)
            if (FloatingControls* controls = floating())
                controls->hideControls();
    }
}

void RecorderWindowController::sourceChanged()
{
    // Keeps the previous value when the editor has no source, so that show() still knows what to
    // reopen after a close.
    m_lastOpenedVideo = m_editor->source() ? m_editor->source() : m_lastOpenedVideo;
    if (m_editor->source())
        expandForEditing();
}

std::optional<QRect> RecorderWindowController::visibleFrame() const
{
    // A supplied function decides first, then the window's own screen, then the primary one.
    // Nothing is returned when there is no screen, and callers then leave their sizes unlimited.
    if (m_services.availableGeometry)
        return m_services.availableGeometry();
    if (QScreen* screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen())
        return screen->availableGeometry();
    return std::nullopt;
}

void RecorderWindowController::fitCaptureControls()
{
    // The first size is a small window's; with this desktop's fonts and
    // controls the capture controls may need more height than it has, and
    // would open behind a scroll bar. The window grows by what they lack,
    // within the screen's usable area less the editor's inset (which also
    // leaves room for a frame not known before the window is mapped).
    QSize view = m_window->size();
    // The root view gets only what the header row leaves. isHidden() is used because nothing in a
    // window that is not shown yet counts as visible.
    if (!m_toolbar->isHidden())
        view.rheight() -= m_toolbar->sizeHint().height();
    const int overflow = m_root->captureOverflow(view);
    if (overflow == 0)
        return;
    QSize size = m_window->size() + QSize(0, overflow);
    // For a window 700 high that lacks 90, the wish is 790. A usable height of 768 less 24 at top
    // and bottom allows 720, so it becomes 720 and the rest scrolls. The minimum size is applied
    // last and wins over this limit.
    if (const std::optional<QRect> visible = visibleFrame())
        size = size.boundedTo(visible->adjusted(editorInset, editorInset, -editorInset, -editorInset).size());
    m_window->resize(size.expandedTo(m_window->minimumSize()));
}

void RecorderWindowController::expandForEditing()
{
    // Happens once in the controller's life, so a size the user chooses later survives opening
    // another video.
    if (!m_window || m_didExpandForEditing)
        return;
    m_didExpandForEditing = true;
    const std::optional<QRect> visible = visibleFrame();
    const QRect frame = m_window->frameGeometry();
    const QRect inner = m_window->geometry();
    // The frame's thickness on each side. Before the window has been shown its frame is not known,
    // and all four come out as 0.
    const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                           frame.bottom() - inner.bottom());
    const EditorLayout layout = editorLayout(visible, margins);
    // Set before the new geometry: the earlier minimum could be larger than the target on a small
    // screen and would hold the window at that size.
    m_window->setMinimumSize(layout.minimum);
    QRect target(m_window->geometry().topLeft(), layout.content);
    if (visible)
        target.moveCenter(visible->center());
    const bool animate = m_window->isVisible() && !m_services.appearance->reduceMotion();
    if (!animate) {
        m_window->setGeometry(target);
        return;
    }
    // The window is the animation's parent, so it cannot outlive what it resizes; otherwise it
    // deletes itself when it stops.
    auto* animation = new QPropertyAnimation(m_window, "geometry", m_window);
    animation->setDuration(resizeMilliseconds);
    animation->setStartValue(m_window->geometry());
    animation->setEndValue(target);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void RecorderWindowController::capturePhaseChanged(RecordingPhase phase)
{
    // Work below is tied to the step from one phase to the next, so a repeated phase must not run
    // it again.
    if (m_lastPhase == phase)
        return;
    m_lastPhase = phase;
    RecordingSession& session = *m_services.session;
    if (phase == RecordingPhase::countdown) {
        // Marks that a countdown brought up the floating controls. The next idle phase uses the
        // mark to take them down and show the window, and clears it so that this happens once per
        // take.
        m_floatedTake = true;
        m_editor->pause();
        if (FloatingControls* controls = floating())
            controls->showControls();
        // Otherwise the window stays on screen during the take, as the place to stop it from.
        if (session.hidesOverlaysForTake() && m_window)
            m_window->hide();
    }
    if (FloatingControls* controls = floating())
        controls->update(phase);
    if (RecordingSession::isBusy(phase))
        return;
    // An idle phase with no countdown before it ends here and does not bring the window forward.
    if (!m_floatedTake)
        return;
    m_floatedTake = false;
    if (FloatingControls* controls = floating())
        controls->hideControls();
    // Showing the window while the session shuts down would bring it up again in the middle of
    // quitting.
    if (!session.isShuttingDown())
        show();
}

// Outside a take the answer is yes at once; during one the user is asked, and the answer comes
// later. A second request while the question is open gets no answer at all, so callers must take
// silence as staying open.
void RecorderWindowController::windowShouldClose(std::function<void(bool)> answer)
{
    m_editor->pause();
    RecordingSession* session = m_services.session;
    if (!RecordingSession::isBusy(session->phase())) {
        answer(true);
        return;
    }
    if (m_asking)
        return;
    m_asking = true;
    const Ask ask = m_services.ask ? m_services.ask : Ask(askWithMessageBox);
    QPointer<RecorderWindowController> self(this);
    ask(m_window, {closeMessage, closeInformative, closeButtons},
        [self, session, answer = std::move(answer)](std::optional<int> button) {
            if (!self)
                return;
            // Cleared before answering, so that the next close request can ask again.
            self->m_asking = false;
            // Stopping keeps the window open: the end of the take then shows it through
            // capturePhaseChanged().
            if (button == 1) {
                session->stop();
                answer(false);
                return;
            }
            // Only the third button closes. Both the first button and a question left without a
            // choice keep the window open.
            answer(button == 2);
        });
}

void RecorderWindowController::windowWillClose()
{
    closeOutsideTake();
}

void RecorderWindowController::closeOutsideTake()
{
    // Work that is still running (a load, an export) goes on with the
    // window hidden; the next show() finds the editor as it was.
    if (m_editor->isBusy()) {
        if (m_window)
            m_window->hide();
        return;
    }
    // Unsaved edits are kept in the recovery copy at once (the pending
    // write would die with the recording), then saved or given up before
    // the recording closes; a cancelled question leaves the window open.
    m_editor->writeRecoveryNow();
    QPointer<RecorderWindowController> self(this);
    m_editor->confirmReplacingProject([self] {
        if (!self)
            return;
        // Hidden before the editor closes, so the user does not see its face change on the way
        // out.
        if (self->m_window)
            self->m_window->hide();
        self->m_editor->close();
    });
}

// Answers yes at once when the editor is busy or has nothing unsaved; otherwise the user's choice
// decides. The recovery copy is written first in either case.
void RecorderWindowController::confirmQuit(std::function<void(bool)> answer)
{
    m_editor->pause();
    m_editor->writeRecoveryNow();
    if (m_editor->isBusy() || !m_editor->hasUnsavedChanges()) {
        answer(true);
        return;
    }
    // The window may be hidden at this point, and the question belongs to it.
    if (m_window)
        bringWindowToFront(*m_window, m_services.activation);
    // Two callbacks need the same answer function, so it is moved into shared storage that both
    // hold.
    auto answered = std::make_shared<std::function<void(bool)>>(std::move(answer));
    m_editor->confirmReplacingProject([answered] { (*answered)(true); }, [answered] { (*answered)(false); });
}

void RecorderWindowController::windowDidMiniaturize()
{
    m_editor->cancelTextAnalysis();
    m_editor->pause();
}

bool RecorderWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Close) {
        // The close event is always refused and consumed, because the answer may come long after
        // it has been handled. Hiding is done in windowWillClose() once the answer is yes.
        event->ignore();
        QPointer<RecorderWindowController> self(this);
        windowShouldClose([self](bool close) {
            if (self && close)
                self->windowWillClose();
        });
        return true;
    }
    // The same event also reports maximising and restoring, hence the check that the window is now
    // minimised. The event is then passed on as usual.
    if (watched == m_window && event->type() == QEvent::WindowStateChange && m_window->isMinimized())
        windowDidMiniaturize();
    return QObject::eventFilter(watched, event);
}

} // namespace pierlane
