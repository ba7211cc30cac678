// The strip on the panel's own surface takes its colour scheme from the plate
// the surface really draws: a light look that falls back to a solid plate
// because no compositor runs keeps its lightness (a light plate with dark
// text on it), the dark look keeps the near-black plate with light text, and
// the scheme follows a compositor that comes or goes while the panel is
// shown.

#include "dock/model/ProfileTestSupport.h"
#include "dock/view/DockHostingView.h"
#include "dock/view/DockProfilesButton.h"
#include "dock/view/DockSurfaceView.h"
#include "dock/view/DockTheme.h"
#include "dock/model/DockThemeObserver.h"
#include "dock/view/DockView.h"
#include "platform/SystemAppearance.h"
#include "platform/memory/MemoryWindowCompositing.h"
#include "support/InkContrast.h"
#include "support/TestEnvironment.h"
#include "widgets/DeskToolLaunchWidget.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

using SurfaceLook = DockSurfaceView::Provider;

// A panel hosting a strip with one desk tool on the panel's own surface,
// wired the way the application shell wires them, over in-memory
// compositing and system settings.
struct SchemePanel {
    MemorySystemAppearance appearance;
    StoreHarness harness;
    DockStore* store = nullptr;
    MemoryWindowCompositing compositing;
    QWidget panel;
    QPointer<DockView> view;
    QPointer<DockSurfaceView> surface;

    SchemePanel(DockAppearance look, DockMaterial material, bool compositor)
    {
        appearance.set({false, true, false, false}); // a light system, Reduce Motion on
        harness.appearance = &appearance;
        compositing.setRunning(compositor);
        store = &harness.make();
        store->setOnboardingVisible(false);
        DockConfiguration configuration = store->configuration();
        configuration.appearance = look;
        configuration.material = material;
        DockWidget recorder = DockWidget::create(WidgetKind::screenRecorder);
        recorder.width = 190;
        configuration.widgets = {recorder};
        configuration.shortcuts = {};
        configuration.autoWidth = false;
        configuration.widthLimit = 420;
        store->setConfiguration(configuration);

        panel.resize(420, int(configuration.height));
        panel.winId();
        view = new DockView(*store, store->runningApps(), store->theme(), nullptr, 420, true);
        surface = new DockSurfaceView(harness.notifications, new DockHostingView(view), &compositing);
        updateSurface();
        surface->mount(panel);
        view->setPanelSurface(surface);
        panel.show();
    }
    ~SchemePanel()
    {
        panel.hide();
        delete surface.data(); // owned by the panel once mounted; goes first with its content
    }

    void updateSurface()
    {
        const DockConfiguration configuration = store->configuration();
        const bool systemDark = store->theme() && store->theme()->systemIsDark();
        surface->update(DockTheme(configuration.appearance, systemDark).surfaceConfiguration(configuration), false,
                        false);
    }

    DeskToolLaunchWidget* tool() const { return panel.findChild<DeskToolLaunchWidget*>(); }

    // The profiles button's grid as drawn on the panel.
    InkOnBackground profilesGlyph()
    {
        const auto* button = panel.findChild<DockProfilesButton*>();
        if (!button)
            return {};
        return inkOnBackground(panel.grab().toImage(), QRect(button->mapTo(&panel, QPoint(0, 0)), button->size()));
    }

    // The tool's title and caption as drawn on the panel: right of the symbol.
    InkOnBackground toolText()
    {
        const DeskToolLaunchWidget* face = tool();
        const double symbol = DeskToolLaunchWidget::symbolSize(face->metrics().height);
        const int left = int(std::ceil(symbol + DeskToolLaunchWidget::spacing));
        const QRect text(face->mapTo(&panel, QPoint(left, 0)), QSize(face->width() - left, face->height()));
        return inkOnBackground(panel.grab().toImage(), text);
    }
};

} // namespace

TEST(DockPanelColourScheme, FollowsThePlateTheSurfaceDraws)
{
    struct Case {
        const char* name;
        DockAppearance look;
        DockMaterial material;
        bool compositor;
        SurfaceLook plate;
        bool darkScheme;
    };
    const std::vector<Case> cases{
        {"light, composited", DockAppearance::light, DockMaterial::frosted, true, SurfaceLook::frosted, false},
        {"light glass, composited", DockAppearance::light, DockMaterial::glass, true, SurfaceLook::frosted, false},
        {"light, no compositor", DockAppearance::light, DockMaterial::frosted, false, SurfaceLook::solid, false},
        {"light glass, no compositor", DockAppearance::light, DockMaterial::glass, false, SurfaceLook::solid, false},
        {"dark, no compositor", DockAppearance::dark, DockMaterial::frosted, false, SurfaceLook::solid, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SchemePanel dock(c.look, c.material, c.compositor);
        ASSERT_EQ(dock.surface->provider(), c.plate);
        ASSERT_NE(dock.tool(), nullptr);
        EXPECT_EQ(dock.tool()->environment().darkAppearance, c.darkScheme);
        if (c.plate == SurfaceLook::solid) {
            // Opaque plate: the text must read on it.
            const InkOnBackground drawn = dock.toolText();
            EXPECT_GE(drawn.contrast(), 4.5)
                << drawn.ink.name().toStdString() << " on " << drawn.background.name().toStdString();
            if (c.darkScheme)
                EXPECT_LT(relativeLuminance(drawn.background), 0.05) << "the near-black plate";
            else
                EXPECT_GT(relativeLuminance(drawn.background), 0.7) << "a light plate";
            // The profiles grid reads on it too.
            const InkOnBackground glyph = dock.profilesGlyph();
            EXPECT_GE(glyph.contrast(), 3.0)
                << glyph.ink.name().toStdString() << " on " << glyph.background.name().toStdString();
        }
    }
}

TEST(DockPanelColourScheme, FollowsACompositorThatComesAndGoes)
{
    SchemePanel dock(DockAppearance::light, DockMaterial::frosted, true);
    ASSERT_EQ(dock.surface->provider(), SurfaceLook::frosted);
    ASSERT_FALSE(dock.tool()->environment().darkAppearance);

    // The compositor stops: the surface falls back to its light solid plate
    // and the strip keeps its dark text, readable on it.
    dock.compositing.setRunning(false);
    ASSERT_EQ(dock.surface->provider(), SurfaceLook::solid);
    EXPECT_FALSE(dock.tool()->environment().darkAppearance);
    const InkOnBackground drawn = dock.toolText();
    EXPECT_GE(drawn.contrast(), 4.5) << drawn.ink.name().toStdString() << " on "
                                     << drawn.background.name().toStdString();
    EXPECT_GT(relativeLuminance(drawn.background), 0.7) << drawn.background.name().toStdString();

    // It starts again: back to the translucent look and the light scheme.
    dock.compositing.setRunning(true);
    ASSERT_EQ(dock.surface->provider(), SurfaceLook::frosted);
    EXPECT_FALSE(dock.tool()->environment().darkAppearance);
}
