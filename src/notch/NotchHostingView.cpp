#include "notch/NotchHostingView.h"

#include "clipboard/views/ClipboardDragSource.h"
#include "dock/model/DockStore.h"
#include "dock/model/NotchPreferences.h"
#include "notch/NotchFileDrop.h"
#include "notch/NotchSurface.h"
#include "widgets/OverlayPrivacyController.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QWindow>

namespace pierlane {


NotchHostingView::NotchHostingView(NotchSurface* rootView, QWidget* parent)
    : QWidget(parent)
    , m_rootView(rootView)
{
    setObjectName(QStringLiteral("PierLane.NotchHostingView"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    // Pointer movement is reported while another application is active: the
    // panel never needs the focus for it.
    setMouseTracking(true);
    // Only file drags are of interest; the rest is refused in acceptsDrag.
    setAcceptDrops(true);
    if (m_rootView) {
        m_rootView->setParent(this);
        m_rootView->setMouseTracking(true);
        m_rootView->setGeometry(rect());
    }
}

QWidget* NotchHostingView::hitTest(const QPointF& point) const
{
    const QWidget* top = window();
    if (!top || !top->windowHandle())
        return nullptr;
    // The point is in the parent's coordinates; a top-level view takes the
    // window's.
    const QPointF local = isWindow() ? point : point - QPointF(pos());
    const QPointF global = mapToGlobal(local);
    if (!acceptsPoint || !acceptsPoint(global))
        return nullptr;
    QWidget* child = childAt(local.toPoint());
    return child ? child : const_cast<NotchHostingView*>(this);
}

std::optional<QUrl> NotchHostingView::localFileURL(const QByteArray& entry)
{
    return NotchFileDrop::localFileURL(entry);
}

bool NotchHostingView::offersFileURL(const QByteArray& uriList)
{
    return NotchFileDrop::offersFileURL(uriList);
}

std::optional<QList<QUrl>> NotchHostingView::droppedFileURLs(const QByteArray& uriList)
{
    return NotchFileDrop::droppedFileURLs(uriList);
}

bool NotchHostingView::acceptsDrag(const QMimeData& data, const QPointF& globalPosition, const QObject* source) const
{
    if (!m_rootView)
        return false;
    // 1-2: the user allows drops and the notch may be used now.
    if (!m_rootView->preferences().fileDropEnabled())
        return false;
    DockStore& store = m_rootView->store();
    if (!store.canUseCompanion())
        return false;
    // 3: shown in a visible window.
    const QWidget* top = window();
    if (!top || !top->isVisible())
        return false;
    // 4: a drag that began in this window (a card of the notch's own
    // clipboard tab) is never dropped back on it.
    if (const auto* widget = qobject_cast<const QWidget*>(source); widget && widget->window() == top)
        return false;
    if (source && source == top)
        return false;
    // The running clip drag names its source even when the window system
    // hands the drop over without one.
    if (ClipboardDragSession::runningIn(top))
        return false;
    // 5: presentation mode keeps the notch out of the way.
    if (m_rootView->privacy().presentationMode())
        return false;
    // 6: over the notch.
    if (!acceptsPoint || !acceptsPoint(globalPosition))
        return false;
    // 7: at least one file among the offered URLs.
    return data.hasFormat(uriListType) && offersFileURL(data.data(uriListType));
}

bool NotchHostingView::evaluateDrag(QDropEvent* event)
{
    const QPointF global = mapToGlobal(event->position());
    const bool accepted = acceptsDrag(*event->mimeData(), global, event->source());
    dragTargetChanged(accepted);
    if (accepted) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    }
    return accepted;
}

void NotchHostingView::dragEnterEvent(QDragEnterEvent* event)
{
    // The enter itself is always taken, so that the moves that follow reach
    // the view and each one is judged afresh; a refused drag answers no
    // operation.
    const bool accepted = evaluateDrag(event);
    event->accept(QRect());
    event->setDropAction(accepted ? Qt::CopyAction : Qt::IgnoreAction);
}

void NotchHostingView::dragMoveEvent(QDragMoveEvent* event)
{
    const bool accepted = evaluateDrag(event);
    // An empty answer rectangle makes every move ask again.
    if (accepted)
        event->accept(QRect());
    else
        event->ignore(QRect());
}

void NotchHostingView::dragLeaveEvent(QDragLeaveEvent* event)
{
    dragTargetChanged(false);
    event->accept();
}

void NotchHostingView::dropEvent(QDropEvent* event)
{
    bool taken = false;
    const QPointF global = mapToGlobal(event->position());
    const QMimeData* data = event->mimeData();
    if (data && acceptsDrag(*data, global, event->source())) {
        if (const std::optional<QList<QUrl>> urls = droppedFileURLs(data->data(uriListType)))
            taken = filesDropped(*urls);
    }
    if (taken) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    }
    // Whatever happened, the drop target is not shown after a drop.
    dragTargetChanged(false);
}

void NotchHostingView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_rootView)
        m_rootView->setGeometry(rect());
}

void NotchHostingView::watchWindow()
{
    QWindow* handle = window() ? window()->windowHandle() : nullptr;
    if (handle == m_watchedWindow)
        return;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = handle;
    if (handle)
        handle->installEventFilter(this);
}

bool NotchHostingView::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::ParentChange:
    case QEvent::WinIdChange:
        watchWindow();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool NotchHostingView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedWindow) {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::MouseMove:
            // Every pointer event of the panel's window passes here once,
            // whichever widget takes it.
            pointerMoved();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            // A click outside the outline hits nothing: it is not given to
            // any widget of the panel (the window's input shape passes it
            // on to the window below where the display supports it).
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const QPointF inWindow = mouse->position();
            const QPointF point = isWindow() ? inWindow : mapFrom(window(), inWindow) + QPointF(pos());
            if (!hitTest(point))
                return true;
            break;
        }
        default:
            break;
        }
    }
    return false;
}

} // namespace pierlane
