// The desk tools' launch faces: each opens its tool's own window.
#include "widgets/WidgetKindRegistry.h"

#include "dock/model/DeskTools.h"
#include "dock/model/DockStore.h"
#include "widgets/DeskToolLaunchWidget.h"

#include <array>

namespace pierlane {

namespace DeskToolKinds {

// One builder serves the five kinds in rows: the widget's kind travels into the face, and nothing
// else here tells the tools apart.
WidgetFaceView launcher(const WidgetFaceInputs& in)
{
    auto* launcher = new DeskToolLaunchWidget(in.widget.kind, *in.face.metrics, in.face.preview,
                                              DeskToolsAccess::of(in.services.deskTools), in.parent);
    launcher->setEnvironment(in.environment);
    return faceFollowingEnvironment(launcher);
}

// What the tool's window asks before it acts, and the launch face itself,
// always dark like the panel.
WidgetDetailsContent details(const WidgetDetailsContext& context)
{
    WidgetDetailsContent content;
    content.push_back(WidgetDetails::descriptionItem(QStringLiteral(
        "Opens a dedicated window. Capture, recording and file processing require an explicit action in that "
        "window.")));
    // These values are copied out because the factory below may run after this function has
    // returned. It must not capture context, which is only a reference to the caller's object.
    const WidgetKind kind = context.widget.kind;
    const bool preview = context.store->isPreview();
    const bool reduceTransparency = context.reduceTransparency;
    DeskTools* tools = DeskToolsAccess::of(context.services.deskTools);
    content.push_back(WidgetDetails::viewItem(
        [kind, preview, tools, reduceTransparency](QWidget* parent) -> QWidget* {
            // This face takes the fixed launch size of the details, not the metrics the widget has
            // in the dock.
            WidgetMetrics metrics;
            metrics.height = WidgetDetails::launchMetricsHeight;
            metrics.width = WidgetDetails::launchMetricsWidth;
            auto* face = new DeskToolLaunchWidget(kind, metrics, preview, tools, parent);
            // Only the transparency setting comes from the context. Dark is fixed here, so a light
            // dock does not change this face.
            WidgetEnvironment environment;
            environment.darkAppearance = true;
            environment.reduceTransparency = reduceTransparency;
            face->setEnvironment(environment);
            return face;
        },
        WidgetDetails::launchFaceHeight));
    return content;
}

constexpr WidgetKindRegistration tool{
    .face = "DeskToolLaunchWidget", .toldPreview = true, .build = launcher, .details = details};

// The five rows carry the same registration, so a change to tool reaches all of them.
constexpr std::array rows{
    WidgetKindRow{WidgetKind::screenRecorder, tool}, WidgetKindRow{WidgetKind::ocr, tool},
    WidgetKindRow{WidgetKind::localUtilities, tool}, WidgetKindRow{WidgetKind::pdfWorkbench, tool},
    WidgetKindRow{WidgetKind::teleprompter, tool},
};

} // namespace DeskToolKinds

// rows has static storage, so a pointer to one of its entries stays valid for the whole run.
const WidgetKindRegistration* deskToolWidgetKinds(WidgetKind kind) { return findWidgetKind(DeskToolKinds::rows, kind); }

} // namespace pierlane
