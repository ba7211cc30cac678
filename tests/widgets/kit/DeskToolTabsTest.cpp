/*
 * Drives a row of tabs with simulated clicks and checks what it reports to its owner, to
 * accessibility and on screen. A click on a tab emits its index, and the selection changes when
 * the owner answers with setCurrentIndex, so a test that wants clicks to select has to connect the
 * two. Tests that depend on the appearance pass in their own MemorySystemAppearance, set before
 * the tabs are built.
 */
#include "widgets/kit/DeskToolStyle.h"
#include "widgets/kit/DeskToolTabs.h"

#include "platform/SystemAppearance.h"

#include <QAccessible>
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
    // Twelve points are twelve device-independent pixels.
    EXPECT_EQ(tabs.tab(0)->font().pixelSize(), 12);

    // A selection that names no tab selects none.
    tabs.setCurrentIndex(7);
    // With three tabs the valid indexes are 0 to 2, so 7 has to clear the earlier selection of tab
    // 0 rather than be ignored or clamped to the last tab.
    for (int i = 0; i < tabs.count(); ++i)
        EXPECT_FALSE(tabs.tab(i)->isSelected());
}

TEST(DeskToolTabsTest, NoValuesNoTabs)
{
    DeskToolTabs tabs({});
    EXPECT_EQ(tabs.count(), 0);
    // An index without a tab gives null, so callers have to check the result before using it.
    EXPECT_EQ(tabs.tab(0), nullptr);
}

TEST(DeskToolTabsTest, SidebarIsBlackAtEighteenPercent)
{
    const QColor sidebar = DeskToolStyle::sidebar();
    // The mask drops the alpha byte of the ARGB value, which is checked separately below.
    EXPECT_EQ(sidebar.rgb() & 0xFFFFFF, 0x000000u);
    EXPECT_NEAR(sidebar.alphaF(), 0.18, 0.002);
}

TEST(DeskToolTabsTest, OnlyTheSelectedTabIsAnnouncedAsSelected)
{
    DeskToolTabs tabs({QStringLiteral("Text"), QStringLiteral("Image")});
    tabs.show();
    tabs.setCurrentIndex(1);
    struct Row {
        int index;
        const char* name;
        bool selected;
    };
    const Row rows[] = {{0, "Text", false}, {1, "Image", true}};
    for (const Row& row : rows) {
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(tabs.tab(row.index));
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->text(QAccessible::Name), QString::fromUtf8(row.name));
        EXPECT_EQ(element->state().selected, row.selected) << row.name;
        EXPECT_EQ(element->role(), QAccessible::PageTab) << row.name;
    }
}

TEST(DeskToolTabsTest, ClickingTheSelectedTabChangesNothingVisible)
{
    DeskToolTabs tabs({QStringLiteral("One"), QStringLiteral("Two")});
    tabs.resize(300, 40);
    tabs.show();
    tabs.setCurrentIndex(0);
    // This makes the tabs their own owner: a click on tab 0 comes back as setCurrentIndex(0), a
    // selection that is already in force.
    QObject::connect(&tabs, &DeskToolTabs::tabClicked, &tabs, &DeskToolTabs::setCurrentIndex);
    const QImage before = tabs.grab().toImage();
    QTest::mouseClick(tabs.tab(0), Qt::LeftButton);
    // The pointer goes to the far corner of the 300 by 40 row, off the tab, and the hover has to
    // fall back to 0 before the second grab. Otherwise the hover feedback could make the two
    // pictures differ.
    QTest::mouseMove(&tabs, QPoint(299, 39));
    EXPECT_TRUE(QTest::qWaitFor([&] { return tabs.tab(0)->currentHover() == 0; }, 2000));
    EXPECT_EQ(tabs.grab().toImage(), before);
    EXPECT_TRUE(tabs.tab(0)->isSelected());
}

TEST(DeskToolTabsTest, FeedbackFollowsTheSystemsIncreaseContrast)
{
    struct Row {
        bool increaseContrast;
        std::optional<double> border;
    };
    // No border is an empty optional, which is not equal to a border of opacity 0.
    const Row rows[] = {{false, std::nullopt}, {true, 0.5}};
    for (const Row& row : rows) {
        MemorySystemAppearance appearance;
        AppearanceSettings settings;
        settings.increaseContrast = row.increaseContrast;
        appearance.set(settings);
        DeskToolTabs tabs(appearance, {QStringLiteral("One")});
        tabs.show();
        EXPECT_EQ(tabs.tab(0)->currentBorderOpacity(), row.border) << row.increaseContrast;
    }
}
