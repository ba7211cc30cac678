// The four shared fonts: the system family at their sizes in device-
// independent pixels, and the title alone with a weight of its own.
#include "widgets/kit/NativeTypography.h"

#include <QApplication>

#include <gtest/gtest.h>

using namespace pierlane;

TEST(NativeTypography, TheFourSharedFonts)
{
    struct Case {
        const char* name;
        QFont font;
        int pixels;
        QFont::Weight weight;
    };
    const Case cases[] = {
        {"body", NativeTypography::body(), 13, QFont::Normal},
        {"label", NativeTypography::label(), 11, QFont::Normal},
        {"caption", NativeTypography::caption(), 10, QFont::Normal},
        {"title", NativeTypography::title(), 12, QFont::Medium},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.font.pixelSize(), c.pixels) << c.name;
        EXPECT_EQ(c.font.weight(), c.weight) << c.name;
        EXPECT_EQ(c.font.family(), QApplication::font().family()) << c.name;
    }
}
