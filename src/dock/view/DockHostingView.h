#pragma once

// Carries the dock view in the panel: the root view fills the hosting view,
// and a new root view replaces (and deletes) the old one.
//
// It is also the dock's target for dragged files. While a drag that offers
// local files hovers over the dock, the store's drop highlight is on; a drop
// hands the files (at most the first 13 entries are read) to the store's
// shared shelf, which takes at most 12. Every refusal is silent: the drag
// just reports no operation.

#include "dock/view/DockDropActionsPopover.h"
#include "dock/view/DockView.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

class QMimeData;

namespace pierlane {

class DockStore;

class DockHostingView : public QWidget {
    Q_OBJECT

public:
    // Takes ownership of the root view and keeps its store (weakly) as the
    // store drops go to.
    explicit DockHostingView(DockView* rootView, QWidget* parent = nullptr);
    ~DockHostingView() override;

    DockView* rootView() const { return m_rootView; }
    void setRootView(DockView* rootView);

    DockStore* store() const;
    DockDropActionsPopover& dropActions() { return m_dropActions; }
    // The interaction hold this view releases when it leaves its window; the
    // view never takes it itself.
    const QUuid& dropHold() const { return m_dropHold; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool acceptsDrops() const;
    bool performDrop(const QMimeData* data);
    void leaveWindow();

    QPointer<DockStore> m_store;
    DockDropActionsPopover m_dropActions;
    QUuid m_dropHold = QUuid::createUuid();
    QPointer<DockView> m_rootView;
};

} // namespace pierlane
