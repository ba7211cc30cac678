#pragma once

// The rules of the morph between the live dock strip and the system-Dock
// preview: which configuration the preview draws, the icon morph context that
// lets every icon travel between its two places, and how the two layers of the
// strip show the morph's phase on screen. Pure functions, plus one helper that
// applies a layer's look to a widget.

#include "dock/model/RunningDockApp.h"
#include "dock/model/DockComposition.h"
#include "dock/model/DockConfiguration.h"
#include "dock/apps/DockIconMorph.h"
#include "dock/model/DockLayout.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace pierlane {

namespace DockPreviewMorph {

// What the preview strip draws. While the preview is on: the Default
// profile's preview when there is one, else the store's preview, else the
// panel's configuration. Otherwise (fading out, or never shown): the retained
// preview, else the Default profile's preview, else the panel's.
DockConfiguration previewContent(bool previewActive, const std::optional<DockConfiguration>& defaultPreview,
                                 const std::optional<DockConfiguration>& nativeDockPreview,
                                 const std::optional<DockConfiguration>& retainedPreview,
                                 const DockConfiguration& panelConfiguration);

// The running rail's application paths as the strip `composition` shows
// them: the frontmost application traded into the last visible slot when it
// would fall out, order otherwise kept.
QStringList runningPaths(const QList<RunningDockApp>& rightApps, const DockComposition& composition);

// The running and recent applications right of the pinned ones, for a
// configuration (RunningAppsService::rightApps in the app).
using RightApps = std::function<QList<RunningDockApp>(const DockConfiguration&)>;

struct Inputs {
    DockConfiguration panelConfiguration; // what the live strip draws
    DockConfiguration previewContent;     // what the preview strip draws
    DockLayoutContext layoutContext;
    RightApps rightApps;
    bool reduceMotion = false;
    double phase = 0; // the morph phase, handed on unchanged
};

// Sideways shift that centres the preview's content area on the live strip's.
double centringOffset(const DockComposition& own, const DockConfiguration& ownConfiguration,
                      const DockComposition& preview, const DockConfiguration& previewConfiguration);

// The icon rectangles of both layouts for the live strip laid out as
// `composition` at strip height `height`. Nothing under Reduce Motion, and
// nothing when the preview would not fit and scrolls.
std::optional<DockIconMorphContext> iconMorph(const DockComposition& composition, double height, const Inputs& inputs);

} // namespace DockPreviewMorph

// Shows one layer of the strip at a morph phase: the live strip
// (previewLayer false) or the preview overlay (true).
namespace DockPreviewLayer {

// The layer's opacity (DockPreviewTransition::effect with travel 0) through a
// QGraphicsOpacityEffect that this installs on first use, whether it takes
// mouse events (the live strip only while no preview is on, the preview only
// while one is on) and whether screen readers see it (the same rule). The
// widget must carry no other graphics effect: one it finds is left in place
// and only the hit and accessibility rules are applied; the result says
// whether the opacity was applied (an opacity effect it finds is reused).
bool apply(QWidget& layer, double phase, bool previewLayer, bool previewActive);

// The opacity the layer shows (1 when no effect of ours is installed).
double opacity(const QWidget& layer);

} // namespace DockPreviewLayer

} // namespace pierlane
