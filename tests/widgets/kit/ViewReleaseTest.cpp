// Taking a view away while it may be running a menu of its own: the view
// leaves the screen at once, and is deleted only once the nested loop it
// runs is back in the view's handler and that handler's event is over,
// never inside the nested loop, where Qt runs a plain deleteLater() posted
// there.

#include "widgets/kit/ViewRelease.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

using namespace pierlane;

namespace {

// The deferred deletes the event loop below would run now.
void runDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Runs a nested event loop as a menu's exec() does, with a hold on `holder`
// when it is given; `chosen` runs inside it, as a chosen item does, and the
// loop then ends. Whether `watched` was still there when the loop returned.
bool aliveAfterNestedLoop(QWidget* holder, const std::function<void()>& chosen, QWidget* watched)
{
    const QPointer<QWidget> alive(watched);
    std::optional<ViewRelease::NestedLoopHold> hold;
    if (holder)
        hold.emplace(holder);
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        chosen();
        // The loop goes on a little after the item, as a closing menu's does.
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
    });
    loop.exec();
    return !alive.isNull();
}

} // namespace

TEST(ViewRelease, AReleasedViewIsHiddenAtOnceAndDeletedByTheLoopBelow)
{
    auto* parent = new QWidget;
    auto* view = new QWidget(parent);
    parent->show();
    ASSERT_TRUE(view->isVisible());
    const QPointer<QWidget> alive(view);

    ViewRelease::release(view);
    EXPECT_FALSE(view->isVisible());
    EXPECT_TRUE(alive) << "not under the caller";
    runDeferredDeletes();
    EXPECT_FALSE(alive);
    ViewRelease::release(nullptr);
    delete parent;
}

TEST(ViewRelease, AViewWhoseMenuIsOpenInsideItGoesOnlyOnceTheMenuIsBack)
{
    // The hold on the view itself, on a button inside it, or on a face two
    // levels down: the view released from inside the menu stays until the
    // menu's loop is back, and goes with the next deferred deletes.
    struct Case {
        const char* name;
        int depth; // how far inside the released view the holder is
    };
    for (const Case& c : std::vector<Case>{{"the view", 0}, {"a child", 1}, {"a grandchild", 2}}) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        auto* view = new QWidget(&parent);
        QWidget* holder = view;
        for (int i = 0; i < c.depth; ++i)
            holder = new QWidget(holder);
        parent.show();
        const QPointer<QWidget> alive(view);

        EXPECT_TRUE(aliveAfterNestedLoop(holder, [&] {
            ViewRelease::release(view);
            EXPECT_TRUE(ViewRelease::held(view));
            EXPECT_FALSE(view->isVisible());
        }, view));
        EXPECT_TRUE(alive) << "still under the handler that opened the menu";
        runDeferredDeletes();
        EXPECT_FALSE(alive);
    }
}

TEST(ViewRelease, AHoldOutsideTheReleasedViewDoesNotKeepIt)
{
    QWidget parent;
    auto* view = new QWidget(&parent);
    auto* sibling = new QWidget(&parent);
    parent.show();
    const QPointer<QWidget> alive(view);
    // The sibling's menu removes the view: nothing of the view is on the
    // stack, and it goes as soon as the menu's loop runs its deletes.
    EXPECT_FALSE(aliveAfterNestedLoop(sibling, [&] { ViewRelease::release(view); }, view));
    EXPECT_FALSE(alive);
}

TEST(ViewRelease, AnOuterReleasedViewGoesWithTheLastHoldInsideIt)
{
    // A released child inside a released parent: once the hold in the
    // child ends, the parent goes and takes the child with it.
    QWidget root;
    auto* outer = new QWidget(&root);
    auto* inner = new QWidget(outer);
    auto* button = new QWidget(inner);
    root.show();
    const QPointer<QWidget> outerAlive(outer);
    const QPointer<QWidget> innerAlive(inner);
    EXPECT_TRUE(aliveAfterNestedLoop(button, [&] {
        ViewRelease::release(inner);
        ViewRelease::release(outer);
    }, outer));
    EXPECT_TRUE(innerAlive);
    runDeferredDeletes();
    EXPECT_FALSE(outerAlive);
    EXPECT_FALSE(innerAlive);
}
