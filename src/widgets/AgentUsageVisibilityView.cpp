#include "widgets/AgentUsageVisibilityView.h"

#include "dock/model/DockStore.h"
#include "platform/WindowOcclusion.h"

#include <QEvent>
#include <QWindow>

namespace pierlane {

bool AgentUsageVisibilityView::shown(const Facts& facts)
{
    return !facts.closing && facts.hasWindow && facts.windowVisible && !facts.windowMinimised
        && facts.windowExposed && !facts.windowFullyObscured && !facts.hiddenOrHasHiddenAncestor;
}

AgentUsageVisibilityView::AgentUsageVisibilityView(DockStore* store, QWidget* parent, WindowOcclusion* occlusion)
    : QWidget(parent)
    , m_store(store)
    , m_occlusion(occlusion)
{
    if (m_occlusion) {
        connect(m_occlusion, &WindowOcclusion::obscuredChanged, this, [this](WId window, bool) {
            if (window == m_watched)
                sync();
        });
    }
    setFixedSize(0, 0);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    follow(parent ? window() : nullptr);
}

AgentUsageVisibilityView::~AgentUsageVisibilityView()
{
    stop();
}

AgentUsageVisibilityView::Facts AgentUsageVisibilityView::facts() const
{
    Facts facts;
    facts.closing = m_closing;
    // A probe without a parent is its own window, which is no window to show
    // a pane in.
    QWidget* window = m_window;
    facts.hasWindow = window && window != this;
    if (!facts.hasWindow)
        return facts;
    facts.windowVisible = window->isVisible();
    facts.windowMinimised = window->isMinimized();
    QWindow* handle = window->windowHandle();
    facts.windowExposed = handle && handle->isExposed();
    facts.windowFullyObscured = m_occlusion && m_watched && m_occlusion->fullyObscured(m_watched);
    facts.hiddenOrHasHiddenAncestor = !isVisibleTo(window);
    return facts;
}

void AgentUsageVisibilityView::sync()
{
    if (m_stopped)
        return;
    // A move of an ancestor into another window reaches this view only as a
    // hide and a show, so the window is checked on every sync.
    QWidget* window = parentWidget() ? this->window() : nullptr;
    if (window != m_window || !m_following)
        follow(window);
    // The window's native handle comes with its first show.
    followHandle();
    watchNativeWindow();
    const bool result = shown(facts());
    if (result == m_active)
        return;
    m_active = result;
    report(result);
}

void AgentUsageVisibilityView::stop()
{
    unfollow();
    m_stopped = true;
    m_active = false;
    report(false);
}

void AgentUsageVisibilityView::report(bool active)
{
    // Queued, never from inside a sync: a sync runs in the middle of show,
    // hide and close handling, and the store starts or stops services.
    DockStore* store = m_store;
    if (!store)
        return;
    QMetaObject::invokeMethod(
        store,
        [store = QPointer<DockStore>(store), holder = m_holder, active] {
            if (store)
                store->holdUsageVisibility(holder, active);
        },
        Qt::QueuedConnection);
}

void AgentUsageVisibilityView::follow(QWidget* window)
{
    unfollow();
    m_closing = false;
    m_following = true;
    m_window = window;
    if (!window || window == this)
        return;
    window->installEventFilter(this);
    followHandle();
}

void AgentUsageVisibilityView::followHandle()
{
    QWindow* handle = m_window ? m_window->windowHandle() : nullptr;
    if (handle == m_handle)
        return;
    if (m_handle)
        m_handle->removeEventFilter(this);
    m_handle = handle;
    if (handle)
        handle->installEventFilter(this);
}

void AgentUsageVisibilityView::watchNativeWindow()
{
    // The id of a native window that exists; asking the window for one
    // would make it.
    const WId window = m_window && m_window != this && !m_stopped ? m_window->internalWinId() : 0;
    if (window == m_watched)
        return;
    if (m_occlusion && m_watched)
        m_occlusion->unwatch(m_watched);
    m_watched = window;
    if (m_occlusion && m_watched)
        m_occlusion->watch(m_watched);
}

void AgentUsageVisibilityView::unfollow()
{
    if (m_handle)
        m_handle->removeEventFilter(this);
    if (m_window && m_window != this)
        m_window->removeEventFilter(this);
    m_handle = nullptr;
    m_window = nullptr;
    m_following = false;
    watchNativeWindow();
}

bool AgentUsageVisibilityView::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::ParentChange:
        follow(parentWidget() ? window() : nullptr);
        sync();
        break;
    case QEvent::Show:
    case QEvent::Hide:
        sync();
        break;
    default:
        break;
    }
    return handled;
}

bool AgentUsageVisibilityView::eventFilter(QObject* watched, QEvent* event)
{
    if (m_stopped)
        return false;
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Close:
            // The window is about to close (a handler may still refuse);
            // the pane counts as gone until the window says anything else.
            m_closing = true;
            sync();
            break;
        case QEvent::WindowStateChange:
        case QEvent::Show:
        case QEvent::Hide:
            m_closing = false;
            sync();
            break;
        case QEvent::WinIdChange:
        case QEvent::PlatformSurface:
            followHandle();
            // Asked before the window is mapped, so that the window system
            // tells how covered it is from its first showing on.
            watchNativeWindow();
            break;
        default:
            break;
        }
    } else if (watched == m_handle && event->type() == QEvent::Expose) {
        // Qt sets the exposure before it delivers the event.
        m_closing = false;
        sync();
    }
    return false;
}

} // namespace pierlane
