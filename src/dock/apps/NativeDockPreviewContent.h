#pragma once

// The system-Dock preview: the strip of the previewed configuration (pinned
// rail, widgets, running rail, the customize button and the trash), laid out
// to fit the space of the live dock and scrolled sideways when it does not
// fit, fading in as the morph into the preview advances.

#include "dock/apps/DockContentEnvironment.h"
#include "dock/model/NativeDockPreviewLayout.h"
#include "dock/model/DockConfiguration.h"
#include "dock/apps/DockIconMorph.h"
#include "widgets/WidgetServices.h"

#include <QWidget>

#include <memory>
#include <optional>

class QGraphicsOpacityEffect;
class QHBoxLayout;
class QToolButton;

namespace pierlane {

class AppRailView;
class DockMotionTrace;
class DockStore;
class NinePatchShadowCache;
class RunningAppsService;

// How a layer fades and slides while the morph between the live dock and the
// preview advances.
namespace DockPreviewTransition {

struct Effect {
    double opacity = 1;
    double offsetY = 0; // points, Qt's y down: positive moves the layer down
    friend bool operator==(const Effect&, const Effect&) = default;
};

// `phase` is clamped to 0...1. The preview layer fades in while it rises
// into place from `travel` below; the live layer fades out while it rises
// away by `travel`.
Effect effect(double phase, bool previewLayer, double travel);

} // namespace DockPreviewTransition

class NativeDockPreviewContent : public QWidget {
    Q_OBJECT
public:
    NativeDockPreviewContent(DockStore& store, RunningAppsService& running, const DockConfiguration& configuration,
                             double availableWidth, std::optional<double> availableHeight, double phase,
                             QWidget* parent = nullptr, const DockMotionTrace* motionTrace = nullptr,
                             std::shared_ptr<NinePatchShadowCache> shadowCache = nullptr, WidgetServices services = {});

    void setConfiguration(const DockConfiguration& configuration);
    void setAvailableSize(double width, std::optional<double> height);
    void setPhase(double phase);
    // The icon morph context the strip computed; the rails inside move their
    // icons by it (kept across rebuilds).
    void setIconMorph(const std::optional<DockIconMorphContext>& morph);

    // The layout of the strip as shown now.
    const NativeDockPreviewLayout& layout() const { return m_layout; }
    // What the views inside draw and edit: the layout's configuration, and the
    // Default starter profile (absent when there is none).
    const DockContentEnvironment& contentEnvironment() const { return m_environment; }
    // Whether the widget faces inside are live.
    bool widgetsLive() const;
    bool scrolling() const;
    double opacity() const;

    AppRailView* pinnedRail() const { return m_pinnedRail; }
    AppRailView* runningRail() const { return m_runningRail; }
    QToolButton* customizeButton() const { return m_customize; }
    QList<QWidget*> widgetViews() const { return m_widgetViews; }

    QSize sizeHint() const override;

private:
    void rebuild();

    DockStore& m_store;
    RunningAppsService& m_running;
    const DockMotionTrace* m_motionTrace; // where the rails' icons trace their presses; none: not traced
    // What the widgets' shadows are painted from; none: each widget's own.
    std::shared_ptr<NinePatchShadowCache> m_shadowCache;
    WidgetServices m_services;
    DockConfiguration m_configuration;
    double m_availableWidth;
    std::optional<double> m_availableHeight;
    double m_phase;
    std::optional<DockIconMorphContext> m_morph;
    NativeDockPreviewLayout m_layout;
    DockContentEnvironment m_environment;
    QGraphicsOpacityEffect* m_opacity = nullptr;
    QWidget* m_body = nullptr;
    AppRailView* m_pinnedRail = nullptr;
    AppRailView* m_runningRail = nullptr;
    QToolButton* m_customize = nullptr;
    QList<QWidget*> m_widgetViews;
};

} // namespace pierlane
