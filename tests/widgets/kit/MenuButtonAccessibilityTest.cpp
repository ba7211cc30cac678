// A button's open menu is reachable by a walk of the accessibility tree
// down from the button (popup windows are no children of the application
// there), and is gone from it again once the menu closes.

#include "widgets/kit/MenuButtonAccessibility.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QTest>
#include <QToolButton>
#include <QWidget>

using namespace pierlane;

namespace {

// Collects the names in child order, skipping null children and those with another role, such as
// separators.
QStringList entryNames(QAccessibleInterface* menu)
{
    QStringList names;
    for (int i = 0; i < menu->childCount(); ++i) {
        if (QAccessibleInterface* entry = menu->child(i); entry && entry->role() == QAccessible::MenuItem)
            names.append(entry->text(QAccessible::Name));
    }
    return names;
}

TEST(MenuButtonAccessibility, TheOpenMenuIsTheButtonsOneChild)
{
    struct Row {
        const char* name;
        bool exposed;
        // Expected child count of the button's element while the menu is visible; before and after
        // that it is 0 in both rows.
        int childrenWhileOpen;
    };
    const Row rows[] = {
        {"a button that exposes its menu", true, 1},
        {"an ordinary instant-popup button", false, 0},
    };
    for (const Row& row : rows) {
        QWidget window;
        auto* button = new QToolButton(&window);
        button->setPopupMode(QToolButton::InstantPopup);
        button->setAccessibleName(QStringLiteral("All notch tools"));
        auto* menu = new QMenu(button);
        menu->addAction(QStringLiteral("Home"));
        menu->addAction(QStringLiteral("Clipboard"));
        button->setMenu(menu);
        if (row.exposed)
            exposeMenuToAccessibility(button);
        EXPECT_EQ(exposesMenuToAccessibility(button), row.exposed) << row.name;
        window.show();

        // Fetched once and used through opening and closing, so the child count has to follow the
        // menu's current state instead of being fixed when the element is made. QAccessible owns
        // the interface, so the test does not delete it.
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(element, nullptr) << row.name;
        EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("All notch tools")) << row.name;
        EXPECT_EQ(element->childCount(), 0) << row.name;

        // popup() returns at once, where exec() would block until the menu closed and leave no
        // chance to inspect the open state.
        menu->popup(button->mapToGlobal(QPoint(0, button->height())));
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); })) << row.name;
        EXPECT_EQ(element->childCount(), row.childrenWhileOpen) << row.name;
        if (row.exposed) {
            QAccessibleInterface* opened = element->child(0);
            ASSERT_NE(opened, nullptr) << row.name;
            EXPECT_EQ(opened->object(), menu) << row.name;
            EXPECT_EQ(opened->role(), QAccessible::PopupMenu) << row.name;
            EXPECT_EQ(element->indexOfChild(opened), 0) << row.name;
            EXPECT_EQ(entryNames(opened), (QStringList{QStringLiteral("Home"), QStringLiteral("Clipboard")}))
                << row.name;
            EXPECT_TRUE(element->state().expanded) << row.name;
            // Index 1 is just past the single child and has to give null, in line with the child
            // count of 1.
            EXPECT_EQ(element->child(1), nullptr) << row.name;
        }

        // Hiding takes effect within the call, so the checks below need no wait.
        menu->hide();
        EXPECT_EQ(element->childCount(), 0) << row.name;
        if (row.exposed) {
            EXPECT_EQ(element->child(0), nullptr) << row.name;
            EXPECT_FALSE(element->state().expanded) << row.name;
        }
    }
}

TEST(MenuButtonAccessibility, PressingTheElementOpensTheMenu)
{
    QWidget window;
    auto* button = new QToolButton(&window);
    button->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(button);
    menu->addAction(QStringLiteral("Home"));
    button->setMenu(menu);
    exposeMenuToAccessibility(button);
    window.show();
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(element, nullptr);
    QAccessibleActionInterface* actions = element->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // The menu's own loop runs once the caller has returned; it is closed
    // from inside it.
    bool seenOpen = false;
    // Connected before the press, so the opening cannot be missed. The signal comes just before
    // the menu shows; the 50 ms timer therefore closes it after it has appeared, and without that
    // the menu would stay open and the last wait would fail.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [&] {
        seenOpen = true;
        QTimer::singleShot(50, menu, &QMenu::close);
    });
    actions->doAction(QAccessibleActionInterface::pressAction());
    // The press must only schedule the opening: a menu run inside doAction() would hold up the
    // caller, such as a screen reader, until it closed. The flag can turn true only once the wait
    // below processes events.
    EXPECT_FALSE(seenOpen);
    EXPECT_TRUE(QTest::qWaitFor([&] { return seenOpen; }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }, 3000));
}

} // namespace
