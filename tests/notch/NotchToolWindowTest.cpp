#include "notch/NotchToolSurface.h"
#include "notch/NotchToolWindow.h"

#include "platform/SystemAppearance.h"

#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace pierlane;

namespace {

// Renders `widget` alone into a transparent image, so that the alpha of each
// pixel is what the widget painted.
QImage notchRenderAlone(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

// The opacity the fade should have at a fraction of the height, from the
// table of stops.
double notchExpectedAlpha(double fraction, bool reduceTransparency)
{
    if (reduceTransparency)
        return 1;
    const auto& l = NotchSurfaceFade::locations;
    const auto& a = NotchSurfaceFade::alphas;
    for (std::size_t i = 1; i < l.size(); ++i) {
        if (fraction <= l[i])
            return a[i - 1] + (a[i] - a[i - 1]) * (fraction - l[i - 1]) / (l[i] - l[i - 1]);
    }
    return a.back();
}

// Checks the fade down the middle column of `image`.
void notchExpectFade(const QImage& image, bool reduceTransparency)
{
    const int x = image.width() / 2;
    for (double fraction : {0.0, 0.2, 0.4, 0.55, 0.7, 0.85, 0.95, 1.0}) {
        const int y = std::min(image.height() - 1, static_cast<int>(fraction * (image.height() - 1)));
        const QColor pixel = image.pixelColor(x, y);
        // Pixels sample the gradient at their centres.
        const double expected = notchExpectedAlpha((y + 0.5) / image.height(), reduceTransparency);
        EXPECT_NEAR(pixel.alphaF(), expected, 0.02) << "at " << fraction;
        EXPECT_EQ(pixel.red(), 0) << "at " << fraction;
        EXPECT_EQ(pixel.green(), 0);
        EXPECT_EQ(pixel.blue(), 0);
    }
}

TEST(NotchSurfaceFade, StopsAreBlackAtTheirOpacities)
{
    const std::array<QColor, 6> translucent = NotchSurfaceFade::colors(false);
    const std::array<QColor, 6> opaque = NotchSurfaceFade::colors(true);
    const std::array<double, 6> expected{1.0, 1.0, 0.97, 0.91, 0.8, 0.55};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(translucent[i].alphaF(), expected[i], 1e-4) << i;
        EXPECT_EQ(translucent[i].rgb(), QColor(Qt::black).rgb());
        EXPECT_EQ(opaque[i].alphaF(), 1.0f) << i;
        EXPECT_EQ(opaque[i].rgb(), QColor(Qt::black).rgb());
    }
    // The bottom of a tool window is never completely clear.
    EXPECT_GT(translucent.back().alphaF(), 0.5);
    EXPECT_EQ(NotchSurfaceFade::locations.front(), 0);
    EXPECT_EQ(NotchSurfaceFade::locations.back(), 1);
}

struct NotchBackdropCase {
    std::string name;
    std::optional<bool> override;
    bool systemReduces;
    bool opaque;
};

class NotchBackdropTable : public testing::TestWithParam<NotchBackdropCase> {};

TEST_P(NotchBackdropTable, PaintsTheFade)
{
    const NotchBackdropCase& c = GetParam();
    MemorySystemAppearance appearance;
    appearance.set(AppearanceSettings{false, false, c.systemReduces, false});
    NotchToolBackdrop backdrop(nullptr, appearance);
    backdrop.setReduceTransparencyOverride(c.override);
    backdrop.resize(120, 300);
    EXPECT_EQ(backdrop.reducesTransparency(), c.opaque);
    notchExpectFade(notchRenderAlone(backdrop), c.opaque);
    EXPECT_TRUE(backdrop.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(backdrop.focusPolicy(), Qt::NoFocus);
}

INSTANTIATE_TEST_SUITE_P(
    Notch, NotchBackdropTable,
    testing::Values(NotchBackdropCase{"FollowsSystemOff", std::nullopt, false, false},
                    NotchBackdropCase{"FollowsSystemOn", std::nullopt, true, true},
                    NotchBackdropCase{"OverrideOffBeatsSystem", false, true, false},
                    NotchBackdropCase{"OverrideOnBeatsSystem", true, false, true}),
    [](const testing::TestParamInfo<NotchBackdropCase>& info) { return info.param.name; });

TEST(NotchToolBackdrop, TheDesktopShowsFaintlyThroughTheLowerPart)
{
    // A white "desktop" with the fade over it, grabbed as the screen would show it.
    QWidget desktop;
    desktop.setAutoFillBackground(true);
    QPalette palette = desktop.palette();
    palette.setColor(QPalette::Window, Qt::white);
    desktop.setPalette(palette);
    desktop.resize(80, 200);
    MemorySystemAppearance appearance;
    auto* backdrop = new NotchToolBackdrop(&desktop, appearance);
    backdrop->setGeometry(desktop.rect());

    QImage shot = desktop.grab().toImage();
    EXPECT_EQ(shot.pixelColor(40, 0), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(40, 60), QColor(Qt::black)); // still opaque above 40 %
    const QColor bottom = shot.pixelColor(40, 199);
    EXPECT_NEAR(bottom.red(), 255 * 0.45, 4); // 55 % black over white
    EXPECT_EQ(bottom.red(), bottom.green());
    EXPECT_EQ(bottom.green(), bottom.blue());
    const QColor lower = shot.pixelColor(40, 170);
    EXPECT_GT(lower.red(), 0);
    EXPECT_LT(lower.red(), bottom.red());

    // Reduce Transparency turned on: opaque at once.
    appearance.set(AppearanceSettings{false, false, true, false});
    shot = desktop.grab().toImage();
    EXPECT_EQ(shot.pixelColor(40, 199), QColor(Qt::black));
}

TEST(NotchToolWindowSurface, HostsTheContentOverTheFade)
{
    MemorySystemAppearance appearance;
    auto* content = new QLabel("content");
    NotchToolWindowSurface surface(content, nullptr, appearance);
    EXPECT_EQ(surface.content(), content);
    EXPECT_EQ(content->parentWidget(), &surface);
    EXPECT_TRUE(content->property(nativeToolSurfaceProperty).toBool());
    EXPECT_FALSE(surface.testAttribute(Qt::WA_OpaquePaintEvent));

    // Content re-framed on every resize, over the whole surface.
    surface.show();
    surface.resize(300, 200);
    EXPECT_EQ(content->geometry(), QRect(0, 0, 300, 200));
    surface.resize(420, 260);
    EXPECT_EQ(content->geometry(), QRect(0, 0, 420, 260));

    // Descendants of the content know they sit on the surface; others don't.
    auto* inner = new QWidget(content);
    EXPECT_TRUE(isOnNativeToolSurface(inner));
    QWidget elsewhere;
    EXPECT_FALSE(isOnNativeToolSurface(&elsewhere));

    // The fade follows Reduce Transparency at once. Hide the content to see the fade alone.
    content->hide();
    notchExpectFade(notchRenderAlone(surface), false);
    appearance.set(AppearanceSettings{false, false, true, false});
    EXPECT_TRUE(surface.reducesTransparency());
    notchExpectFade(notchRenderAlone(surface), true);
    appearance.set(AppearanceSettings{});
    notchExpectFade(notchRenderAlone(surface), false);
}

TEST(NotchToolWindowSurface, WithoutContentOnlyTheFade)
{
    MemorySystemAppearance appearance;
    NotchToolWindowSurface surface(nullptr, nullptr, appearance);
    surface.resize(50, 100);
    EXPECT_EQ(surface.content(), nullptr);
    notchExpectFade(notchRenderAlone(surface), false);
}

TEST(NotchToolWindow, ConfigureMakesADarkToolWindowOnce)
{
    const Qt::WindowFlags requested = Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    QWidget window(nullptr, requested);
    NotchToolWindow::configure(&window);
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_TRUE(window.isWindow());
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(window.autoFillBackground());
    EXPECT_EQ(window.palette().color(QPalette::Window), NotchToolWindow::background());
    EXPECT_EQ(window.palette().color(QPalette::Text), NotchToolWindow::ink());
    EXPECT_EQ(window.palette().color(QPalette::Disabled, QPalette::Text), QColor::fromRgbF(1, 1, 1, 0.4f));
    // Hints and secondary labels stay legible on the dark fade: light, not
    // the system palette's dark grey.
    EXPECT_GT(window.palette().color(QPalette::PlaceholderText).lightnessF(), 0.9);
    EXPECT_GT(window.palette().color(QPalette::PlaceholderText).alphaF(), 0.3);

    const QPalette palette = window.palette();
    NotchToolWindow::configure(&window);
    EXPECT_EQ(window.windowFlags(), flags);
    EXPECT_EQ(window.palette(), palette);

    // A child widget becomes a window of its own.
    QWidget parent;
    auto* child = new QWidget(&parent);
    NotchToolWindow::configure(child);
    EXPECT_TRUE(child->isWindow());
    NotchToolWindow::configure(nullptr); // nothing happens
}

TEST(NotchToolWindow, InstallPutsTheFadeBehindTheContent)
{
    MemorySystemAppearance appearance;
    QWidget window;
    window.resize(400, 300);
    window.show();
    auto* root = new QWidget;
    NotchToolWindow::install(root, &window, appearance);
    NotchToolBackdrop* fade = NotchToolWindow::backdrop(&window);
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->geometry(), window.rect());
    EXPECT_EQ(fade->reduceTransparencyOverride(), std::nullopt);
    // Lowest of the window's children: the content draws above it.
    const QObjectList& children = window.children();
    int fadeIndex = -1;
    int rootIndex = -1;
    for (int i = 0; i < children.size(); ++i) {
        if (children[i] == fade)
            fadeIndex = i;
        if (children[i] == root)
            rootIndex = i;
    }
    ASSERT_GE(fadeIndex, 0);
    ASSERT_GE(rootIndex, 0);
    EXPECT_LT(fadeIndex, rootIndex);

    // Follows the window's size; a second install keeps one fade, still lowest.
    window.resize(520, 380);
    EXPECT_EQ(fade->geometry(), QRect(0, 0, 520, 380));
    auto* second = new QWidget;
    NotchToolWindow::install(second, &window, appearance);
    EXPECT_EQ(window.findChildren<NotchToolBackdrop*>().size(), 1);
    EXPECT_EQ(NotchToolWindow::backdrop(&window), fade);
    EXPECT_LT(window.children().indexOf(fade), window.children().indexOf(second));

    // The window shows black at the top and the fade below, with no fill of
    // its own covering the fade.
    second->hide();
    const QImage shot = window.grab().toImage();
    EXPECT_EQ(shot.pixelColor(200, 2), QColor(Qt::black));
}

} // namespace
