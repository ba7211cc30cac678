#pragma once

// The popover of actions for files dropped on the dock. Its owner only ever
// closes it: closing hides the popup, drops the connections made for it and
// calls the close handler once, if one is set.

#include <QList>
#include <QMetaObject>
#include <QWidget>

#include <functional>
#include <memory>

namespace pierlane {

class DockDropActionsPopover {
public:
    // The popup exists hidden, with no close handler and no connections.
    DockDropActionsPopover();
    ~DockDropActionsPopover();
    DockDropActionsPopover(const DockDropActionsPopover&) = delete;
    DockDropActionsPopover& operator=(const DockDropActionsPopover&) = delete;

    QWidget* popup() const { return m_popup.get(); }

    void setCloseHandler(std::function<void()> handler) { m_closeHandler = std::move(handler); }
    bool hasCloseHandler() const { return bool(m_closeHandler); }

    // A connection that lives until the next close.
    void addSubscription(const QMetaObject::Connection& connection) { m_subscriptions.append(connection); }
    qsizetype subscriptionCount() const { return m_subscriptions.size(); }

    void close();

private:
    std::unique_ptr<QWidget> m_popup;
    std::function<void()> m_closeHandler;
    QList<QMetaObject::Connection> m_subscriptions;
};

} // namespace pierlane
