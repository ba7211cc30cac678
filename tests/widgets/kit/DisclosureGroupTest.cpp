// A folded section: its content shows only while it is expanded, a click on
// the title folds it in and out, and the title reads as written.

#include "widgets/kit/DisclosureGroup.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using pierlane::DisclosureGroup;

TEST(DisclosureGroup, AClickOnTheTitleFoldsTheContentInAndOut)
{
    auto* content = new QLabel(QStringLiteral("Processed on this computer. No uploads."));
    DisclosureGroup group(QStringLiteral("Image & privacy details"), content, 8);
    group.show();
    QSignalSpy expanded(&group, &DisclosureGroup::expandedChanged);

    EXPECT_FALSE(group.isExpanded());
    EXPECT_FALSE(content->isVisible());
    // The ampersand is text, not a mnemonic mark.
    EXPECT_EQ(group.title(), QStringLiteral("Image & privacy details"));
    EXPECT_EQ(group.titleButton()->accessibleName(), QStringLiteral("Image & privacy details"));
    const int folded = group.sizeHint().height();

    QTest::mouseClick(group.titleButton(), Qt::LeftButton);
    EXPECT_TRUE(group.isExpanded());
    EXPECT_TRUE(content->isVisible());
    EXPECT_EQ(group.titleButton()->arrowType(), Qt::DownArrow);
    // The content sits 8 pixels under the title.
    QApplication::processEvents();
    EXPECT_EQ(content->y(), group.titleButton()->geometry().bottom() + 1 + 8);
    EXPECT_GT(group.sizeHint().height(), folded);

    QTest::mouseClick(group.titleButton(), Qt::LeftButton);
    EXPECT_FALSE(group.isExpanded());
    EXPECT_FALSE(content->isVisible());
    EXPECT_EQ(group.titleButton()->arrowType(), Qt::RightArrow);
    ASSERT_EQ(expanded.size(), 2);
    EXPECT_EQ(expanded[0][0].toBool(), true);
    EXPECT_EQ(expanded[1][0].toBool(), false);

    // Setting the state it already has announces nothing.
    group.setExpanded(false);
    EXPECT_EQ(expanded.size(), 2);
    group.setTitle(QStringLiteral("Screen access required"));
    EXPECT_EQ(group.title(), QStringLiteral("Screen access required"));
}
