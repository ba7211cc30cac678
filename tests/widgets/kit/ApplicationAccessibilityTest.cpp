// The application's node for screen readers lists our open popovers beside
// the other windows, so a reader walking down from the application finds one
// while it is open.

#include "widgets/kit/ApplicationAccessibility.h"

#include "support/TestEnvironment.h"

#include <QAccessible>
#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// A missing child keeps its place as a null entry, so positions in the list still match child
// indices and a gap shows up in the comparison. Each child found is looked up again, which makes
// child() and indexOfChild() agree.
QList<QObject*> childrenOf(QAccessibleInterface& node)
{
    QList<QObject*> objects;
    for (int i = 0; i < node.childCount(); ++i) {
        QAccessibleInterface* child = node.child(i);
        objects.append(child ? child->object() : nullptr);
        if (child) {
            EXPECT_EQ(node.indexOfChild(child), i);
        }
    }
    return objects;
}

} // namespace

TEST(ApplicationAccessibility, TheApplicationNodeListsShownWindowsAndPopovers)
{
    ApplicationAccessibility::install();
    ApplicationAccessibility::install(); // a second call changes nothing
    QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
    ASSERT_NE(application, nullptr);
    EXPECT_EQ(application->role(), QAccessible::Application);
    EXPECT_EQ(application->parent(), nullptr);

    QWidget window;
    window.setAccessibleName(QStringLiteral("Script reader"));
    window.resize(300, 200);
    window.show();
    // This window stays unshown throughout, so the exact lists below also prove that such windows
    // are left out.
    QWidget hidden;
    // Qt::Popup makes this a window of its own although it has a parent, so it belongs beside its
    // parent in the list.
    QWidget popover(&window, Qt::Popup);
    popover.setAccessibleName(QStringLiteral("Reading options"));
    popover.resize(120, 80);
    EXPECT_EQ(childrenOf(*application), QList<QObject*>{&window});

    popover.show();
    ASSERT_TRUE(waitUntil([&] { return popover.isVisible(); }));
    // Size and membership are checked separately, which leaves the order of the two windows free.
    const QList<QObject*> open = childrenOf(*application);
    EXPECT_EQ(open.size(), 2);
    EXPECT_TRUE(open.contains(&window));
    EXPECT_TRUE(open.contains(&popover));
    QAccessibleInterface* focus = application->focusChild();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->object(), &popover);

    // Hiding is enough to drop the entry; the popover object still exists here.
    popover.hide();
    EXPECT_EQ(childrenOf(*application), QList<QObject*>{&window});
}
