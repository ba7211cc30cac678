// Every widget face on the dock writes its text in the colour scheme the
// strip is drawn in: on a light look whose surface falls back to the
// near-black solid plate (no compositor, or Reduce Transparency), a face that
// took its text colour from the light dock instead drew near-black text on
// the near-black plate.

#include "clipboard/ClipboardManagerService.h"
#include "dock/model/ProfileTestSupport.h"
#include "dock/view/DockHostingView.h"
#include "dock/view/DockSurfaceView.h"
#include "dock/view/DockTheme.h"
#include "dock/model/DockThemeObserver.h"
#include "dock/view/DockView.h"
#include "foundation/RawValue.h"
#include "music/NowPlayingService.h"
#include "platform/SystemAppearance.h"
#include "platform/memory/MemoryWindowCompositing.h"
#include "support/InkContrast.h"
#include "support/TestEnvironment.h"
#include "widgets/AreaWidgetServices.h"
#include "widgets/WidgetView.h"
#include "support/UtilityServicesSupport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

constexpr int panelWidth = 2000;
constexpr int kindsPerDock = 8;

// A panel on the panel's own surface, wired as the application shell wires
// it, showing the given kinds each at its default width.
struct FacePanel {
    // The clipboard face's history, handed to the dock as the shell hands
    // its own (an inert one: off, nothing saved).
    ClipboardManagerService clipboard;
    // The music face's player, handed in as the shell hands its own (an
    // idle one: nothing plays).
    NowPlayingService nowPlaying;
    MemorySystemAppearance appearance;
    StoreHarness harness;
    DockStore* store = nullptr;
    std::unique_ptr<UtilityServicesOver> utility;
    // The agents' services the tokens face shows, handed as the shell hands
    // its own.
    std::unique_ptr<DockAgentServices> agents;
    // The store's live and personal-timer services, handed as the shell
    // hands its own.
    std::unique_ptr<DockLiveServices> live;
    MemoryWindowCompositing compositing;
    QWidget panel;
    QPointer<DockView> view;
    QPointer<DockSurfaceView> surface;

    FacePanel(DockAppearance look, AppearanceSettings system, bool compositor, const std::vector<WidgetKind>& kinds)
    {
        system.reduceMotion = true;
        appearance.set(system);
        harness.appearance = &appearance;
        compositing.setRunning(compositor);
        store = &harness.make();
        utility = std::make_unique<UtilityServicesOver>(*store);
        agents = std::make_unique<DockAgentServices>(*store);
        live = std::make_unique<DockLiveServices>(*store);
        store->setOnboardingVisible(false);
        DockConfiguration configuration = store->configuration();
        configuration.appearance = look;
        configuration.material = DockMaterial::frosted;
        configuration.widgets.clear();
        for (WidgetKind kind : kinds) {
            // Each at its default width, however much room the strip has.
            DockWidget widget = DockWidget::create(kind);
            widget.preserveWidth = true;
            configuration.widgets.push_back(widget);
        }
        configuration.shortcuts = {};
        configuration.autoWidth = false;
        configuration.widthLimit = panelWidth;
        store->setConfiguration(configuration);

        panel.resize(panelWidth, int(configuration.height));
        panel.winId();
        view = new DockView(*store, store->runningApps(), store->theme(), &nowPlaying, panelWidth, true, nullptr,
                            std::nullopt, std::nullopt, nullptr,
                            utility->services(withLiveServices(*live, withAgentServices(*agents, WidgetServices{&clipboard, &nowPlaying}))));
        surface = new DockSurfaceView(harness.notifications, new DockHostingView(view), &compositing);
        const bool systemDark = store->theme() && store->theme()->systemIsDark();
        surface->update(DockTheme(configuration.appearance, systemDark).surfaceConfiguration(configuration),
                        system.reduceTransparency, false);
        surface->mount(panel);
        view->setPanelSurface(surface);
        panel.show();
    }
    ~FacePanel()
    {
        panel.hide();
        delete surface.data(); // owned by the panel once mounted; goes first with its content
        // What the faces let go of with deleteLater goes now, not in a later test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// The face's text against its own face: only colourless pixels count as ink,
// so a coloured glyph or accent does not stand in for the text.
InkOnBackground faceText(const QImage& picture, const QRect& area)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const InkOnBackground whole = inkOnBackground(image, area);
    InkOnBackground result{whole.background, whole.background};
    const double base = relativeLuminance(whole.background);
    double farthest = -1;
    const QRect bounds = area.intersected(image.rect());
    for (int y = bounds.top(); y <= bounds.bottom(); ++y) {
        for (int x = bounds.left(); x <= bounds.right(); ++x) {
            const QColor colour = QColor::fromRgb(image.pixel(x, y));
            const int spread = std::max({colour.red(), colour.green(), colour.blue()})
                               - std::min({colour.red(), colour.green(), colour.blue()});
            if (spread > 12)
                continue;
            const double distance = std::abs(relativeLuminance(colour) - base);
            if (distance > farthest) {
                farthest = distance;
                result.ink = colour;
            }
        }
    }
    return result;
}

} // namespace

TEST(DockFaceInk, EveryFaceReadsOnTheSolidPlate)
{
    struct Case {
        const char* name;
        DockAppearance look;
        AppearanceSettings system;
        bool compositor;
    };
    const std::vector<Case> cases{
        {"dark", DockAppearance::dark, {false, false, false, false}, false},
        {"light", DockAppearance::light, {false, false, false, false}, false},
        {"system, light system", DockAppearance::system, {false, false, false, false}, false},
        {"light, Reduce Transparency", DockAppearance::light, {false, false, true, false}, true},
    };
    // The app shortcuts are drawn by the rails, not as a widget, in the
    // default app layout.
    const std::set<WidgetKind> drawnElsewhere{WidgetKind::apps};

    const std::vector<WidgetKind>& kinds = allCases<WidgetKind>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (size_t start = 0; start < kinds.size(); start += kindsPerDock) {
            std::vector<WidgetKind> batch;
            for (size_t i = start; i < std::min(kinds.size(), start + kindsPerDock); ++i) {
                if (!drawnElsewhere.contains(kinds[i]))
                    batch.push_back(kinds[i]);
            }
            FacePanel dock(c.look, c.system, c.compositor, batch);
            ASSERT_EQ(dock.surface->provider(), DockSurfaceView::Provider::solid);
            const QImage picture = dock.panel.grab().toImage();
            // The frames of this dock's widgets (the music overlay keeps a
            // frame of its own for a music widget it may show).
            std::set<QUuid> ids;
            for (const DockWidget& widget : dock.store->configuration().widgets)
                ids.insert(widget.id);
            std::vector<WidgetView*> views;
            for (WidgetView* widget : dock.panel.findChildren<WidgetView*>()) {
                if (ids.contains(widget->widget().id) && widget->isVisibleTo(&dock.panel))
                    views.push_back(widget);
            }
            std::set<WidgetKind> shown;
            for (WidgetView* widget : views)
                shown.insert(widget->widget().kind);
            ASSERT_EQ(shown, std::set<WidgetKind>(batch.begin(), batch.end()));
            for (WidgetView* widget : views) {
                SCOPED_TRACE(rawValue(widget->widget().kind).toStdString());
                const QRect area(widget->mapTo(&dock.panel, QPoint(0, 0)), widget->size());
                const InkOnBackground drawn = faceText(picture, area.adjusted(4, 4, -4, -4));
                EXPECT_GE(drawn.contrast(), 4.5)
                    << drawn.ink.name().toStdString() << " on " << drawn.background.name().toStdString();
            }
        }
    }
}
