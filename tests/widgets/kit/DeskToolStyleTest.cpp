// The desk tools' fixed tokens: colours for a dark surface that do not
// follow the appearance, the four fonts, and the backdrop's stops.

#include "widgets/kit/DeskToolStyle.h"

#include <gtest/gtest.h>

#include <functional>

using namespace pierlane;

namespace {

TEST(DeskToolStyle, ColourTokens)
{
    // The token is held as a function rather than a colour so that the loop can call it twice and
    // compare the two results. Channels are fractions from 0 to 1.
    struct Row {
        const char* name;
        std::function<QColor()> token;
        double red, green, blue, alpha;
    };
    const Row rows[] = {
        {"background", DeskToolStyle::background, 0.055, 0.055, 0.055, 1},
        {"canvas", DeskToolStyle::canvas, 1, 1, 1, 0.018},
        {"sidebar", DeskToolStyle::sidebar, 0, 0, 0, 0.18},
        {"inset", DeskToolStyle::inset, 0, 0, 0, 0.2},
        {"raised", DeskToolStyle::raised, 1, 1, 1, 0.055},
        {"separator", DeskToolStyle::separator, 1, 1, 1, 0.07},
        {"hover", DeskToolStyle::hover, 1, 1, 1, 0.085},
        {"selection", DeskToolStyle::selection, 0.64, 0.89, 0.79, 0.12},
        {"primary", DeskToolStyle::primary, 1, 1, 1, 0.94},
        {"secondary", DeskToolStyle::secondary, 1, 1, 1, 0.6},
        {"accent", DeskToolStyle::accent, 0.64, 0.89, 0.79, 1},
        {"warning", DeskToolStyle::warning, 1, 0.78, 0.42, 1},
        {"success", DeskToolStyle::success, 0.64, 0.89, 0.79, 1},
        {"error", DeskToolStyle::error, 1, 0.48, 0.49, 1},
    };
    for (const Row& row : rows) {
        const QColor colour = row.token();
        EXPECT_EQ(colour.spec(), QColor::Rgb) << row.name;
        // Half of one 8-bit step is 0.5 / 255, about 0.00196, so a tolerance of 0.002 accepts a
        // channel that was rounded to a byte. The canvas alpha of 0.018, for instance, rounds to 5
        // / 255, or 0.0196, which is 0.0016 off.
        EXPECT_NEAR(colour.redF(), row.red, 0.002) << row.name;
        EXPECT_NEAR(colour.greenF(), row.green, 0.002) << row.name;
        EXPECT_NEAR(colour.blueF(), row.blue, 0.002) << row.name;
        EXPECT_NEAR(colour.alphaF(), row.alpha, 0.002) << row.name;
        // Made once: every use reads the same colour.
        EXPECT_EQ(row.token(), colour) << row.name;
    }
    // QColor equality compares the spec and the stored channels with no tolerance, so the two
    // tokens have to be built alike, not just look alike.
    EXPECT_EQ(DeskToolStyle::success(), DeskToolStyle::accent());
}

TEST(DeskToolStyle, FontTokens)
{
    struct Row {
        const char* name;
        std::function<QFont()> token;
        int size;
        QFont::Weight weight;
    };
    const Row rows[] = {
        {"title", DeskToolStyle::title, 20, QFont::Medium},
        {"heading", DeskToolStyle::heading, 13, QFont::DemiBold},
        {"body", DeskToolStyle::body, 13, QFont::Normal},
        {"caption", DeskToolStyle::caption, 11, QFont::Normal},
    };
    for (const Row& row : rows) {
        const QFont font = row.token();
        // pixelSize() returns -1 for a font whose size was set in points, so a token has to set
        // its size in pixels to pass.
        EXPECT_EQ(font.pixelSize(), row.size) << row.name;
        EXPECT_EQ(font.weight(), row.weight) << row.name;
    }
}

TEST(DeskToolStyle, BackdropStopsTopToBottom)
{
    // Order and values are compared exactly, without a tolerance.
    const std::array<double, 6> expected{1.0, 0.99, 0.97, 0.93, 0.88, 0.84};
    EXPECT_EQ(DeskToolStyle::backdropOpacities, expected);
}

} // namespace
