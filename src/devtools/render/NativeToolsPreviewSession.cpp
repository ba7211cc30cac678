#include "devtools/render/NativeToolsPreviewSession.h"

#include "devtools/render/NativeToolsPreviewView.h"
#include "devtools/stress/NativeNotchPreviewSeed.h"
#include "devtools/stress/NativeToolsPreviewConfigure.h"
#include "dock/model/DockStore.h"
#include "dock/model/NotchPreferences.h"
#include "music/NowPlayingService.h"
#include "notch/NotchGeometry.h"
#include "notch/NotchToolWindow.h"
#include "platform/SystemAppearance.h"
#include "clipboard/ClipboardManagerService.h"
#include "recorder/capture/RecorderServices.h"
#include "recorder/capture/RecordingSession.h"
#include "recorder/views/VideoEditFileDialogPanels.h"
#include "recorder/window/RecorderCaptureToolbar.h"
#include "recorder/window/RecorderView.h"
#include "recorder/window/RecorderWindowServices.h"
#include "widgets/kit/WindowPlacement.h"

#include <QEvent>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace pierlane {

namespace {

// Text goes out in the local 8-bit encoding, and the flush makes the line appear at once even when
// standard output is a pipe.
void printLine(const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

// Closing only hides these windows, so show comes first to bring a closed one back; raise then
// puts it on top and activateWindow asks for the keyboard focus.
void bringForward(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

// Past this constructor the appearance, print, recorder, clipboard, nowPlaying and
// notchPreferences entries of m_services are set, so later code uses them without a check. The
// store is the exception: the choice lands in m_store, and m_services.store stays as given.
NativeToolsPreviewSession::NativeToolsPreviewSession(QUrl directory, NativeToolsPreviewServices services,
                                                     QObject* parent)
    : QObject(parent)
    , m_directory(std::move(directory))
    , m_services(std::move(services))
{
    Q_ASSERT(m_services.options && m_services.editor.reader && m_services.editor.timeStretch);
    if (!m_services.appearance) {
        m_ownAppearance = std::make_unique<MemorySystemAppearance>();
        m_services.appearance = m_ownAppearance.get();
    }
    if (!m_services.print)
        m_services.print = printLine;
    // The demo window is dark whatever the system's look, as every tool
    // window.
    m_editorAppearance = std::make_unique<DarkSystemAppearance>(*m_services.appearance);
    m_store = m_services.store;
    if (!m_store) {
        m_ownStore = std::make_unique<DockStore>(true);
        m_store = m_ownStore.get();
    }
    // The store has to be settled first, since a recorder made here is built over the defaults of
    // whichever store was chosen.
    if (!m_services.recorder) {
        m_ownRecorder = std::make_unique<RecorderServices>(*m_store->defaults());
        m_services.recorder = m_ownRecorder.get();
    }
    if (!m_services.clipboard) {
        m_ownClipboard = std::make_unique<ClipboardManagerService>();
        m_services.clipboard = m_ownClipboard.get();
    }
    if (!m_services.nowPlaying) {
        m_ownNowPlaying = std::make_unique<NowPlayingService>();
        m_services.nowPlaying = m_ownNowPlaying.get();
    }
    if (!m_services.notchPreferences) {
        m_ownPreferences = std::make_unique<NotchPreferences>(&m_ownDefaults);
        m_services.notchPreferences = m_ownPreferences.get();
    }
}

NativeToolsPreviewSession::~NativeToolsPreviewSession()
{
    // A build still running is cancelled; the views observe the demo's
    // session and editor, so the windows go before them.
    m_animator.cancel();
    m_fixtureTask.reset();
    // Neither window has a parent, and a close leaves the objects alive, so they are deleted by
    // hand. A window never built is a null pointer here, which delete ignores.
    delete m_editorWindow.data();
    delete m_window.data();
}

void NativeToolsPreviewSession::applicationDidFinishLaunching()
{
    show();
    if (m_window)
        m_window->activateWindow();
}

void NativeToolsPreviewSession::show()
{
    if (m_window) {
        bringForward(m_window);
        return;
    }
    // The fixture's resting notch, with the paused sample track.
    NativeToolsPreview::configure(m_presentation, false);
    QPointer<NativeToolsPreviewSession> weak(this);
    m_animator.activityChanged = [weak](bool animating) {
        if (weak)
            weak->m_presentation.setIsAnimating(animating);
    };
    NativeNotchPreviewSeed::apply(*m_services.nowPlaying, false);
    // An ordinary window: titled, closable, minimisable, not resizable.
    auto* window = new QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                                            | Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint);
    window->setObjectName(QStringLiteral("nativeToolsPreview.window"));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setWindowTitle(windowTitle);
    window->setFixedSize(windowSize);
    QPointer<NativeToolsPreviewSession> self(this);
    NativeToolsPreviewView::Companion companion;
    companion.store = m_store;
    companion.deskTools = m_services.deskTools;
    companion.recorder = m_services.recorder;
    companion.clipboard = m_services.clipboard;
    companion.nowPlaying = m_services.nowPlaying;
    companion.presentation = &m_presentation;
    companion.preferences = m_services.notchPreferences;
    companion.privacy = &m_privacy;
    companion.appearance = m_editorAppearance.get();
    companion.setExpanded = [self](bool expanded) {
        if (self)
            self->setExpanded(expanded);
    };
    companion.render = [self] {
        if (self)
            self->saveBitmaps();
    };
    auto* view = new NativeToolsPreviewView(
        m_services.tools,
        [self] {
            if (self)
                self->showEditor();
        },
        std::move(companion));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    window->setPalette(view->palette());
    // The window is a plain QWidget, so its close is observed from outside through this filter.
    // The editor window gets no such filter, and closing it does not end the session.
    window->installEventFilter(this);
    m_window = window;
    WindowPlacement::centreOnPrimaryScreen(window);
    bringForward(window);
}

bool NativeToolsPreviewSession::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Close)
        windowWillClose();
    // The base class answers false, so the close event still goes on to the window and hides it.
    return QObject::eventFilter(watched, event);
}

void NativeToolsPreviewSession::setExpanded(bool expanded)
{
    // Starts from the size the surface has right now, so a press in mid-movement continues from
    // there. The rectangle is centred on x 0, as previewScreen is: a size of 300 by 40 becomes x
    // -150, y 0, width 300, height 40.
    const QSizeF size = m_presentation.size();
    const QRectF current(-size.width() / 2, previewScreen.top(), size.width(), size.height());
    const QRectF target = NotchGeometry::resolve(previewScreen, NativeToolsPreview::syntheticSafeTop,
                                                 NativeToolsPreview::syntheticCutoutWidth, expanded,
                                                 NativeToolsPreview::syntheticScale, false, false, 0, 0)
                              .frame;
    m_presentation.setExpanded(expanded);
    // Set for both directions before the movement starts; on a closing the content thus stays in
    // view while the surface shrinks.
    m_presentation.setContentVisible(true);
    QPointer<NativeToolsPreviewSession> self(this);
    m_animator.animate(
        current, target, m_services.appearance->reduceMotion(), nullptr, 1.0,
        [self](const QRectF& frame) {
            // Only the size of each frame is kept; its x and y are dropped.
            if (self)
                self->m_presentation.setSize(frame.size());
        },
        [self] {
            // Reads the state when the movement ends rather than the captured argument, so the
            // content follows the latest setExpanded call.
            if (self)
                self->m_presentation.setContentVisible(self->m_presentation.expanded());
        });
}

bool NativeToolsPreviewSession::saveBitmaps()
{
    return NativeToolsPreview::render(m_directory, m_services.renders);
}

void NativeToolsPreviewSession::windowWillClose()
{
    // The animation and the editor build end with the window: the build's
    // folder goes, and nothing is shown afterwards.
    m_animator.cancel();
    m_fixtureTask.reset();
    emit ended();
}

// Two pointers tell the state: m_editorWindow set means built, m_fixtureTask set means a build is
// under way. A failed build leaves both null, so the next press starts again.
void NativeToolsPreviewSession::showEditor()
{
    if (m_editorWindow) {
        bringForward(m_editorWindow);
        return;
    }
    if (m_fixtureTask)
        return;
    // A copy, because it is moved into the fixture below: m_services.editor has to stay whole for
    // another attempt and for buildEditorWindow, which looks at its panels.
    VideoEditModel::Services services = m_services.editor;
    // The editor's dialogs belong to the demo window once it exists.
    if (!services.panels) {
        if (!m_editorPanels)
            m_editorPanels = std::make_unique<VideoEditFileDialogPanels>();
        services.panels = m_editorPanels.get();
    }
    QPointer<NativeToolsPreviewSession> self(this);
    m_fixtureTask = RecorderPreviewFixture::makeEditor(
        std::move(services),
        [self](std::unique_ptr<VideoEditModel> editor, QString error) {
            if (self)
                self->editorBuilt(std::move(editor), error);
        },
        m_services.deadlines);
}

// A null editor means failure, and error then holds the reason. Release empties m_fixtureTask
// first, so isBuildingEditor is already false when the line is printed or the window is built.
void NativeToolsPreviewSession::editorBuilt(std::unique_ptr<VideoEditModel> editor, const QString& error)
{
    // The run has called back for the last time; it goes on the next turn
    // of the event loop, since it is still on the stack here.
    if (m_fixtureTask)
        m_fixtureTask.release()->deleteLater();
    if (!editor) {
        m_services.print(editorFailurePrefix + error);
        return;
    }
    buildEditorWindow(std::move(editor));
}

void NativeToolsPreviewSession::buildEditorWindow(std::unique_ptr<VideoEditModel> editor)
{
    // Titled, closable, resizable; closing it only hides it, and the next
    // press brings it back.
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setObjectName(QStringLiteral("nativeToolsPreview.editorWindow"));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->resize(editorWindowSize);
    if (m_editorPanels)
        m_editorPanels->setWindow(window);

    // An idle recording session of the window's own: nothing to record
    // from, so no take starts here.
    RecordingSession::Services sessionServices;
    sessionServices.options = m_services.options;
    // The session and the editor go into members before any view is made, because the views are
    // handed plain pointers to them.
    m_editorSession = std::make_unique<RecordingSession>(std::move(sessionServices));
    m_editor = std::move(editor);

    RecorderWindowServices views;
    views.session = m_editorSession.get();
    views.options = m_services.options;
    views.editor = m_editor.get();
    // The same choice as in showEditor, so the views and the model open their dialogs through one
    // object.
    views.panels = m_services.editor.panels ? m_services.editor.panels
                                          : static_cast<VideoEditPanels*>(m_editorPanels.get());
    views.appearance = m_editorAppearance.get();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new RecorderCaptureToolbar(window, views, content));
    column->addWidget(new RecorderView(views, content), 1);
    NotchToolWindow::install(content, window, *m_editorAppearance);
    // The toolbar names the window after the open file; the demo keeps its
    // own name.
    window->setWindowTitle(editorWindowTitle);
    m_editorWindow = window;
    WindowPlacement::centreOnPrimaryScreen(window);
    bringForward(window);
}

} // namespace pierlane
