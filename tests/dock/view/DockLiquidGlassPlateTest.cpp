/*
 * Checks two halves of the glass plate: the step that turns a configuration into a
 * DockGlassPlateLook, and the widget that stacks backdrop, fill, glass and content and applies
 * such a look. The first half is mainly a table over clarity, tint, wash and lens values, with and
 * without the variant offered. The second builds real widgets, so it depends on parent ownership,
 * resize events and painting into an image. The two meet in update(), which must give the same
 * look as resolve() with the variant refused.
 */
#include "dock/view/DockLiquidGlassPlate.h"

#include <QImage>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace pierlane;

namespace {

constexpr double plateNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double plateInf = std::numeric_limits<double>::infinity();

using Appearance = DockGlassPlateLook::Appearance;
using Style = DockGlassPlateLook::GlassStyle;

struct GlassInput {
    GlassClarity clarity = GlassClarity::clear;
    double tint = 0;
    std::optional<double> whiteTint;
    std::optional<double> lensIntensity;
};

// No input means a configuration without glass settings. The explicit reset makes that hold
// whatever a default configuration carries.
DockConfiguration configuration(std::optional<GlassInput> input, double radius = 22)
{
    DockConfiguration c;
    c.radius = radius;
    if (input) {
        DockGlassSettings settings;
        settings.clarity = input->clarity;
        settings.tint = input->tint;
        settings.whiteTint = input->whiteTint;
        settings.lensIntensity = input->lensIntensity;
        c.glassSettings = settings;
    } else {
        c.glassSettings.reset();
    }
    return c;
}

// A colour expected as black or white at an alpha; none for no colour.
struct Wash {
    QRgb base;
    double alpha;
};

// ASSERT_EQ leaves only this helper, so the caller still runs its remaining checks. Both optionals
// must agree before either is read.
void expectWash(const std::optional<QColor>& actual, const std::optional<Wash>& expected, const std::string& what)
{
    ASSERT_EQ(actual.has_value(), expected.has_value()) << what;
    if (!expected)
        return;
    // rgb() reports the colour as opaque, which is why the base constants have a full alpha byte
    // and the alpha is compared on its own.
    EXPECT_EQ(actual->rgb(), expected->base) << what;
    // QColor keeps alpha in 16 bits, so a value such as 0.23 may come back slightly off, within
    // one step of 1/65535.
    EXPECT_NEAR(actual->alphaF(), expected->alpha, 1.0 / 65535) << what;
}

constexpr QRgb black = 0xff000000;
constexpr QRgb white = 0xffffffff;

TEST(DockLiquidGlassPlateTest, NeverAvailableHere)
{
    EXPECT_FALSE(DockLiquidGlassPlate::isAvailable());
    EXPECT_FALSE(DockLiquidGlassPlate::variantAvailable());
}

// On clear glass the lens intensity becomes the glass alpha: 0.5 when absent, held to 0..1, and 0
// when not finite, so infinity gives 0 where 1.7 gives 1. The variant path adds 0.03 to the tint,
// so 0.2 becomes 0.23 and -0.03 leaves no colour, while the fill takes the plain 0.2. Soft glass
// ignores the lens: its alpha is 1 over a backdrop of 0.05, and its fill is the white wash, at
// most 0.08.
TEST(DockLiquidGlassPlateTest, LookFromGlassSettings)
{
    struct Case {
        const char* name;
        std::optional<GlassInput> glass;
        bool variantOffered;
        Appearance appearance;
        Style style;
        double glassAlpha;
        double backdropAlpha;
        std::optional<Wash> tint;
        std::optional<Wash> fill;
        bool variantPath;
    };
    const GlassInput clearTinted{GlassClarity::clear, 0.2, std::nullopt, 0.8};
    const GlassInput softWashed{GlassClarity::soft, 0.1, 0.05, 0.2};
    const std::vector<Case> cases = {
        // Clear glass, otherwise.
        {"no settings", std::nullopt, false, Appearance::darkAqua, Style::clear, 0.5, 0, std::nullopt, std::nullopt,
         false},
        {"clear tinted", clearTinted, false, Appearance::darkAqua, Style::clear, 0.8, 0, Wash{black, 0.2},
         std::nullopt, false},
        {"clear, lens absent", GlassInput{GlassClarity::clear, 0, std::nullopt, std::nullopt}, false,
         Appearance::darkAqua, Style::clear, 0.5, 0, std::nullopt, std::nullopt, false},
        {"clear, lens above 1", GlassInput{GlassClarity::clear, 0, std::nullopt, 1.7}, false, Appearance::darkAqua,
         Style::clear, 1, 0, std::nullopt, std::nullopt, false},
        {"clear, lens negative", GlassInput{GlassClarity::clear, 0, std::nullopt, -0.3}, false,
         Appearance::darkAqua, Style::clear, 0, 0, std::nullopt, std::nullopt, false},
        {"clear, lens NaN", GlassInput{GlassClarity::clear, 0, std::nullopt, plateNaN}, false, Appearance::darkAqua,
         Style::clear, 0, 0, std::nullopt, std::nullopt, false},
        {"clear, lens infinite", GlassInput{GlassClarity::clear, 0, std::nullopt, plateInf}, false,
         Appearance::darkAqua, Style::clear, 0, 0, std::nullopt, std::nullopt, false},
        {"clear ignores the white wash", GlassInput{GlassClarity::clear, 0, 0.05, std::nullopt}, false,
         Appearance::darkAqua, Style::clear, 0.5, 0, std::nullopt, std::nullopt, false},
        {"clear, negative tint", GlassInput{GlassClarity::clear, -0.05, std::nullopt, std::nullopt}, false,
         Appearance::darkAqua, Style::clear, 0.5, 0, std::nullopt, std::nullopt, false},
        // Clear glass on the variant path.
        {"variant, no settings", std::nullopt, true, Appearance::inherited, Style::clear, 0.5, 0, Wash{black, 0.03},
         std::nullopt, true},
        {"variant, tinted", clearTinted, true, Appearance::inherited, Style::clear, 0.8, 0, Wash{black, 0.23},
         Wash{black, 0.2}, true},
        {"variant, tint just below the boost", GlassInput{GlassClarity::clear, -0.03, std::nullopt, std::nullopt},
         true, Appearance::inherited, Style::clear, 0.5, 0, std::nullopt, std::nullopt, true},
        // Soft glass: the variant is never taken.
        {"soft washed", softWashed, false, Appearance::darkAqua, Style::regular, 1, 0.05, Wash{black, 0.1},
         Wash{white, 0.05}, false},
        {"soft washed, variant offered", softWashed, true, Appearance::darkAqua, Style::regular, 1, 0.05,
         Wash{black, 0.1}, Wash{white, 0.05}, false},
        {"soft, wash clamped", GlassInput{GlassClarity::soft, 0, 0.5, std::nullopt}, false, Appearance::darkAqua,
         Style::regular, 1, 0.05, std::nullopt, Wash{white, 0.08}, false},
        {"soft, wash NaN", GlassInput{GlassClarity::soft, 0.3, plateNaN, std::nullopt}, false, Appearance::darkAqua,
         Style::regular, 1, 0.05, Wash{black, 0.3}, std::nullopt, false},
        {"soft, no wash", GlassInput{GlassClarity::soft, 0, std::nullopt, std::nullopt}, false,
         Appearance::darkAqua, Style::regular, 1, 0.05, std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        // The radius of 18 differs from the helper's default of 22, so the radius check shows that
        // the configured value is carried through.
        const DockGlassPlateLook look = DockGlassPlateLook::resolve(configuration(c.glass, 18), c.variantOffered);
        EXPECT_EQ(look.appearance, c.appearance) << c.name;
        EXPECT_EQ(look.style, c.style) << c.name;
        EXPECT_DOUBLE_EQ(look.glassAlpha, c.glassAlpha) << c.name;
        EXPECT_DOUBLE_EQ(look.backdropAlpha, c.backdropAlpha) << c.name;
        expectWash(look.glassTint, c.tint, std::string(c.name) + " tint");
        expectWash(look.fill, c.fill, std::string(c.name) + " fill");
        EXPECT_EQ(look.variantPath, c.variantPath) << c.name;
        EXPECT_EQ(look.radius, 18) << c.name;
    }
}

// With the variant offered the tint comes to 3 + 0.03 and the fill to 3; both must end at alpha 1.
TEST(DockLiquidGlassPlateTest, TintAboveOneIsDrawnOpaque)
{
    const DockGlassPlateLook look =
        DockGlassPlateLook::resolve(configuration(GlassInput{GlassClarity::clear, 3, std::nullopt, std::nullopt}), true);
    expectWash(look.glassTint, Wash{black, 1}, "tint");
    expectWash(look.fill, Wash{black, 1}, "fill");
}

TEST(DockLiquidGlassPlateTest, StacksLayersUnderTheContent)
{
    // A bare pointer is enough because the plate becomes the parent and deletes the widget.
    auto* content = new QWidget;
    DockLiquidGlassPlate plate(content);
    ASSERT_EQ(plate.contentView(), content);
    EXPECT_EQ(content->parentWidget(), &plate);

    // Child order is also stacking order, with the first child at the bottom, so the indexes below
    // check what is drawn over what. The size is asserted first because at() needs a valid index.
    const QObjectList children = plate.children();
    ASSERT_EQ(children.size(), 4);
    EXPECT_EQ(children.at(0), plate.backdrop());
    EXPECT_EQ(children.at(1), plate.fill());
    EXPECT_EQ(children.at(2), plate.glass());
    EXPECT_EQ(children.at(3), content);

    // A hidden widget gets its resize event when shown.
    plate.resize(300, 64);
    plate.show();
    for (QWidget* view : {plate.backdrop(), plate.fill(), plate.glass(), content})
        EXPECT_EQ(view->geometry(), QRect(0, 0, 300, 64));
}

TEST(DockLiquidGlassPlateTest, ReplacingTheContent)
{
    auto* first = new QWidget;
    DockLiquidGlassPlate plate(first);
    plate.resize(200, 50);

    // Detached: the old content leaves the plate and is the caller's again.
    plate.setContentView(nullptr);
    // With no parent left, the widget would leak unless the test took it over.
    std::unique_ptr<QWidget> detached(first);
    EXPECT_EQ(plate.contentView(), nullptr);
    EXPECT_EQ(first->parentWidget(), nullptr);
    EXPECT_EQ(plate.children().size(), 3);

    // Attached again: top-most and fitted.
    plate.setContentView(detached.release());
    // release() gave the widget up to the plate, so it has one owner again. The plate is still
    // hidden and has had no resize event, so setContentView must fit the content itself.
    EXPECT_EQ(first->parentWidget(), &plate);
    EXPECT_EQ(plate.children().last(), first);
    EXPECT_EQ(first->geometry(), QRect(0, 0, 200, 50));

    // Another content replaces it.
    auto* second = new QWidget;
    plate.setContentView(second);
    // The replaced widget has no parent to delete it, so the test takes it back; the second one
    // stays with the plate.
    detached.reset(first);
    EXPECT_EQ(first->parentWidget(), nullptr);
    EXPECT_EQ(plate.children().last(), second);
    EXPECT_EQ(plate.contentView(), second);
}

TEST(DockLiquidGlassPlateTest, UpdateAppliesTheLookWithoutTheVariant)
{
    DockLiquidGlassPlate plate(new QWidget);
    EXPECT_EQ(plate.radius(), 0);
    EXPECT_FALSE(plate.variantApplied());

    const DockConfiguration soft = configuration(GlassInput{GlassClarity::soft, 0.1, 0.08, std::nullopt}, 20);
    plate.update(soft);
    EXPECT_EQ(plate.look(), DockGlassPlateLook::resolve(soft, false));
    EXPECT_EQ(plate.radius(), 20);
    EXPECT_FALSE(plate.variantApplied());

    // The fill is painted: white at the wash inside, clear outside the
    // rounded corner.
    plate.resize(200, 60);
    QImage image(200, 60, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels and render() paints over what is there, so the image is
    // cleared before each use.
    image.fill(Qt::transparent);
    // Leaving out DrawWindowBackground keeps the widget's own background out of the image, so the
    // pixels show just what the fill paints.
    plate.fill()->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QColor centre = image.pixelColor(100, 30);
    // Eight-bit alpha stores 0.08 as 20 of 255, about 0.078, hence the tolerance of one step.
    EXPECT_NEAR(centre.alphaF(), 0.08, 1.0 / 255);
    EXPECT_EQ(centre.red(), 255);
    // With radius 20 the corner curves around (20, 20), about 28 away from this pixel, so the
    // pixel lies outside it.
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);

    // A clear look without tint leaves the fill empty.
    plate.update(configuration(std::nullopt));
    image.fill(Qt::transparent);
    plate.fill()->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // The earlier update painted a white fill, so this also shows that a new look replaces the old
    // one.
    EXPECT_EQ(image.pixelColor(100, 30).alpha(), 0);
}

} // namespace
