#include "tools/ocr/views/OCRRegionSelector.h"

#include "platform/WindowKeyboardFocus.h"
#include "tools/ocr/OCRScreenCapture.h"
#include "tools/ocr/views/OCRSelectionView.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace pierlane {

struct OCRRegionSelector::Session {
    explicit Session(OCRRegionSelection started)
        : selection(std::move(started))
    {
    }

    quint64 id = 0;
    OCRRegionSelection selection;
    Chosen chosen;
    std::shared_ptr<TaskCancellation> cancellation;
    TaskCancellation::Registration cancelled;
    QList<QPointer<OCRSelectionView>> panels;
    QPointer<OCRSelectionView> grabbing;
    // The window the keyboard hand-off was asked for.
    QPointer<QWindow> focused;
    bool grabbed = false;
    QList<QMetaObject::Connection> watches;
    // Once ended: when, and whether the answer may come before the panels
    // were confirmed gone (nothing of the screen is taken after it).
    QElapsedTimer ended;
};

namespace {

// How long an ending waits for the window system to confirm the panels
// unmapped before it answers all the same.
constexpr int unmapWaitMs = 1000;
// A compositor draws the screen without the panels one frame after they
// went; a frame at 30 Hz and then some.
constexpr int compositorFrameMs = 50;
constexpr int unmapPollMs = 5;

} // namespace

OCRRegionSelector::OCRRegionSelector(OCRCaptureSource& displays, WindowKeyboardFocus& keyboardFocus,
                                     std::function<bool()> composited, QObject* parent)
    : OCRRegionSelector(displays, keyboardFocus, std::move(composited), &OCRRegionSelector::grabWithQt,
                        &OCRRegionSelector::releaseWithQt, parent)
{
}

OCRRegionSelector::OCRRegionSelector(OCRCaptureSource& displays, WindowKeyboardFocus& keyboardFocus,
                                     std::function<bool()> composited, InputGrab grab, InputRelease release,
                                     QObject* parent)
    : QObject(parent)
    , m_displays(displays)
    , m_keyboardFocus(keyboardFocus)
    , m_composited(std::move(composited))
    , m_grab(std::move(grab))
    , m_release(std::move(release))
{
}

OCRRegionSelector::~OCRRegionSelector()
{
    finish(OCRCancelled{});
    answerEnded(true);
}

bool OCRRegionSelector::grabWithQt(QWidget& panel)
{
    QWindow* window = panel.windowHandle();
    if (!window || !window->setKeyboardGrabEnabled(true))
        return false;
    if (!window->setMouseGrabEnabled(true)) {
        window->setKeyboardGrabEnabled(false);
        return false;
    }
    // Qt's own routing then hands every pointer and key event of the grab
    // to this panel, wherever the pointer is.
    panel.grabMouse();
    panel.grabKeyboard();
    return true;
}

void OCRRegionSelector::releaseWithQt(QWidget& panel)
{
    panel.releaseMouse();
    panel.releaseKeyboard();
    if (QWindow* window = panel.windowHandle()) {
        window->setMouseGrabEnabled(false);
        window->setKeyboardGrabEnabled(false);
    }
}

QList<OCRSelectionView*> OCRRegionSelector::panels() const
{
    QList<OCRSelectionView*> shown;
    if (m_session) {
        for (const QPointer<OCRSelectionView>& panel : m_session->panels) {
            if (panel)
                shown.append(panel.data());
        }
    }
    return shown;
}

OCRSelectionView* OCRRegionSelector::grabbingPanel() const
{
    return m_session && m_session->grabbed ? m_session->grabbing.data() : nullptr;
}

void OCRRegionSelector::select(std::shared_ptr<TaskCancellation> cancellation, Chosen chosen)
{
    finish(OCRCancelled{});

    const QList<OCRDisplayTarget> displays = m_displays.currentDisplays();
    auto session = std::make_unique<Session>(OCRRegionSelection(displays));
    session->id = m_nextSession++;
    session->chosen = std::move(chosen);
    session->cancellation = std::move(cancellation);
    const quint64 id = session->id;
    m_session = std::move(session);

    if (m_session->cancellation && m_session->cancellation->isCancelled()) {
        finish(OCRCancelled{});
        return;
    }
    if (displays.isEmpty()) {
        finish(OCRError::captureFailed);
        return;
    }

    // Without a compositor a translucent window cannot show the screen
    // beneath it: the panels show a picture of it taken before any is up.
    const bool composited = !m_composited || m_composited();
    for (const OCRDisplayTarget& display : displays) {
        std::optional<QImage> backdrop;
        if (!composited) {
            // The screen as the user sees it, every window on it.
            OCROutcome<QImage> picture =
                m_displays.grab(display, QRectF(QPointF(0, 0), display.frame.size()),
                                OCRScreenSelection::pixelSize(display.frame.size(), display.scale), {});
            // Without a picture the panel stays opaque and shows the dimming
            // alone: a see-through window would show whatever it last drew.
            QImage* image = std::get_if<QImage>(&picture);
            backdrop = image ? std::move(*image) : QImage();
        }
        auto* panel = new OCRSelectionView(display, std::move(backdrop));
        panel->installEventFilter(this);
        m_session->panels.append(panel);
    }
    for (const QPointer<OCRSelectionView>& panel : m_session->panels) {
        panel->show();
        panel->raise();
    }

    // The panel under the pointer takes the keyboard and the grabs.
    const std::optional<OCRDisplayTarget> underPointer =
        OCRDisplayTarget::select(displays, QCursor::pos(), std::nullopt);
    const qsizetype keyIndex = underPointer ? std::max<qsizetype>(0, displays.indexOf(*underPointer)) : 0;
    OCRSelectionView* keyPanel = m_session->panels.at(keyIndex);
    m_session->grabbing = keyPanel;
    if (QWindow* window = keyPanel->windowHandle(); window && m_keyboardFocus.take(*window, 0))
        m_session->focused = window;
    if (!m_grab || !m_grab(*keyPanel)) {
        finish(OCRError::captureFailed);
        return;
    }
    m_session->grabbed = true;
    keyPanel->setFocus(Qt::OtherFocusReason);

    watchDisplays();
    if (m_session->cancellation) {
        m_session->cancelled = m_session->cancellation->onCancel([this, id] {
            QMetaObject::invokeMethod(
                this, [this, id] {
                    if (m_session && m_session->id == id)
                        finish(OCRCancelled{});
                },
                Qt::QueuedConnection);
        });
    }
    emit presented();
}

void OCRRegionSelector::cancel()
{
    finish(OCRCancelled{});
}

void OCRRegionSelector::watchDisplays()
{
    const auto changed = [this] { handle({OCRSelectorInput::displaysChanged, QCursor::pos()}); };
    auto* app = qGuiApp;
    if (!app)
        return;
    m_session->watches.append(connect(app, &QGuiApplication::screenAdded, this, changed));
    m_session->watches.append(connect(app, &QGuiApplication::screenRemoved, this, changed));
    m_session->watches.append(connect(app, &QGuiApplication::primaryScreenChanged, this, changed));
    // Only a loss of the focus counts that follows having it: when the
    // selection starts from another application's hot-key press, the panel
    // taking the keyboard first makes us active.
    bool active = QGuiApplication::applicationState() == Qt::ApplicationActive;
    m_session->watches.append(connect(app, &QGuiApplication::applicationStateChanged, this,
                                      [this, active](Qt::ApplicationState state) mutable {
                                          if (state == Qt::ApplicationActive)
                                              active = true;
                                          else if (active)
                                              handle({OCRSelectorInput::deactivated, QCursor::pos()});
                                      }));
    for (QScreen* screen : QGuiApplication::screens())
        m_session->watches.append(connect(screen, &QScreen::geometryChanged, this, changed));
}

bool OCRRegionSelector::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_session)
        return false;
    const bool ours = std::any_of(m_session->panels.begin(), m_session->panels.end(),
                                  [watched](const QPointer<OCRSelectionView>& panel) { return panel == watched; });
    if (!ours)
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Taken as a plain key press, so that no shortcut of the
        // application fires while the selection is up.
        event->accept();
        return true;
    case QEvent::KeyPress:
        handle({OCRSelectorInput::keyDown, QCursor::pos(), static_cast<QKeyEvent*>(event)->key()});
        return true;
    case QEvent::KeyRelease:
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            handle({OCRSelectorInput::leftDown, mouse->globalPosition()});
        else if (mouse->button() == Qt::RightButton)
            handle({OCRSelectorInput::rightDown, mouse->globalPosition()});
        return true;
    }
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->buttons() & Qt::LeftButton)
            handle({OCRSelectorInput::leftDragged, mouse->globalPosition()});
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            handle({OCRSelectorInput::leftUp, mouse->globalPosition()});
        return true;
    }
    default:
        return false;
    }
}

void OCRRegionSelector::handle(const OCRSelectorEvent& event)
{
    if (!m_session)
        return;
    OCRRegionSelection& selection = m_session->selection;
    selection.handle(event);
    if (selection.isFinished()) {
        finish(*selection.outcome());
        return;
    }
    for (const QPointer<OCRSelectionView>& panel : m_session->panels) {
        if (panel)
            panel->setSelection(selection.selection());
    }
}

void OCRRegionSelector::finish(OCROutcome<OCRScreenSelection> outcome)
{
    if (!m_session)
        return;
    // Taken first: whatever the steps below set off finds no selection.
    std::unique_ptr<Session> session = std::move(m_session);
    session->selection.finish(std::move(outcome));
    for (const QMetaObject::Connection& watch : session->watches)
        disconnect(watch);
    {
        // Waits for a cancellation handler another thread has begun.
        TaskCancellation::Registration gone = std::move(session->cancelled);
    }
    if (session->grabbed && session->grabbing && m_release)
        m_release(*session->grabbing);
    if (session->focused)
        m_keyboardFocus.giveBack(*session->focused);
    for (const QPointer<OCRSelectionView>& panel : session->panels) {
        if (!panel)
            continue;
        panel->removeEventFilter(this);
        panel->hide();
    }
    session->ended.start();
    m_ended.push_back(std::move(session));
    // The panel may be inside its own event's delivery right now, and the
    // caller inside select(): the answer comes from the event loop.
    QTimer::singleShot(0, this, [this] { answerEnded(false); });
}

void OCRRegionSelector::answerEnded(bool now)
{
    const bool composited = !m_composited || m_composited();
    std::vector<std::unique_ptr<Session>> ready;
    bool waiting = false;
    for (auto it = m_ended.begin(); it != m_ended.end();) {
        Session& session = **it;
        // Hidden but still exposed: the window system has not yet told us
        // the panel is off the screen.
        const bool unmapped = std::none_of(session.panels.begin(), session.panels.end(),
                                           [](const QPointer<OCRSelectionView>& panel) {
                                               return panel && panel->windowHandle()
                                                   && panel->windowHandle()->isExposed();
                                           });
        const qint64 waited = session.ended.elapsed();
        const bool drawn = !composited || waited >= compositorFrameMs;
        if (now || (unmapped && drawn) || waited >= unmapWaitMs) {
            ready.push_back(std::move(*it));
            it = m_ended.erase(it);
        } else {
            waiting = true;
            ++it;
        }
    }
    if (waiting && !now)
        QTimer::singleShot(unmapPollMs, this, [this] { answerEnded(false); });
    // A caller may let the selector go from inside its answer.
    const QPointer<OCRRegionSelector> self(this);
    for (std::unique_ptr<Session>& session : ready) {
        for (const QPointer<OCRSelectionView>& panel : session->panels)
            delete panel.data();
        if (self)
            emit finished();
        if (session->chosen)
            session->chosen(*session->selection.outcome());
    }
}

} // namespace pierlane
