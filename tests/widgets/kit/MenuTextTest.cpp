// Titles that hold "&" keep it in the widgets that take "&" as a shortcut
// mark: a menu item, a push or tool button and a tab show the title as
// written and take no shortcut from it.
#include "widgets/kit/MenuText.h"

#include "platform/SystemAppearance.h"
#include "widgets/kit/SettingsPressStyle.h"
#include "widgets/kit/SettingsToggle.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace pierlane;

TEST(MenuTextTest, EveryAmpersandIsShownAndNoneMarksAShortcut)
{
    struct Case {
        QString title;
        QString text; // what the widget holds
    };
    const std::vector<Case> cases = {
        {QStringLiteral("Clock & date"), QStringLiteral("Clock && date")},
        {QStringLiteral("Stop & save"), QStringLiteral("Stop && save")},
        {QStringLiteral("R&D"), QStringLiteral("R&&D")},
        {QStringLiteral("&&"), QStringLiteral("&&&&")},
        {QStringLiteral("Trailing &"), QStringLiteral("Trailing &&")},
        {QStringLiteral("No ampersand"), QStringLiteral("No ampersand")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        const QString literal = literalMenuText(c.title);
        EXPECT_EQ(literal, c.text);

        QMenu menu;
        QAction* item = menu.addAction(literal);
        EXPECT_EQ(item->text(), c.text);
        EXPECT_EQ(item->iconText(), c.title.trimmed());

        QPushButton push(literal);
        QToolButton tool;
        tool.setText(literal);
        EXPECT_TRUE(push.shortcut().isEmpty());
        EXPECT_TRUE(tool.shortcut().isEmpty());

        QTabBar tabs;
        tabs.addTab(literal);
        EXPECT_EQ(tabs.tabText(0), c.text);
    }
}

// The kit's own buttons draw their title themselves, as written: an "&" in it
// gives them no keyboard shortcut either.
TEST(MenuTextTest, TheKitsDrawnButtonsTakeNoShortcutFromAnAmpersand)
{
    const QString title = QStringLiteral("Volume & audio connection feedback");
    MemorySystemAppearance appearance;
    SettingsToggle toggle(title);
    SettingsPressButton press(appearance, QStringLiteral("Settings & guide"));
    const std::vector<std::pair<QAbstractButton*, QString>> buttons = {{&toggle, title},
                                                                       {&press, QStringLiteral("Settings & guide")}};
    for (const auto& [button, text] : buttons) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(button->text(), text);
        EXPECT_TRUE(button->shortcut().isEmpty());
    }
}
