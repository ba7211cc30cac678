#pragma once

// The floating profile switcher attached to the dock panel. The switcher's
// own panel is not built yet: it never shows, so re-evaluating the pointer
// only counts the request, and closing marks it closed.

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace pierlane {

class DockStore;

class ProfileSwitcherPanel : public QObject {
    Q_OBJECT

public:
    ProfileSwitcherPanel(QWidget& dock, DockStore& store, QObject* parent = nullptr);

    QWidget* dock() const { return m_dock; }
    DockStore& store() const { return m_store; }

    // Marks the switcher closed for good.
    void close();
    bool isClosed() const { return m_closed; }

    // Re-evaluates the pointer against the dock panel; `force` skips the
    // throttle. Nothing is shown yet.
    void pointerMoved(bool force);
    int pointerMoveCount() const { return m_pointerMoveCount; }

private:
    QPointer<QWidget> m_dock;
    DockStore& m_store;
    bool m_closed = false;
    int m_pointerMoveCount = 0;
};

} // namespace pierlane
