#pragma once

// Carries the dock view in the panel: the root view fills the hosting view,
// and a new root view replaces (and deletes) the old one.

#include "dock/view/DockView.h"

#include <QPointer>
#include <QWidget>

namespace pierlane {

class DockHostingView : public QWidget {
    Q_OBJECT

public:
    // Takes ownership of the root view.
    explicit DockHostingView(DockView* rootView, QWidget* parent = nullptr);

    DockView* rootView() const { return m_rootView; }
    void setRootView(DockView* rootView);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<DockView> m_rootView;
};

} // namespace pierlane
