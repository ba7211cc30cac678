#include "widgets/kit/DeskToolStyle.h"
#include "widgets/kit/DeskToolTabs.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace pierlane;

TEST(DeskToolTabsTest, SelectionIsTheOwnersToSet)
{
    DeskToolTabs tabs({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    tabs.resize(400, 40);
    tabs.show();
    ASSERT_EQ(tabs.count(), 3);
    EXPECT_EQ(tabs.tab(1)->text(), QStringLiteral("Two"));
    EXPECT_EQ(tabs.tab(1)->height(), 32);
    tabs.setCurrentIndex(0);
    QSignalSpy clicked(&tabs, &DeskToolTabs::tabClicked);
    QTest::mouseClick(tabs.tab(2), Qt::LeftButton);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.first().first().toInt(), 2);
    // Only the owner moves the selection.
    EXPECT_TRUE(tabs.tab(0)->isSelected());
    EXPECT_FALSE(tabs.tab(2)->isSelected());
    EXPECT_TRUE(tabs.tab(0)->isChecked());
    EXPECT_FALSE(tabs.tab(2)->isChecked());
    EXPECT_EQ(tabs.tab(0)->font().weight(), QFont::Medium);
    EXPECT_EQ(tabs.tab(2)->font().weight(), QFont::Normal);
    EXPECT_EQ(tabs.tab(0)->font().pointSizeF(), 12.0);

    // A selection that names no tab selects none.
    tabs.setCurrentIndex(7);
    for (int i = 0; i < tabs.count(); ++i)
        EXPECT_FALSE(tabs.tab(i)->isSelected());
}

TEST(DeskToolTabsTest, NoValuesNoTabs)
{
    DeskToolTabs tabs({});
    EXPECT_EQ(tabs.count(), 0);
    EXPECT_EQ(tabs.tab(0), nullptr);
}

TEST(DeskToolTabsTest, SidebarIsBlackAtEighteenPercent)
{
    const QColor sidebar = DeskToolStyle::sidebar();
    EXPECT_EQ(sidebar.rgb() & 0xFFFFFF, 0x000000u);
    EXPECT_NEAR(sidebar.alphaF(), 0.18, 0.002);
}
