/*
 * Builds a symbol widget for three combinations of name, size and weight, checks its geometry and
 * accessibility state, then recolours its palette and looks for that colour in a grabbed picture.
 */
#include "widgets/kit/NativeSymbol.h"

#include <QAccessible>
#include <QImage>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

TEST(NativeSymbol, SquareOfItsSizeHiddenFromAccessibilityAndDrawsInItsForeground)
{
    struct Row {
        const char* name;
        double size;
        QFont::Weight weight;
        int side;
    };
    // The last row has a fractional size: 10.5 has to give a whole-pixel square of side 11.
    for (const Row& row : {Row{"xmark", 12, QFont::Normal, 12}, Row{"photo", 18, QFont::Light, 18},
                           Row{"link", 10.5, QFont::Medium, 11}}) {
        NativeSymbol symbol(QString::fromLatin1(row.name), row.size, row.weight);
        EXPECT_EQ(symbol.rect().size(), QSize(row.side, row.side)) << row.name;
        EXPECT_EQ(symbol.name(), QString::fromLatin1(row.name));
        EXPECT_EQ(symbol.font().weight(), row.weight) << row.name;
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&symbol);
        ASSERT_NE(element, nullptr);
        EXPECT_TRUE(element->state().invisible) << row.name;
        EXPECT_TRUE(element->text(QAccessible::Name).isEmpty()) << row.name;

        QPalette palette = symbol.palette();
        // The colour is set on whichever role the widget reports as its foreground, so the test
        // does not depend on a particular one.
        palette.setColor(symbol.foregroundRole(), QColor(255, 0, 0));
        symbol.setPalette(palette);
        const QImage picture = symbol.grab().toImage();
        int red = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                // Accepts blended edge pixels but no greys: (200, 90, 90) counts because 200 >
                // 180, while equal channels never pass.
                if (c.alpha() > 0 && c.red() > 2 * c.green() && c.red() > 2 * c.blue())
                    ++red;
            }
        }
        EXPECT_GT(red, 0) << row.name;
    }
}

} // namespace
