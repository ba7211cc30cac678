// A borderless menu button keeps its text legible through its whole use:
// hovered, with its menu open, and after an entry was chosen from the menu,
// on a dark surface (the tool windows) and a light one. After the menu
// closed with the pointer on its entry, the button is no longer drawn as
// hovered.

#include "widgets/kit/InkWashButtonLook.h"

#include "support/InkContrast.h"
#include "support/MenuButtonUse.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QWidget>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

struct Surface {
    const char* name;
    QColor window;
    QColor ink;
};

class MenuButtonWindow {
public:
    explicit MenuButtonWindow(const Surface& surface)
    {
        window.resize(320, 160);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, surface.window);
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            palette.setColor(role, surface.ink);
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        button = new QToolButton(&window);
        button->setText(QStringLiteral("Unix seconds"));
        button->setAutoRaise(true);
        button->setPopupMode(QToolButton::InstantPopup);
        button->move(40, 40);
        menu = new QMenu(button);
        for (const QString& entry : {QStringLiteral("Unix seconds"), QStringLiteral("Unix milliseconds")})
            menu->addAction(entry, button, [this, entry] { button->setText(entry); });
        button->setMenu(menu);
        InkWashButtonLook::apply(button);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    InkOnBackground drawn() { return drawnInk(button); }

    QWidget window;
    QToolButton* button = nullptr;
    QMenu* menu = nullptr;
};

TEST(InkWashButtonLook, TheTextStaysLegibleWhileHoveredOpenAndAfterTheMenu)
{
    const Surface surfaces[] = {
        {"dark tool window", QColor(12, 12, 12), QColor(255, 255, 255, 240)},
        {"light surface", QColor(246, 246, 246), QColor(20, 20, 20)},
    };
    for (const Surface& surface : surfaces) {
        SCOPED_TRACE(surface.name);
        MenuButtonWindow shown(surface);
        QToolButton* button = shown.button;
        EXPECT_GE(shown.drawn().contrast(), 4.5) << "at rest";

        QTest::mouseMove(button, button->rect().center());
        QApplication::processEvents();
        ASSERT_TRUE(button->underMouse());
        EXPECT_GE(shown.drawn().contrast(), 4.5) << "hovered";

        // The second entry chosen with a click: the pointer ends on it,
        // outside the button.
        double whileOpen = 0;
        ASSERT_TRUE(chooseFromMenuButton(button, 1, [&] { whileOpen = shown.drawn().contrast(); }));
        EXPECT_GE(whileOpen, 4.5) << "menu open";
        EXPECT_EQ(button->text(), QStringLiteral("Unix milliseconds"));

        const InkOnBackground after = shown.drawn();
        EXPECT_GE(after.contrast(), 4.5) << "after the menu";
        // Not left hovered: the button lies on the bare surface again.
        EXPECT_FALSE(button->underMouse());
        EXPECT_EQ(after.background.rgb(), surface.window.rgb());
    }
}

TEST(InkWashButtonLook, AppliesOnce)
{
    QToolButton button;
    EXPECT_FALSE(InkWashButtonLook::isApplied(&button));
    InkWashButtonLook::apply(&button);
    QStyle* style = button.style();
    InkWashButtonLook::apply(&button);
    EXPECT_TRUE(InkWashButtonLook::isApplied(&button));
    EXPECT_EQ(button.style(), style);
}

} // namespace
