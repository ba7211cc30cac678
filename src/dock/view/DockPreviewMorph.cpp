/*
 * Chooses what the preview strip draws, works out where each icon sits in the two layouts, and
 * puts a phase on screen as a layer's opacity, mouse handling and accessibility. iconMorph lays
 * the preview out at the live strip's width and height, then takes both sets of frames from
 * DockIconPositions, with runningPaths giving the rail order and centringOffset the shift of the
 * preview's set. No state is kept between calls except the opacity effect that
 * DockPreviewLayer::apply leaves on the widget, which opacity reads back.
 */
#include "dock/view/DockPreviewMorph.h"

#include "dock/apps/NativeDockPreviewContent.h"
#include "dock/model/NativeDockPreviewLayout.h"
#include "widgets/kit/AccessibilityHiding.h"

#include <QGraphicsOpacityEffect>
#include <QWidget>

namespace pierlane {

namespace DockPreviewMorph {

DockConfiguration previewContent(bool previewActive, const std::optional<DockConfiguration>& defaultPreview,
                                 const std::optional<DockConfiguration>& nativeDockPreview,
                                 const std::optional<DockConfiguration>& retainedPreview,
                                 const DockConfiguration& panelConfiguration)
{
    if (previewActive) {
        if (defaultPreview)
            return *defaultPreview;
        if (nativeDockPreview)
            return *nativeDockPreview;
        return panelConfiguration;
    }
    // A fading preview keeps drawing what it showed.
    if (retainedPreview)
        return *retainedPreview;
    if (defaultPreview)
        return *defaultPreview;
    return panelConfiguration;
}

QStringList runningPaths(const QList<RunningDockApp>& rightApps, const DockComposition& composition)
{
    QStringList paths;
    for (const RunningDockApp& app : RunningDockApp::displayOrder(rightApps, composition.runningVisible))
        paths.append(app.path);
    return paths;
}

double centringOffset(const DockComposition& own, const DockConfiguration& ownConfiguration,
                      const DockComposition& preview, const DockConfiguration& previewConfiguration)
{
    // Widths are compared without their insets, since the two configurations can have different
    // ones. A live strip 600 wide with inset 10 has 580 inside, a preview 400 wide with inset 5
    // has 390, so the shift is 95. It turns negative when the preview's content is the wider one.
    const double ownInner = own.width - 2 * DockLayout::contentInset(ownConfiguration);
    const double previewInner = preview.width - 2 * DockLayout::contentInset(previewConfiguration);
    return (ownInner - previewInner) / 2;
}

std::optional<DockIconMorphContext> iconMorph(const DockComposition& composition, double height, const Inputs& inputs)
{
    if (inputs.reduceMotion)
        return std::nullopt;
    // An unset callback counts as no running applications; calling an empty std::function would
    // throw.
    auto rightApps = [&](const DockConfiguration& configuration) {
        return inputs.rightApps ? inputs.rightApps(configuration) : QList<RunningDockApp>();
    };
    const NativeDockPreviewLayout layout(inputs.previewContent, int(rightApps(inputs.previewContent).size()),
                                         composition.width, height, inputs.layoutContext);
    // A preview that scrolls has no fixed place for its icons.
    if (layout.scrolls())
        return std::nullopt;

    const DockConfiguration& panel = inputs.panelConfiguration;
    DockIconMorphContext context;
    context.home = DockIconPositions::frames(panel, composition, runningPaths(rightApps(panel), composition), 0);
    // Paths and frames both come from the layout's own configuration and composition, so that they
    // describe the same strip.
    const DockConfiguration& shown = layout.configuration;
    const DockComposition& shownComposition = layout.composition;
    context.standard =
        DockIconPositions::frames(shown, shownComposition, runningPaths(rightApps(shown), shownComposition),
                                  centringOffset(composition, panel, shownComposition, shown));
    context.phase = inputs.phase;
    return context;
}

} // namespace DockPreviewMorph

namespace DockPreviewLayer {

bool apply(QWidget& layer, double phase, bool previewLayer, bool previewActive)
{
    // Exactly one layer takes hits: with a preview on, the preview layer (true == true) does and
    // the live one (false == true) does not. The flag decides and not the phase, so a preview that
    // is still fading out already lets clicks through.
    const bool takesHits = previewLayer == previewActive;
    layer.setAttribute(Qt::WA_TransparentForMouseEvents, !takesHits);
    if (takesHits && isHiddenFromAccessibility(&layer))
        revealToAccessibility(&layer);
    else if (!takesHits && !isHiddenFromAccessibility(&layer))
        hideFromAccessibility(&layer);

    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(layer.graphicsEffect());
    if (!effect) {
        // Some other kind of effect is installed. setGraphicsEffect would delete it, so it stays
        // and the opacity is given up.
        if (layer.graphicsEffect())
            return false;
        effect = new QGraphicsOpacityEffect(&layer);
        layer.setGraphicsEffect(effect);
    }
    effect->setOpacity(DockPreviewTransition::effect(phase, previewLayer, 0).opacity);
    return true;
}

double opacity(const QWidget& layer)
{
    if (const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(layer.graphicsEffect()))
        return effect->opacity();
    return 1;
}

} // namespace DockPreviewLayer

} // namespace pierlane
