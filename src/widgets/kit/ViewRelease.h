#pragma once

// Taking a view away while an event of its own may still be on the stack.
//
// A view's menu, drag or dialog runs an event loop of its own inside the
// view's event handler (a right-click's mousePressEvent -> QMenu::exec). An
// item chosen there can change a model whose change removes that very view
// (unpinning the last pinned app removes the pinned rail, a widget's own
// setting rebuilds its cell). Deleting the view then, or even with
// deleteLater(), frees it under the handler: Qt runs a deferred delete
// posted inside a nested loop as soon as that loop is back from delivering
// the chosen item, i.e. before exec() has returned to the view.
//
// So a view that runs such a loop holds itself for its length
// (NestedLoopHold), and whatever removes views that may be running one
// releases them with release(): the view leaves the screen at once and is
// deleted once no hold inside it is left, from the event loop below the one
// that asked, never under a handler of its own.

#include <QPointer>
#include <QWidget>

namespace pierlane::ViewRelease {

// Marks `view` as running a nested event loop (a menu's, a drag's, a
// dialog's exec()) for as long as the object lives; a release of the view
// or of one of its ancestors meanwhile waits for it to end.
class NestedLoopHold {
public:
    explicit NestedLoopHold(QWidget* view);
    ~NestedLoopHold();
    NestedLoopHold(const NestedLoopHold&) = delete;
    NestedLoopHold& operator=(const NestedLoopHold&) = delete;

private:
    QPointer<QWidget> m_view;
};

// Hides `view` and deletes it once neither it nor a widget inside it holds a
// nested loop, through deleteLater() (so never under its own event
// handler). Null does nothing.
void release(QWidget* view);

// Whether `view` or a widget inside it holds a nested loop now.
bool held(const QWidget* view);

} // namespace pierlane::ViewRelease
