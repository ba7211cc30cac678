#pragma once

// Tells its owner whether the window that holds a view can really be seen:
// the view's top-level window is shown, exposed on the screen and not
// minimised. It follows the window's show, hide, expose and window-state
// changes, and the view moving to another window, and reports each time the
// answer may have changed. The answer is computed at once and delivered
// through a queued call, which does nothing when the reporter is gone by then.
// Lives as a child of the view it watches. Main thread only.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class QWindow;

namespace pierlane {

class PermissionGuideWindowVisibility : public QObject {
    Q_OBJECT
public:
    using Changed = std::function<void(bool visible)>;

    PermissionGuideWindowVisibility(QWidget* view, Changed changed);
    ~PermissionGuideWindowVisibility() override;

    // Replaces the owner's callback.
    void setChanged(Changed changed) { m_changed = std::move(changed); }

    // Whether the view's window is visible now: it has a top-level window
    // that is shown, exposed and not minimised.
    static bool windowVisible(const QWidget* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    void report();

    QPointer<QWidget> m_view;
    QPointer<QWidget> m_window;
    QPointer<QWindow> m_handle;
    Changed m_changed;
};

} // namespace pierlane
