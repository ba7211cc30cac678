/*
 * Keeps the root view at its own size and turns Qt's drag events into calls on the store. Entering
 * reads the drag's list and may turn the drop highlight on; moving asks only the store again;
 * leaving or dropping turns the highlight off. A drop reads the list afresh, under stricter rules,
 * before the files reach the shelf. Losing the parent and being destroyed end in the same cleanup,
 * which closes the popover, clears the highlight and releases the hold.
 */
#include "dock/view/DockHostingView.h"

#include "dock/model/DockStore.h"
#include "dock/view/DockFileDrop.h"
#include "dock/view/DockView.h"
#include "widgets/kit/ViewRelease.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

namespace pierlane {

namespace {

// An accepted drag is reported as a copy, whatever action its source proposes.
void answer(QDropEvent* event, bool accepted)
{
    if (accepted) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    }
}

} // namespace

DockHostingView::DockHostingView(DockView* rootView, QWidget* parent)
    : QWidget(parent)
    , m_store(rootView ? rootView->store() : nullptr)
{
    setObjectName(QStringLiteral("dock-hosting"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAcceptDrops(true);
    setRootView(rootView);
}

DockHostingView::~DockHostingView()
{
    leaveWindow();
}

void DockHostingView::setRootView(DockView* rootView)
{
    // Without this test, setting the same view again would release the very view that is to stay.
    if (rootView == m_rootView)
        return;
    // The old view may have an event of its own under way (a menu of one of
    // its icons): it goes once that is over.
    ViewRelease::release(m_rootView.data());
    m_rootView = rootView;
    if (!rootView)
        return;
    rootView->setParent(this);
    rootView->setGeometry(rect());
    rootView->show();
}

DockStore* DockHostingView::store() const
{
    return m_store;
}

bool DockHostingView::event(QEvent* event)
{
    // Taken out of the panel: nothing can be dropped here any more.
    if (event->type() == QEvent::ParentChange && !parentWidget())
        leaveWindow();
    return QWidget::event(event);
}

void DockHostingView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_rootView)
        m_rootView->setGeometry(rect());
}

bool DockHostingView::acceptsDrops() const
{
    return m_store && m_store->acceptsShelfDrops(FileShelfOrigin::dock);
}

void DockHostingView::dragEnterEvent(QDragEnterEvent* event)
{
    // The store is asked first, so that the list is not read when the store refuses anyway.
    const bool accepted = acceptsDrops() && DockFileDrop::offersFiles(*event->mimeData());
    if (accepted && m_store)
        m_store->setFileDropTargeted(true);
    answer(event, accepted);
}

void DockHostingView::dragMoveEvent(QDragMoveEvent* event)
{
    // The offer was read on entry; only the store's acceptance is followed.
    answer(event, acceptsDrops());
}

void DockHostingView::dragLeaveEvent(QDragLeaveEvent* event)
{
    if (m_store)
        m_store->setFileDropTargeted(false);
    event->accept();
}

void DockHostingView::dropEvent(QDropEvent* event)
{
    answer(event, performDrop(event->mimeData()));
}

bool DockHostingView::performDrop(const QMimeData* data)
{
    // A drop ends the drag without a leave event, so the highlight goes off here, ahead of the
    // refusals below.
    if (m_store)
        m_store->setFileDropTargeted(false);
    if (!m_store)
        return false;
    // Presentation mode as the shell tells the store.
    if (m_store->presentationMode && m_store->presentationMode())
        return false;
    const QWidget* panel = window();
    // A view that is its own window sits in no panel.
    if (panel == this || !panel->isVisible())
        return false;
    // Stricter than on entry: one local file beside a web link is enough for the highlight, but
    // the drop is refused whole.
    const std::optional<QList<QUrl>> files = data ? DockFileDrop::droppedFiles(*data) : std::nullopt;
    if (!files)
        return false;
    m_dropActions.close();
    if (!m_store->acceptsShelfDrops(FileShelfOrigin::dock))
        return false;
    return m_store->retainSharedFiles(*files);
}

void DockHostingView::leaveWindow()
{
    m_dropActions.close();
    if (m_store) {
        m_store->setFileDropTargeted(false);
        m_store->holdInteraction(m_dropHold, false);
    }
}

} // namespace pierlane
